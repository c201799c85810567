// SPDX-License-Identifier: MIT
#include "freelists/uManager_F.h"

#include "core/uAttributeFilter.h"
#include "core/uFLFileReader.h"
#include "core/uFreelists.h"
#include "core/uFreelistsReader.h"
#include "core/uGlobalVars.h"
#include "core/uLogSink.h"
#include "core/uStagedFile.h"
#include "core/uStudyState.h"
#include "core/uTextReader.h"
#include "core/ui/uDisplayShared.h"
#include "core/ui/uLoadSteps.h"
#include "core/ui/uPrintJob.h"
#include "freelists/fCategories.h"
#include "freelists/fFreelistsSections.h"
#include "freelists/fGroups.h"
#include "freelists/fSoundex.h"
#include "platform/uDialogs.h"
#include "platform/uEvents.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Freelists {

namespace {

constexpr qint64 ProgressInterval = 40; // milliseconds between two steps of the gauge

/// Keeps the display window from drawing during a load: the text of the study being replaced is not worth
/// the seconds a large one takes the editor to take in, only to be replaced. Whatever the road ends with
/// is drawn when the lock goes.
class TDisplayLock
{
public:
    explicit TDisplayLock(QWidget* display) : m_display(display), m_wasEnabled(display->updatesEnabled())
    {
        m_display->setUpdatesEnabled(false);
    }
    ~TDisplayLock() { m_display->setUpdatesEnabled(m_wasEnabled); }
    TDisplayLock(const TDisplayLock&) = delete;
    TDisplayLock& operator=(const TDisplayLock&) = delete;

private:
    QWidget* m_display;
    bool m_wasEnabled;
};

/// The text of a file as the readers decode it; false when it cannot be read.
bool ReadTextFile(const QString& fileName, QString& text)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    text = DecodeTextFile(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return true;
}

/// Undo and redo hold empty tokens in this program: they record nothing.
class TEmptyMemento : public TMemento
{
};

} // namespace

TOLMManager::TOLMManager(QWidget* owner, IFreelistsHost* host)
    : TManagerBase(owner, host), m_host(host), m_display(new TfrmDisplayWin_F(owner)),
      m_data(std::make_unique<TFreelistsObject>())
{
    BindData();
    m_display->hide();
    m_display->SetClient(this);
    m_display->ClearAll();
    m_display->SetDataChanged(false);
    m_display->SetFilterChangedHandler([this](bool items) { OnFilterChanged(items); });
    // A pending edit leaves the reports standing for the data before it: "Done." of the last run no longer
    // holds, and a report tab shows the out-of-date signal.
    connect(m_display, &TfrmDisplayWin_F::EditPending, this, [this] { ShowState(); });
}

void TOLMManager::ShowState()
{
    // "Done." says exactly that the reports are those of the data shown: it leaves as soon as they are not,
    // and comes back when they are again (a status another command left stays).
    const bool processed = Globals().DataProcessed();
    const QString status =
        TStudyState::StatusAfter(Status(), processed && !m_reportsOf.isEmpty(), QStringLiteral("Done."));
    if (status != Status()) {
        SetStatus(status);
    }
    m_display->ShowNeedUpdate(!processed);
}

QString TOLMManager::StudyOf() const
{
    QStringList lines;
    m_data->WriteDataSections(lines);
    m_data->WriteFreelistsSection(lines);
    for (const TSubjects* subjects : {&m_data->Items, &m_data->Respondents}) {
        QString flags;
        for (int row = 0; row < subjects->Data().RowCount(); ++row) {
            flags += subjects->IsEnabled(row) ? u'1' : u'0';
        }
        lines << flags;
    }
    return lines.join(u'\n');
}

TOLMManager::~TOLMManager()
{
    m_display->SetClient(nullptr);
    delete m_display;
    m_history.Clear();
}

QString TOLMManager::TemplateFileName()
{
    return Globals().AppDir + QStringLiteral("OLM_FLTemplate.txt");
}

QString TOLMManager::RulesMessage()
{
    return QStringList{
        QStringLiteral("Freelists Data Language format not recognized. Please check the following rules:"),
        QStringLiteral("- MUST HAVE '*title', '*respondent data', and '*freelists' sections consecutively."),
        QStringLiteral("- In the '*respondent data':"),
        QStringLiteral("  - Column names (the first line) MUST be UNIQUE."),
        QStringLiteral("  - MUST HAVE an 'ID' column name."),
        QStringLiteral("  - Be careful with spaces and tabs, use \"quoted-string\" if necessary."),
        QStringLiteral("    e.g: \"Visual Korvanta\" instead of Visual Korvanta."),
        QStringLiteral("  - USE STANDARD quotation mark (\"), use Text-Editor instead of Word-Processor."),
        QStringLiteral("  - DON'T USE \"quoted-string\" for 'ID' data."),
        QStringLiteral("  - DON'T PUT a COMMA inside a \"quoted-string\"."),
        QStringLiteral("- In the '*freelists':"),
        QStringLiteral(
            "  - MUST USE 'respondent <ID>' or 'resp <ID>' format to start a respondent freelist."),
    }
        .join(QStringLiteral("\r\n"));
}

void TOLMManager::BindData()
{
    m_textOf = nullptr; // a study that comes in has not been written into the Text Data yet
    m_data->OnProgress = [this](const QString& text, int current, int total) {
        DataProgress(text, current, total);
    };
    if (m_categoriesDialog) {
        m_categoriesDialog->SetDataObject(m_data.get());
    }
    // An edit of one table replaces the whole study: the tree of the other table, not filled again, would
    // go on setting the flags of the object just freed.
    m_display->RebindFilters(&m_data->Items, &m_data->Respondents);
}

void TOLMManager::ShowDisplay()
{
    m_display->show();
}

void TOLMManager::DataProgress(const QString& text, int current, int total)
{
    if (!m_host || total <= 0) {
        return;
    }
    const int percent = std::clamp(int(std::nearbyint(current * 100.0 / total)), 0, 100);
    // Each step draws the gauge and lets the queue run, which costs more than computing a report row of a
    // large study: a new percentage is shown at most every ProgressInterval, and always at the end.
    if (percent < 100 && m_progressClock.isValid() && m_progressClock.elapsed() < ProgressInterval) {
        return;
    }
    m_progressClock.start();
    m_host->SetProgress(text, percent);
}

void TOLMManager::ClearDisplayAndHistory()
{
    m_display->ClearAll();
    m_history.Clear();
    m_reportsOf.clear(); // the reports went with the display
}

TSubjects* TOLMManager::Subjects(bool items)
{
    return items ? &m_data->Items : &m_data->Respondents;
}

void TOLMManager::SetGroups(std::vector<TGroupVariable> groups, int statistics)
{
    m_groups = std::move(groups);
    m_statistics = statistics;
}

void TOLMManager::SetCategories(std::vector<TCategoryFolder> categories)
{
    m_categories = std::move(categories);
}

void TOLMManager::SetDialogs(TfrmGroups* groups, TfrmCategories* categories)
{
    m_groupsDialog = groups;
    m_categoriesDialog = categories;
    if (m_groupsDialog) {
        m_groupsDialog->Fill(m_data.get());
        TakeOverGroups();
    }
    if (m_categoriesDialog) {
        m_categoriesDialog->Fill(m_data.get());
        TakeOverCategories();
    }
}

void TOLMManager::TakeOverGroups()
{
    if (m_groupsDialog) {
        SetGroups(m_groupsDialog->Groups(), m_groupsDialog->StatisticsToReport());
    } else {
        m_groups.clear();
    }
}

void TOLMManager::TakeOverCategories()
{
    if (m_categoriesDialog) {
        SetCategories(m_categoriesDialog->Folders());
    } else {
        m_categories.clear();
    }
}

bool TOLMManager::HasCategories() const
{
    for (const TCategoryFolder& folder : m_categories) {
        if (!folder.Items.isEmpty()) {
            return true;
        }
    }
    return false;
}

// ---- the load road ----------------------------------------------------------------------------------------

bool TOLMManager::ReadSource(const QString& fileName, bool textOnly, TFreelistsObject& target)
{
    target.Clear();
    SetStatus(QStringLiteral("Reading freelists ..."));
    LogLine(QStringLiteral("Loading data:  %1").arg(fileName));
    if (textOnly) {
        QString text;
        const bool read = ReadTextFile(fileName, text);
        SetStatus(QString());
        if (read) {
            m_display->SetSourceText(text);
        }
        return read;
    }
    const int code = target.LoadFromFile(fileName).code();
    SetStatus(QString());
    if (code != 0) {
        ReportStudyReadError(GetFreelistsErrorText(code));
        return false;
    }
    target.BuildItemList();
    target.BuildPositionMatrix();
    return true;
}

void TOLMManager::LoadSource(bool textOnly)
{
    std::optional<TDisplayLock> locked(std::in_place, m_display);
    OpenLoadLog(!textOnly);
    if (SourceFile().isEmpty() || !QFileInfo(SourceFile()).isFile()) {
        locked.reset(); // the "File not found" box stands over a window that is drawn (at start-up too)
    }
    if (!BeginReadingFile(SourceFile())) {
        KeepShownStudy();
        return;
    }
    if (!textOnly && QFileInfo(SourceFile()).size() == 0) {
        // An empty file holds no text to mend: it is a failed read, and the study shown stays.
        ReportStudyReadError(GetFreelistsErrorText(-2));
        KeepShownStudy();
        return;
    }
    if (!textOnly) {
        if (!HoldsFreelists(SourceFile())) {
            QString text;
            if (!ReadTextFile(SourceFile(), text)) {
                ReportStudyReadError(GetFreelistsErrorText(-1));
                KeepShownStudy();
                return;
            }
            ShowUnrecognizedText(text);
            return;
        }
    }
    auto fresh = std::make_unique<TFreelistsObject>();
    if (!ReadSource(SourceFile(), textOnly, *fresh)) {
        KeepShownStudy();
        return; // the previous study stays as it was
    }
    m_display->HideResultTabs();
    m_data = std::move(fresh);
    BindData();
    if (textOnly) {
        // The editor already holds the template; keep it through the reset.
        const QString text = m_display->SourceLines().join(u'\n');
        Reset();
        m_display->SetSourceText(text);
    } else {
        Reset();
    }
    ShowStudyCaption(m_data->Title);
    if (textOnly) {
        // The tabs of a study, empty until the template is parsed: when the Text Data tab is left or the
        // first analysis runs.
        FillFilterTrees();
        ShowTab(TTabKind::ItemAttr);
        ShowTab(TTabKind::RespAttr);
        ShowTab(TTabKind::Source);
        m_display->SetDataChanged(true);
        return;
    }
    ShowStudy();
    if (!CheckIntegrity()) {
        LogShow();
        return;
    }
    FinishLoad();
}

bool TOLMManager::HoldsFreelists(const QString& fileName)
{
    TFreelistsObject scan;
    return TFreelistsReader(scan).ScanSections(fileName) && scan.Sections.testFlag(dsFreelists);
}

void TOLMManager::ShowUnrecognizedText(const QString& text)
{
    // The file was read but holds no free-list study. Its text is what the workbench holds now, under its
    // own name in the caption and an empty title, marked as an edit of the Text Data: the next command
    // reads it, never the study before, which goes with its tabs, filter trees and undo steps.
    m_display->HideResultTabs();
    m_data = std::make_unique<TFreelistsObject>();
    BindData();
    Reset();
    SetStatus(QString()); // nothing was computed from it: the status of the study before goes with it
    FillFilterTrees();
    m_display->SetSourceText(text);
    ShowStudyCaption(QString());
    ShowTab(TTabKind::Source);
    m_display->SetCurrentTabKind(TTabKind::Source);
    m_display->SetDataChanged(true);
    LogLine(RulesMessage());
    LogShow();
}

void TOLMManager::ShowStudy()
{
    RefreshTextAndAttributes();
    FillFilterTrees();
    ShowTab(TTabKind::Source);
    ShowTab(TTabKind::ItemAttr);
    ShowTab(TTabKind::RespAttr);
}

void TOLMManager::FinishLoad()
{
    CloseLoadLog(QStringLiteral("Successfully loaded."));
    m_display->SetDataChanged(false);
    RunItemFrequencies();
}

void TOLMManager::ImportFLFile(const QString& fileName)
{
    const TDisplayLock locked(m_display);
    OpenLoadLog(true);
    if (!BeginReadingFile(fileName)) {
        KeepShownStudy();
        return;
    }
    auto fresh = std::make_unique<TFreelistsObject>();
    if (const int code = TFLFileReader(*fresh).LoadFromFile(fileName); code != 0) {
        ReportReadError(fileName, GetFreelistsErrorText(code), false);
        KeepShownStudy();
        return;
    }
    m_display->HideResultTabs();
    fresh->BuildItemList();
    fresh->BuildPositionMatrix();
    m_data = std::move(fresh);
    BindData();
    Reset();
    ShowStudyCaption(m_data->Title);
    ShowStudy();
    if (!CheckIntegrity()) {
        LogShow();
        return;
    }
    FinishLoad();
}

void TOLMManager::AddData(const QString& fileName)
{
    LogSave();
    LogShow();
    ProcessMessages();
    LogLine(QStringLiteral("Adding freelists: %1").arg(SourceFile()));
    LogLine(QStringLiteral("Recognize Sections"));
    TFreelistsObject scan;
    if (!TFreelistsReader(scan).ScanSections(fileName)) {
        LogLine(QStringLiteral("Error:  Freelists Data Language format not recognized:  %1").arg(fileName));
        return;
    }
    if (IsSourceEmpty()) {
        // Nothing to add to: the file is only read into the study, as the pile-sort program does; nothing
        // is shown, checked or computed.
        auto fresh = std::make_unique<TFreelistsObject>();
        if (ReadSource(fileName, false, *fresh)) {
            m_data = std::move(fresh);
            BindData();
            m_display->SetDataChanged(false);
        }
        return;
    }
    if (!ApplyEdits()) {
        return;
    }
    unsigned char chosen = static_cast<unsigned char>(scan.Sections.toInt());
    if (TfrmFreelistsSections::Execute(chosen) != mrOk || chosen == 0) {
        SetStatus(QString());
        return;
    }
    SetStatus(QStringLiteral("Adding freelists data ..."));
    // The merge goes into a copy: a file that cannot be read into it leaves the study as it was.
    auto merged = std::make_unique<TFreelistsObject>();
    merged->Assign(*m_data);
    const TStatus added = merged->AddFromFile(fileName, TDLSections::fromInt(chosen));
    SetStatus(QString());
    if (!added) {
        LogLine(QStringLiteral("Error:  ") + added.error());
        return;
    }
    // The merged study is shown before it is checked, so that a study that fails its check is there for
    // the user to mend, with the log open at its error, as after a load.
    m_data = std::move(merged);
    BindData();
    Reset();
    RefreshTextAndAttributes();
    // The trees keep their ticks and filter the rows the file added, as a map's query filters them in the
    // pile-sort workbench; the rows of the study added to keep their flags and the user's decisions.
    RefillAfterApply(TTabKind::Source);
    ShowTab(TTabKind::Source);
    ShowTab(TTabKind::ItemAttr);
    ShowTab(TTabKind::RespAttr);
    if (!CheckIntegrity()) {
        LogShow();
        return;
    }
    CloseLoadLog(QStringLiteral("Successfully loaded."));
    m_display->SetDataChanged(false);
    m_data->BuildPositionMatrix();
    RunItemFrequencies();
}

// ---- edits handed back --------------------------------------------------------------------------------

bool TOLMManager::ReparseSourceText()
{
    if (!m_display->SaveSourceForReading(SourceTempFileName())) {
        return false;
    }
    if (!HoldsFreelists(SourceTempFileName())) {
        // The text holds no free-list study (a letter opened by mistake): the rules it breaks, not a read
        // error of a file that was read.
        LogLine(RulesMessage());
        LogShow();
        return false;
    }
    auto fresh = std::make_unique<TFreelistsObject>();
    if (!ReadSource(SourceTempFileName(), false, *fresh)) {
        return false;
    }
    if (!CheckIntegrity(*fresh)) {
        LogShow();
        return false;
    }
    // A study written into a Text Data that stood alone (a text that was no study, File/New without a
    // template) gets the tabs an opened study shows; tabs the user closed beside other ones stay closed.
    const bool alone = m_display->TextDataAlone();
    if (m_data && !alone) {
        // The text carries no enabled flags: the rows it still names keep the flags the user left them, so
        // that only what the text changed is new and no filter takes the take-over for a decision. A Text
        // Data standing alone shows no study whose flags could be kept.
        TakeEnabledFlagsByID(fresh->Items, EnabledFlagsByID(m_data->Items));
        TakeEnabledFlagsByID(fresh->Respondents, EnabledFlagsByID(m_data->Respondents));
    }
    m_data = std::move(fresh);
    BindData();
    RefreshTextAndAttributes();
    if (alone) {
        m_display->AppendTab(TTabKind::ItemAttr);
        m_display->AppendTab(TTabKind::RespAttr);
        // As for an opened study, the trees start afresh from it: ticks and flags of the study shown before
        // File/New say nothing of this one.
        FillFilterTrees();
    }
    return true;
}

bool TOLMManager::ApplyAttributeEdits(TTabKind kind)
{
    if (m_display->AttributeGridShows(kind,
                                      kind == TTabKind::ItemAttr ? m_data->Items : m_data->Respondents)) {
        return true; // typed into and brought back as it was: nothing to take over, nothing to check
    }
    std::unique_ptr<TFreelistsObject> edited = ReadAttributeEdits(*m_data, kind);
    if (!edited) {
        return false;
    }
    if (!CheckIntegrity(*edited)) {
        LogShow();
        return false;
    }
    m_data = std::move(edited);
    BindData();
    RefreshTextAndAttributes();
    return true;
}

void TOLMManager::RefillAfterApply(TTabKind kind)
{
    // The filters are applied again to the edited tables, so that what the trees tick is what is enabled.
    bool filtered = false;
    if (kind == TTabKind::Source || kind == TTabKind::ItemAttr) {
        filtered = m_display->RefillItemsFilter(&m_data->Items);
        if (m_categoriesDialog) {
            m_categoriesDialog->Fill(m_data.get());
        }
        TakeOverCategories();
    }
    if (kind == TTabKind::Source || kind == TTabKind::RespAttr) {
        filtered = m_display->RefillRespondentsFilter(&m_data->Respondents) || filtered;
        if (m_groupsDialog) {
            m_groupsDialog->Fill(m_data.get());
        }
        TakeOverGroups();
    }
    if (filtered) {
        RefreshTextAndAttributes(); // the Text Data and the grids show the flags the filters set
    }
    // The reports no longer belong to the data: the last action is this take-over, not a run. An edit that
    // gives back the study the reports were computed from leaves them current.
    SetStatus(QString());
    Globals().SetDataProcessed(!m_reportsOf.isEmpty() && StudyOf() == m_reportsOf);
    ShowState();
}

bool TOLMManager::ApplyEdits()
{
    return m_display->ApplyEdits();
}

// ---- checking and processing ----------------------------------------------------------------------------

bool TOLMManager::CheckIntegrity()
{
    return CheckIntegrity(*m_data);
}

bool TOLMManager::CheckIntegrity(TFreelistsObject& data)
{
    return CheckStudy([&data] {
        TStatus checked = data.CheckIntegrity();
        if (checked.code() == -17) {
            // A respondent without a line of attributes: the line to add, with a value for every column.
            QString hint = checked.detail();
            for (int col = 1; col < data.Respondents.Data().ColCount(); ++col) {
                hint += QStringLiteral(" NA");
            }
            checked =
                TStatus::Failure(checked.error() + QStringLiteral("\r\nPlease add to the line:\r\n") + hint,
                                 checked.code(), checked.detail());
        }
        return checked;
    });
}

bool TOLMManager::ProcessData()
{
    SetStatus(QStringLiteral("Processing freelists ..."));
    LogLine(QStringLiteral("Running data processing"));
    TStatus processed;
    {
        TBusyCursor busy;
        ProcessMessages();
        if (m_host) {
            m_host->ShowProgressGauge(true);
        }
        m_progressClock.invalidate(); // the first step of a run is always shown
        processed = m_data->Process(m_groups, m_categories, m_statistics);
        if (m_host) {
            m_host->ShowProgressGauge(false);
        }
    }
    if (!processed) {
        // The reports stay as they were and the run is over: its message box has said why it failed, so
        // the out-of-date signal stops with it.
        Globals().SetDataProcessed(false);
        m_display->ShowNeedUpdate(false);
        const QString& text = processed.error();
        LogLine(QStringLiteral("Error:  ") + text);
        TDialogs::MessageDlg(text, TMsgDlgType::Information);
        SetStatus(QString());
        return false;
    }
    LogHide();
    LogLine(QStringLiteral("Creating reports"));
    SetStatus(QStringLiteral("Creating reports. Wait..."));
    // Processing changes nothing the Text Data shows: its text is written again only when the study
    // changed since it was written (half a million lines of a large study take longer than the reports).
    m_display->SetSourceTitle(m_data->Title);
    if (!TextIsCurrent()) {
        RefreshSourceText();
    } else {
        m_display->SetSourceText(m_writtenText);
    }
    FillAttributeTabs(m_data->Items, m_data->Respondents);
    m_display->FillItemReport(*m_data, HasCategories());
    m_display->FillRespondentReport(*m_data);
    m_display->ShowReportTop(TTabKind::ItemFreq);
    m_display->ShowReportTop(TTabKind::RespFreq);
    m_display->SetDataChanged(false);
    Globals().SetDataProcessed(true);
    m_display->ShowNeedUpdate(false);
    m_reportsOf = StudyOf();
    SetStatus(QStringLiteral("Done."));
    return true;
}

bool TOLMManager::RunItemFrequencies()
{
    if (IsSourceEmpty() || !ApplyEdits()) {
        return false;
    }
    LogLine(QStringLiteral("Running Items/Respondents frequencies"));
    ProcessData();
    // Both report tabs are shown after every run, "I - Frequencies" current: after a failed one they hold
    // the reports as they were.
    TBusyCursor busy;
    m_display->setUpdatesEnabled(false);
    ShowTab(TTabKind::ItemFreq);
    ShowTab(TTabKind::RespFreq);
    m_display->ActivateTab(TTabKind::ItemFreq);
    m_display->ShowNeedUpdate(false);
    m_display->setUpdatesEnabled(true);
    return true;
}

void TOLMManager::RunRespondentFrequencies()
{
    // Nothing to show when there is no study or a pending edit was refused (the user stays at it).
    if (!Globals().DataProcessed() && !RunItemFrequencies()) {
        return;
    }
    ShowTab(TTabKind::RespFreq);
    m_display->ShowNeedUpdate(false);
}

void TOLMManager::OnFilterChanged(bool items)
{
    m_display->SetDataChanged(true);
    SetStatus(QString()); // "Done." of the last run no longer stands for the reports
    ShowState();
    // The attribute grids show the flags the filter has just set, so a later edit never reads stale ones.
    m_display->RefreshEnabledColumn(items ? TTabKind::ItemAttr : TTabKind::RespAttr,
                                    items ? m_data->Items : m_data->Respondents);
}

// ---- the three dialogs of the Items menu ------------------------------------------------------------------

bool TOLMManager::PrepareDialogCommand()
{
    if (IsSourceEmpty()) {
        return false;
    }
    // Any pending edit, not only one of the table the dialog shows: an edit taken over later would refill
    // the dialogs under the user's choices, and re-coding rewrites every tab.
    return ApplyEdits();
}

void TOLMManager::ShowDefinitionDialog(const std::function<bool()>& show, void (TOLMManager::*takeOver)())
{
    if (!PrepareDialogCommand()) {
        return;
    }
    const bool accepted = show();
    (this->*takeOver)(); // Cancel keeps the changes too: they count at the next run
    if (accepted && !Globals().DataProcessed()) {
        RunItemFrequencies();
    }
}

void TOLMManager::CompareGroups()
{
    if (m_groupsDialog) {
        ShowDefinitionDialog([this]() { return m_groupsDialog->CompareGroups(); },
                             &TOLMManager::TakeOverGroups);
    }
}

void TOLMManager::Categorize()
{
    if (m_categoriesDialog) {
        ShowDefinitionDialog([this]() { return m_categoriesDialog->Categorize(); },
                             &TOLMManager::TakeOverCategories);
    }
}

void TOLMManager::RecodeSpellings()
{
    if (!PrepareDialogCommand() || ExecuteSoundexDialog(*m_data) != mrOk) {
        return;
    }
    LogShow();
    ProcessMessages();
    LogLine(QStringLiteral("Applying soundex map.."));
    m_data->ApplySpellingMap();
    RefreshTextAndAttributes();
    m_display->FillItemsFilter(&m_data->Items);
    if (m_categoriesDialog) {
        m_categoriesDialog->Fill(m_data.get());
    }
    TakeOverCategories();
    m_data->BuildPositionMatrix();
    ShowTab(TTabKind::Source);
    ShowTab(TTabKind::ItemAttr);
    ShowTab(TTabKind::RespAttr);
    if (!CheckIntegrity()) {
        LogShow();
        return;
    }
    CloseLoadLog(QStringLiteral("Map loaded."));
    m_display->SetDataChanged(false);
    Globals().SetDataProcessed(false);
    RunItemFrequencies();
}

// ---- text and attribute tabs ------------------------------------------------------------------------------

void TOLMManager::RefreshTextAndAttributes()
{
    m_display->SetSourceTitle(m_data->Title);
    RefreshSourceText();
    FillAttributeTabs(m_data->Items, m_data->Respondents);
}

void TOLMManager::RefreshSourceText()
{
    QStringList lines;
    m_data->WriteDataSections(lines);
    m_data->WriteFreelistsSection(lines);
    m_writtenText = lines.join(u'\n');
    m_display->SetSourceText(m_writtenText);
    m_textOf = m_data.get();
    m_textShape = TextShape();
}

QList<qsizetype> TOLMManager::TextShape() const
{
    qsizetype mentions = 0;
    for (const TRespFreelist& list : m_data->Freelists.Lists) {
        mentions += list.Items.size();
    }
    return {m_data->Title.size(),
            m_data->Items.Data().RowCount(),
            m_data->Items.Data().ColCount(),
            m_data->Respondents.Data().RowCount(),
            m_data->Respondents.Data().ColCount(),
            qsizetype(m_data->Freelists.Lists.size()),
            mentions};
}

bool TOLMManager::TextIsCurrent() const
{
    return m_textOf == m_data.get() && m_textShape == TextShape();
}

void TOLMManager::FillFilterTrees()
{
    m_display->FillItemsFilter(&m_data->Items);
    m_display->FillRespondentsFilter(&m_data->Respondents);
    if (m_categoriesDialog) {
        m_categoriesDialog->Fill(m_data.get());
    }
    if (m_groupsDialog) {
        m_groupsDialog->Fill(m_data.get());
    }
    TakeOverCategories();
    TakeOverGroups();
}

void TOLMManager::ShowTab(TTabKind kind)
{
    m_display->ShowTab(kind, true);
}

// ---- saving, printing, export -------------------------------------------------------------------------

bool TOLMManager::SaveTab(TTabKind kind)
{
    if (kind == TTabKind::Source || kind == TTabKind::ItemAttr || kind == TTabKind::RespAttr) {
        return SaveTextTab();
    }
    // Results are current before they are saved.
    if (!Globals().DataProcessed() && !ProcessData()) {
        return false;
    }
    return SaveReportTab(kind);
}

bool TOLMManager::SaveReportTab(TTabKind kind)
{
    TFileDialog dialog;
    if (!ChooseTabSaveFile(TextFileFilter(), SourceFile(), dialog)) {
        return false;
    }
    if (const TStatus saved = m_display->SaveOrPrintGrid(kind, true, dialog.FileName); !saved) {
        ReportFileSaveError(dialog.FileName, saved.error());
        return false;
    }
    return true;
}

bool TOLMManager::SaveAllMatrices(const QString& folder)
{
    if (IsSourceEmpty() || !ApplyEdits()) {
        return false;
    }
    // Results are current before they are saved.
    if (!Globals().DataProcessed() && !ProcessData()) {
        return false;
    }
    // One reading of the folder finds what earlier saves left beside all the files.
    const TStagedFile::TSharedFolderReading oneReading;
    const QString source = QStringLiteral("OLM_FLSource.txt");
    const QString items = QStringLiteral("OLM_FLItemStat.txt");
    const QString respondents = QStringLiteral("OLM_FLRespStat.txt");
    // Stops at the first file that fails; each file is whole or as it was.
    TStatus failed;
    QString failedName;
    if (failed = m_display->SaveOrPrintSource(folder + source); !failed) {
        failedName = source;
    } else if (failed = m_display->SaveOrPrintGrid(TTabKind::ItemFreq, true, folder + items); !failed) {
        failedName = items;
    } else if (failed = m_display->SaveOrPrintGrid(TTabKind::RespFreq, true, folder + respondents); !failed) {
        failedName = respondents;
    }
    if (failedName.isEmpty()) {
        Globals().MatricesDir = folder;
        SetStatus(QStringLiteral("Done."));
        return true;
    }
    // The status bar says the run failed: the "Done." of the processing before it would read as its success.
    SetStatus(MatricesSaveErrorStatus());
    ReportFileSaveError(failedName, failed.error());
    LogLine(QStringLiteral("Error:  Matrices save error. Folder: %1").arg(folder));
    TDialogs::MessageDlg(QStringLiteral("Matrices save error. Folder: %1").arg(folder), TMsgDlgType::Warning);
    return false;
}

TStatus TOLMManager::PrintTab(QPrinter* printer)
{
    const TStatus nothing = TStatus::Failure(QString());
    const TTabKind kind = m_display->CurrentTabKind();
    if (kind == TTabKind::Source) {
        if (IsSourceEmpty()) {
            return nothing;
        }
        return PrintPlainText(m_display->SourceLines(), printer, QStringLiteral("OLM Source Data"));
    }
    if (kind != TTabKind::ItemAttr && kind != TTabKind::RespAttr) {
        return nothing; // the frequency reports are saved or exported, never printed
    }
    // An attribute table prints while it shows the study the results were computed from: an edit, a filter
    // change or a failed check leaves the data unprocessed.
    if (!Globals().DataProcessed()) {
        return nothing;
    }
    return m_display->SaveOrPrintGrid(kind, false, QString(), printer);
}

void TOLMManager::PrintCurrentTab()
{
    QPrinter printer;
    if (!ChoosePrinter(printer, Owner())) {
        return;
    }
    const TTabKind kind = m_display->CurrentTabKind();
    const TStatus printed = PrintTab(&printer);
    if (!printed && !printed.error().isEmpty()) {
        // The printer refused the job or its file could not be written: that says why, and the status no
        // longer reads as the success of what came before.
        SetStatus(PrintErrorStatus());
        ReportPrintError(printer, printed.error());
    } else if (!printed) {
        // A confirmed print that prints nothing says why.
        const bool attributes = kind == TTabKind::ItemAttr || kind == TTabKind::RespAttr;
        // Data that fail their check are mended first, not processed: the log says what fails, as the
        // frequency run does.
        const bool failsCheck = attributes && !Globals().DataProcessed() && m_data && !CheckIntegrity();
        TDialogs::MessageDlg(
            kind == TTabKind::ItemFreq || kind == TTabKind::RespFreq
                ? QStringLiteral("Nothing to print: the frequency reports are not printed.")
            : failsCheck ? QStringLiteral("Nothing to print: the data fail their check. The log shows "
                                          "what to mend.")
            : attributes && !Globals().DataProcessed()
                ? QStringLiteral("Nothing to print: run the Frequency Analysis first.")
                : QStringLiteral("Nothing to print: the current tab is empty."),
            TMsgDlgType::Information);
        if (failsCheck) {
            LogShow();
        }
    }
}

bool TOLMManager::ExportToExcel()
{
    return m_display->ExportToExcel();
}

// ---- undo tokens
// -------------------------------------------------------------------------------------------

void TOLMManager::TakeSnapshot()
{
    if (SnapshotWanted()) {
        m_history.Record(std::make_unique<TEmptyMemento>());
        Globals().GraphChanged = false;
        emit StacksChanged();
    }
}

void TOLMManager::Undo()
{
    m_history.Undo(std::make_unique<TEmptyMemento>());
    emit StacksChanged();
}

void TOLMManager::Redo()
{
    m_history.Redo(std::make_unique<TEmptyMemento>());
    emit StacksChanged();
}

} // namespace Freelists
