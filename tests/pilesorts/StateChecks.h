// SPDX-License-Identifier: MIT
// What the pile-sort window shows, held against what the core computes from the data as they stand: every
// result, header and column the analyses fill either equals a fresh computation on a copy of the data, or is
// marked out of date; the status bar claims "Processed." only while it holds.
#pragma once

#include "core/uAttributeFilter.h"
#include "core/uGlobalVars.h"
#include "core/uPilesorts.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fGraphTab.h"
#include "pilesorts/fMain.h"
#include "pilesorts/uManager.h"
#include "platform/uStringAlignGrid.h"

#include "common/DisplayWinBaseTestAccess.h"
#include "common/StateWalk.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace StateChecks {

inline QString Text(double value)
{
    return TfrmDisplayWin::NumberText(value).trimmed();
}

/// The faults of a square result grid against the matrix it must show; empty when they agree.
inline QString SquareFaults(const TfrmDisplayWin& display, TTabKind kind, const tsmat& matrix)
{
    const TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(display, kind);
    if (grid->RowCount() <= 1) {
        return QString(); // nothing shown
    }
    if (grid->RowCount() != matrix.Rows() + 1 || grid->ColCount() != matrix.Cols() + 1) {
        return QStringLiteral("%1 rows shown for %2").arg(grid->RowCount() - 1).arg(matrix.Rows());
    }
    for (int row = 1; row <= matrix.Rows(); ++row) {
        for (int col = 1; col <= matrix.Cols(); ++col) {
            if (grid->Cell(col, row).trimmed() != Text(matrix.GetCell(row, col))) {
                return QStringLiteral("cell %1,%2 shows %3, the data give %4")
                    .arg(row)
                    .arg(col)
                    .arg(grid->Cell(col, row).trimmed(), Text(matrix.GetCell(row, col)));
            }
        }
    }
    return QString();
}

/// The column named name of an attribute grid, top to bottom; empty when the grid has no such column.
inline QStringList GridColumn(const TfrmDisplayWin& display, TTabKind kind, const QString& name)
{
    const TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(display, kind);
    QStringList cells;
    for (int col = 0; col < grid->ColCount(); ++col) {
        if (grid->Cell(col, 0).compare(name, Qt::CaseInsensitive) == 0) {
            for (int row = 1; row < grid->RowCount(); ++row) {
                cells << grid->Cell(col, row).trimmed();
            }
        }
    }
    return cells;
}

/// The column name of an attribute grid against the cells expected of it, named for a fault; empty when they
/// agree or the grid has no such column.
inline QString ColumnFault(const TfrmDisplayWin& display, TTabKind kind, const QString& name,
                           const QStringList& expected)
{
    const QStringList shown = GridColumn(display, kind, name);
    return shown.isEmpty() || shown == expected
               ? QString()
               : QStringLiteral("%1 %2, the data give %3").arg(name, shown.join(u' '), expected.join(u' '));
}

/// Clusters one side of processed data as the program's clustering does (its proximity or agreement matrix,
/// a similarity, the method given); whether it succeeded.
inline bool ClusterSide(TPilesortsObject& data, bool items, int method)
{
    TSubjects& subjects = items ? data.Items : data.Respondents;
    TPartitions& partitions = subjects.Partitions();
    partitions.SourceMatrix = items ? &data.ItemMatrix : &data.RespondentMatrix;
    partitions.IsSimilarity = true;
    partitions.Method = method;
    const bool clustered = subjects.RunClustering();
    partitions.SourceMatrix = nullptr;
    return clustered;
}

/// A column the clustering writes by levels ("_partition1", "_partition2", ...).
inline bool IsLevelPartition(const QString& name)
{
    return name.startsWith(QStringLiteral("_partition"), Qt::CaseInsensitive) &&
           !name.startsWith(QStringLiteral("_partition_"), Qt::CaseInsensitive);
}

/// A column the clustering by an attribute writes ("_partition_" and the attribute's name).
inline bool IsAttributePartition(const QString& name)
{
    return name.startsWith(QStringLiteral("_partition_"), Qt::CaseInsensitive);
}

/// The column of the subjects' attribute partition name (see IsAttributePartition) as the core groups the
/// subjects by its attribute as they stand, top to bottom; "na" throughout when the attribute is gone.
inline QStringList AttributePartitionByTheCore(const TSubjects& subjects, const QString& name)
{
    TSubjects copy;
    copy.Assign(subjects);
    const QString attribute = name.mid(11);
    if (copy.Variables().IndexOf(attribute) >= 0) {
        copy.DeleteVariable(copy.Variables().IndexOf(name));
        copy.AddAttributePartition(attribute);
    }
    const int column = copy.Variables().IndexOf(name);
    QStringList cells;
    for (int row = 0; row < copy.Data().RowCount(); ++row) {
        cells << (copy.Variables().IndexOf(attribute) >= 0 && column >= 0
                      ? copy.Data().GetCell(column, row).trimmed()
                      : QStringLiteral("na"));
    }
    return cells;
}

/// Every disagreement between the window and the core, one per line; empty when the window shows only what
/// holds. clusterMethod and levelCount of each side are those the last clustering of that side used.
inline QString Faults(const TfrmMain& main, int itemsMethod = 3, int respondentsMethod = 3)
{
    const TOLMManager& manager = *main.Manager();
    const TfrmDisplayWin& display = *manager.Display();
    const TPilesortsObject& data = manager.Data();
    QStringList faults;
    const auto fault = [&faults](TTabKind kind, const QString& what) {
        faults << QStringLiteral("[%1] %2").arg(TDisplayWinBase::KindTitle(kind), what);
    };
    const bool pending = Globals().DataChanged();
    // The results of the data as they stand, computed apart on a copy.
    auto fresh = std::make_unique<TPilesortsObject>();
    fresh->Assign(data);
    const bool checked = fresh->CheckIntegrity().ok();
    const bool processed = checked && fresh->Process().ok();

    if (main.StatusText().trimmed() == QStringLiteral("Processed.")) {
        if (!Globals().DataProcessed() || pending) {
            faults << QStringLiteral("the status says Processed. while the data are not processed");
        }
        for (const TTabKind kind :
             {TTabKind::ItemMDS, TTabKind::RespMDS, TTabKind::ItemAggProx, TTabKind::RespAgr,
              TTabKind::ItemCoord, TTabKind::RespCoord, TTabKind::RespComp, TTabKind::ItemUltr,
              TTabKind::RespUltr, TTabKind::ItemIndProx}) {
            if (display.TabShown(kind) && display.ResultOutOfDate(kind)) {
                fault(kind, QStringLiteral("marked out of date while the status says Processed."));
            }
        }
    }
    if (Globals().DataProcessed() && (!processed || !data.MatricesCurrent())) {
        faults << QStringLiteral("the data count as processed and are not");
    }

    // The maps and their coordinates: as many nodes as subjects enabled.
    for (const bool items : {true, false}) {
        const TTabKind mapKind = items ? TTabKind::ItemMDS : TTabKind::RespMDS;
        const TTabKind coordKind = items ? TTabKind::ItemCoord : TTabKind::RespCoord;
        const TSubjects& subjects = items ? data.Items : data.Respondents;
        const TfrmGraphTab* map = display.MapTab(mapKind);
        const QString header = map->InfoText();
        if (!display.ResultOutOfDate(mapKind) && header.startsWith(QStringLiteral("Nodes: ")) &&
            map->NodeCount() > 0) {
            const int nodes = header.mid(7, header.indexOf(u',') - 7).toInt();
            if (!processed || nodes != subjects.EnabledCount()) {
                fault(mapKind,
                      QStringLiteral("\"%1\" with %2 enabled").arg(header).arg(subjects.EnabledCount()));
            }
        }
        const TStringAlignGrid* coords = TDisplayWinBaseTestAccess::Grid(display, coordKind);
        if (!display.ResultOutOfDate(coordKind) && coords->RowCount() > 1) {
            QStringList heads;
            for (int row = 1; row < coords->RowCount(); ++row) {
                heads << coords->Cell(0, row);
            }
            QStringList enabled;
            const QStringList labels = subjects.GetLabels();
            for (int row = 0; row < subjects.Data().RowCount(); ++row) {
                if (subjects.IsEnabled(row)) {
                    enabled << labels.value(row);
                }
            }
            if (heads != enabled) {
                fault(coordKind,
                      QStringLiteral("rows %1, enabled %2").arg(heads.join(u' '), enabled.join(u' ')));
            }
        }
    }

    // The two proximity matrices.
    for (const auto& [kind, matrix] : {std::pair{TTabKind::ItemAggProx, &fresh->ItemMatrix},
                                       std::pair{TTabKind::RespAgr, &fresh->RespondentMatrix}}) {
        const TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(display, kind);
        if (display.ResultOutOfDate(kind) || grid->RowCount() <= 1) {
            continue;
        }
        if (!processed) {
            fault(kind, QStringLiteral("shown as current while the data cannot be processed"));
        } else if (const QString f = SquareFaults(display, kind, *matrix); !f.isEmpty()) {
            fault(kind, f);
        }
    }

    // The individual proximity matrix of the respondent named in its heading.
    {
        const QString info = display.TabInfo(TTabKind::ItemIndProx);
        if (!display.ResultOutOfDate(TTabKind::ItemIndProx) &&
            info.startsWith(QStringLiteral("Respondent:  "))) {
            const QString id = info.mid(13);
            const TRespPiles* block = nullptr;
            for (const TRespPiles& each : fresh->Pilesorts.Respondents) {
                block = each.ID.compare(id, Qt::CaseInsensitive) == 0 ? &each : block;
            }
            tsmat matrix;
            if (!block || !block->GetProximityMatrix(matrix)) {
                fault(TTabKind::ItemIndProx, QStringLiteral("respondent %1 has no pile sort").arg(id));
            } else if (const QString f = SquareFaults(display, TTabKind::ItemIndProx, matrix); !f.isEmpty()) {
                fault(TTabKind::ItemIndProx, f);
            }
        }
    }

    // The consensus: its line, its grid and the "_competence" column.
    auto consensus = std::make_unique<TPilesortsObject>();
    consensus->Assign(data);
    const bool agreed = checked && consensus->RunConsensus().ok();
    const QString eigenLine = display.TabInfo(TTabKind::RespComp);
    if (!display.ResultOutOfDate(TTabKind::RespComp) && !eigenLine.isEmpty()) {
        char expected[96];
        std::snprintf(expected, sizeof expected, "EigenValue: %6.3f    EigenRatio: %6.3f",
                      consensus->Pilesorts.EigenValue, consensus->Pilesorts.EigenRatio);
        if (!agreed || eigenLine != QString::fromLatin1(expected)) {
            fault(TTabKind::RespComp, QStringLiteral("\"%1\", the data give \"%2\"")
                                          .arg(eigenLine, agreed ? QString::fromLatin1(expected)
                                                                 : QStringLiteral("no consensus")));
        }
    }
    const QStringList staleRespondentColumns = display.StaleColumns(TTabKind::RespAttr);
    const QStringList shownCompetence =
        GridColumn(display, TTabKind::RespAttr, QStringLiteral("_competence"));
    // A "_competence" the user typed is the user's, no result to compare.
    if (!pending && !shownCompetence.isEmpty() &&
        data.Respondents.IsComputedColumn(QStringLiteral("_competence")) &&
        !staleRespondentColumns.contains(QStringLiteral("_competence"), Qt::CaseInsensitive)) {
        const int column = consensus->Respondents.Variables().IndexOf(QStringLiteral("_competence"));
        QStringList expected;
        for (int row = 0; row < consensus->Respondents.Data().RowCount(); ++row) {
            // Without a consensus of the data as they stand the column is missing throughout.
            expected << (agreed && column >= 0 ? consensus->Respondents.Data().GetCell(column, row).trimmed()
                                               : QStringLiteral("na"));
        }
        if (shownCompetence != expected) {
            fault(TTabKind::RespAttr, QStringLiteral("_competence %1, the data give %2")
                                          .arg(shownCompetence.join(u' '), expected.join(u' ')));
        }
    }

    // The clusterings: the ultrametric grids and the level partition columns.
    for (const bool items : {true, false}) {
        const TTabKind ultrKind = items ? TTabKind::ItemUltr : TTabKind::RespUltr;
        const TTabKind attrKind = items ? TTabKind::ItemAttr : TTabKind::RespAttr;
        TSubjects& subjects = items ? fresh->Items : fresh->Respondents;
        const TStringAlignGrid* grid = TDisplayWinBaseTestAccess::Grid(display, ultrKind);
        const QStringList stale = display.StaleColumns(attrKind);
        QStringList levelColumns;
        const TSubjects& shownSubjects = items ? data.Items : data.Respondents;
        for (const QString& name : shownSubjects.GetVariableNames()) {
            if (IsLevelPartition(name) && shownSubjects.IsComputedColumn(name) &&
                !stale.contains(name, Qt::CaseInsensitive)) {
                levelColumns << name;
            }
        }
        const bool ultrShown = !display.ResultOutOfDate(ultrKind) && grid->RowCount() > 1;
        if (!ultrShown && (levelColumns.isEmpty() || pending)) {
            continue;
        }
        const bool clustered =
            processed && ClusterSide(*fresh, items, items ? itemsMethod : respondentsMethod);
        if (ultrShown) {
            if (!clustered) {
                fault(ultrKind, QStringLiteral("shown as current while the data cannot be clustered"));
            } else if (const QString f = SquareFaults(display, ultrKind, subjects.Partitions().Ultrametric());
                       !f.isEmpty()) {
                fault(ultrKind, f);
            }
        }
        if (!levelColumns.isEmpty() && !pending) {
            if (clustered) {
                // Every level the clustering gives: the columns shown are compared by name.
                subjects.DeletePartitionVariables(false);
                subjects.AddLevelPartitions(subjects.Partitions().LevelCount());
            }
            for (const QString& name : levelColumns) {
                const int column = subjects.Variables().IndexOf(name);
                QStringList expected;
                for (int row = 0; row < subjects.Data().RowCount(); ++row) {
                    expected << (clustered && column >= 0 ? subjects.Data().GetCell(column, row).trimmed()
                                                          : QStringLiteral("na"));
                }
                if (const QString f = ColumnFault(display, attrKind, name, expected); !f.isEmpty()) {
                    fault(attrKind, f);
                }
            }
        }
    }
    // The attribute partitions: the groups of their attribute's values among the subjects enabled.
    for (const bool items : {true, false}) {
        const TTabKind attrKind = items ? TTabKind::ItemAttr : TTabKind::RespAttr;
        const TSubjects& shownSubjects = items ? data.Items : data.Respondents;
        const QStringList stale = display.StaleColumns(attrKind);
        for (const QString& name : shownSubjects.GetVariableNames()) {
            if (pending || !IsAttributePartition(name) || !shownSubjects.IsComputedColumn(name) ||
                stale.contains(name, Qt::CaseInsensitive)) {
                continue;
            }
            const QString f =
                ColumnFault(display, attrKind, name, AttributePartitionByTheCore(shownSubjects, name));
            if (!f.isEmpty()) {
                fault(attrKind, f);
            }
        }
    }

    // A column the user typed under a "_" name is the user's: never called out of date.
    for (const bool items : {true, false}) {
        const TTabKind attrKind = items ? TTabKind::ItemAttr : TTabKind::RespAttr;
        const TSubjects& shownSubjects = items ? data.Items : data.Respondents;
        for (const QString& name : display.StaleColumns(attrKind)) {
            if (shownSubjects.Variables().IndexOf(name) >= 0 && !shownSubjects.IsComputedColumn(name)) {
                fault(attrKind,
                      QStringLiteral("%1, a column of the user's, is called out of date").arg(name));
            }
        }
    }

    if (!faults.isEmpty()) {
        faults << QStringLiteral("(revision %1, matrices of %2, %3 shown of %4)")
                      .arg(data.Revision)
                      .arg(data.MatricesRevision)
                      .arg(TDisplayWinBase::KindTitle(TTabKind::ItemAggProx))
                      .arg(manager.State().Shown(TTabKind::ItemAggProx));
    }
    return faults.join(u'\n');
}

/// A study as the lines File/Save As writes of it, the result columns aside, and, with flags, the IDs of the
/// disabled items and respondents after them: what the user made of the study, to be compared with what it
/// was at another moment or with the study a text holds. A result column is one a run of the program
/// computed in origins (the data themselves when null); a column the user typed under a "_" name is the
/// user's and stays.
inline QStringList StudyLines(const TPilesortsObject& data, bool flags,
                              const TPilesortsObject* origins = nullptr)
{
    auto study = std::make_unique<TPilesortsObject>();
    study->Assign(data);
    for (const bool items : {true, false}) {
        TSubjects& subjects = items ? study->Items : study->Respondents;
        const TSubjects& computed =
            items ? (origins ? origins : &data)->Items : (origins ? origins : &data)->Respondents;
        for (int index = subjects.VariableCount() - 1; index >= 0; --index) {
            const QString name = subjects.Variables().Name(index);
            if (name.startsWith(u'_') && computed.IsComputedColumn(name)) {
                subjects.DeleteVariable(index);
            }
        }
    }
    // The items a respondent left out ("nopile:") follow from the piles: whether the text names them depends
    // on whether it was written before or after the processing that finds them. So does the order of the
    // items in a pile: processing sorts them.
    study->SynchronizeWithSubjects();
    for (TRespPiles& block : study->Pilesorts.Respondents) {
        for (TPile& pile : block.Piles) {
            pile.Items.sort(Qt::CaseInsensitive);
        }
    }
    QStringList lines;
    study->WriteDataSections(lines);
    study->WritePilesortsSection(lines);
    for (const TSubjects* subjects : {&study->Items, &study->Respondents}) {
        QStringList disabled;
        const QStringList ids = subjects->GetIDs();
        for (int row = 0; flags && row < subjects->Data().RowCount(); ++row) {
            if (!subjects->IsEnabled(row)) {
                disabled << ids.value(row);
            }
        }
        if (flags) {
            lines << QStringLiteral("disabled: ") + disabled.join(u' ');
        }
    }
    return lines;
}

/// Whether the study the Text Data holds is read, and its result columns computed again, by the core apart
/// from the window: the data read from the text (the flags, which the text does not carry, taken by ID from
/// the data shown), processed, the consensus run again where the text has "_competence", the clustering where
/// it has level partitions and the grouping by an attribute where it has that attribute's partition, each
/// only where the data shown hold it as a column a run computed (a column the user typed is the user's). A
/// result the data cannot give is "na" throughout, as File/Save As writes it.
inline std::unique_ptr<TPilesortsObject> TextDataByTheCore(const TfrmMain& main, const QString& scratchFile,
                                                           int itemsMethod = 3, int respondentsMethod = 3)
{
    const TOLMManager& manager = *main.Manager();
    const TPilesortsObject& data = manager.Data();
    QFile file(scratchFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return nullptr;
    }
    file.write(manager.Display()->SourceText().toUtf8());
    file.close();
    auto fresh = std::make_unique<TPilesortsObject>();
    if (!fresh->LoadFromFile(scratchFile).ok()) {
        return nullptr;
    }
    TakeEnabledFlagsByID(fresh->Items, EnabledFlagsByID(data.Items));
    TakeEnabledFlagsByID(fresh->Respondents, EnabledFlagsByID(data.Respondents));
    const bool processed = fresh->CheckIntegrity().ok() && fresh->Process().ok();
    const auto notAvailable = [](TSubjects& subjects, const QString& name) {
        const int column = subjects.Variables().IndexOf(name);
        for (int row = 0; column >= 0 && row < subjects.Data().RowCount(); ++row) {
            subjects.EditData().SetCell(column, row, QStringLiteral("na"));
        }
    };
    const QString competence = QStringLiteral("_competence");
    if (fresh->Respondents.Variables().IndexOf(competence) >= 0 &&
        data.Respondents.IsComputedColumn(competence) && (!processed || !fresh->RunConsensus())) {
        notAvailable(fresh->Respondents, competence);
    }
    for (const bool items : {true, false}) {
        TSubjects& subjects = items ? fresh->Items : fresh->Respondents;
        const TSubjects& origins = items ? data.Items : data.Respondents;
        QStringList levelColumns;
        for (const QString& name : subjects.GetVariableNames()) {
            if (IsAttributePartition(name) && origins.IsComputedColumn(name)) {
                const QStringList cells = AttributePartitionByTheCore(subjects, name);
                const int column = subjects.Variables().IndexOf(name);
                for (int row = 0; row < subjects.Data().RowCount(); ++row) {
                    subjects.EditData().SetCell(column, row, cells.value(row));
                }
            } else if (IsLevelPartition(name) && origins.IsComputedColumn(name)) {
                levelColumns << name;
            }
        }
        if (levelColumns.isEmpty()) {
            continue;
        }
        const bool clustered =
            processed && ClusterSide(*fresh, items, items ? itemsMethod : respondentsMethod);
        if (clustered) {
            // Every level the clustering gives over the program's columns alone; the user's stay as read.
            for (int index = subjects.VariableCount() - 1; index >= 0; --index) {
                if (levelColumns.contains(subjects.Variables().Name(index))) {
                    subjects.DeleteVariable(index);
                }
            }
            subjects.AddLevelPartitions(subjects.Partitions().LevelCount());
        } else {
            for (const QString& name : levelColumns) {
                notAvailable(subjects, name);
            }
        }
    }
    return fresh;
}

/// The result columns ("_" names) of the Text Data that are not what the core computes from the study the
/// text holds (TextDataByTheCore), by subject and column; empty when File/Save As would write the text as
/// shown. Columns named in skipped (by side: items first; "*" names every one) are left out.
inline QString TextDataFaults(const TfrmMain& main, const QString& scratchFile,
                              const QStringList& skippedItems = {},
                              const QStringList& skippedRespondents = {})
{
    const TOLMManager& manager = *main.Manager();
    if (Globals().DataChanged() || manager.Display()->IsSourceEmpty()) {
        return QString(); // the text is the user's edit, not yet read
    }
    const std::unique_ptr<TPilesortsObject> fresh = TextDataByTheCore(main, scratchFile);
    if (!fresh) {
        return QStringLiteral("[Text Data] the core cannot read it");
    }
    auto asRead = std::make_unique<TPilesortsObject>();
    if (!asRead->LoadFromFile(scratchFile).ok()) {
        return QStringLiteral("[Text Data] the core cannot read it");
    }
    QStringList faults;
    // The study shown is the study the text holds, the result columns aside (the user's "_" columns among
    // it).
    const QStringList shownLines = StudyLines(manager.Data(), false);
    const QStringList textLines = StudyLines(*asRead, false, &manager.Data());
    if (const QString different = FirstDifferentLine(textLines, shownLines); !different.isEmpty()) {
        faults << different;
    }
    for (const bool items : {true, false}) {
        const TSubjects& shown = items ? asRead->Items : asRead->Respondents;
        const TSubjects& computed = items ? fresh->Items : fresh->Respondents;
        const TSubjects& origins = items ? manager.Data().Items : manager.Data().Respondents;
        const QStringList& skipped = items ? skippedItems : skippedRespondents;
        for (const QString& name : shown.GetVariableNames()) {
            // The user's columns were held with the study above.
            if (!name.startsWith(u'_') || !origins.IsComputedColumn(name) ||
                skipped.contains(name, Qt::CaseInsensitive) || skipped.contains(QStringLiteral("*"))) {
                continue;
            }
            const int shownColumn = shown.Variables().IndexOf(name);
            const int computedColumn = computed.Variables().IndexOf(name);
            const QStringList ids = shown.GetIDs();
            QStringList differ;
            for (int row = 0; row < shown.Data().RowCount(); ++row) {
                const QString id = ids.value(row);
                const int other = computed.IndexOfID(id);
                const QString expected = other >= 0 && computedColumn >= 0
                                             ? computed.Data().GetCell(computedColumn, other).trimmed()
                                             : QStringLiteral("na");
                const QString text = shown.Data().GetCell(shownColumn, row).trimmed();
                if (text != expected) {
                    differ << QStringLiteral("%1 %2 (the data give %3)").arg(id, text, expected);
                }
            }
            if (!differ.isEmpty()) {
                faults << QStringLiteral("[Text Data] %1 %2: %3")
                              .arg(items ? QStringLiteral("item") : QStringLiteral("respondent"), name,
                                   differ.join(QStringLiteral(", ")));
            }
        }
    }
    return faults.join(u'\n');
}

} // namespace StateChecks
