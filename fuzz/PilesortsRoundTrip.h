// SPDX-License-Identifier: MIT
// The road of a pile-sort study in the fuzz targets: check, process and analyse what was read, write it as
// the data language, read that back and demand the same study.
#pragma once

#include "FuzzStudy.h"

#include "core/uPilesorts.h"
#include "core/uPilesortsReader.h"

namespace fuzz {

inline QStringList WritePilesorts(const TPilesortsObject& data)
{
    QStringList lines;
    data.WriteDataSections(lines);
    data.WritePilesortsSection(lines);
    return lines;
}

inline void ComparePilesorts(const TPilesortsObject& before, const TPilesortsObject& after,
                             const QStringList& written)
{
    CompareTexts(QStringLiteral("title"), before.Title, after.Title, written);
    CompareSubjects(QStringLiteral("items"), before.Items, after.Items, written);
    CompareSubjects(QStringLiteral("respondents"), before.Respondents, after.Respondents, written);
    const auto& a = before.Pilesorts.Respondents;
    const auto& b = after.Pilesorts.Respondents;
    CompareTexts(QStringLiteral("pile sort count"), QString::number(a.size()), QString::number(b.size()),
                 written);
    for (std::size_t k = 0; k < a.size(); ++k) {
        CompareTexts(QStringLiteral("respondent ID"), a[k].ID, b[k].ID, written);
        CompareTexts(QStringLiteral("pile count of ") + a[k].ID, QString::number(a[k].Piles.size()),
                     QString::number(b[k].Piles.size()), written);
        for (std::size_t p = 0; p < a[k].Piles.size(); ++p) {
            const TPile& x = a[k].Piles[p];
            const TPile& y = b[k].Piles[p];
            CompareTexts(QStringLiteral("pile ID"), x.ID, y.ID, written);
            CompareTexts(QStringLiteral("label of pile ") + x.ID, x.Label, y.Label, written);
            CompareLists(QStringLiteral("items of pile ") + x.ID, x.Items, y.Items, written);
        }
    }
}

/// Checks the study; one that passes is processed (and, when small, clustered and analysed for consensus,
/// which add columns), written, read back, checked again and compared. One that fails is written, read back
/// and must keep the size of its tables.
inline void RoundTripPilesorts(TPilesortsObject& data)
{
    if (data.CheckIntegrity().code() != 0) {
        const QStringList written = WritePilesorts(data);
        TPilesortsObject again;
        const int read = again.LoadFromFile(TFuzzEnvironment::Get().WriteFile("written.txt", written)).code();
        if (read != 0) {
            Differs(QStringLiteral("readability"), QStringLiteral("0"), QString::number(read), written);
        }
        CompareTableSizes(QStringLiteral("items"), data.Items, again.Items, written);
        CompareTableSizes(QStringLiteral("respondents"), data.Respondents, again.Respondents, written);
        return;
    }
    if (IsSmall(data) && data.Process().ok()) {
        data.Items.Partitions().SourceMatrix = &data.ItemMatrix;
        if (data.Items.RunClustering()) {
            data.Items.AddLevelPartitions(2);
        }
        // Too few respondents, say, leave no consensus: the round trip checks the rest either way.
        (void)data.RunConsensus();
    }
    const QStringList written = WritePilesorts(data);
    const QString path = TFuzzEnvironment::Get().WriteFile("written.txt", written);
    TPilesortsObject again;
    const int read = again.LoadFromFile(path).code();
    if (read != 0) {
        Differs(QStringLiteral("readability"), QStringLiteral("0"), QString::number(read), written);
    }
    const int checked = again.CheckIntegrity().code();
    if (checked != 0) {
        Differs(QStringLiteral("check"), QStringLiteral("No errors"), GetPilesortsErrorText(checked),
                written);
    }
    ComparePilesorts(data, again, written);
}

} // namespace fuzz
