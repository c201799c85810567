// SPDX-License-Identifier: MIT
// The free-list manager: the study, its display and its undo history, and every command behind the main
// window of OLM_Freelists.
#pragma once

#include "core/uFreelistsStats.h"
#include "core/uUndoHistory.h"
#include "core/uWorkbenchHost.h"
#include "core/ui/uManagerBase.h"
#include "freelists/fDisplayWin_F.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QWidget;
class TFreelistsObject;
class TfrmCategories;
class TfrmGroups;

/// \brief What the free-list manager needs of its main window.
class IFreelistsHost : public virtual IWorkbenchHost
{
public:
    virtual void ShowProgressGauge(bool visible) = 0;
    virtual void SetProgress(const QString& text, int percent) = 0;
};

namespace Freelists {

/// \brief The controller of the free-list workbench (the free-list program's TOLMManager). Every read goes
/// into a fresh object (or a copy) that replaces the current study only when it was read, and for edits and
/// additions also checked: a failed read leaves the previous study, display and flags whole.
class TOLMManager : public TManagerBase, public IFreelistsDisplayClient
{
    Q_OBJECT
public:
    TOLMManager(QWidget* owner, IFreelistsHost* host);
    ~TOLMManager() override;

    void ShowDisplay();
    TfrmDisplayWin_F* Display() const { return m_display; }
    TFreelistsObject& Data() const { return *m_data; }

    /// File/New (text only, the template) and File/Open.
    void LoadSource(bool textOnly);
    /// File/Import of an older "*.fl" file.
    void ImportFLFile(const QString& fileName);
    /// File/Add Freelists; into an empty workbench it opens the file instead.
    void AddData(const QString& fileName);

    bool ApplyEdits();
    /// Items/Frequency Analysis: computes both reports and shows their tabs, "I - Frequencies" current (after
    /// a failed computation they hold the reports as they were). False when nothing ran: no study, or a
    /// pending edit was refused.
    bool RunItemFrequencies();
    /// Respondents/Frequency Analysis: runs the frequencies when the results are stale, then shows
    /// "R - Frequencies".
    void RunRespondentFrequencies();
    /// Checks the data, rebuilds the position matrix and both reports; false (with its message) on failure,
    /// which leaves the reports as they were and stops the out-of-date signal.
    bool ProcessData();
    bool CheckIntegrity();
    void RefreshTextAndAttributes();
    /// Both filtering trees from the current tables, then the groups and categories dialogs (each starts
    /// afresh).
    void FillFilterTrees();

    /// The groups and categories dialogs, one each for the program's life (not owned). Each is filled at
    /// once and after every load, import, add and take-over of the table it shows.
    void SetDialogs(TfrmGroups* groups, TfrmCategories* categories);

    /// The groups and categories the statistics use (set by their dialogs) and the statistics to report.
    void SetGroups(std::vector<TGroupVariable> groups, int statistics);
    void SetCategories(std::vector<TCategoryFolder> categories);
    bool HasCategories() const;

    /// Items/Compare Groups: the groups dialog; after OK with a change, the reports again.
    void CompareGroups();
    /// Items/Categorizing: the categories dialog; after OK with a change, the reports again.
    void Categorize();
    /// Items/Re-coding (Soundex): the re-coding dialog; after OK the map is applied to every list, everything
    /// shown of the items is refilled (the categories start afresh) and the reports are computed again.
    void RecodeSpellings();

    /// File/Save All Matrices into folder (with a trailing separator).
    bool SaveAllMatrices(const QString& folder);
    /// File/Print: the printer test, the print dialog, then the current tab.
    void PrintCurrentTab();
    /// Prints the current tab on the printer given: the Text Data, or an attribute table while the data are
    /// processed. False when nothing was printed: an empty tab, an attribute table of data not processed,
    /// or a frequency report (reports are saved or exported, never printed).
    bool PrintTab(QPrinter* printer);
    bool ExportToExcel();

    void TakeSnapshot() override;
    void Undo();
    void Redo();
    bool CanUndo() const { return m_history.CanUndo(); }
    bool CanRedo() const { return m_history.CanRedo(); }

    /// Progress of the statistics: the gauge with the percentage of current over total.
    void DataProgress(const QString& text, int current, int total);

    // IFreelistsDisplayClient
    bool ReparseSourceText() override;
    bool ApplyAttributeEdits(TTabKind kind) override;
    void RefillAfterApply(TTabKind kind) override;
    TSubjects* Subjects(bool items) override;

    /// "OLM_FLTemplate.txt" in the program folder.
    static QString TemplateFileName();
    /// The rules message logged when an opened file has no free-list section.
    static QString RulesMessage();

private:
    // TManagerBase
    TDisplayWinBase* DisplayBase() const override { return m_display; }
    /// The text-edit and map flags stay: the snapshots of this program hold nothing to lose.
    void ClearDisplayAndHistory() override;
    void LoadTemplate() override { LoadSource(true); }
    /// The Text Data (also from the attribute tabs) as text, a report as its text file.
    bool SaveTab(TTabKind kind) override;

    bool ReadSource(const QString& fileName, bool textOnly, TFreelistsObject& target);
    bool CheckIntegrity(TFreelistsObject& data);
    void FinishLoad();
    void ShowStudy();
    /// The file scans with a free-list section: what the reader can take as a free-list study.
    static bool HoldsFreelists(const QString& fileName);
    /// An opened file that holds no free-list study: its text alone, under its name, with the rules message.
    void ShowUnrecognizedText(const QString& text);
    void RefreshSourceText();
    /// Sizes of what the Text Data shows of the study, to tell a study changed in place since it was written.
    QList<qsizetype> TextShape() const;
    /// The Text Data holds the text of the current study, written since it last changed.
    bool TextIsCurrent() const;
    void ShowTab(TTabKind kind);
    bool SaveReportTab(TTabKind kind);
    /// After every new data object: its progress goes to the gauge, and the categories dialog (whose Clear
    /// refills from the study) follows it.
    void BindData();
    void OnFilterChanged(bool items);
    /// The status and the out-of-date signal from the data's state: "Done." stays only while the reports
    /// are those of the data as they stand.
    void ShowState();
    /// The study as the reports see it: its text and the enabled flags of both tables.
    QString StudyOf() const;
    /// The dialogs' trees and boxes as the statistics read them. A dialog changes only while it is shown or
    /// filled, so taking them over after each is the same as reading them at every run.
    void TakeOverGroups();
    void TakeOverCategories();
    /// Before a dialog command: every pending edit is taken over, so the dialog shows the data as edited and
    /// no later take-over refills it under the user's choices. False when an edit was refused.
    bool PrepareDialogCommand();
    /// Shows the groups or categories dialog (show is true for OK), takes its definition over and, after OK
    /// with a change, computes the reports again.
    void ShowDefinitionDialog(const std::function<bool()>& show, void (TOLMManager::*takeOver)());

    IFreelistsHost* m_host = nullptr;
    TfrmDisplayWin_F* m_display = nullptr;
    std::unique_ptr<TFreelistsObject> m_data;
    /// Undo and redo hold empty tokens in this program: they record nothing.
    TUndoHistory m_history;
    std::vector<TGroupVariable> m_groups;
    std::vector<TCategoryFolder> m_categories;
    int m_statistics = flsAll;
    TfrmGroups* m_groupsDialog = nullptr;
    TfrmCategories* m_categoriesDialog = nullptr;
    QElapsedTimer m_progressClock;
    /// The study last written into the Text Data, the text and the sizes it had then.
    const TFreelistsObject* m_textOf = nullptr;
    QString m_writtenText;
    QList<qsizetype> m_textShape;
    /// The study the reports were computed from (StudyOf), empty while there are none: an edit taken over
    /// that gives this study back leaves the reports current.
    QString m_reportsOf;
};

} // namespace Freelists
