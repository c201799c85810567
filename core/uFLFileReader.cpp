// SPDX-License-Identifier: MIT
#include "core/uFLFileReader.h"

#include "core/uFreelists.h"
#include "core/uFreelistsReader.h"
#include "core/uStrings6.h"

#include <optional>

TFLFileResult TFLFileReader::LoadFromFile(const QString& fileName)
{
    m_data.Clear();
    return Read(fileName);
}

TFLFileResult TFLFileReader::Read(const QString& fileName)
{
    if (const TOpenDataResult opened = OpenDataFile(fileName); opened != odOpened) {
        return TFLFileResult(opened);
    }
    m_data.Title = QStringLiteral("No title");
    SkipWhile(BlankChars);

    bool anyRespondent = false;
    std::optional<TRespFreelist> current;
    QStringList pending;
    auto commit = [&]() {
        if (!current) {
            return;
        }
        current->AddItems(pending);
        // The ID is the row's only cell.
        m_data.Respondents.EditData().AddRow(QStringList{current->ID});
        m_data.Freelists.Add(std::move(*current));
        current.reset();
    };

    QString line;
    while (!AtEnd()) {
        ReadLine(line);
        line = CleanListLine(line);
        if (line.isEmpty()) {
            continue;
        }
        const qsizetype hash = line.indexOf(u'#');
        if (hash < 0) {
            const QString item = TrimNonAlphanumerics(BlanksToUnderscores(CollapseBlanks(line))).toLower();
            if (!item.isEmpty()) {
                pending.append(ReadListItem(item)); // a line of punctuation alone names nothing
            }
            continue;
        }
        if (m_data.Respondents.Variables().IndexOfKind(vkKey) < 0) {
            m_data.Respondents.AddVariable(QStringLiteral("id"), vkKey);
        }
        commit();
        anyRespondent = true;
        current.emplace();
        // The ID becomes one value the data language writes and reads back alike, in the respondents' table
        // and in the list's respondent line.
        current->ID = TrimNonAlphanumerics(OneCellValue(TrimNonAlphanumerics(
            Unquote(BlanksToUnderscores(CollapseBlanks(TrimBlanks(line.mid(hash + 1))))))));
        pending.clear(); // items before the first "#" line are dropped here
    }
    commit();
    m_data.Respondents.EnableAll(true);
    Close();
    return anyRespondent ? flfRead : flfNoList;
}
