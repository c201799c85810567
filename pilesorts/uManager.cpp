// SPDX-License-Identifier: MIT
#include "pilesorts/uManager.h"

#include "core/uAttributeFilter.h"
#include "core/uCommonObjects.h"
#include "core/uConsensusData.h"
#include "core/uGlobalVars.h"
#include "core/uIndividualMatrixFile.h"
#include "core/uLogSink.h"
#include "core/uPSFileReader.h"
#include "core/uParallel.h"
#include "core/uPilesorts.h"
#include "core/uStagedFile.h"
#include "core/uStudyState.h"
#include "core/ui/uLoadSteps.h"
#include "core/ui/uPrintJob.h"
#include "interchange/uExpPSDN.h"
#include "interchange/uExportTrovelFileSystem.h"
#include "interchange/uTrovelCells.h"
#include "interchange/ui/fDlgDNML.h"
#include "network/ui/fClustering.h"
#include "network/ui/fClusteringOptions.h"
#include "network/ui/fSelectResp.h"
#include "pilesorts/fGraphTab.h"
#include "pilesorts/fPilesortsSections.h"
#include "platform/uDialogs.h"
#include "platform/uEvents.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>
#include <QScopeGuard>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr int ProcessingRepaintInterval = 100; // milliseconds between repaints while data are processed
const QString EmptySourceMessage =
    QStringLiteral("Empty source.\r\nUse File/Open or File/Import menu items to load data.");
const QString NotProcessedMessage = QStringLiteral("Please run Multi-dimensional Scaling first.");
const QString DataFailCheckPrintMessage =
    QStringLiteral("Nothing to print: the data fail their check. The log shows what to mend.");
const QString AllAttributes = QStringLiteral("All attributes");
const QString ProcessedStatus = QStringLiteral("Processed.");
// The result tabs: a failed processing empties and hides them all.
// The processing's codes for too few enabled items, too few enabled respondents and no pile sort of an
// enabled respondent.
constexpr int PilesortsTooFewItems = -22;
constexpr int PilesortsTooFewRespondents = -23;
constexpr int PilesortsNoRespondentBlock = -24;
constexpr TTabKind ResultKinds[] = {
    TTabKind::ItemAggProx, TTabKind::ItemIndProx, TTabKind::ItemCoord, TTabKind::RespAgr, TTabKind::RespCoord,
    TTabKind::ItemUltr,    TTabKind::RespUltr,    TTabKind::RespComp,  TTabKind::ItemMDS, TTabKind::RespMDS};
// The pilesorts program's code in the header of its Trovel files.
constexpr quint8 TrovelTypeCode = 7;

} // namespace

TOLMManager::TOLMManager(QWidget* owner, IManagerHost* host)
    : TManagerBase(owner, host), m_display(new TfrmDisplayWin(owner)),
      m_data(std::make_unique<TPilesortsObject>()), m_history(m_data.get(), m_display, &m_state)
{
    m_display->hide();
    m_display->SetClient(this);
    m_display->SetMapHost(this);
    m_display->ClearAll();
    connect(m_display, &TDisplayWinBase::SourceTextChanged, this, [this] { ++m_sourceChanges; });
    // A pending edit leaves the results standing for the data before it: the status no longer says
    // "Processed.".
    connect(m_display, &TfrmDisplayWin::EditPending, this, [this] { ShowState(); });
    m_display->SetSourceText(QString());
    SetDefaultClusteringOptions();
    m_display->SetDataChanged(false);
}

TOLMManager::~TOLMManager()
{
    m_display->SetClient(nullptr);
    m_display->SetMapHost(nullptr);
    delete m_display;
    m_history.Clear();
}

QString TOLMManager::TemplateFileName()
{
    return Globals().AppDir + QStringLiteral("OLM_PSTemplate.txt");
}

void TOLMManager::ShowDisplay()
{
    m_display->show();
    m_display->ItemsMap()->PostFitMap();
    m_display->RespondentsMap()->PostFitMap();
}

void TOLMManager::AdoptData(std::unique_ptr<TPilesortsObject> fresh)
{
    // The maps' filters tell what an edit changed against the flags as they stood before it.
    m_display->ItemsMap()->RecordFlags();
    m_display->RespondentsMap()->RecordFlags();
    m_data->Assign(*fresh);
    // Data read, edited or added are new data: no result computed before belongs to them.
    m_data->NewRevision();
}

std::vector<bool> TOLMManager::EnabledFlags() const
{
    std::vector<bool> flags;
    for (const TSubjects* subjects : {&m_data->Items, &m_data->Respondents}) {
        for (int row = 0; row < subjects->Data().RowCount(); ++row) {
            flags.push_back(subjects->IsEnabled(row));
        }
        flags.push_back(false); // the border between the tables
    }
    return flags;
}

void TOLMManager::SetDefaultClusteringOptions()
{
    m_itemsClusterMethod = 3;
    m_itemsMaxClusters = 5;
    m_respondentsClusterMethod = 3;
    m_respondentsMaxClusters = 5;
}

void TOLMManager::ClearDisplayAndHistory()
{
    m_display->ClearAll();
    m_state.Forget();
    // Nothing the window showed is left: no result computed before belongs to the data held from now on, also
    // when an undo after File/New brings them back (the text File/New keeps belongs to no data).
    m_data->NewRevision();
    // The maps go, and their queries and manual lists with them: a study written into the Text Data that
    // stays is a new one, which no filter of the study before may decide.
    ResetMapQueries();
    // The flags those filters and the user's decisions set go with them: the text that stays carries none,
    // and the study it holds comes back with every row enabled whether or not the user types into it first.
    EnableEveryRow();
    m_indProxID.clear();
    m_history.Clear();
    Globals().TextEditRecorded = false;
    Globals().GraphChanged = false;
}

void TOLMManager::NewStudy(const QString& templateFile)
{
    // Without a template the text shown stays as the study File/New starts from, with every row enabled and
    // no filter: an edit of it not yet taken over is read first, so the outcome is the same whether or not
    // the user typed into it before. An edit the data refuse (the user was told why) stays pending as typed,
    // and the next analysis reads it.
    const bool keepsText = !QFileInfo::exists(templateFile) && !IsSourceEmpty();
    const bool refused = keepsText && !m_display->ApplyEdits();
    TManagerBase::NewStudy(templateFile);
    if (!keepsText || IsSourceEmpty()) {
        return;
    }
    if (refused) {
        m_display->SetDataChanged(true);
        return;
    }
    // The rows enabled again are other data: the result columns of the study before are computed again.
    TextDataShown();
}

void TOLMManager::EnableEveryRow()
{
    if (m_data->Items.EnabledCount() == m_data->Items.Data().RowCount() &&
        m_data->Respondents.EnabledCount() == m_data->Respondents.Data().RowCount()) {
        return;
    }
    m_data->Items.EnableAll(true);
    m_data->Respondents.EnableAll(true);
    m_data->NewRevision(); // other flags, other data: no result computed before belongs to them
}

const TSubjects* TOLMManager::Subjects(bool items) const
{
    return items ? &m_data->Items : &m_data->Respondents;
}

void TOLMManager::TakeSnapshot()
{
    // Asked before every change of a map: the flags as they stand, which a map change may leave as they are.
    m_flagsBefore = {m_data->Revision, EnabledFlags()};
    if (!SnapshotWanted()) {
        return;
    }
    m_history.Record(Globals().GraphChanged);
    Globals().GraphChanged = false;
    emit StacksChanged();
}

void TOLMManager::RecordStep()
{
    m_history.Record(false);
    // What is typed after this step is a step of its own: no run of typing reaches over a command.
    Globals().GraphChanged = false;
    Globals().TextEditRecorded = false;
    emit StacksChanged();
}

void TOLMManager::RecordBeforeReplacing(const TSubjects& subjects,
                                        const std::function<bool(const QString&)>& replaced)
{
    const QStringList names = subjects.GetVariableNames();
    if (std::any_of(names.begin(), names.end(), [&](const QString& name) {
            return replaced(name) && !subjects.IsComputedColumn(name);
        })) {
        RecordStep();
    }
}

void TOLMManager::Undo()
{
    StepBack(true);
}

void TOLMManager::Redo()
{
    StepBack(false);
}

void TOLMManager::StepBack(bool undo)
{
    const std::unique_ptr<const TPileSortsMemento> memento = undo ? m_history.Undo() : m_history.Redo();
    if (!memento) {
        emit StacksChanged();
        return;
    }
    // A snapshot of a map change that comes back with other data is no map change alone: the results are
    // those of the data it brings.
    const bool dataReplaced = RestoreMemento(*memento);
    if (memento->MapsOnly && !dataReplaced) {
        RefreshMapsAfterRestore(*memento);
    } else {
        RecalculateAfterRestore();
        // Computing the results again draws the maps from the scaling over the nodes the snapshot holds:
        // those and the view state go back on top.
        m_history.PutMapsBack(*memento);
    }
    m_history.RestorePendingEdit(*memento);
    m_restoredImage.reset();
    ShowState();
    emit StacksChanged();
}

bool TOLMManager::RestoreMemento(const TPileSortsMemento& memento)
{
    // Whatever fails below, the next typing in the Text Data records a new snapshot.
    const auto recordNextTyping = qScopeGuard([] { Globals().TextEditRecorded = false; });
    const bool replaced = m_history.RestoreData(memento);
    if (replaced) {
        m_dataChecked = false;
    }
    m_restoredImage = memento.Data;
    m_history.RestoreViews(memento);
    return replaced;
}

void TOLMManager::RefreshMapsAfterRestore(const TPileSortsMemento& memento)
{
    m_history.ShowRestoredMaps(memento);
    RefreshTextAndAttributes(m_restoredImage);
    // The maps stay as restored: drawing them again from the matrices would put every node back where the
    // scaling places it and lose the positions and styles the undo brought back.
    RefreshMatrixTabs();
}

void TOLMManager::RecalculateAfterRestore()
{
    RefreshTextAndAttributes(m_restoredImage);
    // Data that come back with matrices computed from them are shown with their results; so are data put
    // back over processed ones. Other results stay as they are, compared with the data by their revisions.
    if (!Globals().DataProcessed() && !m_data->MatricesCurrent()) {
        RefreshMatrixTabs();
        return; // results are computed later, on demand
    }
    m_dataChecked = CheckIntegrity();
    if (!m_dataChecked) {
        LogShow();
        return;
    }
    ProcessDataAndReport();
}

bool TOLMManager::ReadSource(const QString& fileName, bool isTemplate, TPilesortsObject& target)
{
    target.Clear();
    SetStatus(QStringLiteral("Reading pilesorts ..."));
    LogLine(QStringLiteral("Loading data:  %1").arg(fileName));
    int code = 0;
    if (isTemplate) {
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly)) {
            m_display->SetSourceText(QString::fromUtf8(file.readAll()));
        } else {
            code = -1;
        }
    } else {
        code = target.LoadFromFile(fileName).code();
    }
    SetStatus(QString());
    if (code != 0) {
        ReportStudyReadError(GetPilesortsErrorText(code));
        return false;
    }
    m_display->SetDataChanged(false);
    return true;
}

bool TOLMManager::ReadSource(const QString& fileName, bool isTemplate)
{
    const auto showState = qScopeGuard([this] { ShowState(); });
    auto fresh = std::make_unique<TPilesortsObject>();
    if (!ReadSource(fileName, isTemplate, *fresh)) {
        return false; // the previous data stay as they were
    }
    AdoptData(std::move(fresh));
    m_dataChecked = false;
    return true;
}

bool TOLMManager::CheckIntegrity()
{
    return CheckIntegrity(*m_data);
}

bool TOLMManager::CheckIntegrity(TPilesortsObject& data)
{
    return CheckStudy([&data] { return data.CheckIntegrity(); });
}

bool TOLMManager::LoadSource(bool isTemplate, const QString& readFrom)
{
    const auto showState = qScopeGuard([this] { ShowState(); });
    OpenLoadLog(!isTemplate);
    const QString fileName = readFrom.isEmpty() ? SourceFile() : readFrom;
    if (SourceFile().isEmpty() || !QFileInfo(fileName).isFile()) {
        TDialogs::MessageDlg(QStringLiteral("File not found:  %1").arg(SourceFile()),
                             TMsgDlgType::Information);
        KeepShownStudy();
        return false;
    }
    LogLine(QStringLiteral("Loading source data from file %1").arg(SourceFile()));
    auto fresh = std::make_unique<TPilesortsObject>();
    if (!ReadSource(fileName, isTemplate, *fresh)) {
        KeepShownStudy();
        return false; // the previous data stay as they were
    }
    m_display->HideResultTabs();
    AdoptData(std::move(fresh));
    Reset();
    ResetMapQueries();
    if (!isTemplate) {
        m_data->DeleteSystemVariables();
    }
    ShowStudyCaption(m_data->Title);
    ShowStudyTabs();
    if (!isTemplate) {
        RefreshTextAndAttributes();
    }
    SetDefaultClusteringOptions();
    if (isTemplate) {
        ShowTab(TTabKind::Source);
        // The template's text is not parsed yet: the first analysis reads it like an edited Text Data.
        m_dataChecked = false;
        m_display->SetDataChanged(true);
        return true;
    }
    m_dataChecked = CheckIntegrity();
    if (!m_dataChecked) {
        LogShow();
        return true;
    }
    FinishLoad();
    return true;
}

void TOLMManager::FinishLoad()
{
    CloseLoadLog(QStringLiteral("Successfully loaded."));
    ResetMapQueries();
    RunItemsMDS();
}

void TOLMManager::ResetMapQueries()
{
    // A study that came in, whether it passes its check or is to be mended first: the maps' queries and
    // manual lists start afresh from it, never from the study before.
    m_display->ItemsMap()->ResetQuery();
    m_display->RespondentsMap()->ResetQuery();
}

bool TOLMManager::ImportPSFile(const QString& fileName)
{
    const auto showState = qScopeGuard([this] { ShowState(); });
    OpenLoadLog(true);
    if (!BeginReadingFile(fileName)) {
        KeepShownStudy();
        return false;
    }
    auto fresh = std::make_unique<TPilesortsObject>();
    if (const int code = TPSFileReader(*fresh).LoadFromFile(fileName); code != 0) {
        ReportReadError(fileName, GetPilesortsErrorText(code), false);
        KeepShownStudy();
        return false;
    }
    m_display->HideResultTabs();
    AdoptData(std::move(fresh));
    Reset();
    ResetMapQueries();
    ShowStudyCaption(m_data->Title);
    ShowStudyTabs();
    RefreshTextAndAttributes();
    SetDefaultClusteringOptions();
    m_dataChecked = CheckIntegrity();
    if (!m_dataChecked) {
        LogShow();
        return true;
    }
    FinishLoad();
    return true;
}

bool TOLMManager::AddData(const QString& fileName)
{
    const auto showState = qScopeGuard([this] { ShowState(); });
    if (!m_display->ApplyEdits()) {
        return false;
    }
    // The Text Data in sight shows the edit just taken over as Save As would write it: so does the study the
    // undo of the Add gives back.
    TextDataShown();
    LogLine(QStringLiteral("Adding pilesorts data"));
    LogLine(QStringLiteral("Recognize Sections"));
    // The merge goes into a copy; the workbench keeps its data until the copy passed its checks.
    auto merged = std::make_unique<TPilesortsObject>();
    merged->Assign(*m_data);
    if (!merged->ScanSections(fileName)) {
        LogLine(QStringLiteral("Error:  Data Language format not recognized:  %1").arg(fileName));
        TDialogs::MessageDlg(QStringLiteral("Data Language format not recognized:  %1").arg(fileName),
                             TMsgDlgType::Information);
        return false;
    }
    if (IsSourceEmpty()) {
        return ReadSource(fileName, false);
    }
    unsigned char chosen = static_cast<unsigned char>(merged->Sections.toInt());
    if (TfrmPilesortsSections::Execute(chosen) != mrOk || chosen == 0) {
        return false;
    }
    SetStatus(QStringLiteral("Adding pilesorts data ..."));
    LogLine(QStringLiteral("Adding pilesorts data"));
    merged->Sections = m_data->Sections;
    if (const TStatus added = merged->AddFromFile(fileName, TDLSections::fromInt(chosen)); !added) {
        ReportStudyReadError(added.error());
        SetStatus(QString());
        return false;
    }
    if (CheckIntegrity(*merged)) {
        // The Add is one undo step of its own: the study as it stands, with whatever was typed before and
        // taken over above, is what its undo gives back.
        RecordStep();
        AdoptData(std::move(merged));
        m_dataChecked = true;
        FilterMapsAgain();
        RefreshTextAndAttributes();
        ShowTab(TTabKind::Source);
        ShowTab(TTabKind::ItemAttr);
        ShowTab(TTabKind::RespAttr);
        m_display->SetDataChanged(true);
        if (CheckIntegrity()) {
            LogLine(QStringLiteral("Successfully loaded"));
            LogLine(QString());
            LogHide();
            SetStatus(QString());
            RunItemsMDS();
            return true;
        }
    }
    SetStatus(QString());
    return true;
}

bool TOLMManager::ProcessDataAndReport()
{
    const auto showState = qScopeGuard([this] { ShowState(); });
    // Data that failed their check (a load keeps them for the user to mend) are never processed: their
    // results would be shown as valid.
    if (!m_dataChecked) {
        m_dataChecked = CheckIntegrity();
        if (!m_dataChecked) {
            LogShow();
            return false;
        }
    }
    SetStatus(QStringLiteral("Processing pilesorts ..."));
    LogLine(QStringLiteral("Running data processing"));
    int code = 0;
    {
        TBusyCursor busy;
        ProcessMessages();
        // The window repaints between the pieces of the long loops; user input waits until the end, so no
        // command starts meanwhile.
        const TParallelHeartbeat repaint([] { ProcessMessages(); }, ProcessingRepaintInterval);
        code = m_data->Process().code();
    }
    if (code != 0) {
        const QString text = GetPilesortsErrorText(code);
        LogLine(QStringLiteral("Error:  ") + text);
        TDialogs::MessageDlg(text, TMsgDlgType::Information);
        SetStatus(QString()); // never "Processed." after a failure
        ClearResults(code);
        return false;
    }
    LogHide();
    RefreshResults();
    m_display->SetDataChanged(false);
    Globals().SetDataProcessed(true);
    SetStatus(ProcessedStatus);
    return true;
}

void TOLMManager::RefreshTextAndAttributes(const std::shared_ptr<const TPilesortsImage>& image)
{
    m_display->SetSourceTitle(m_data->Title);
    RefreshSourceText(image);
    FillAttributeTabs(m_data->Items, m_data->Respondents);
}

void TOLMManager::RefreshSourceText(const std::shared_ptr<const TPilesortsImage>& image)
{
    if (image && m_sourceImage && m_sourceChanges == m_sourceChangesWritten &&
        image->SameData(*m_sourceImage)) {
        m_display->SourceCaretToStart(); // the text would be written as it reads
        m_sourceImage = image;
        return;
    }
    QStringList lines;
    m_data->WriteDataSections(lines);
    m_data->WritePilesortsSection(lines);
    m_display->SetSourceText(lines.join(u'\n')); // rewriting the text is no edit of the user's
    m_sourceImage = image;
    m_sourceChangesWritten = m_sourceChanges;
}

void TOLMManager::ShowTab(TTabKind kind)
{
    m_display->ShowTab(kind, true);
    // A result of other data now in sight: the status no longer says the results are processed.
    ShowState();
}

void TOLMManager::ShowStudyTabs()
{
    // Shown before they are filled, which the user cannot tell apart: the Text Data is then written while
    // its editor is hidden and is laid out only when it is shown. A line of megabytes in a file that is no
    // study costs nothing until the user looks at it.
    ShowTab(TTabKind::Source);
    ShowTab(TTabKind::ItemAttr);
    ShowTab(TTabKind::RespAttr);
}

bool TOLMManager::TakeOverChecked(std::unique_ptr<TPilesortsObject> candidate, bool showLogOnSecondFailure,
                                  bool filterAgain, bool flagsTyped)
{
    if (!CheckIntegrity(*candidate)) {
        LogShow();
        return false;
    }
    candidate->SynchronizeWithSubjects();
    if (!CheckIntegrity(*candidate)) {
        if (showLogOnSecondFailure) {
            LogShow();
        }
        return false;
    }
    if (filterAgain) {
        // The nodes first show the flags of the data before the edit (an undo or redo may have left the
        // nodes of another state).
        m_display->ItemsMap()->TakeEnabledFromSubjects();
        m_display->RespondentsMap()->TakeEnabledFromSubjects();
    }
    // A result column the edit left as it was stays the program's (with the revision it was computed from);
    // one the user typed into is the user's from now on.
    candidate->Items.KeepColumnOriginsOf(m_data->Items);
    candidate->Respondents.KeepColumnOriginsOf(m_data->Respondents);
    // An edit that gives back the study as it stands (a table restored by undo as it was, a text typed and
    // typed back) changes nothing a result was computed from: the data keep their revision and results.
    const bool same = SameStudy(*candidate, *m_data);
    if (!same) {
        AdoptData(std::move(candidate));
    }
    m_dataChecked = true;
    if (filterAgain) {
        // The filters set flags in place: flags they change make other data.
        const std::vector<bool> before = EnabledFlags();
        FilterMapsAgain(flagsTyped);
        if (same && EnabledFlags() != before) {
            m_data->NewRevision();
        }
    }
    // The results no longer belong to the data: the last action is this take-over, not a processing.
    SetStatus(QString());
    RefreshTextAndAttributes();
    ShowState();
    return true;
}

void TOLMManager::FilterMapsAgain(bool flagsTyped)
{
    m_display->ItemsMap()->ReapplyFilter(flagsTyped);
    m_display->RespondentsMap()->ReapplyFilter(flagsTyped);
}

bool TOLMManager::ReparseSourceText()
{
    if (!m_display->SaveSourceForReading(SourceTempFileName())) {
        return false;
    }
    auto fresh = std::make_unique<TPilesortsObject>();
    if (!ReadSource(SourceTempFileName(), false, *fresh)) {
        return false;
    }
    // A study written into a Text Data that stood alone (File/New without a template) gets the tabs an
    // opened study shows; tabs the user closed beside other ones stay closed.
    const bool alone = m_display->TextDataAlone();
    if (!alone) {
        // The text carries no enabled flags: the subjects it still names keep the flags the user left them,
        // so that the take-over changes only what the text changed and no filter takes it for a decision.
        // A Text Data standing alone shows no study whose flags could be kept.
        TakeEnabledFlagsByID(fresh->Items, EnabledFlagsByID(m_data->Items));
        TakeEnabledFlagsByID(fresh->Respondents, EnabledFlagsByID(m_data->Respondents));
    }
    if (!TakeOverChecked(std::move(fresh), false)) {
        return false;
    }
    if (alone) {
        m_display->AppendTab(TTabKind::ItemAttr);
        m_display->AppendTab(TTabKind::RespAttr);
    }
    if (TCommandScope::CommandRunning()) {
        // A command that took the edit over and leaves the Text Data in sight leaves it as Save As would
        // write it. A change of tab takes it out of sight: the result columns wait until it is entered again,
        // and the attribute tabs call them out of date meanwhile.
        TCommandScope::AfterCommand([manager = QPointer<TOLMManager>(this)] {
            if (manager) {
                manager->TextDataShown();
            }
        });
    }
    return true;
}

bool TOLMManager::ApplyAttributeEdits(TTabKind kind)
{
    if (m_display->AttributeGridShows(kind,
                                      kind == TTabKind::ItemAttr ? m_data->Items : m_data->Respondents)) {
        // Typed into and brought back as it was: nothing to take over and no refusal. Data an undo brought
        // back are known to pass their check once it says so (quietly: it is no edit being refused).
        if (!m_dataChecked) {
            m_dataChecked = m_data->CheckIntegrity().ok();
        }
        return true;
    }
    std::unique_ptr<TPilesortsObject> edited = ReadAttributeEdits(*m_data, kind);
    // The table showed every row's flag and read it back: a flag on a row it added is typed too.
    return edited && TakeOverChecked(std::move(edited), true, true, true);
}

bool TOLMManager::ApplyMapEdits(TTabKind kind)
{
    if (kind != TTabKind::ItemMDS && kind != TTabKind::RespMDS) {
        return false;
    }
    auto edited = std::make_unique<TPilesortsObject>();
    edited->Assign(*m_data);
    // The flags go over by ID; no row is ever deleted by a map edit.
    if (!m_display->ReadMapEdits(kind, kind == TTabKind::ItemMDS ? edited->Items : edited->Respondents)) {
        return false;
    }
    // The map's own flags come with the query and the manual decisions that set them.
    return TakeOverChecked(std::move(edited), true, false);
}

bool TOLMManager::SaveTab(TTabKind kind)
{
    if (TStudyState::ComputeFirst(kind, *m_data) == TComputeFirst::Columns) {
        // The columns of runs made on other data are computed again first: the file never holds them as if
        // they were the results of the data it holds. A pending edit is saved as typed.
        MakeTextAsSaved();
        return SaveTextTab(QStringLiteral("Saving pilesorts data:  %1").arg(SourceFile()));
    }
    if (kind >= TTabKind::ItemAggProx && kind <= TTabKind::RespComp) {
        // Results are current before they are saved: a result of other data is computed again first.
        if (!MakeTabCurrent(kind)) {
            return false;
        }
        return SaveMatrixTab(kind);
    }
    if (kind == TTabKind::ItemMDS || kind == TTabKind::RespMDS) {
        return SaveMapTab(kind);
    }
    return false;
}

bool TOLMManager::MakeTabCurrent(TTabKind kind)
{
    if (!Globals().DataProcessed() && !ProcessDataAndReport()) {
        return false;
    }
    int code = 0;
    const TComputeFirst first = TStudyState::ComputeFirst(kind, *m_data);
    if (first == TComputeFirst::Consensus) {
        LogLine(QStringLiteral("Running Respondents consensus"));
        code = ComputeConsensus().code();
        if (code != 0) {
            const QString text = GetPilesortsErrorText(code);
            LogLine(QStringLiteral("Error:  ") + text);
            TDialogs::MessageDlg(text, TMsgDlgType::Warning);
        }
    } else if (first == TComputeFirst::Clustering) {
        const bool items = kind == TTabKind::ItemUltr;
        TSubjects& subjects = items ? m_data->Items : m_data->Respondents;
        if (!ClusterLevels(subjects, items, items ? m_itemsMaxClusters : m_respondentsMaxClusters)) {
            code = -1;
            const QString text = items ? QStringLiteral("Items partitions processing error.")
                                       : QStringLiteral("Respondents partitions processing error.");
            LogLine(QStringLiteral("Error:  ") + text);
            TDialogs::MessageDlg(text, TMsgDlgType::Information);
        }
    }
    RefreshTextAndAttributes();
    RefreshMatrixTabs();
    ShowState();
    return code == 0 && !m_state.Marked(kind, m_data->Revision);
}

void TOLMManager::MakeTextAsSaved()
{
    if (!Globals().DataChanged()) {
        MakeColumnsCurrent();
    }
}

void TOLMManager::TextDataShown()
{
    // The Text Data never shows results of other data as current: what it shows is what Save As writes.
    if (m_display->CurrentTabKind() == TTabKind::Source && !IsSourceEmpty()) {
        MakeTextAsSaved();
    }
}

void TOLMManager::MakeColumnsCurrent()
{
    const quint64 revision = m_data->Revision;
    const TColumnsToCompute items = TStudyState::ColumnsToCompute(m_data->Items, revision);
    const TColumnsToCompute respondents = TStudyState::ColumnsToCompute(m_data->Respondents, revision);
    if (items.IsEmpty() && respondents.IsEmpty()) {
        return;
    }
    // Data put back by an undo are checked again before anything is computed from them.
    if (!m_dataChecked) {
        m_dataChecked = CheckIntegrity();
    }
    const bool processed = m_dataChecked && (m_data->MatricesCurrent() || ProcessDataAndReport());
    // The consensus is made from the pile sorts and the flags alone.
    if (respondents.Competence) {
        LogLine(QStringLiteral("Running Respondents consensus"));
        if (!m_dataChecked || !ComputeConsensus()) {
            NotAvailable(m_data->Respondents, QStringLiteral("_competence"));
        }
    }
    for (const auto& [subjects, columns] :
         {std::pair{&m_data->Items, &items}, std::pair{&m_data->Respondents, &respondents}}) {
        const bool isItems = subjects == &m_data->Items;
        if (!columns->LevelPartitions.isEmpty()) {
            LogLine(isItems ? QStringLiteral("Running Items clustering")
                            : QStringLiteral("Running Respondents clustering"));
            if (!processed ||
                !ClusterLevels(*subjects, isItems, isItems ? m_itemsMaxClusters : m_respondentsMaxClusters)) {
                for (const QString& name : columns->LevelPartitions) {
                    NotAvailable(*subjects, name);
                }
            }
        }
        for (const QString& attribute : columns->Attributes) {
            subjects->DeleteAttributePartition(attribute);
            AddAttributePartition(*subjects, attribute);
        }
        for (const QString& name : columns->Unmakeable) {
            NotAvailable(*subjects, name);
        }
    }
    RefreshTextAndAttributes();
    RefreshMatrixTabs();
    ShowState();
}

void TOLMManager::NotAvailable(TSubjects& subjects, const QString& name)
{
    // A result the data as they stand do not give is missing for every subject, not the value of other data.
    if (TStudyState::MarkNotAvailable(subjects, name, m_data->Revision)) {
        LogLine(QStringLiteral("   %1: not available for the data as they are").arg(name));
    }
}

bool TOLMManager::SaveMapTab(TTabKind kind)
{
    if (!Globals().DataProcessed()) {
        return false;
    }
    TFileDialog dialog;
    dialog.Filter = QStringLiteral("Monochrome Bitmap (*.bmp)|*.BMP|16 Color Bitmap (*.bmp)|*.BMP|"
                                   "256 Color Bitmap (*.bmp)|*.BMP|24-bit Bitmap (*.bmp)|*.BMP|"
                                   "JPEG (*.jpg;*.jpeg)|*.JPG;*.JPEG|Windows Metafile (*.emf)|*.EMF");
    dialog.FilterIndex = 3;
    dialog.InitialDir = DialogStartFolder(SourceFile());
    dialog.DefaultExt = QStringLiteral("bmp");
    dialog.OverwritePrompt = true;
    if (!TDialogs::SaveFile(dialog)) {
        return false;
    }
    // The picture is rendered from the map as the screen shows it: the dialog's trace is gone first.
    if (Owner()) {
        Owner()->repaint();
    }
    const int depth = dialog.FilterIndex == 1   ? 1
                      : dialog.FilterIndex == 2 ? 4
                      : dialog.FilterIndex == 4 ? 24
                                                : 8;
    LogLine(QStringLiteral("Saving pilesorts data:  %1").arg(dialog.FileName));
    if (const TStatus saved = m_display->SaveOrPrintMap(kind, true, dialog.FileName, depth); !saved) {
        ReportFileSaveError(dialog.FileName, saved.error());
        return false;
    }
    return true;
}

bool TOLMManager::SaveMatrixTab(TTabKind kind)
{
    TFileDialog dialog;
    if (!ChooseTabSaveFile(QStringLiteral("OLM Files (*.olm)|*.OLM|DL Files (*.dl)|*.DL|All Files (*.*)|*.*"),
                           SourceFile(), dialog)) {
        return false;
    }
    LogLine(QStringLiteral("Saving pilesorts data:  %1").arg(dialog.FileName));
    if (const TStatus saved = m_display->SaveOrPrintMatrix(kind, true, dialog.FileName, dialog.FilterIndex);
        !saved) {
        ReportFileSaveError(dialog.FileName, saved.error());
        return false;
    }
    return true;
}

void TOLMManager::ShowViewTab(TTabKind kind)
{
    // An empty workbench has nothing to show: no empty grid tab appears.
    if (IsSourceEmpty() || !m_display->ApplyEdits()) {
        return;
    }
    const bool resultTab =
        kind != TTabKind::Source && kind != TTabKind::ItemAttr && kind != TTabKind::RespAttr;
    if (resultTab && !Globals().DataProcessed() && !IsSourceEmpty() && !ProcessDataAndReport()) {
        return;
    }
    ShowTab(kind);
}

bool TOLMManager::MakeResultsCurrent()
{
    if (IsSourceEmpty() || !m_display->ApplyEdits()) {
        return false;
    }
    // Stale matrices are never written as if they were the results of the data shown.
    return Globals().DataProcessed() || ProcessDataAndReport();
}

bool TOLMManager::SaveAllMatrices(const QString& folder)
{
    if (!MakeResultsCurrent()) {
        return false;
    }
    const QString dir = AddBackslash(folder);
    if (QFileInfo::exists(dir + QStringLiteral("OLM_AgProxMatrix.olm")) ||
        QFileInfo::exists(dir + QStringLiteral("OLM_RespByRespMatrix.olm"))) {
        const QString question = QStringLiteral("Folder %1  contains OLM matrix files.\r\n").arg(dir) +
                                 QStringLiteral("Do you want to replace them?");
        if (TDialogs::MessageDlg(question, TMsgDlgType::Warning, TMsgButtons::YesNo) != mrYes) {
            return true;
        }
    }
    // One reading of the folder finds what earlier saves left beside all the files.
    const TStagedFile::TSharedFolderReading oneReading;
    // The failure names the file and says why; the fixed files and those put in place before are whole.
    const auto failed = [this](const QString& name, const QString& reason) {
        SetStatus(MatricesSaveErrorStatus());
        LogFileSaveError(name, reason);
        LogShow();
        return false;
    };
    for (const auto& [kind, fixedName] : {std::pair{TTabKind::ItemAggProx, "OLM_AgProxMatrix.olm"},
                                          std::pair{TTabKind::RespAgr, "OLM_RespByRespMatrix.olm"}}) {
        const QString name = dir + QString::fromLatin1(fixedName);
        LogLine(QStringLiteral("Saving pilesorts data:  %1").arg(name));
        if (const TStatus saved = m_display->SaveOrPrintMatrix(kind, true, name, 1); !saved) {
            return failed(name, saved.error());
        }
    }
    LogLine(QStringLiteral("Saving Individual Proximity Matrices to %1").arg(dir));
    const TIndividualFileParts parts(m_data->Title, m_data->Items.GetLabels());
    const std::vector<TRespPiles>& blocks = m_data->Pilesorts.Respondents;
    const auto nameOf = [&dir](const TRespPiles& block) {
        return dir + QStringLiteral("OLM_IndProxMatrix_") + block.ID + QStringLiteral(".olm");
    };
    // The files of a batch are made, written and flushed to disk at the same time, then put in place one by
    // one in order: as when they are written one after the other, the files before a failed one are saved,
    // the failed one and those after it are left as they were. A batch holds one open file per respondent.
    const std::size_t Batch = TStagedFile::OpenAtOnce();
    // The texts are made in lanes, each reusing its own memory: fresh memory for every file costs more than
    // making it. More lanes than threads keep every thread busy when others are slow.
    const std::size_t lanes = std::min(Batch, std::size_t(4 * std::max(ParallelThreads(), 1)));
    std::vector<QByteArray> texts(lanes);
    std::vector<TStagedFile> files;
    std::vector<char> staged;
    for (std::size_t first = 0; first < blocks.size(); first += Batch) {
        const std::size_t count = std::min(Batch, blocks.size() - first);
        files.clear();
        for (std::size_t k = 0; k < count; ++k) {
            files.emplace_back(nameOf(blocks[first + k]));
        }
        staged.assign(count, 0);
        ParallelFor(lanes, [&](std::size_t lane) {
            for (std::size_t k = lane; k < count; k += lanes) {
                const TRespPiles& block = blocks[first + k];
                // An ID naming another folder ("../x", "a/b") would write outside the chosen one: that file
                // fails.
                staged[k] = IsSafeFileNamePart(block.ID) &&
                            MakeIndividualMatrixFile(parts, block, texts[lane]) &&
                            files[k].Stage(texts[lane]);
            }
        });
        ParallelFor(count, [&](std::size_t k) { staged[k] = staged[k] && files[k].Flush(); });
        for (std::size_t k = 0; k < count; ++k) {
            if (!staged[k] || !files[k].Commit()) {
                const TRespPiles& block = blocks[first + k];
                const QString reason = !IsSafeFileNamePart(block.ID)
                                           ? QStringLiteral("The respondent ID cannot be part of a file name")
                                           : files[k].Error();
                return failed(nameOf(block), reason); // the files not put in place are dropped
            }
        }
    }
    SetStatus(QStringLiteral("Done."));
    return true;
}

void TOLMManager::PrintCurrentTab()
{
    QPrinter printer;
    if (!ChoosePrinter(printer, Owner())) {
        return;
    }
    const TTabKind kind = m_display->CurrentTabKind();
    TStatus printed = TStatus::Failure(QString()); // nothing printed, and nothing failed
    if (kind == TTabKind::Source) {
        if (!IsSourceEmpty()) {
            printed = m_display->PrintSource(&printer, QStringLiteral("OLM Source Data"));
        }
    } else if (kind == TTabKind::ItemAttr || kind == TTabKind::RespAttr ||
               (kind >= TTabKind::ItemAggProx && kind <= TTabKind::RespComp)) {
        printed = PrintMatrixTab(kind, printer);
        if (!printed && printed.error().isEmpty()) {
            SayWhyNothingPrinted(kind);
        }
    } else if ((kind == TTabKind::ItemMDS || kind == TTabKind::RespMDS) && Globals().DataProcessed()) {
        printed = m_display->SaveOrPrintMap(kind, false, QString(), 8, &printer);
    }
    // A print the printer refused or a file that could not be written says why, and the status no longer
    // reads as the success of what came before.
    if (!printed && !printed.error().isEmpty()) {
        SetStatus(PrintErrorStatus());
        ReportPrintError(printer, printed.error());
    }
}

void TOLMManager::SayWhyNothingPrinted(TTabKind kind)
{
    if (!Globals().DataProcessed()) {
        // A grid prints the data the results were computed from, and an edit or a failed check leaves them
        // unprocessed. Data that fail their check are mended first, not processed: the log says what fails,
        // as processing does.
        if (!m_dataChecked && !CheckIntegrity()) {
            TDialogs::MessageDlg(DataFailCheckPrintMessage, TMsgDlgType::Information);
            LogShow();
        } else {
            TDialogs::MessageDlg(QStringLiteral("Nothing to print: run the Multi-dimensional Scaling first."),
                                 TMsgDlgType::Information);
        }
        return;
    }
    // The tabs that stay empty until a command of their own fills them name it.
    QString why = QStringLiteral("Nothing to print: the current tab is empty.");
    if (kind == TTabKind::ItemIndProx) {
        why = QStringLiteral(
            "Nothing to print: choose a respondent with Items/View/Individual Proximity Matrix "
            "first.");
    } else if (kind == TTabKind::RespComp) {
        why = QStringLiteral("Nothing to print: run Respondents/Consensus first.");
    } else if (kind == TTabKind::ItemUltr || kind == TTabKind::RespUltr) {
        why = kind == TTabKind::ItemUltr
                  ? QStringLiteral("Nothing to print: run Items/Cluster Analysis first.")
                  : QStringLiteral("Nothing to print: run Respondents/Cluster Analysis "
                                   "first.");
    }
    TDialogs::MessageDlg(why, TMsgDlgType::Information);
}

TStatus TOLMManager::PrintMatrixTab(TTabKind kind, QPrinter& printer)
{
    if (!Globals().DataProcessed()) {
        return TStatus::Failure(QString());
    }
    return m_display->SaveOrPrintMatrix(kind, false, QString(), 1, &printer);
}

void TOLMManager::ExportTrovel(const QString& fileName, bool busy, const TTrovelCollect& collect,
                               const QString& successText, const QString& failureText)
{
    if (IsSourceEmpty()) {
        TDialogs::MessageDlg(EmptySourceMessage, TMsgDlgType::Information);
        return;
    }
    const QFileInfo chosen(fileName);
    const QString dir = AddBackslash(chosen.absolutePath());
    const QString base = chosen.completeBaseName();
    QStringList rows;
    QStringList cols;
    QStringList levels;
    QStringList cells;
    TWriteResult written = TWriteResult::Failed(QString());
    {
        std::optional<TBusyCursor> hourglass;
        if (busy) {
            hourglass.emplace();
        }
        const TStatus collected = collect(rows, cols, levels, cells);
        if (!collected) {
            written = TWriteResult::Failed(collected);
        } else {
            written = WriteTrovelFiles(dir, base, TrovelDateStamp(QDate::currentDate()), TrovelTypeCode,
                                       m_data->Title, rows, cols, levels, cells, [](const QString& question) {
                                           return TDialogs::MessageDlg(question, TMsgDlgType::Confirmation,
                                                                       TMsgButtons::YesNo) == mrYes;
                                       });
        }
    }
    if (!written.ok()) {
        // The reason (a full disk, a cell out of range) follows the export's own words, also in the log.
        LogLine(QStringLiteral("Error:  ") + failureText);
        QString message = failureText;
        if (!written.error().isEmpty()) {
            LogLine(QStringLiteral("Error:  ") + written.error());
            message += QStringLiteral("\r\n") + written.error();
        }
        TDialogs::MessageDlg(message, TMsgDlgType::Error);
    } else if (written.outcome() == TWriteOutcome::Written) {
        TDialogs::MessageDlg(successText, TMsgDlgType::Information);
    }
}

void TOLMManager::ExportAggregateProximity(const QString& fileName)
{
    if (!IsSourceEmpty() && !MakeResultsCurrent()) {
        return;
    }
    ExportTrovel(
        fileName, true,
        [this](QStringList& rows, QStringList& cols, QStringList&, QStringList& cells) {
            const tsmat& matrix = m_data->ItemMatrix;
            for (const TStatus& counted : {CheckTrovelCount(matrix.Rows(), QStringLiteral("rows")),
                                           CheckTrovelCount(matrix.Cols(), QStringLiteral("columns"))}) {
                if (!counted) {
                    return counted;
                }
            }
            rows = GetDisplayLabels(m_data->Items);
            cols = rows;
            cells.reserve(qsizetype(matrix.Rows()) * matrix.Cols());
            for (int row = 1; row <= matrix.Rows(); ++row) {
                for (int col = 1; col <= matrix.Cols(); ++col) {
                    cells << TrovelCellText(matrix.GetCell(row, col));
                }
            }
            return TStatus();
        },
        QStringLiteral("Aggregate Proximity Matrix exported successfully."),
        QStringLiteral("Unable to export the Aggregate Proximity Matrix"));
}

void TOLMManager::ExportIndividualProximity(const QString& fileName)
{
    if (!IsSourceEmpty() && !MakeResultsCurrent()) {
        return;
    }
    ExportTrovel(
        fileName, true,
        [this](QStringList& rows, QStringList& cols, QStringList& levels, QStringList& cells) {
            const std::vector<TRespPiles>& blocks = m_data->Pilesorts.Respondents;
            if (const TStatus counted = CheckTrovelCount(qsizetype(blocks.size()), QStringLiteral("levels"));
                !counted) {
                return counted;
            }
            if (blocks.empty()) {
                return TStatus::Failure(QStringLiteral("No pile sorts"));
            }
            const int order = blocks.front().MatrixOrder();
            if (const TStatus counted = CheckTrovelCount(order, QStringLiteral("rows")); !counted) {
                return counted;
            }
            rows = GetDisplayLabels(m_data->Items);
            cols = rows;
            cells.reserve(qsizetype(blocks.size()) * order * order);
            tsmat matrix;
            for (const TRespPiles& block : blocks) {
                levels << block.ID;
                // Every level has the first block's shape; a block without it cannot be exported.
                if (!block.GetProximityMatrix(matrix) || matrix.Rows() < order || matrix.Cols() < order) {
                    return TStatus::Failure(
                        QStringLiteral("No proximity matrix of respondent %1").arg(block.ID));
                }
                for (int row = 1; row <= order; ++row) {
                    for (int col = 1; col <= order; ++col) {
                        cells << TrovelCellText(matrix.GetCell(row, col));
                    }
                }
            }
            return TStatus();
        },
        QStringLiteral("Individual Aggregate Proximity Matrix exported successfully."),
        QStringLiteral("Unable to export the Individual Aggregate Proximity Matrix"));
}

void TOLMManager::ExportItemAttributes(const QString& fileName)
{
    // A pending grid edit is part of the table that is exported.
    if (!IsSourceEmpty() && !m_display->ApplyEdits()) {
        return;
    }
    ExportTrovel(
        fileName, false,
        [this](QStringList& rows, QStringList& cols, QStringList&, QStringList& cells) {
            return CollectTrovelAttributeCells(m_data->Items, rows, cols, cells);
        },
        QStringLiteral("Item Attribute Matrix exported successfully."),
        QStringLiteral("Unable to export Item Attribute Matrix"));
}

void TOLMManager::ExportRespondentAttributes(const QString& fileName)
{
    if (!IsSourceEmpty() && !m_display->ApplyEdits()) {
        return;
    }
    ExportTrovel(
        fileName, false,
        [this](QStringList& rows, QStringList& cols, QStringList&, QStringList& cells) {
            return CollectTrovelAttributeCells(m_data->Respondents, rows, cols, cells);
        },
        QStringLiteral("Respondant Attribute Matrix exported successfully."),
        QStringLiteral("Unable to export Respondant Attribute Matrix"));
}

bool TOLMManager::ExportToExcel()
{
    return m_display->ExportToExcel();
}

namespace {

/// \brief The export's questions and status texts, put to the user through the dialog service.
class TDyNetExportDialogs : public IDyNetExportHost
{
public:
    TDyNetExportDialogs(IWorkbenchHost* host, const QWidget* owner, const QString& studyFile)
        : m_host(host), m_owner(owner), m_studyFile(studyFile)
    {
    }

    void SetStatusText(const QString& text) override
    {
        if (m_host != nullptr) {
            m_host->SetStatusText(text);
        }
    }
    void ShowMessage(const QString& text) override { TDialogs::ShowMessage(text); }
    QString ChooseExportFile() override
    {
        TFileDialog dialog;
        dialog.Filter = QStringLiteral("XML Files (*.xml)|*.xml");
        dialog.InitialDir = DialogStartFolder(m_studyFile);
        dialog.DefaultExt = QStringLiteral("xml");
        // The export asks its own question about an existing file.
        dialog.OverwritePrompt = false;
        return TDialogs::SaveFile(dialog) ? dialog.FileName : QString();
    }
    TDyNetExistingFileChoice ChooseOverwriteOrInsert() override
    {
        return TFormDialogExportDyNetML::Execute(m_owner != nullptr ? m_owner->window() : nullptr);
    }

private:
    IWorkbenchHost* m_host;
    const QWidget* m_owner;
    QString m_studyFile;
};

} // namespace

TStatus TOLMManager::ExportToDyNetML()
{
    TDyNetExportTitles titles;
    const QString caption = m_display->SourceTitle();
    titles.DataTitle = caption.isEmpty() ? QStringLiteral("No title") : caption;
    titles.AppTitle = Globals().AppTitle;
    titles.TimePeriod = DyNetTimePeriod(QDateTime::currentDateTime());
    TDyNetExportDialogs dialogs(Host(), Owner(), SourceFile());
    const TStatus exported =
        ::ExportToDyNetML(m_data->Pilesorts.Respondents, m_data->Respondents, m_data->Items, titles, dialogs);
    if (!exported) {
        LogLine(QStringLiteral("Error:  DyNetML export failed:  %1").arg(exported.error()));
        TDialogs::MessageDlg(exported.error(), TMsgDlgType::Error);
    }
    return exported;
}

// ---- Analyses
// ------------------------------------------------------------------------------------------------

void TOLMManager::RunItemsMDS()
{
    RunMDS(true);
}

void TOLMManager::RunRespondentsMDS()
{
    RunMDS(false);
}

bool TOLMManager::RunMDS(bool items)
{
    if (IsSourceEmpty()) {
        return false;
    }
    if (Globals().DataChanged()) {
        // The map as it stands before the edit is taken over: what undo of the map goes back to.
        (items ? m_display->ItemsMap() : m_display->RespondentsMap())->KeepModelForUndo();
    }
    if (!m_display->ApplyEdits()) {
        return false;
    }
    LogLine(QStringLiteral("Running Items/Respondents MDS"));
    const bool processed = Globals().DataProcessed() || ProcessDataAndReport();
    // The map of the side asked for becomes current, the other one is shown beside it, the items map first.
    // A failed processing has hidden every map that would belong to other data; the one it keeps (too few
    // enabled items or respondents) becomes current whichever side was asked for, with Enable All on it as
    // the way back.
    const TTabKind mine = items ? TTabKind::ItemMDS : TTabKind::RespMDS;
    const TTabKind other = items ? TTabKind::RespMDS : TTabKind::ItemMDS;
    if (processed) {
        m_display->RevealMapTabs();
    }
    TTabKind shown = TTabKind::Source; // no map
    if (processed || m_display->TabShown(mine)) {
        shown = mine;
    } else if (m_display->TabShown(other)) {
        shown = other;
    }
    if (shown == TTabKind::ItemMDS) {
        ShowItemsMap();
    } else if (shown == TTabKind::RespMDS) {
        ShowRespondentsMap();
    }
    return processed;
}

void TOLMManager::ShowItemsMap()
{
    ShowTab(TTabKind::ItemMDS);
    m_display->ItemsMap()->FocusQuery();
}

void TOLMManager::ShowRespondentsMap()
{
    ShowTab(TTabKind::RespMDS);
    m_display->RespondentsMap()->FocusQuery();
}

bool TOLMManager::CheckProcessed()
{
    if (!m_display->ApplyEdits()) {
        return false;
    }
    const bool processed = Globals().DataProcessed();
    if (!processed && !IsSourceEmpty()) {
        TDialogs::MessageDlg(NotProcessedMessage, TMsgDlgType::Information);
    }
    return processed;
}

void TOLMManager::ClusterSubjects(bool items)
{
    if (!Globals().DataProcessed()) {
        RunMDS(items);
    }
    if (!CheckProcessed()) {
        return;
    }
    int& method = items ? m_itemsClusterMethod : m_respondentsClusterMethod;
    int& maxClusters = items ? m_itemsMaxClusters : m_respondentsMaxClusters;
    if (TfrmClusteringOptions::Execute(method, maxClusters) != mrOk) {
        return; // the values the dialog wrote stay
    }
    bool clustered = false;
    {
        TBusyCursor busy;
        LogLine(items ? QStringLiteral("Running Items clustering")
                      : QStringLiteral("Running Respondents clustering"));
        TSubjects& subjects = items ? m_data->Items : m_data->Respondents;
        clustered = ClusterLevels(subjects, items, maxClusters, true);
        if (clustered) {
            RefreshTextAndAttributes();
            RefreshResults();
            m_display->SetDataChanged(false);
            ShowState();
            if (items) {
                ShowItemsMap();
            } else {
                ShowRespondentsMap();
            }
        }
    }
    if (!clustered) {
        const QString text = items ? QStringLiteral("Items partitions processing error.")
                                   : QStringLiteral("Respondents partitions processing error.");
        LogLine(QStringLiteral("Error:  ") + text);
        TDialogs::MessageDlg(text, TMsgDlgType::Information);
        return;
    }
    if (items) {
        ShowItemClusters();
    } else {
        ShowRespondentClusters();
    }
}

TStatus TOLMManager::ComputeConsensus()
{
    RecordBeforeReplacing(m_data->Respondents, [](const QString& name) {
        return name.compare(QStringLiteral("_competence"), Qt::CaseInsensitive) == 0;
    });
    return m_data->RunConsensus();
}

bool TOLMManager::ClusterLevels(TSubjects& subjects, bool items, int maxClusters, bool overTheUsers)
{
    // Asked for, the level partitions replace every "_partition<n>" column: one the user typed goes in an
    // undo step. Computed again for a save or a view, they replace the program's own alone.
    QStringList users;
    for (const QString& name : subjects.GetVariableNames()) {
        if (!overTheUsers && TStudyState::IsLevelPartition(name) && !subjects.IsComputedColumn(name)) {
            users << name;
        }
    }
    if (overTheUsers) {
        RecordBeforeReplacing(subjects,
                              [](const QString& name) { return TStudyState::IsLevelPartition(name); });
    }
    TPartitions& partitions = subjects.Partitions();
    partitions.SourceMatrix = items ? &m_data->ItemMatrix : &m_data->RespondentMatrix;
    partitions.IsSimilarity = true;
    partitions.Method = items ? m_itemsClusterMethod : m_respondentsClusterMethod;
    const bool clustered = subjects.RunClustering();
    partitions.SourceMatrix = nullptr; // borrowed for the run only
    if (!clustered) {
        return false;
    }
    // The clustering and the level partitions it writes belong to the data as they stand.
    partitions.Revision = m_data->Revision;
    const QStringList names = subjects.GetVariableNames();
    for (int index = int(names.size()) - 1; index >= 0; --index) {
        if (TStudyState::IsLevelPartition(names.at(index)) && !users.contains(names.at(index))) {
            subjects.DeleteVariable(index);
        }
    }
    // A level the user's column is named after keeps the user's values.
    subjects.AddLevelPartitions(maxClusters);
    for (const QString& name : subjects.GetVariableNames()) {
        if (TStudyState::IsLevelPartition(name) && !users.contains(name)) {
            subjects.SetColumnRevision(name, m_data->Revision);
        }
    }
    return true;
}

void TOLMManager::AddAttributePartition(TSubjects& subjects, const QString& name)
{
    subjects.AddAttributePartition(name);
    subjects.SetColumnRevision(QStringLiteral("_partition_") + name, m_data->Revision);
}

void TOLMManager::ClusterByAttribute(TfrmGraphTab* page)
{
    ClusterByAttribute(page == m_display->ItemsMap());
}

void TOLMManager::ClusterByAttribute(bool items)
{
    if (!Globals().DataProcessed()) {
        RunMDS(items);
    }
    if (!CheckProcessed()) {
        return;
    }
    TSubjects& subjects = items ? m_data->Items : m_data->Respondents;
    QString attribute;
    if (TfrmClustering::Execute(subjects, attribute) != mrOk) {
        return;
    }
    {
        TBusyCursor busy;
        LogLine(QStringLiteral("Running Attribute clustering"));
        if (attribute == AllAttributes) {
            // Without a user variable there is nothing to group by: the partitions already made stay, and
            // with them the Text Data and grids that show them.
            const QStringList names = subjects.GetUserVariableNames();
            if (names.isEmpty()) {
                return;
            }
            RecordBeforeReplacing(subjects, [](const QString& name) {
                return name.startsWith(QStringLiteral("_partition_"), Qt::CaseInsensitive);
            });
            subjects.DeletePartitionVariables(true);
            for (const QString& name : names) {
                AddAttributePartition(subjects, name);
            }
        } else {
            RecordBeforeReplacing(subjects, [&attribute](const QString& name) {
                return name.compare(QStringLiteral("_partition_") + attribute, Qt::CaseInsensitive) == 0;
            });
            subjects.DeleteAttributePartition(attribute);
            AddAttributePartition(subjects, attribute);
        }
        RefreshTextAndAttributes();
        RefreshResults();
        m_display->SetDataChanged(false);
        ShowState();
        if (items) {
            ShowItemsMap();
        } else {
            ShowRespondentsMap();
        }
    }
    if (items) {
        ShowItemClusters();
    } else {
        ShowRespondentClusters();
    }
}

void TOLMManager::RunConsensus()
{
    if (!Globals().DataProcessed()) {
        RunMDS(false);
    }
    if (!CheckProcessed()) {
        return;
    }
    int code = 0;
    {
        TBusyCursor busy;
        LogLine(QStringLiteral("Running Respondents consensus"));
        code = ComputeConsensus().code();
        if (code == 0) {
            RefreshTextAndAttributes();
            RefreshResults();
            m_display->SetDataChanged(false);
            ShowState();
            ShowCompetence();
        }
    }
    if (code != 0) {
        const QString text = GetPilesortsErrorText(code);
        LogLine(QStringLiteral("Error:  ") + text);
        TDialogs::MessageDlg(text, TMsgDlgType::Warning);
    }
}

void TOLMManager::LoadConsensusData()
{
    ShowInfoBox(ConsensusLoadMessage(LoadConsensusDataFile()));
}

void TOLMManager::ShowItemClusters()
{
    m_display->ItemsMap()->ShowClusterPanel(m_data->Items);
}

void TOLMManager::ShowRespondentClusters()
{
    m_display->RespondentsMap()->ShowClusterPanel(m_data->Respondents);
}

void TOLMManager::ViewIndividualProximity()
{
    if (IsSourceEmpty()) {
        TDialogs::MessageDlg(EmptySourceMessage, TMsgDlgType::Information);
        return;
    }
    // A pending edit is part of the data the respondents are chosen from.
    if (!m_display->ApplyEdits()) {
        return;
    }
    if (m_data->ItemMatrix.Rows() < 1 || !m_data->ItemMatrix.IsAllocated()) {
        TDialogs::MessageDlg(NotProcessedMessage, TMsgDlgType::Information);
        return;
    }
    // Cancel adds nothing: no empty tab, and a tab already shown keeps its respondent.
    const QString id = SelectRespondent();
    if (id.isEmpty()) {
        return;
    }
    ShowIndividualProximity(id);
    ShowIndividualProximityTab();
}

QString TOLMManager::SelectRespondent()
{
    QString id;
    if (TfrmSelectResp::Execute(m_data->Respondents.GetIDs(), id) != mrOk) {
        id.clear();
    }
    return id;
}

void TOLMManager::ShowIndividualProximity(const QString& id)
{
    const QString wanted = id.trimmed();
    // The matrix is the processing's: a pending edit is taken over, and data changed since are processed
    // first.
    if (!m_display->ApplyEdits() || (!m_data->MatricesCurrent() && !ProcessDataAndReport())) {
        return;
    }
    m_indProxID = wanted;
    m_state.SetShown(TTabKind::ItemIndProx, 0);
    FillIndividualProximity();
    if (m_state.Shown(TTabKind::ItemIndProx) != 0) {
        return;
    }
    m_indProxID.clear();
    TDialogs::MessageDlg(
        QStringLiteral("Respondent %1:   Individual Proximity Matrix not found.").arg(wanted),
        TMsgDlgType::Information);
}

// ---- Results
// ---------------------------------------------------------------------------------------------------

void TOLMManager::RefreshResults()
{
    // The maps come first: the coordinate grids are filled from them.
    DrawRespondentMap();
    DrawItemMap();
    RefreshMatrixTabs();
}

void TOLMManager::PrepareMap(TTabKind kind)
{
    m_display->LayOutPage(kind);
    TfrmGraphTab* map = m_display->MapTab(kind);
    // A map without nodes is laid out in its box as it stands now: the fit made at the first show of the
    // window saw a page that had never been shown.
    if (map->NodeCount() == 0) {
        map->FitMap();
    }
}

void TOLMManager::DrawItemMap()
{
    m_itemsScaled = m_data->Items.GetEnabledIDs();
    PrepareMap(TTabKind::ItemMDS);
    m_display->DrawItemMap(m_data->ItemMatrix, m_data->Items, true);
    m_state.SetShown(TTabKind::ItemMDS, m_data->MatricesRevision);
}

void TOLMManager::DrawRespondentMap()
{
    m_respondentsScaled = m_data->Respondents.GetEnabledIDs();
    PrepareMap(TTabKind::RespMDS);
    m_display->DrawRespondentMap(m_data->RespondentMatrix, m_data->Respondents, true);
    m_state.SetShown(TTabKind::RespMDS, m_data->MatricesRevision);
}

void TOLMManager::RefreshMatrixTabs()
{
    FillAggregateProximity();
    FillItemCoordinates();
    FillItemUltrametric();
    FillAgreement();
    FillRespondentCoordinates();
    FillRespondentUltrametric();
    FillCompetenceTab();
    FillIndividualProximity();
}

void TOLMManager::FillIndividualProximity()
{
    // The respondent's matrix is made by the processing from the pile sorts: it follows every processing of
    // them. A respondent that is gone leaves the tab empty.
    const quint64 revision = m_data->MatricesRevision;
    if (m_indProxID.isEmpty() || m_state.Current(TTabKind::ItemIndProx, revision)) {
        return;
    }
    m_display->ClearTabGrid(TTabKind::ItemIndProx);
    m_display->ClearTabInfo(TTabKind::ItemIndProx);
    m_state.SetShown(TTabKind::ItemIndProx, 0);
    const TRespPiles* block = FindBlock(m_indProxID);
    tsmat matrix;
    if (revision != 0 && block && block->GetProximityMatrix(matrix)) {
        m_display->FillSquareMatrix(TTabKind::ItemIndProx, matrix, m_data->Items);
        m_display->SetTabInfo(TTabKind::ItemIndProx, QStringLiteral("Respondent:  ") + m_indProxID);
        m_state.SetShown(TTabKind::ItemIndProx, revision);
    }
}

const TRespPiles* TOLMManager::FindBlock(const QString& id) const
{
    for (const TRespPiles& block : m_data->Pilesorts.Respondents) {
        if (block.ID.compare(id, Qt::CaseInsensitive) == 0) {
            return &block;
        }
    }
    return nullptr;
}

void TOLMManager::ShowState()
{
    // The window shows what the state says of the data as they stand: each result records the revision of
    // the data it was computed from, and it is current exactly while that is the data's.
    const quint64 revision = m_data->Revision;
    for (const TTabKind kind : ResultKinds) {
        m_display->SetResultOutOfDate(kind, m_state.Marked(kind, revision));
    }
    bool visibleStale = m_state.MarkedInSight(ResultKinds, revision,
                                              [this](TTabKind kind) { return m_display->TabShown(kind); });
    // The columns a consensus or a clustering filled belong to the run that filled them: the attribute table
    // names those of another run in its heading strip, and they are results shown as much as a grid's.
    for (const auto& [kind, subjects] : {std::pair{TTabKind::ItemAttr, &m_data->Items},
                                         std::pair{TTabKind::RespAttr, &m_data->Respondents}}) {
        const QStringList stale = subjects->SystemColumnsNotOf(revision);
        m_display->SetStaleColumns(kind, stale);
        visibleStale = visibleStale || (!stale.isEmpty() && m_display->TabShown(kind));
    }
    const bool processed = m_dataChecked && !Globals().DataChanged() && !IsSourceEmpty() &&
                           m_data->MatricesCurrent() && m_state.Current(TTabKind::ItemMDS, revision) &&
                           m_state.Current(TTabKind::RespMDS, revision);
    Globals().SetDataProcessed(processed);
    // "Processed." says exactly that every result shown is of the data shown: it leaves as soon as one is
    // not, and comes back once all are again (a status another command left stays).
    const QString status = TStudyState::StatusAfter(Status(), processed && !visibleStale, ProcessedStatus);
    if (status != Status()) {
        SetStatus(status);
    }
}

void TOLMManager::SetDataChanged(bool value)
{
    m_display->SetDataChanged(value);
    if (value) {
        // A map writes the flags of its nodes into the subjects as they change: the data are other data,
        // unless the change left every flag as it was before it (a query that leaves out what was left out):
        // then the data keep their revision, and the results of those data stay current.
        const std::vector<bool> flags = EnabledFlags();
        if (m_flagsBefore.first != m_data->Revision || m_flagsBefore.second != flags) {
            m_data->NewRevision();
        }
        m_flagsBefore = {m_data->Revision, flags};
        SetStatus(QString());
        ShowState();
    }
}

void TOLMManager::RefreshAttributeTabs()
{
    FillAttributeTabs(m_data->Items, m_data->Respondents);
}

void TOLMManager::FillSquare(TTabKind kind, const tsmat& matrix, const TSubjects& subjects)
{
    m_display->ClearTabInfo(kind);
    m_display->FillSquareMatrix(kind, matrix, subjects);
}

void TOLMManager::FillAggregateProximity()
{
    FillMatrix(TTabKind::ItemAggProx, m_data->ItemMatrix, m_data->Items);
}

void TOLMManager::FillMatrix(TTabKind kind, const tsmat& matrix, const TSubjects& subjects)
{
    // Matrices that no processing finished belong to no data: they are not shown.
    if (m_data->MatricesRevision == 0) {
        m_display->ClearTabGrid(kind);
        m_display->ClearTabInfo(kind);
    } else {
        FillSquare(kind, matrix, subjects);
    }
    m_state.SetShown(kind, m_data->MatricesRevision);
}

void TOLMManager::FillAgreement()
{
    // Indexed by respondent row (each block found by its ID), so the respondents' labels head its rows.
    FillMatrix(TTabKind::RespAgr, m_data->RespondentMatrix, m_data->Respondents);
}

void TOLMManager::FillItemUltrametric()
{
    const TPartitions& partitions = m_data->Items.Partitions();
    FillSquare(TTabKind::ItemUltr, partitions.Ultrametric(), m_data->Items);
    m_state.SetShown(TTabKind::ItemUltr, partitions.HasResults() ? partitions.Revision : 0);
}

void TOLMManager::FillRespondentUltrametric()
{
    const TPartitions& partitions = m_data->Respondents.Partitions();
    FillSquare(TTabKind::RespUltr, partitions.Ultrametric(), m_data->Respondents);
    m_state.SetShown(TTabKind::RespUltr, partitions.HasResults() ? partitions.Revision : 0);
}

void TOLMManager::FillItemCoordinates()
{
    FillCoordinates(TTabKind::ItemCoord, m_display->ItemsMap(), m_data->Items, m_itemsScaled);
}

void TOLMManager::FillRespondentCoordinates()
{
    FillCoordinates(TTabKind::RespCoord, m_display->RespondentsMap(), m_data->Respondents,
                    m_respondentsScaled);
}

void TOLMManager::FillCoordinates(TTabKind kind, const TfrmGraphTab* map, const TSubjects& subjects,
                                  const QStringList& ids)
{
    m_display->ClearTabInfo(kind);
    const tsmat& coordinates = map->Coordinates();
    // The map has one row per subject it scaled (the enabled ones at the time); rows of another count
    // belong to an earlier scaling and are not shown under today's labels.
    if (coordinates.Rows() < 1 || coordinates.Rows() != ids.size()) {
        m_display->ClearTabGrid(kind);
        m_state.SetShown(kind, 0);
        return;
    }
    // The coordinates are the map's: they belong to the data the map was drawn from.
    m_state.SetShown(kind,
                     m_state.Shown(map == m_display->ItemsMap() ? TTabKind::ItemMDS : TTabKind::RespMDS));
    const QStringList labels = subjects.GetLabels();
    QStringList rowLabels;
    std::vector<bool> enabled;
    for (const QString& id : ids) {
        const int row = subjects.IndexOfID(id);
        rowLabels << (row >= 0 && row < labels.size() ? labels.at(row) : id);
        enabled.push_back(row >= 0 && subjects.IsEnabled(row));
    }
    m_display->FillRectMatrix(kind, coordinates, rowLabels, enabled,
                              {QStringLiteral("X"), QStringLiteral("Y")});
}

QString TOLMManager::ConsensusVerdict(double ratio)
{
    if (ratio < 3) {
        return QStringLiteral(
            "Your data do not fit the consensus model. \r\nIt appears that you have subcultural "
            "differences within your sample of respondents.");
    }
    if (ratio <= 6) {
        return QStringLiteral("Your data appear to fit the consensus model. \r\nThere is no clear evidence "
                              "subcultural variation among the respondents.");
    }
    return QStringLiteral(
        "Your data exhibit strong fit to the consensus model, supporting an assertion that, "
        "despite individual differences, all respondents in the sample belong to a single "
        "culture with respect to this domain.");
}

void TOLMManager::FillCompetenceTab()
{
    m_display->ClearTabGrid(TTabKind::RespComp);
    m_display->ClearTabInfo(TTabKind::RespComp);
    m_display->ClearCompetenceText();
    const TPilesorts& piles = m_data->Pilesorts;
    m_state.SetShown(TTabKind::RespComp, piles.EigenRatio >= 0 ? piles.ConsensusRevision : 0);
    if (piles.EigenRatio < 0) {
        return; // no consensus yet
    }
    char text[96];
    std::snprintf(text, sizeof text, "EigenValue: %6.3f    EigenRatio: %6.3f", piles.EigenValue,
                  piles.EigenRatio);
    m_display->SetTabInfo(TTabKind::RespComp, QString::fromLatin1(text));
    // One entry per respondent row (missing for respondents that took no part), so the rows carry the
    // respondents' own labels.
    const int count = piles.Competence.Count();
    tsmat matrix;
    if (count > 0 && matrix.Allocate(count, 1, true)) {
        for (int row = 1; row <= count; ++row) {
            matrix.SetFloat(row, 1, piles.Competence.GetItem(row), 1e38);
        }
        m_display->FillRectMatrix(TTabKind::RespComp, matrix, m_data->Respondents,
                                  {QStringLiteral("Competence")});
    }
    QString verdict = ConsensusVerdict(piles.EigenRatio);
    m_display->SetCompetenceText(verdict.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TOLMManager::ClearResults(int code)
{
    // Too few enabled items (respondents) are mended on their map, with Enable All or by enabling nodes:
    // that map stays, its nodes showing the flags as they now are, so the user is never left without a way
    // back. Every other result goes.
    TfrmGraphTab* keptMap = nullptr;
    TTabKind keptKind = TTabKind::Source; // meaningful only with a kept map
    if (code == PilesortsTooFewItems) {
        keptMap = m_display->ItemsMap();
        keptKind = TTabKind::ItemMDS;
    } else if (code == PilesortsTooFewRespondents || code == PilesortsNoRespondentBlock) {
        keptMap = m_display->RespondentsMap();
        keptKind = TTabKind::RespMDS;
    }
    if (keptMap && keptMap->NodeCount() == 0) {
        keptMap = nullptr;
    }
    const TTabKind current = m_display->CurrentTabKind();
    if (keptMap && current != keptKind && current != TTabKind::Source && current != TTabKind::ItemAttr &&
        current != TTabKind::RespAttr) {
        // The tab on show is about to go: the user lands on the map that mends the data.
        m_display->ShowTab(keptKind, true);
    }
    for (const TTabKind kind : ResultKinds) {
        if (keptMap && kind == keptKind) {
            continue;
        }
        m_display->ClearTabGrid(kind);
        m_display->ClearTabInfo(kind);
        m_state.SetShown(kind, 0);
        m_display->ShowTab(kind, false);
    }
    m_indProxID.clear();
    m_display->ClearCompetenceText();
    for (TfrmGraphTab* map : {m_display->ItemsMap(), m_display->RespondentsMap()}) {
        if (map == keptMap) {
            map->TakeEnabledFromSubjects();
        } else {
            map->ClearGraph();
        }
    }
}
