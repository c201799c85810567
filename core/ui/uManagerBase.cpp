// SPDX-License-Identifier: MIT
#include "core/ui/uManagerBase.h"

#include "core/uCommonObjects.h"
#include "core/uGlobalVars.h"
#include "core/uLogSink.h"
#include "core/uWorkbenchHost.h"
#include "core/ui/uLoadSteps.h"
#include "platform/uDialogs.h"
#include "platform/uEvents.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

// Every change flag starts cleared, so a new manager wants no snapshot (SnapshotWanted) until
// something changes.
TManagerBase::TManagerBase(QWidget* owner, IWorkbenchHost* host)
    : QObject(owner), m_owner(owner), m_host(host)
{
    Globals().SetDataProcessed(false);
    Globals().GraphChanged = false;
    Globals().TextEditRecorded = false;
}

TManagerBase::~TManagerBase()
{
    // The temporary source file is removed when the manager goes; QFile::remove returns false when
    // there is no file.
    QFile::remove(SourceTempFileName());
}

QString TManagerBase::SourceTempFileName()
{
    return ::SourceTempFileName();
}

QString TManagerBase::TextFileFilter()
{
    // Descriptions and patterns alternate, separated by |.
    return QStringLiteral("Text Files (*.txt)|*.TXT|All Files (*.*)|*.*");
}

bool TManagerBase::SnapshotWanted()
{
    return Globals().DataChanged() || Globals().GraphChanged || Globals().TextEditRecorded;
}

bool TManagerBase::IsSourceEmpty() const
{
    return DisplayBase()->IsSourceEmpty();
}

void TManagerBase::SetStatus(const QString& text)
{
    m_status = text;
    // m_status keeps the text even without a host, so the status is known when nothing shows it.
    if (m_host) {
        m_host->SetStatusText(text);
    }
}

void TManagerBase::KeepShownStudy()
{
    m_sourceFile = m_replacedSourceFile;
}

void TManagerBase::ReportStudyReadError(const QString& reason)
{
    ReportReadError(m_sourceFile, reason, true);
}

void TManagerBase::ShowStudyCaption(const QString& title)
{
    if (m_host) {
        m_host->SetFileCaption(m_sourceFile);
    }
    // An empty title is shown as No title.
    DisplayBase()->SetSourceTitle(title.isEmpty() ? QStringLiteral("No title") : title);
}

void TManagerBase::NewStudy(const QString& templateFile)
{
    Reset();
    SetStatus(QString()); // what the status said of the study before no longer holds
    // A missing template starts an untitled study instead; QFileInfo::exists is also false for an
    // empty name.
    if (QFileInfo::exists(templateFile)) {
        SetSourceFile(templateFile);
        LoadTemplate();
    } else {
        SetSourceFile(QStringLiteral("Untitled.txt"));
    }
}

void TManagerBase::Reset()
{
    // The display and history are cleared first, then the flags. StacksChanged comes last so
    // listeners see the cleared stacks.
    ClearDisplayAndHistory();
    DisplayBase()->SetDataChanged(false);
    Globals().SetDataProcessed(false);
    emit StacksChanged();
}

void TManagerBase::FillAttributeTabs(const TSubjects& items, const TSubjects& respondents)
{
    for (const auto& [kind, subjects] : {std::pair<TTabKind, const TSubjects&>{TTabKind::ItemAttr, items},
                                         {TTabKind::RespAttr, respondents}}) {
        DisplayBase()->ClearTabGrid(kind);
        DisplayBase()->ClearTabInfo(kind);
        // A tab is still cleared when its subjects have no variables or no rows; only the filling
        // is skipped.
        if (subjects.VariableCount() < 1 || subjects.Data().RowCount() < 1) {
            continue;
        }
        DisplayBase()->FillAttributeMatrix(kind, subjects.Data(), subjects, subjects.GetVariableNames());
        DisplayBase()->ShowSubjectTotals(kind, subjects);
    }
}

bool TManagerBase::CheckStudy(const std::function<TStatus()>& check)
{
    SetStatus(QStringLiteral("Data integrity checking ..."));
    TStatus checked;
    {
        // The busy cursor lasts only while the check runs; the scope ends it before the error is
        // logged and the status cleared.
        TBusyCursor busy;
        // Messages are processed once so the status set above can show before the check starts.
        ProcessMessages();
        checked = check();
    }
    if (!checked) {
        LogLine(QStringLiteral("Error:  ") + checked.error());
    }
    SetStatus(QString());
    return checked.ok();
}

bool TManagerBase::SaveCurrentTab()
{
    if (IsSourceEmpty()) {
        return false;
    }
    // What is saved reads back: a pending edit is taken over first, and an edit that is refused (the
    // user has been told why) leaves nothing written.
    if (!DisplayBase()->ApplyEdits()) {
        return false;
    }
    // The tab shown decides what SaveTab writes; the status changes to Saved only when the file
    // was written.
    const bool written = SaveTab(DisplayBase()->CurrentTabKind());
    if (written) {
        SetStatus(QStringLiteral("Saved."));
    }
    return written;
}

bool TManagerBase::SaveTextTab(const QString& savingLine)
{
    TFileDialog dialog;
    if (!ChooseTabSaveFile(TextFileFilter(), m_sourceFile, dialog)) {
        return false; // cancelled: nothing written, nothing said
    }
    // An empty savingLine logs nothing.
    if (!savingLine.isEmpty()) {
        LogLine(savingLine);
    }
    if (const TStatus saved = DisplayBase()->SaveOrPrintSource(dialog.FileName); !saved) {
        // The file that could not be written, not the source.
        ReportFileSaveError(dialog.FileName, saved.error());
        return false;
    }
    return true;
}
