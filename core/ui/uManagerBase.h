// SPDX-License-Identifier: MIT
// What the managers of both programs share: the study's file name, the status text and caption, and the steps
// of File/New, a reset, an integrity check and Save As that are alike.
#pragma once

#include "core/uResult.h"
#include "core/uTabKind.h"
#include "core/ui/uDisplayWinBase.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class IWorkbenchHost;
class QWidget;
class TSubjects;

/// \brief The base of both programs' managers (TOLMManager). It holds the name of the study shown and the one
/// a failed read puts back, speaks to the main window through IWorkbenchHost and to the display window
/// through its base, and runs the steps both programs take alike; each program's manager adds its data, its
/// undo history and the hooks where the programs differ.
class TManagerBase : public QObject
{
    Q_OBJECT
public:
    /// Deletes the temporary source file, whether a read-back ever wrote it or not.
    ~TManagerBase() override;

    const QString& SourceFile() const { return m_sourceFile; }
    /// Names the file the next New, Open or Import reads. A read that fails puts the name it replaced back:
    /// the study still shown keeps its own name.
    void SetSourceFile(const QString& fileName)
    {
        m_replacedSourceFile = std::exchange(m_sourceFile, fileName);
    }
    bool IsSourceEmpty() const;

    /// File/New: an empty workbench, then templateFile shown as the Text Data when it exists; without it the
    /// study is "Untitled.txt" and nothing else happens.
    virtual void NewStudy(const QString& templateFile);
    /// Empties the display and both undo stacks; no edit is pending and nothing is processed. The pile-sort
    /// manager also clears the typing and map flags of its snapshots (ClearDisplayAndHistory).
    void Reset();
    /// File/Save As of the current tab: a pending edit is taken over first (a refused one writes nothing).
    /// True when a file was written.
    bool SaveCurrentTab();

    /// "OLM_Source.txt" in the per-user data folder: the Text Data as last written for re-reading.
    static QString SourceTempFileName();

signals:
    /// The undo or redo stack changed (the Undo and Redo commands follow it).
    void StacksChanged();

protected:
    TManagerBase(QWidget* owner, IWorkbenchHost* host);

    /// The program's display window (never null while the manager lives).
    virtual TDisplayWinBase* DisplayBase() const = 0;
    /// File/New with a template: reads it as the Text Data only.
    virtual void LoadTemplate() = 0;
    /// Reset's part that differs: the program's display and undo history emptied (and the flags that
    /// program clears with them).
    virtual void ClearDisplayAndHistory() = 0;
    /// Save As of the tab of kind, its pending edit taken over; true when a file was written.
    virtual bool SaveTab(TTabKind kind) = 0;

    QWidget* Owner() const { return m_owner; }
    IWorkbenchHost* Host() const { return m_host; }
    void SetStatus(const QString& text);
    /// The text last put in the status bar through SetStatus.
    const QString& Status() const { return m_status; }
    /// The status of a Save All Matrices that failed: "Matrices save error.".
    static QString MatricesSaveErrorStatus() { return QStringLiteral("Matrices save error."); }
    /// After a failed read: the window goes on showing the study it held, under that study's name.
    void KeepShownStudy();
    /// The study shown or being read could not be read: the read error with the reader's reason, and the
    /// warning box. It names the study as the user knows it, also when the text read was the Text Data
    /// written to the temporary file, which the user never chose.
    void ReportStudyReadError(const QString& reason);
    /// A study that came in: its file in the main window's caption, its title (or "No title") above the tabs.
    void ShowStudyCaption(const QString& title);
    /// A copy of data with the attribute grid of kind (ItemAttr or RespAttr) read back into its table; null
    /// for another kind, or when the grid was refused (the user has been told why).
    template <class TData> std::unique_ptr<TData> ReadAttributeEdits(const TData& data, TTabKind kind) const
    {
        if (kind != TTabKind::ItemAttr && kind != TTabKind::RespAttr) {
            return nullptr;
        }
        auto edited = std::make_unique<TData>();
        edited->Assign(data);
        if (!DisplayBase()->ReadAttributeGrid(kind, kind == TTabKind::ItemAttr ? edited->Items
                                                                               : edited->Respondents)) {
            return nullptr;
        }
        return edited;
    }
    /// Both attribute tabs filled from the tables (an empty table leaves its tab empty), with their totals.
    void FillAttributeTabs(const TSubjects& items, const TSubjects& respondents);
    /// The integrity check with the status text and the busy cursor; a failure's message goes to the log.
    bool CheckStudy(const std::function<TStatus()>& check);
    /// Save As of the Text Data (also from the attribute tabs) to a text file the user chooses; savingLine,
    /// when given, is logged once the file is chosen. False when cancelled or not written (the failure is
    /// reported).
    bool SaveTextTab(const QString& savingLine = QString());
    /// The filter of the save dialogs of text files.
    static QString TextFileFilter();
    /// An edit is pending, a map changed or typing began: what asks for an undo snapshot.
    static bool SnapshotWanted();

private:
    QWidget* m_owner = nullptr;
    IWorkbenchHost* m_host = nullptr;
    QString m_sourceFile;
    QString m_status;
    QString m_replacedSourceFile;
};
