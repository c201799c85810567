// SPDX-License-Identifier: MIT
#include "pilesorts/uManager.h"

#include "core/uTextReader.h"

#include "core/uCommonObjects.h"
#include "core/uConsensusData.h"
#include "core/uGlobalVars.h"
#include "core/uLogSink.h"
#include "core/uPSFileReader.h"
#include "core/uParallel.h"
#include "core/uPilesorts.h"
#include "core/uStagedFile.h"
#include "core/ui/uDisplayShared.h"
#include "core/ui/uLoadSteps.h"
#include "interchange/uExpPSDN.h"
#include "interchange/uExportTrovelFileSystem.h"
#include "interchange/ui/fDlgDNML.h"
#include "network/DGraphs.h"
#include "network/ui/DGraphDisplay.h"
#include "network/ui/fClustering.h"
#include "network/ui/fClusteringOptions.h"
#include "network/ui/fSelectResp.h"
#include "pilesorts/fGraphTab.h"
#include "pilesorts/fPilesortsSections.h"
#include "platform/uDialogs.h"
#include "platform/uEvents.h"
#include "platform/uStringAlignGrid.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

const QString EmptyTabMessage =
    QStringLiteral("Empty tab. Use File/Open or File/Import menu items to load data.");
constexpr int ProcessingRepaintInterval = 100; // milliseconds between repaints while data are processed
const QString EmptySourceMessage =
    QStringLiteral("Empty source.\r\nUse File/Open or File/Import menu items to load data.");
const QString NotProcessedMessage = QStringLiteral("Please run Multi-dimensional Scaling first.");
const QString AllAttributes = QStringLiteral("All attributes");
// The result tabs: a failed processing empties and hides them all.
// The processing's codes for too few enabled items, too few enabled respondents and no pile sort of an
// enabled respondent.
constexpr int PilesortsTooFewItems = -22;
constexpr int PilesortsTooFewRespondents = -23;
constexpr int PilesortsNoRespondentBlock = -24;
constexpr int ResultKinds[] = {tkItemAggProx, tkItemIndProx, tkItemCoord, tkRespAgr, tkRespCoord,
                               tkItemUltr,    tkRespUltr,    tkRespComp,  tkItemMDS, tkRespMDS};
// Trovel files count rows, columns and levels in 16 bits.
constexpr int MaxTrovelCount = 32767;
constexpr quint8 TrovelTypeCode = 7;

/// The shortest decimal text that reads back as the same single-precision value.
QString ShortestText(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

TStatus CheckTrovelCount(qsizetype count, const QString& what)
{
    if (count > MaxTrovelCount) {
        return TStatus::Failure(
            QStringLiteral("%1 %2; at most %3 fit").arg(count).arg(what).arg(MaxTrovelCount));
    }
    return {};
}

/// The cells of the items' or respondents' table: numbers as they stand, other values as their ordinal.
TStatus CollectAttributeCells(const TSubjects& subjects, QStringList& rows, QStringList& cols,
                              QStringList& cells)
{
    rows = GetDisplayLabels(subjects);
    cols = subjects.GetVariableNames();
    const TStringMatrix& table = subjects.Data();
    if (const TStatus counted = CheckTrovelCount(table.RowCount(), QStringLiteral("rows")); !counted) {
        return counted;
    }
    if (const TStatus counted = CheckTrovelCount(cols.size(), QStringLiteral("columns")); !counted) {
        return counted;
    }
    cells.reserve(qsizetype(table.RowCount()) * cols.size());
    for (int row = 0; row < table.RowCount(); ++row) {
        for (int col = 0; col < cols.size(); ++col) {
            const QString value = table.GetCell(col, row);
            bool number = false;
            const double parsed = value.trimmed().toDouble(&number);
            if (number && std::isfinite(parsed)) {
                cells << value.trimmed();
            } else {
                cells << QString::number(GetValueOrdinal(subjects, cols[col], value));
            }
        }
    }
    return {};
}

/// A respondent ID becomes part of a file name: it may name no other folder.
bool IsSafeFileNamePart(const QString& part)
{
    if (part.isEmpty() || part.contains(u'/') || part.contains(u'\\') ||
        part.contains(QStringLiteral(".."))) {
        return false;
    }
    for (const QChar c : part) {
        if (c.unicode() < 32 || c.unicode() == 0x7F) {
            return false;
        }
    }
    return true;
}

/// A matrix value as FormatMatrixValue writes it ("%6.3f", "na" when missing), whole numbers (the cells of
/// an individual proximity matrix) without going through the formatter.
void AppendMatrixValue(QByteArray& text, float cell)
{
    const double value = cell;
    if (value == std::trunc(value) && std::fabs(value) < 100000.0 && !(value == 0 && std::signbit(value))) {
        const bool negative = value < 0;
        auto digits = static_cast<unsigned>(std::fabs(value));
        char reversed[8];
        int count = 0;
        do {
            reversed[count++] = char('0' + digits % 10);
            digits /= 10;
        } while (digits != 0);
        for (int width = count + 4 + (negative ? 1 : 0); width < 6; ++width) {
            text += ' ';
        }
        if (negative) {
            text += '-';
        }
        while (count > 0) {
            text += reversed[--count];
        }
        text += ".000";
        return;
    }
    text += FormatMatrixValue(value).toLatin1();
}

/// What every individual proximity matrix file of one Save All Matrices shares: the data's title, the header
/// row and the items' labels, as the bytes they are written as.
struct TIndividualFileParts
{
    TIndividualFileParts(const QString& title, const QStringList& itemLabels)
        : Title(title.toUtf8()), HeaderRow((QStringLiteral("\t") + itemLabels.join(u'\t')).toUtf8())
    {
        Labels.reserve(itemLabels.size());
        for (const QString& label : itemLabels) {
            Labels.push_back(label.toUtf8());
        }
    }
    QByteArray Label(int index) const { return index < Labels.size() ? Labels.at(index) : QByteArray(); }

    QByteArray Title;
    QByteArray HeaderRow;
    QList<QByteArray> Labels;
};

/// A cell of an individual proximity matrix that is a count from 0 to 9 (nearly all are), else -1.
int SmallCount(float cell)
{
    if (!(cell >= 0.0f && cell <= 9.0f)) {
        return -1; // a missing value too: it has no count to convert to
    }
    const int count = int(cell);
    return float(count) == cell && !(count == 0 && std::signbit(cell)) ? count : -1;
}

/// Makes in text (its memory reused) the file of one respondent's individual proximity matrix as Save All
/// Matrices writes it: title, dimensions, then the matrix under the items' labels, rows ended by CR LF, two
/// empty lines at the end. False when the block has no matrix.
bool MakeIndividualMatrixFile(const TIndividualFileParts& parts, const TRespPiles& block, QByteArray& text)
{
    tsmat matrix;
    if (!block.GetProximityMatrix(matrix)) {
        return false;
    }
    const int order = matrix.Rows();
    text.resize(0); // keeps the memory of the last file
    text.reserve(qsizetype(order + 10) * (qsizetype(order) * 7 + 64));
    const auto line = [&text](const QByteArray& part) {
        text += part;
        text += "\r\n";
    };
    line("*title");
    line(parts.Title);
    line(QStringLiteral("Respondent %1. Individual Proximity Matrix").arg(block.ID).toUtf8());
    line("*matrix dimensions");
    line("rows " + QByteArray::number(order));
    line("columns " + QByteArray::number(order));
    line("*matrix data");
    line(parts.HeaderRow);
    // A small count is written whole with its separator, seven bytes.
    static constexpr char SmallCounts[10][8] = {"\t 0.000", "\t 1.000", "\t 2.000", "\t 3.000", "\t 4.000",
                                                "\t 5.000", "\t 6.000", "\t 7.000", "\t 8.000", "\t 9.000"};
    for (int row = 1; row <= order; ++row) {
        text += parts.Label(row - 1);
        const float* cells = matrix.RowPtr(row);
        if (std::all_of(cells, cells + order, [](float cell) { return SmallCount(cell) >= 0; })) {
            const qsizetype at = text.size();
            text.resize(at + qsizetype(order) * 7);
            char* out = text.data() + at;
            for (int col = 0; col < order; ++col, out += 7) {
                std::memcpy(out, SmallCounts[SmallCount(cells[col])], 7);
            }
        } else {
            for (int col = 0; col < order; ++col) {
                text += '\t';
                AppendMatrixValue(text, cells[col]);
            }
        }
        text += "\r\n";
    }
    text += "\r\n\r\n";
    return true;
}

/// A copy of a map tab's model and its view state for an undo snapshot; the model shares what did not change
/// with earlier, the one captured last, which becomes the new one.
void CaptureMap(const TfrmGraphTab* tab, std::shared_ptr<const TCustomGraphModel>& model,
                TGeometryData& geometry, std::shared_ptr<const TCustomGraphModel>& earlier)
{
    if (!tab) {
        return;
    }
    if (const std::shared_ptr<IGraphModel> live = tab->Map()->GetModel()) {
        model = TCustomGraphModel::FrozenCopy(*live, earlier);
    } else {
        model = std::make_shared<TCustomGraphModel>();
    }
    earlier = model;
    geometry.Width = tab->Map()->width();
    geometry.Height = tab->Map()->height();
    geometry.HorzRange = tab->HorzRange;
    geometry.HorzPosition = tab->HorzPosition;
    geometry.VertRange = tab->VertRange;
    geometry.VertPosition = tab->VertPosition;
    geometry.BaseCoords.Assign(tab->BaseCoords);
    geometry.Query = tab->QueryState();
}

} // namespace

TOLMManager::TOLMManager(QWidget* owner, IManagerHost* host)
    : QObject(owner), m_owner(owner), m_host(host), m_display(new TfrmDisplayWin(owner)),
      m_data(std::make_unique<TPilesortsObject>())
{
    m_display->hide();
    m_display->SetClient(this);
    m_display->SetMapHost(this);
    m_display->ClearAll();
    connect(m_display->Source()->document(), &QTextDocument::contentsChanged, this,
            [this] { ++m_sourceChanges; });
    {
        const QSignalBlocker quiet(m_display->Source());
        m_display->Source()->clear();
    }
    SetDefaultClusteringOptions();
    m_display->SetDataChanged(false);
    Globals().SetDataProcessed(false);
    Globals().GraphChanged = false;
    Globals().TextEditRecorded = false;
}

TOLMManager::~TOLMManager()
{
    QFile::remove(SourceTempFileName());
    m_display->SetClient(nullptr);
    m_display->SetMapHost(nullptr);
    delete m_display;
    m_undo.Clear();
    m_redo.Clear();
}

QString TOLMManager::SourceTempFileName()
{
    return UserDataDir() + QStringLiteral("OLM_Source.txt");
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
    m_data->Assign(*fresh);
}

void TOLMManager::SetStatus(const QString& text)
{
    if (m_host) {
        m_host->SetStatusText(text);
    }
}

void TOLMManager::SetDefaultClusteringOptions()
{
    m_itemsClusterMethod = 3;
    m_itemsMaxClusters = 5;
    m_respondentsClusterMethod = 3;
    m_respondentsMaxClusters = 5;
}

void TOLMManager::Reset()
{
    m_display->ClearAll();
    m_undo.Clear();
    m_redo.Clear();
    m_display->SetDataChanged(false);
    Globals().SetDataProcessed(false);
    m_lastChangeMapOnly = false;
    m_lastImage.reset();
    m_lastItemModel.reset();
    m_lastRespondentModel.reset();
    // The next typing after a load begins a new run: it records its snapshot on the emptied stack.
    Globals().TextEditRecorded = false;
    Globals().GraphChanged = false;
    emit StacksChanged();
}

bool TOLMManager::IsSourceEmpty() const
{
    return m_display->IsSourceEmpty();
}

const TSubjects* TOLMManager::Subjects(bool items) const
{
    return items ? &m_data->Items : &m_data->Respondents;
}

std::unique_ptr<TPileSortsMemento> TOLMManager::CreateMemento()
{
    auto memento = std::make_unique<TPileSortsMemento>();
    memento->Data = TPilesortsImage::Capture(*m_data, m_lastImage.get());
    m_lastImage = memento->Data;
    memento->PageKind = m_display->CurrentTabKind();
    memento->MapsOnly = m_lastChangeMapOnly;
    // An edit not yet read back is no part of the data: it travels as typed.
    if (Globals().DataChanged() && memento->PageKind == tkSource) {
        memento->PendingSourceText = m_display->SourceLines().join(u'\n');
    } else if (Globals().DataChanged() &&
               (memento->PageKind == tkItemAttr || memento->PageKind == tkRespAttr)) {
        const TStringAlignGrid* grid = m_display->Grid(memento->PageKind);
        memento->PendingGridKind = memento->PageKind;
        for (int row = 0; row < grid->RowCount(); ++row) {
            QStringList cells;
            for (int col = 0; col < grid->ColCount(); ++col) {
                cells << grid->Cell(col, row);
            }
            memento->PendingGrid << cells;
        }
    }
    CaptureMap(m_display->ItemsMap(), memento->ItemModel, memento->ItemGeometry, m_lastItemModel);
    CaptureMap(m_display->RespondentsMap(), memento->RespondentModel, memento->RespondentGeometry,
               m_lastRespondentModel);
    return memento;
}

void TOLMManager::TakeSnapshot()
{
    if (!Globals().DataChanged() && !Globals().GraphChanged && !Globals().TextEditRecorded) {
        return;
    }
    m_undo.PushSnapshot(CreateMemento());
    m_redo.Clear(); // a new edit ends every redo chain
    m_lastChangeMapOnly = Globals().GraphChanged;
    Globals().GraphChanged = false;
    emit StacksChanged();
}

void TOLMManager::Undo()
{
    StepBack(m_undo, m_redo);
}

void TOLMManager::Redo()
{
    StepBack(m_redo, m_undo);
}

void TOLMManager::StepBack(TCaretaker& from, TCaretaker& to)
{
    to.PushSnapshot(CreateMemento());
    if (from.IsEmpty()) {
        emit StacksChanged();
        return;
    }
    const std::unique_ptr<TMemento> popped = from.Pop();
    const auto* memento = static_cast<const TPileSortsMemento*>(popped.get());
    RestoreMemento(memento, m_lastImage.get()); // just captured: the data as they stand
    if (memento->MapsOnly) {
        RefreshMapsAfterRestore();
    } else {
        RecalculateAfterRestore();
        // Computing the results again draws the maps from the scaling over the nodes the snapshot holds:
        // those (their styles, places and flags) and the view state go back on top, so that an undo of a map
        // change finished this way undoes it too.
        bool mapsPutBack = false;
        for (const auto& [tab, model] :
             {std::pair{m_display->ItemsMap(), memento->ItemModel.get()},
              std::pair{m_display->RespondentsMap(), memento->RespondentModel.get()}}) {
            if (tab && model && model->Count() > 0) {
                tab->Map()->GetModel()->Assign(*model);
                tab->Map()->InvalidateMap();
                mapsPutBack = true;
            }
        }
        if (mapsPutBack) {
            RestoreMapGeometry(*memento);
        }
    }
    RestorePendingEdit(*memento);
    m_restoredImage.reset();
    emit StacksChanged();
}

void TOLMManager::RestorePendingEdit(const TPileSortsMemento& memento)
{
    if (!memento.PendingSourceText.isNull()) {
        const QSignalBlocker quiet(m_display->Source());
        m_display->Source()->setPlainText(memento.PendingSourceText);
        m_display->SetDataChanged(true);
    } else if (TStringAlignGrid* grid = m_display->Grid(memento.PendingGridKind)) {
        const int rows = int(memento.PendingGrid.size());
        const int cols = rows > 0 ? int(memento.PendingGrid.front().size()) : 0;
        grid->SetRowCount(rows);
        grid->SetColCount(cols);
        for (int row = 0; row < rows; ++row) {
            const QStringList& cells = memento.PendingGrid[row];
            for (int col = 0; col < cols && col < cells.size(); ++col) {
                if (grid->Cell(col, row) != cells[col]) {
                    grid->SetCell(col, row, cells[col]);
                }
            }
        }
        m_display->SetDataChanged(true);
    }
}

void TOLMManager::RestoreMemento(const TPileSortsMemento* memento)
{
    RestoreMemento(memento, nullptr);
}

void TOLMManager::RestoreMemento(const TPileSortsMemento* memento, const TPilesortsImage* live)
{
    if (memento == nullptr) {
        return;
    }
    // Whatever fails below, the next typing in the Text Data records a new snapshot.
    const auto recordNextTyping = qScopeGuard([] { Globals().TextEditRecorded = false; });
    m_restoredImage.reset();
    if (memento->Data) {
        // Data equal to the snapshot's (a map change in between) stay as they are; others are put back in
        // place: whatever holds the data object keeps holding the restored data.
        if (!live || !memento->Data->SameData(*live)) {
            memento->Data->RestoreInto(*m_data);
            m_dataChecked = false;
        }
        m_lastImage = memento->Data;
        m_restoredImage = memento->Data;
    }
    // The live models stay as they are until the restore is finished.
    for (const auto& [tab, model] :
         {std::pair{m_display->ItemsMap(), memento->ItemModel.get()},
          std::pair{m_display->RespondentsMap(), memento->RespondentModel.get()}}) {
        if (tab && model) {
            tab->Map()->GetUndoModel()->Assign(*model);
        }
    }
    RestoreMapGeometry(*memento);
    m_display->ShowTab(m_display->TabOfKind(memento->PageKind), true);
}

void TOLMManager::RestoreMapGeometry(const TPileSortsMemento& memento)
{
    for (const auto& [tab, geometry] :
         {std::pair{m_display->ItemsMap(), &memento.ItemGeometry},
          std::pair{m_display->RespondentsMap(), &memento.RespondentGeometry}}) {
        if (!tab) {
            continue;
        }
        tab->HorzRange = geometry->HorzRange;
        tab->HorzPosition = geometry->HorzPosition;
        tab->VertRange = geometry->VertRange;
        tab->VertPosition = geometry->VertPosition;
        tab->BaseCoords.FreeData();
        tab->BaseCoords.Assign(geometry->BaseCoords);
        // A snapshot taken before the map was ever laid out has no size to go back to.
        if (geometry->Width > 0 && geometry->Height > 0) {
            tab->ZoomTo(geometry->Width, geometry->Height, false);
        }
        // The manual decisions and the query text go back with the nodes they made: a later tick of the
        // list or of a query box starts from what the user sees.
        tab->RestoreQueryState(geometry->Query);
    }
}

void TOLMManager::RefreshMapsAfterRestore()
{
    for (TfrmGraphTab* tab : {m_display->ItemsMap(), m_display->RespondentsMap()}) {
        if (tab) {
            tab->Map()->GetModel()->Assign(*tab->Map()->GetUndoModel());
            tab->Map()->InvalidateMap();
        }
    }
    RefreshTextAndAttributes(m_restoredImage);
    // The maps stay as restored: drawing them again from the matrices would put every node back where the
    // scaling places it and lose the positions and styles the undo brought back.
    RefreshMatrixTabs();
}

void TOLMManager::RecalculateAfterRestore()
{
    RefreshTextAndAttributes(m_restoredImage);
    if (!Globals().DataProcessed()) {
        return; // results are computed later, on demand
    }
    m_dataChecked = CheckIntegrity();
    if (!m_dataChecked) {
        Globals().SetDataProcessed(false);
        LogShow();
        return;
    }
    ProcessDataAndReport();
}

void TOLMManager::BeginLoad(bool showLog)
{
    // The result tabs go only once the new file has been read: a file that cannot be read changes nothing.
    OpenLoadLog(showLog);
}

void TOLMManager::KeepShownStudy()
{
    m_sourceFile = m_replacedSourceFile;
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
            const QSignalBlocker quiet(m_display->Source());
            m_display->Source()->setPlainText(QString::fromUtf8(file.readAll()));
            m_display->Source()->moveCursor(QTextCursor::Start);
        } else {
            code = -1;
        }
    } else {
        code = target.LoadFromFile(fileName);
    }
    SetStatus(QString());
    if (code != 0) {
        ReportReadError(m_sourceFile, code, true);
        return false;
    }
    m_display->SetDataChanged(false);
    return true;
}

bool TOLMManager::ReadSource(const QString& fileName, bool isTemplate)
{
    auto fresh = std::make_unique<TPilesortsObject>();
    if (!ReadSource(fileName, isTemplate, *fresh)) {
        return false; // the previous data stay as they were
    }
    AdoptData(std::move(fresh));
    m_dataChecked = false;
    return true;
}

void TOLMManager::ReportReadError(const QString& fileName, int code, bool showMessage)
{
    ::ReportReadError(fileName, GetPilesortsErrorText(code), showMessage);
}

bool TOLMManager::CheckIntegrity()
{
    return CheckIntegrity(*m_data);
}

bool TOLMManager::CheckIntegrity(TPilesortsObject& data)
{
    SetStatus(QStringLiteral("Data integrity checking ..."));
    TStatus checked;
    {
        TBusyCursor busy;
        ProcessMessages();
        checked = data.CheckIntegrity();
    }
    if (!checked) {
        LogLine(QStringLiteral("Error:  ") + checked.error());
    }
    SetStatus(QString());
    return checked.ok();
}

bool TOLMManager::LoadSource(bool isTemplate, const QString& readFrom)
{
    BeginLoad(!isTemplate);
    const QString fileName = readFrom.isEmpty() ? m_sourceFile : readFrom;
    if (m_sourceFile.isEmpty() || !QFileInfo(fileName).isFile()) {
        TDialogs::MessageDlg(QStringLiteral("File not found:  %1").arg(m_sourceFile),
                             TMsgDlgType::Information);
        KeepShownStudy();
        return false;
    }
    LogLine(QStringLiteral("Loading source data from file %1").arg(m_sourceFile));
    auto fresh = std::make_unique<TPilesortsObject>();
    if (!ReadSource(fileName, isTemplate, *fresh)) {
        KeepShownStudy();
        return false; // the previous data stay as they were
    }
    m_display->HideResultTabs();
    AdoptData(std::move(fresh));
    Reset();
    if (!isTemplate) {
        m_data->Items.DeleteSystemVariables();
        m_data->Respondents.DeleteSystemVariables();
    }
    if (m_host) {
        m_host->SetFileCaption(m_sourceFile);
    }
    m_display->SetSourceTitle(m_data->Title.isEmpty() ? QStringLiteral("No title") : m_data->Title);
    ShowStudyTabs();
    if (!isTemplate) {
        RefreshTextAndAttributes();
    }
    SetDefaultClusteringOptions();
    if (isTemplate) {
        ShowTab(tkSource);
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
    m_display->ItemsMap()->ResetQuery();
    m_display->RespondentsMap()->ResetQuery();
    RunItemsMDS();
}

bool TOLMManager::ImportPSFile(const QString& fileName)
{
    BeginLoad(true);
    if (!BeginReadingFile(fileName)) {
        KeepShownStudy();
        return false;
    }
    auto fresh = std::make_unique<TPilesortsObject>();
    if (const int code = TPSFileReader(*fresh).LoadFromFile(fileName); code != 0) {
        ReportReadError(fileName, code, false);
        KeepShownStudy();
        return false;
    }
    m_display->HideResultTabs();
    AdoptData(std::move(fresh));
    Reset();
    if (m_host) {
        m_host->SetFileCaption(m_sourceFile);
    }
    m_display->SetSourceTitle(m_data->Title.isEmpty() ? QStringLiteral("No title") : m_data->Title);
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
    if (!m_display->ApplyEdits()) {
        return false;
    }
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
    const int code = merged->AddFromFile(fileName, TDLSections::fromInt(chosen));
    if (code != 0) {
        ReportReadError(m_sourceFile, code, true);
        SetStatus(QString());
        return false;
    }
    if (CheckIntegrity(*merged)) {
        AdoptData(std::move(merged));
        m_dataChecked = true;
        RefreshTextAndAttributes();
        ShowTab(tkSource);
        ShowTab(tkItemAttr);
        ShowTab(tkRespAttr);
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
        code = m_data->Process();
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
    SetStatus(QStringLiteral("Processed."));
    return true;
}

void TOLMManager::RefreshTextAndAttributes(const std::shared_ptr<const TPilesortsImage>& image)
{
    m_display->SetSourceTitle(m_data->Title);
    RefreshSourceText(image);
    FillAttributes(true);
    FillAttributes(false);
}

void TOLMManager::RefreshSourceText(const std::shared_ptr<const TPilesortsImage>& image)
{
    QPlainTextEdit* editor = m_display->Source();
    if (image && m_sourceImage && m_sourceChanges == m_sourceChangesWritten &&
        image->SameData(*m_sourceImage)) {
        editor->moveCursor(QTextCursor::Start); // the text would be written as it reads
        m_sourceImage = image;
        return;
    }
    QStringList lines;
    m_data->WriteDataSections(lines);
    m_data->WritePilesortsSection(lines);
    const QSignalBlocker quiet(editor); // rewriting the text is no edit of the user's
    SetSourceEditorText(editor, lines.join(u'\n'));
    editor->moveCursor(QTextCursor::Start);
    m_sourceImage = image;
    m_sourceChangesWritten = m_sourceChanges;
}

void TOLMManager::FillAttributes(bool items)
{
    const int kind = items ? tkItemAttr : tkRespAttr;
    const TSubjects& subjects = items ? m_data->Items : m_data->Respondents;
    m_display->ClearTabGrid(m_display->TabOfKind(kind));
    m_display->InfoLabel(kind)->clear();
    if (subjects.VariableCount() < 1 || subjects.Data().RowCount() < 1) {
        return;
    }
    m_display->FillAttributeMatrix(m_display->TabOfKind(kind), subjects.Data(), subjects,
                                   subjects.GetVariableNames());
    const QString text = items ? QStringLiteral("Items:  %1     Items enabled:  %2")
                               : QStringLiteral("Respondents:  %1     Respondents enabled:  %2");
    m_display->InfoLabel(kind)->setText(text.arg(subjects.Data().RowCount()).arg(subjects.EnabledCount()));
}

void TOLMManager::ShowTab(int kind)
{
    m_display->ShowTab(m_display->TabOfKind(kind), true);
}

void TOLMManager::ShowStudyTabs()
{
    // Shown before they are filled, which the user cannot tell apart: the Text Data is then written while
    // its editor is hidden and is laid out only when it is shown. A line of megabytes in a file that is no
    // study costs nothing until the user looks at it.
    ShowTab(tkSource);
    ShowTab(tkItemAttr);
    ShowTab(tkRespAttr);
}

bool TOLMManager::TakeOverChecked(std::unique_ptr<TPilesortsObject> candidate, bool showLogOnSecondFailure)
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
    AdoptData(std::move(candidate));
    m_dataChecked = true;
    RefreshTextAndAttributes();
    return true;
}

bool TOLMManager::ReparseSourceText()
{
    if (IsSourceEmpty()) {
        TDialogs::MessageDlg(EmptyTabMessage, TMsgDlgType::Warning);
        return false;
    }
    if (const TStatus saved = SaveLinesToFile(SourceTempFileName(), m_display->SourceLines()); !saved) {
        ReportTempSaveError(saved.error());
        return false;
    }
    auto fresh = std::make_unique<TPilesortsObject>();
    if (!ReadSource(SourceTempFileName(), false, *fresh)) {
        return false;
    }
    return TakeOverChecked(std::move(fresh), false);
}

bool TOLMManager::ApplyAttributeEdits(int kind)
{
    if (kind != tkItemAttr && kind != tkRespAttr) {
        return false;
    }
    auto edited = std::make_unique<TPilesortsObject>();
    edited->Assign(*m_data);
    if (!m_display->ReadAttributeGrid(kind, kind == tkItemAttr ? edited->Items : edited->Respondents)) {
        return false;
    }
    return TakeOverChecked(std::move(edited), true);
}

bool TOLMManager::ApplyMapEdits(int kind)
{
    if (kind != tkItemMDS && kind != tkRespMDS) {
        return false;
    }
    auto edited = std::make_unique<TPilesortsObject>();
    edited->Assign(*m_data);
    // The flags go over by ID; no row is ever deleted by a map edit.
    if (!m_display->ReadMapEdits(kind, kind == tkItemMDS ? edited->Items : edited->Respondents)) {
        return false;
    }
    return TakeOverChecked(std::move(edited), true);
}

bool TOLMManager::SaveCurrentTab()
{
    if (IsSourceEmpty()) {
        return false;
    }
    // What is saved reads back: a pending edit is taken over first, and an edit that is refused (the
    // user has been told why) leaves nothing written.
    if (!m_display->ApplyEdits()) {
        return false;
    }
    const int kind = m_display->CurrentTabKind();
    bool written = false;
    if (kind == tkSource || kind == tkItemAttr || kind == tkRespAttr) {
        written = SaveTextTab();
    } else if (kind >= tkItemAggProx && kind <= tkRespComp) {
        // Results are current before they are saved.
        if (!Globals().DataProcessed() && !ProcessDataAndReport()) {
            return false;
        }
        written = SaveMatrixTab(kind);
    } else if (kind == tkItemMDS || kind == tkRespMDS) {
        written = SaveMapTab(kind);
    }
    if (written) {
        SetStatus(QStringLiteral("Saved."));
    }
    return written;
}

bool TOLMManager::SaveMapTab(int kind)
{
    if (!Globals().DataProcessed()) {
        return false;
    }
    TFileDialog dialog;
    dialog.Filter = QStringLiteral("Monochrome Bitmap (*.bmp)|*.BMP|16 Color Bitmap (*.bmp)|*.BMP|"
                                   "256 Color Bitmap (*.bmp)|*.BMP|24-bit Bitmap (*.bmp)|*.BMP|"
                                   "JPEG (*.jpg;*.jpeg)|*.JPG;*.JPEG|Windows Metafile (*.emf)|*.EMF");
    dialog.FilterIndex = 3;
    dialog.DefaultExt = QStringLiteral("bmp");
    dialog.OverwritePrompt = true;
    if (!TDialogs::SaveFile(dialog)) {
        return false;
    }
    // The picture is rendered from the map as the screen shows it: the dialog's trace is gone first.
    if (m_owner) {
        m_owner->repaint();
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

bool TOLMManager::SaveTextTab()
{
    TFileDialog dialog;
    if (!ChooseTabSaveFile(QStringLiteral("Text Files (*.txt)|*.TXT|All Files (*.*)|*.*"), dialog)) {
        return false;
    }
    LogLine(QStringLiteral("Saving pilesorts data:  %1").arg(m_sourceFile));
    if (const TStatus saved = m_display->SaveOrPrintSource(dialog.FileName); !saved) {
        // The file that could not be written, not the source.
        ReportFileSaveError(dialog.FileName, saved.error());
        return false;
    }
    return true;
}

bool TOLMManager::SaveMatrixTab(int kind)
{
    TFileDialog dialog;
    if (!ChooseTabSaveFile(QStringLiteral("OLM Files (*.olm)|*.OLM|DL Files (*.dl)|*.DL|All Files (*.*)|*.*"),
                           dialog)) {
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

void TOLMManager::ShowViewTab(int kind)
{
    // An empty workbench has nothing to show: no empty grid tab appears.
    if (IsSourceEmpty() || !m_display->ApplyEdits()) {
        return;
    }
    const bool resultTab = kind != tkSource && kind != tkItemAttr && kind != tkRespAttr;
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
    // The failure names the file and says why; the fixed files and those put in place before are whole.
    const auto failed = [](const QString& name, const QString& reason) {
        LogFileSaveError(name, reason);
        LogShow();
        return false;
    };
    for (const auto& [kind, fixedName] : {std::pair{int(tkItemAggProx), "OLM_AgProxMatrix.olm"},
                                          std::pair{int(tkRespAgr), "OLM_RespByRespMatrix.olm"}}) {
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
    if (!ChoosePrinter(printer, m_owner)) {
        return;
    }
    const int kind = m_display->CurrentTabKind();
    if (kind == tkSource) {
        if (!IsSourceEmpty()) {
            printer.setDocName(QStringLiteral("OLM Source Data"));
            m_display->Source()->print(&printer);
        }
    } else if (kind == tkItemAttr || kind == tkRespAttr || (kind >= tkItemAggProx && kind <= tkRespComp)) {
        PrintMatrixTab(kind, printer);
    } else if ((kind == tkItemMDS || kind == tkRespMDS) && Globals().DataProcessed()) {
        m_display->SaveOrPrintMap(kind, false, QString(), 8, &printer);
    }
}

bool TOLMManager::PrintMatrixTab(int kind, QPrinter& printer)
{
    if (!Globals().DataProcessed()) {
        return false;
    }
    return m_display->SaveOrPrintMatrix(kind, false, QString(), 1, &printer).ok();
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
                    cells << ShortestText(matrix.GetCell(row, col));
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
                        cells << ShortestText(matrix.GetCell(row, col));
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
            return CollectAttributeCells(m_data->Items, rows, cols, cells);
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
            return CollectAttributeCells(m_data->Respondents, rows, cols, cells);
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
    TDyNetExportDialogs(IManagerHost* host, const QWidget* owner) : m_host(host), m_owner(owner) {}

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
    IManagerHost* m_host;
    const QWidget* m_owner;
};

} // namespace

TStatus TOLMManager::ExportToDyNetML()
{
    TDyNetExportTitles titles;
    const QString caption = m_display->SourceTitle();
    titles.DataTitle = caption.isEmpty() ? QStringLiteral("No title") : caption;
    titles.AppTitle = Globals().AppTitle;
    titles.TimePeriod = DyNetTimePeriod(QDateTime::currentDateTime());
    TDyNetExportDialogs dialogs(m_host, m_owner);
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
        TDGraphDisplay* map = (items ? m_display->ItemsMap() : m_display->RespondentsMap())->Map();
        map->GetUndoModel()->Assign(*map->GetModel());
    }
    if (!m_display->ApplyEdits()) {
        return false;
    }
    LogLine(QStringLiteral("Running Items/Respondents MDS"));
    // A failed processing shows no map: the one shown would belong to other data.
    if (!Globals().DataProcessed() && !ProcessDataAndReport()) {
        return false;
    }
    if (items) {
        ShowItemsMap();
        m_display->RevealTab(m_display->TabOfKind(tkRespMDS));
    } else {
        ShowRespondentsMap();
        m_display->RevealTab(m_display->TabOfKind(tkItemMDS));
    }
    return true;
}

void TOLMManager::ShowItemsMap()
{
    ShowTab(tkItemMDS);
    m_display->ItemsMap()->FocusQuery();
}

void TOLMManager::ShowRespondentsMap()
{
    ShowTab(tkRespMDS);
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
        TPartitions& partitions = subjects.Partitions();
        partitions.SourceMatrix = items ? &m_data->ItemMatrix : &m_data->RespondentMatrix;
        partitions.IsSimilarity = true;
        partitions.Method = method;
        clustered = subjects.RunClustering();
        partitions.SourceMatrix = nullptr; // borrowed for the run only
        if (clustered) {
            subjects.DeletePartitionVariables(false);
            subjects.AddLevelPartitions(maxClusters);
            RefreshTextAndAttributes();
            RefreshResults();
            m_display->SetDataChanged(false);
            Globals().SetDataProcessed(true);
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
            subjects.DeletePartitionVariables(true);
            for (const QString& name : names) {
                subjects.AddAttributePartition(name);
            }
        } else {
            subjects.DeleteAttributePartition(attribute);
            subjects.AddAttributePartition(attribute);
        }
        RefreshTextAndAttributes();
        RefreshResults();
        m_display->SetDataChanged(false);
        Globals().SetDataProcessed(true);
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
        code = m_data->RunConsensus();
        if (code == 0) {
            RefreshTextAndAttributes();
            RefreshResults();
            m_display->SetDataChanged(false);
            Globals().SetDataProcessed(true);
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
    if (m_data->ItemMatrix.Rows() < 1 || !m_data->ItemMatrix.IsAllocated()) {
        TDialogs::MessageDlg(NotProcessedMessage, TMsgDlgType::Information);
        return;
    }
    const QString id = SelectRespondent();
    if (!id.isEmpty()) {
        ShowIndividualProximity(id);
    }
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
    m_display->ClearTabGrid(m_display->TabOfKind(tkItemIndProx));
    m_display->InfoLabel(tkItemIndProx)->clear();
    const QString wanted = id.trimmed();
    for (const TRespPiles& block : m_data->Pilesorts.Respondents) {
        if (block.ID.compare(wanted, Qt::CaseInsensitive) != 0) {
            continue;
        }
        tsmat matrix;
        if (block.GetProximityMatrix(matrix)) {
            m_display->FillSquareMatrix(m_display->TabOfKind(tkItemIndProx), matrix, m_data->Items);
            m_display->InfoLabel(tkItemIndProx)->setText(QStringLiteral("Respondent:  ") + wanted);
            return;
        }
        break;
    }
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

void TOLMManager::PrepareMap(int kind)
{
    m_display->LayOutPage(m_display->TabOfKind(kind));
    TfrmGraphTab* map = m_display->MapTab(kind);
    // A map without nodes is laid out in its box as it stands now: the fit made at the first show of the
    // window saw a page that had never been shown.
    if (map->Map()->GetModel()->Count() == 0) {
        map->FitMap();
    }
}

void TOLMManager::DrawItemMap()
{
    m_itemsScaled = m_data->Items.GetEnabledIDs();
    PrepareMap(tkItemMDS);
    m_display->DrawItemMap(m_data->ItemMatrix, m_data->Items, true);
}

void TOLMManager::DrawRespondentMap()
{
    m_respondentsScaled = m_data->Respondents.GetEnabledIDs();
    PrepareMap(tkRespMDS);
    m_display->DrawRespondentMap(m_data->RespondentMatrix, m_data->Respondents, true);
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
}

void TOLMManager::RefreshAttributeTabs()
{
    FillAttributes(true);
    FillAttributes(false);
}

void TOLMManager::FillSquare(int kind, const tsmat& matrix, const TSubjects& subjects)
{
    m_display->InfoLabel(kind)->clear();
    m_display->FillSquareMatrix(m_display->TabOfKind(kind), matrix, subjects);
}

void TOLMManager::FillAggregateProximity()
{
    FillSquare(tkItemAggProx, m_data->ItemMatrix, m_data->Items);
}

void TOLMManager::FillAgreement()
{
    // Indexed by respondent row (each block found by its ID), so the respondents' labels head its rows.
    FillSquare(tkRespAgr, m_data->RespondentMatrix, m_data->Respondents);
}

void TOLMManager::FillItemUltrametric()
{
    FillSquare(tkItemUltr, m_data->Items.Partitions().Ultrametric(), m_data->Items);
}

void TOLMManager::FillRespondentUltrametric()
{
    FillSquare(tkRespUltr, m_data->Respondents.Partitions().Ultrametric(), m_data->Respondents);
}

void TOLMManager::FillItemCoordinates()
{
    FillCoordinates(tkItemCoord, m_display->ItemsMap(), m_data->Items, m_itemsScaled);
}

void TOLMManager::FillRespondentCoordinates()
{
    FillCoordinates(tkRespCoord, m_display->RespondentsMap(), m_data->Respondents, m_respondentsScaled);
}

void TOLMManager::FillCoordinates(int kind, const TfrmGraphTab* map, const TSubjects& subjects,
                                  const QStringList& ids)
{
    m_display->InfoLabel(kind)->clear();
    const tsmat& coordinates = map->Coordinates;
    // The map has one row per subject it scaled (the enabled ones at the time); rows of another count
    // belong to an earlier scaling and are not shown under today's labels.
    if (coordinates.Rows() < 1 || coordinates.Rows() != ids.size()) {
        m_display->ClearTabGrid(m_display->TabOfKind(kind));
        return;
    }
    const QStringList labels = subjects.GetLabels();
    QStringList rowLabels;
    std::vector<bool> enabled;
    for (const QString& id : ids) {
        const int row = subjects.IndexOfID(id);
        rowLabels << (row >= 0 && row < labels.size() ? labels.at(row) : id);
        enabled.push_back(row >= 0 && subjects.IsEnabled(row));
    }
    m_display->FillRectMatrix(m_display->TabOfKind(kind), coordinates, rowLabels, enabled,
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
    m_display->ClearTabGrid(m_display->TabOfKind(tkRespComp));
    m_display->InfoLabel(tkRespComp)->clear();
    m_display->CompetenceInfo()->clear();
    const TPilesorts& piles = m_data->Pilesorts;
    if (piles.EigenRatio < 0) {
        return; // no consensus yet
    }
    char text[96];
    std::snprintf(text, sizeof text, "EigenValue: %6.3f    EigenRatio: %6.3f", piles.EigenValue,
                  piles.EigenRatio);
    m_display->InfoLabel(tkRespComp)->setText(QString::fromLatin1(text));
    // One entry per respondent row (missing for respondents that took no part), so the rows carry the
    // respondents' own labels.
    const int count = piles.Competence.Count();
    tsmat matrix;
    if (count > 0 && matrix.Allocate(count, 1, true)) {
        for (int row = 1; row <= count; ++row) {
            matrix.SetFloat(row, 1, piles.Competence.GetItem(row), 1e38);
        }
        m_display->FillRectMatrix(m_display->TabOfKind(tkRespComp), matrix, m_data->Respondents,
                                  {QStringLiteral("Competence")});
    }
    QString verdict = ConsensusVerdict(piles.EigenRatio);
    m_display->CompetenceInfo()->insertPlainText(
        verdict.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TOLMManager::ClearResults(int code)
{
    // Too few enabled items (respondents) are mended on their map, with Enable All or by enabling nodes:
    // that map stays, its nodes showing the flags as they now are, so the user is never left without a way
    // back. Every other result goes.
    TfrmGraphTab* keptMap = nullptr;
    int keptKind = -1;
    if (code == PilesortsTooFewItems) {
        keptMap = m_display->ItemsMap();
        keptKind = tkItemMDS;
    } else if (code == PilesortsTooFewRespondents || code == PilesortsNoRespondentBlock) {
        keptMap = m_display->RespondentsMap();
        keptKind = tkRespMDS;
    }
    if (keptMap && keptMap->Map()->GetModel()->Count() == 0) {
        keptMap = nullptr;
        keptKind = -1;
    }
    const int current = m_display->CurrentTabKind();
    if (keptMap && current != keptKind && current != tkSource && current != tkItemAttr &&
        current != tkRespAttr) {
        // The tab on show is about to go: the user lands on the map that mends the data.
        m_display->ShowTab(m_display->TabOfKind(keptKind), true);
    }
    for (const int kind : ResultKinds) {
        if (kind == keptKind) {
            continue;
        }
        m_display->ClearTabGrid(m_display->TabOfKind(kind));
        if (QLabel* info = m_display->InfoLabel(kind)) {
            info->clear();
        }
        m_display->ShowTab(m_display->TabOfKind(kind), false);
    }
    m_display->CompetenceInfo()->clear();
    for (TfrmGraphTab* map : {m_display->ItemsMap(), m_display->RespondentsMap()}) {
        if (map == keptMap) {
            map->TakeEnabledFromSubjects();
        } else {
            map->ClearGraph();
        }
    }
}
