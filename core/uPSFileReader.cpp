// SPDX-License-Identifier: MIT
#include "core/uPSFileReader.h"

#include "core/uPilesorts.h"
#include "core/uStrings6.h"

#include <optional>

namespace {

/// Trimmed and lower-cased line that begins with the word and holds a ":".
bool IsLineOf(const QString& lowerLine, QLatin1StringView word)
{
    // Both tests are needed. "labels: a b" and "label:" match, while "label" without a colon does
    // not.
    return lowerLine.startsWith(word) && lowerLine.contains(QLatin1Char(':'));
}

bool IsLabelLine(const QString& lowerLine)
{
    return IsLineOf(lowerLine, QLatin1StringView("label"));
}

bool IsDataLine(const QString& lowerLine)
{
    return IsLineOf(lowerLine, QLatin1StringView("data"));
}

/// Trimmed, blank-collapsed, blanks turned into "_", enclosing quotes removed: one line becomes one value.
QString AsOneValue(const QString& text)
{
    return Unquote(BlanksToUnderscores(CollapseBlanks(TrimBlanks(text))));
}

} // namespace

TPSFileResult TPSFileReader::LoadFromFile(const QString& fileName)
{
    m_data.Clear();
    return ReadFile(fileName);
}

TPSFileResult TPSFileReader::ReadFile(const QString& fileName)
{
    // Open failures are passed on as their own codes, which psfNotRead and psfEmpty share.
    if (const TOpenDataResult opened = OpenDataFile(fileName); opened != odOpened) {
        return TPSFileResult(opened);
    }
    // Lines of blanks before the header are passed over; an empty line ends the search.
    QString header;
    while (header.isEmpty() && !AtEol()) {
        header = TrimBlanks(ReadLine()).toLower();
    }
    // The header was lower-cased, so "DL " is accepted too. A blank must follow "dl".
    if (!header.startsWith(QLatin1String("dl "))) {
        Close();
        return psfInvalidFormat;
    }

    // The reader sets no other title.
    m_data.Title = QStringLiteral("No title");
    bool found = false;
    // This holds a data line that ReadLabels read past, so the next round handles it instead of
    // losing it. The loop keeps going while such a line waits, even at the end of the file.
    std::optional<QString> handedBack;
    while (handedBack || !AtEnd()) {
        const QString line = handedBack ? *handedBack : ReadLine();
        handedBack.reset();
        const QString lower = TrimBlanks(line).toLower();
        if (IsLabelLine(lower)) {
            found = true;
            QString dataLine;
            if (ReadLabels(lower, dataLine)) {
                handedBack = dataLine;
            }
        } else if (IsDataLine(lower)) {
            found = true;
            ReadData();
        }
    }
    m_data.Items.EnableAll(true);
    m_data.Respondents.EnableAll(true);
    Close();
    // A valid header with neither a label line nor a data line is still invalid. The file is
    // already closed at this point.
    if (!found) {
        return psfInvalidFormat;
    }
    // What the import filled is part of the study written back, the items included.
    TDLSections sections = dsTitle | dsRespondentData;
    if (m_data.Items.Data().RowCount() > 0) {
        sections |= dsItemData;
    }
    if (m_data.Pilesorts.Count() > 0) {
        sections |= dsPilesorts;
    }
    m_data.Sections = sections;
    return psfRead;
}

bool TPSFileReader::ReadLabels(const QString& labelLine, QString& dataLine)
{
    const qsizetype colon = labelLine.indexOf(QLatin1Char(':'));
    // labelLine was lower-cased, so labels on the label line itself come out in lower case. Labels
    // on the following lines come from the raw line. Text after the colon is not made one value;
    // it is split with the rest below.
    QString labels = colon >= 0 ? labelLine.mid(colon + 1) : QString();
    bool stoppedAtData = false;
    bool stoppedAtColon = false;
    while (!AtEnd()) {
        const QString line = ReadLine();
        // This form is only used to recognise lines; the label itself comes from the raw line.
        const QString test = CollapseBlanks(StripControlChars(TrimBlanks(line).toLower()));
        if (IsDataLine(test)) {
            stoppedAtData = true;
            dataLine = line;
            break;
        }
        // Any other line with a colon ends the labels. The lines up to the next data line are then
        // skipped.
        if (test.contains(QLatin1Char(':'))) {
            stoppedAtColon = true;
            break;
        }
        // Blank lines, and lines holding both "matrix" and "label", are passed over.
        if (test.isEmpty() ||
            (test.contains(QLatin1String("matrix")) && test.contains(QLatin1String("label")))) {
            continue;
        }
        // one line is one label
        if (!labels.isEmpty()) {
            labels += QStringLiteral(", ");
        }
        labels += AsOneValue(line);
    }
    if (stoppedAtColon) {
        while (!AtEnd()) {
            const QString line = ReadLine();
            if (IsDataLine(TrimBlanks(line).toLower())) {
                stoppedAtData = true;
                dataLine = line;
                break;
            }
        }
    }
    if (!TrimBlanks(labels).isEmpty()) {
        const QStringList tokens = SplitToList(labels, TokenDelimiters);
        if (!tokens.isEmpty()) {
            m_data.Items.AddVariable(QStringLiteral("id"), vkKey);
            m_data.Items.AddVariable(QStringLiteral("label"), vkCategorical);
            TStringMatrix& table = m_data.Items.EditData();
            // Items are numbered by token position. Three tokens give the ID rows "1", "2" and
            // "3", each with its label passed through ReadDataValue.
            for (qsizetype k = 0; k < tokens.size(); ++k) {
                table.AddRow({QString::number(k + 1), ReadDataValue(tokens[k])});
            }
        }
    }
    return stoppedAtData;
}

void TPSFileReader::ReadData()
{
    m_data.Respondents.AddVariable(QStringLiteral("id"), vkKey);
    std::optional<TRespPiles> block;
    int pileNumber = 0;
    // This moves the open block into Pilesorts. It is called at each "#" and after the loop, so
    // the last respondent is kept.
    auto closeRespondent = [&]() {
        if (block) {
            m_data.Pilesorts.Add(std::move(*block));
        }
        block.reset();
    };
    while (!AtEnd()) {
        const QString line = StripControlChars(TrimBlanks(ReadLine()));
        if (line.isEmpty()) {
            continue;
        }
        if (IsLabelLine(line.toLower())) {
            break;
        }
        // The comment goes first, so a "#" inside it never starts a respondent.
        const QString content = line.left(line.indexOf(QLatin1Char(';')));
        const qsizetype hash = content.indexOf(QLatin1Char('#'));
        // A "#" anywhere before the comment starts a respondent; text before the "#" is ignored.
        if (hash >= 0) {
            closeRespondent();
            // One value that the respondents' table and the block's respondent line both carry alike.
            const QString id = OneCellValue(AsOneValue(content.mid(hash + 1)));
            // An empty ID opens no block, so pile lines up to the next "#" are dropped.
            if (!id.isEmpty()) {
                m_data.Respondents.EditData().AddRow(QStringList{id});
                block.emplace();
                block->ID = id;
                pileNumber = 0;
            }
            continue;
        }
        // Pile lines before any respondent are ignored. Pile numbers restart for each respondent:
        // "#r1" followed by the lines "1 2" and "3" gives the piles "1" and "2".
        if (block && !TrimBlanks(content).isEmpty()) {
            TPile pile;
            pile.ID = QString::number(++pileNumber);
            pile.AddItems(content);
            block->AddPile(pile);
        }
    }
    closeRespondent();
}
