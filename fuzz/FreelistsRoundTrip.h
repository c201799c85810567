// SPDX-License-Identifier: MIT
// The road of a free-list study in the fuzz targets: check and process what was read, write it as the data
// language, read that back and demand the same study.
#pragma once

#include "FuzzStudy.h"

#include "core/uFreelists.h"
#include "core/uFreelistsReader.h"

namespace fuzz {

/// As the workbench does after a read: lists without an item table give the table of their spellings.
inline void CompleteItems(TFreelistsObject& data)
{
    if (data.Items.Data().RowCount() == 0) {
        data.BuildItemList();
    }
}

/// Writes the study as the data language and reads it back into again; the text is returned.
inline QStringList WriteAndReadBack(const TFreelistsObject& data, TFreelistsObject& again)
{
    QStringList written;
    data.WriteDataSections(written);
    data.WriteFreelistsSection(written);
    const QString path = TFuzzEnvironment::Get().WriteFile("written.txt", written);
    again.ScanSections(path);
    const int read = again.LoadFromFile(path).code();
    if (read != 0) {
        Differs(QStringLiteral("readability"), QStringLiteral("0"), QString::number(read), written);
    }
    CompleteItems(again);
    return written;
}

/// Checks the study; one that passes is processed when small, written, read back, checked again and
/// compared. One that fails is written, read back and must keep the size of its tables.
inline void RoundTripFreelists(TFreelistsObject& data)
{
    CompleteItems(data);
    if (data.CheckIntegrity().code() != 0) {
        TFreelistsObject again;
        const QStringList written = WriteAndReadBack(data, again);
        CompareTableSizes(QStringLiteral("items"), data.Items, again.Items, written);
        CompareTableSizes(QStringLiteral("respondents"), data.Respondents, again.Respondents, written);
        return;
    }
    if (IsSmall(data)) {
        // Any input may fail to process: the round trip checks what was read either way.
        (void)data.Process({}, {}, 0);
    }
    TFreelistsObject again;
    const QStringList written = WriteAndReadBack(data, again);
    const int checked = again.CheckIntegrity().code();
    if (checked != 0) {
        Differs(QStringLiteral("check"), QStringLiteral("No errors"), GetFreelistsErrorText(checked),
                written);
    }
    CompareTexts(QStringLiteral("title"), data.Title, again.Title, written);
    CompareTexts(QStringLiteral("label"), data.Freelists.Label, again.Freelists.Label, written);
    CompareSubjects(QStringLiteral("items"), data.Items, again.Items, written);
    CompareSubjects(QStringLiteral("respondents"), data.Respondents, again.Respondents, written);
    CompareTexts(QStringLiteral("list count"), QString::number(data.Freelists.Count()),
                 QString::number(again.Freelists.Count()), written);
    for (int k = 0; k < data.Freelists.Count(); ++k) {
        const TRespFreelist& x = data.Freelists.Lists[std::size_t(k)];
        const TRespFreelist& y = again.Freelists.Lists[std::size_t(k)];
        CompareTexts(QStringLiteral("list ID"), x.ID, y.ID, written);
        CompareLists(QStringLiteral("items of list ") + x.ID, x.Items, y.Items, written);
    }
}

} // namespace fuzz
