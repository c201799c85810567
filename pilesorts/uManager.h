// SPDX-License-Identifier: MIT
// The pile-sort manager: the workbench's data, its display and its undo history, and the load road.
#pragma once

#include "core/uPilesortsMemento.h"
#include "core/uResult.h"
#include "core/uStudyState.h"
#include "core/uWorkbenchHost.h"
#include "core/ui/uManagerBase.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/uGraphTabHost.h"
#include "pilesorts/uPilesortsUndo.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QPrinter;
class QWidget;
class TPilesortsObject;
class TRespPiles;
class TSubjects;
class tsmat;

/// \brief What the manager needs of the main window.
class IManagerHost : public virtual IWorkbenchHost
{
};

/// \brief The controller behind the main window's commands: it owns the data object, creates the display
/// window and brings data in (New, Open, Import, Add), checks it, processes it and writes it back to the
/// display. Every read goes into a fresh object that replaces the current one only when it was read and
/// checked: a failed read, check or re-read leaves the previous data, display and flags whole.
class TOLMManager : public TManagerBase, public IDisplayClient, public IGraphTabHost
{
    Q_OBJECT
public:
    TOLMManager(QWidget* owner, IManagerHost* host);
    ~TOLMManager() override;

    /// Shows the display window; called once, at the main window's first show.
    void ShowDisplay();
    /// The display window: created hidden with the manager, owned and parented by the main window.
    TfrmDisplayWin* Display() const { return m_display; }
    /// What each view shows against the data as they stand.
    const TStudyState& State() const { return m_state; }
    const TPilesortsObject& Data() const { return *m_data; }

    /// Edit/Undo (also the map's undo request, which may find the undo stack empty) and Edit/Redo: the
    /// current state goes onto the other stack, the top snapshot is put back, and the maps are refreshed or
    /// the results computed again.
    void Undo() override;
    void Redo();
    int UndoCount() const { return m_history.UndoCount(); }
    int RedoCount() const { return m_history.RedoCount(); }
    bool CanUndo() const { return m_history.CanUndo(); }
    bool CanRedo() const { return m_history.CanRedo(); }

    /// File/New (template) and File/Open: reads the source file, shows it, checks and processes it. With
    /// readFrom the text comes from that file while SourceFile stays the name shown (a translated
    /// document). False when the file is missing or cannot be read.
    bool LoadSource(bool isTemplate, const QString& readFrom = QString());
    /// File/Import of an older ".ps" file.
    bool ImportPSFile(const QString& fileName);
    /// File/Add: merges the chosen sections of a second data file.
    bool AddData(const QString& fileName);
    /// Reads a data file (or, for a template, only its text into the Text Data) into a fresh data object
    /// that replaces the current one on success, which also ends a pending edit. An unreadable file is
    /// reported with the reader's own message in the log and changes nothing.
    bool ReadSource(const QString& fileName, bool isTemplate);

    /// File/Save All Matrices into Folder (ending in a separator): the aggregate proximity and agreement
    /// matrices under fixed names, then one individual proximity matrix per respondent. Results are made
    /// current first. False when nothing could be written or a file failed.
    bool SaveAllMatrices(const QString& folder);
    /// File/Print of the current tab on a printer the user picks.
    void PrintCurrentTab();
    /// The four Trovel exports, to the full name chosen in the export dialog.
    void ExportAggregateProximity(const QString& fileName);
    void ExportIndividualProximity(const QString& fileName);
    void ExportItemAttributes(const QString& fileName);
    void ExportRespondentAttributes(const QString& fileName);
    /// Edit/Copy, Edit/Paste and Edit/Select All on the display window's current tab.
    void CopySelection() { m_display->CopySelection(); }
    void PasteIntoTab() { m_display->PasteIntoTab(); }
    void SelectAllInTab() { m_display->SelectAllInTab(); }
    /// File/Export/MS Excel: the current grid to the spreadsheet program.
    bool ExportToExcel();
    /// File/Export/DyNetML: the respondent blocks, respondents and items to a new DyNetML document, or merged
    /// into an existing one, as the user chooses. The data title is the display's title caption ("No title"
    /// when it has none). A failure to write is shown and returned; cancelling is no failure.
    TStatus ExportToDyNetML();

    /// The View commands: a pending edit of the current tab is applied first (a refusal keeps the tab), and a
    /// result tab shown while the data are not processed is processed before it shows.
    void ShowAggregateProximity() { ShowViewTab(TTabKind::ItemAggProx); }
    void ShowAgreement() { ShowViewTab(TTabKind::RespAgr); }
    void ShowItemAttributes() { ShowViewTab(TTabKind::ItemAttr); }
    void ShowRespondentAttributes() { ShowViewTab(TTabKind::RespAttr); }

    /// Items (F9 and the tool button) and respondents scaling: a pending edit is applied first, stale data
    /// are processed, and the map of that side becomes current with the other map tab visible. Nothing is
    /// shown when the processing fails.
    void RunItemsMDS();
    void RunRespondentsMDS();
    /// Applies a pending edit; true when the results are current. Stale results of a loaded workbench get
    /// "Please run Multi-dimensional Scaling first.".
    bool CheckProcessed();
    /// Hierarchical clustering of the items or the respondents with the options the user confirms; the level
    /// partitions become "_partition<n>" variables and the map of that side shows its clusters.
    void ClusterItems() { ClusterSubjects(true); }
    void ClusterRespondents() { ClusterSubjects(false); }
    /// Clustering of one side by one attribute ("_partition_<name>") or by every user variable.
    void ClusterByAttribute(bool items);
    /// Consensus over the respondents: competence ("_competence"), eigenvalue and ratio with the verdict.
    void RunConsensus();
    /// The captionless tool button: loads the consensus data file on its own and tells the user how it went.
    void LoadConsensusData();
    /// The cluster panel of the items or respondents map.
    void ShowItemClusters();
    void ShowRespondentClusters();
    /// Items / View / Individual Proximity Matrix: asks for a respondent and shows that respondent's matrix.
    void ViewIndividualProximity();
    /// The respondent picked among all respondents' IDs; empty when the user cancelled.
    QString SelectRespondent();
    /// Fills "I - Ind.Prox.Matrix" with the pile sort of the respondent whose ID matches (case and
    /// surrounding blanks ignored); a message when there is none.
    void ShowIndividualProximity(const QString& id);
    void ShowIndividualProximityTab() { ShowViewTab(TTabKind::ItemIndProx); }
    void ShowItemCoordinates() { ShowViewTab(TTabKind::ItemCoord); }
    void ShowRespondentCoordinates() { ShowViewTab(TTabKind::RespCoord); }
    void ShowItemUltrametric() { ShowViewTab(TTabKind::ItemUltr); }
    void ShowRespondentUltrametric() { ShowViewTab(TTabKind::RespUltr); }
    void ShowCompetence() { ShowTab(TTabKind::RespComp); }
    void ShowItemsMap();
    void ShowRespondentsMap();

    /// Both maps, then every result grid, in that order (the coordinate grids come from the maps).
    void RefreshResults();
    /// The scaling of each side drawn on its map.
    void DrawItemMap();
    void DrawRespondentMap();

    // IGraphTabHost: what the map tabs ask of the workbench.
    /// The clusters button of a map tab: clustering by attribute on that tab's side.
    void ClusterByAttribute(TfrmGraphTab* page) override;
    /// The seven result grids.
    void RefreshMatrixTabs() override;
    /// Both attribute grids.
    void RefreshAttributeTabs() override;
    /// A change on a map (its nodes' flags are written into the subjects) gives the data a new revision:
    /// the results are to be computed again and "Processed." no longer stands.
    void SetDataChanged(bool value) override;
    void FillAggregateProximity();
    void FillAgreement();
    void FillItemUltrametric();
    void FillRespondentUltrametric();
    void FillItemCoordinates();
    void FillRespondentCoordinates();
    void FillCompetenceTab();
    /// "I - Ind.Prox.Matrix" of the respondent last chosen, made again from the pile sorts when they changed.
    void FillIndividualProximity();
    /// The consensus verdict for an eigen ratio: below 3, from 3 to 6 (both included), above 6.
    static QString ConsensusVerdict(double ratio);

    /// Checks the current data; the error goes to the log.
    bool CheckIntegrity();
    /// Processes the data and refreshes the results. Data that have not passed their check are checked
    /// first; when they fail, the log shows the error and nothing is processed. The consensus and the
    /// clusterings are no part of it: they stay what they are, current or not by their revisions.
    bool ProcessDataAndReport();
    /// Compares every result shown (maps, grids, the columns runs filled) with the data by their revisions:
    /// each one computed from other data is marked out of date ("Tab data need update!" on its tab), the
    /// data count as processed only while the matrices and both maps are theirs, and "Processed." leaves the
    /// status bar while it does not hold. Called after every change, run, undo and redo.
    void ShowState();
    /// Title, Text Data and both attribute tabs from the data.
    /// image: the data's image when known (after an undo or redo); the Text Data is then written only when
    /// it would read otherwise.
    void RefreshTextAndAttributes(const std::shared_ptr<const TPilesortsImage>& image = nullptr);

    // IDisplayClient
    void TakeSnapshot() override;
    bool ReparseSourceText() override;
    bool ApplyAttributeEdits(TTabKind kind) override;
    bool ApplyMapEdits(TTabKind kind) override;
    void ProcessData() override { ProcessDataAndReport(); }
    /// The Text Data in sight shows what File/Save As would write at that moment (MakeTextAsSaved).
    void TextDataShown() override;
    const TSubjects* Subjects(bool items) const override;

    /// File/New. Without a template the Text Data stays and holds the study from then on: an edit of it still
    /// pending is taken over first, and the text then shows what File/Save As would write.
    void NewStudy(const QString& templateFile) override;
    /// The template File/New loads when it exists: "OLM_PSTemplate.txt" in the program folder.
    static QString TemplateFileName();

private:
    /// The study as it stands becomes an undo step of its own, before a command changes it: typing after the
    /// command begins a step of its own.
    void RecordStep();
    /// Before a run writes over the columns of subjects for which replaced holds: a column among them that
    /// the user typed (no run computed it) is the user's, so the study as it stands becomes an undo step.
    void RecordBeforeReplacing(const TSubjects& subjects,
                               const std::function<bool(const QString&)>& replaced);
    /// The consensus run on the data held; a "_competence" column the user typed goes in an undo step first.
    TStatus ComputeConsensus();
    /// Puts a snapshot back: the data (those equal to the data as they stand are left as they are), the
    /// maps' undo models and view state, the tab shown. True when the data were replaced.
    bool RestoreMemento(const TPileSortsMemento& memento);
    void RefreshMapsAfterRestore(const TPileSortsMemento& memento);
    void RecalculateAfterRestore();
    /// Undo and redo alike: the current state onto one stack, the other stack's top snapshot put back.
    void StepBack(bool undo);
    // TManagerBase
    /// The Text Data (also from the attribute tabs) as text, a result grid as a matrix file, a map as a
    /// picture. The Text Data can always be saved, also while it does not parse.
    bool SaveTab(TTabKind kind) override;
    TDisplayWinBase* DisplayBase() const override { return m_display; }
    /// The next typing after a load begins a new run: it records its snapshot on the emptied stack.
    void ClearDisplayAndHistory() override;
    void LoadTemplate() override { LoadSource(true); }
    bool SaveMatrixTab(TTabKind kind);
    /// A map as a picture: the depth from the chosen filter, the format from the file's extension.
    bool SaveMapTab(TTabKind kind);
    /// The result of a tab made current before it is saved: the data processed, and the consensus or the
    /// clustering it shows run again when it was computed from other data. False when it cannot be.
    bool MakeTabCurrent(TTabKind kind);
    /// What File/Save As of the Text Data computes first, and what the Text Data shows once in sight: while
    /// no edit is pending, the result columns of other data computed again (MakeColumnsCurrent).
    void MakeTextAsSaved();
    /// The system columns of runs made on other data computed again from the data as they stand (the
    /// consensus, the clustering of a side with its last options, the partitions by an attribute); a column
    /// the data cannot give is "na" throughout.
    void MakeColumnsCurrent();
    void NotAvailable(TSubjects& subjects, const QString& name);
    /// Applies a pending edit and processes stale results; false (nothing to write) when either refuses.
    bool MakeResultsCurrent();
    /// Prints the grid of kind while the data are processed. A failure without a message when nothing was
    /// printed (unprocessed data, an empty grid); with the reason when the printer or file refused the job.
    TStatus PrintMatrixTab(TTabKind kind, QPrinter& printer);
    /// The box that says why a confirmed print of the grid of kind printed nothing.
    void SayWhyNothingPrinted(TTabKind kind);
    /// The Trovel export's common steps around collect, which fills the labels and cells or fails.
    using TTrovelCollect =
        std::function<TStatus(QStringList& rows, QStringList& cols, QStringList& levels, QStringList& cells)>;
    void ExportTrovel(const QString& fileName, bool busy, const TTrovelCollect& collect,
                      const QString& successText, const QString& failureText);
    /// Shows the Text Data and both attribute tabs, the respondents' current.
    void ShowStudyTabs();
    bool ReadSource(const QString& fileName, bool isTemplate, TPilesortsObject& target);
    bool CheckIntegrity(TPilesortsObject& data);
    void FinishLoad();
    /// Both maps' queries and manual lists emptied: a new study starts them afresh.
    void ResetMapQueries();
    /// The Text Data written from the data held; image is their image when known (after an undo or redo), so
    /// that the text is written only when it would read otherwise.
    void RefreshSourceText(const std::shared_ptr<const TPilesortsImage>& image = nullptr);
    void ShowTab(TTabKind kind);
    void ClusterSubjects(bool items);
    /// Clusters one side with its method; on success the level partitions ("_partition<n>", maxClusters of
    /// them) replace the earlier ones, all carrying the data's revision. overTheUsers (the user asked for the
    /// clustering): also those the user typed, in an undo step; else those stay the user's as they are.
    bool ClusterLevels(TSubjects& subjects, bool items, int maxClusters, bool overTheUsers = false);
    /// "_partition_" + name, carrying the data's revision.
    void AddAttributePartition(TSubjects& subjects, const QString& name);
    const TRespPiles* FindBlock(const QString& id) const;
    /// Shows the map of one side; false when processing failed (the map is not shown then).
    bool RunMDS(bool items);
    /// Empties and hides every result tab after the processing failed with code: no earlier result is shown
    /// as current. Too few enabled items or respondents keep their map (when drawn), the way to enable them.
    void ClearResults(int code);
    /// Gives a map page its size before the map is drawn on it.
    void PrepareMap(TTabKind kind);
    void FillSquare(TTabKind kind, const tsmat& matrix, const TSubjects& subjects);
    /// A proximity matrix's grid, with the revision of the processing that made it.
    void FillMatrix(TTabKind kind, const tsmat& matrix, const TSubjects& subjects);
    /// The coordinate grid of a map: one row per subject scaled, headed by that subject's label.
    void FillCoordinates(TTabKind kind, const TfrmGraphTab* map, const TSubjects& subjects,
                         const QStringList& ids);
    /// The data held become those of fresh, in place: the maps and panels keep pointing at live subjects.
    void AdoptData(std::unique_ptr<TPilesortsObject> fresh);
    /// The enabled flags of both tables, items first, in row order.
    std::vector<bool> EnabledFlags() const;

    void ShowViewTab(TTabKind kind);
    void SetDefaultClusteringOptions();
    /// Checks the candidate and makes it the data held; filterAgain applies the maps' filters to it, and
    /// flagsTyped says the candidate's flags were read back from an attribute table (new rows' too).
    bool TakeOverChecked(std::unique_ptr<TPilesortsObject> candidate, bool showLogOnSecondFailure,
                         bool filterAgain = true, bool flagsTyped = false);
    /// Every item and respondent enabled; a new revision when a flag changed.
    void EnableEveryRow();
    /// Both maps' filtering queries applied again to the data held, after an edit or an addition
    /// (TfrmGraphTab::ReapplyFilter).
    void FilterMapsAgain(bool flagsTyped = false);

    TfrmDisplayWin* m_display = nullptr;
    std::unique_ptr<TPilesortsObject> m_data;
    // What each view shows against the data: the revision of the data its result was computed from.
    TStudyState m_state;
    // The undo and redo stacks with what their snapshots take and give back; declared after the data, the
    // display window and the state, which it borrows.
    TPilesortsUndo m_history;
    bool m_dataChecked = false; // the data held passed their integrity check
    // The data as put back by the restore in progress: the refresh that finishes it knows them.
    std::shared_ptr<const TPilesortsImage> m_restoredImage;
    // The data the Text Data was last written from (null when not known) and the count of changes of the
    // editor's text at that moment: while the count stands, the editor still shows that writing.
    std::shared_ptr<const TPilesortsImage> m_sourceImage;
    quint64 m_sourceChanges = 0;
    quint64 m_sourceChangesWritten = 0;
    int m_itemsClusterMethod = 3;
    int m_itemsMaxClusters = 5;
    int m_respondentsClusterMethod = 3;
    int m_respondentsMaxClusters = 5;
    // The revision and the enabled flags of the data when the last snapshot was asked for (before a change
    // of a map): a map change that leaves every flag as it was makes no other data.
    std::pair<quint64, std::vector<bool>> m_flagsBefore;
    // The IDs of the subjects each map scaled, in the order of its coordinate rows.
    QStringList m_itemsScaled;
    QStringList m_respondentsScaled;
    // The respondent whose matrix "I - Ind.Prox.Matrix" shows; empty when none.
    QString m_indProxID;
};
