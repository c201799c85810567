// SPDX-License-Identifier: MIT
#include "core/uConsensusReader.h"

#include "core/uConsensusData.h"
#include "core/uStrings6.h"

namespace {

bool IsBlankOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

/// The line without its comment, as the format has it.
QString CutComment(const QString& line)
{
    // A "//" in the first column empties the line even when a quote follows it.
    if (line.startsWith(QLatin1String("//"))) {
        return QString();
    }
    const qsizetype comment = line.indexOf(QLatin1String("//"));
    if (comment < 0) {
        return line;
    }
    // Only the first quote is compared with the first "//". In `a "b" // c` the quote at index 2
    // comes before the comment at index 6, so the whole line stays, comment included.
    const qsizetype quote = line.indexOf(QLatin1Char('"'));
    if (quote >= 0 && quote < comment) {
        return line; // the "//" may belong to a quoted value
    }
    return line.left(comment);
}

/// Removes every pair of double quotes, turning the blanks and TABs between them into "_"; a quote without a
/// partner stays, and so does the rest of the line after it.
QString JoinQuotedParts(const QString& text)
{
    // Example: `x "a b" y` becomes `x a_b y`. `"a b` has no closing quote, so it is copied
    // unchanged and its blank still splits it.
    QString result;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('"'), pos);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('"'), open + 1);
        if (close < 0) {
            result += text.mid(pos);
            break;
        }
        result += text.mid(pos, open - pos);
        for (qsizetype i = open + 1; i < close; ++i) {
            result += IsBlankOrTab(text.at(i)) ? QChar(u'_') : text.at(i);
        }
        pos = close + 1;
    }
    return result;
}

QStringList SplitAtBlanks(const QString& text)
{
    QStringList tokens;
    QString token;
    for (QChar c : text) {
        if (IsBlankOrTab(c)) {
            if (!token.isEmpty()) {
                tokens << token;
                token.clear();
            }
        } else {
            token += c;
        }
    }
    if (!token.isEmpty()) {
        tokens << token;
    }
    return tokens;
}

} // namespace

std::vector<TConsensusToken> TokenizeConsensusLines(const QStringList& lines)
{
    std::vector<TConsensusToken> tokens;
    int number = 0;
    for (const QString& raw : lines) {
        // Trimming after the cut means a line of blanks before "//" is empty and gets no number.
        const QString line = TrimBlanks(CutComment(raw));
        if (line.isEmpty()) {
            continue;
        }
        // Only kept lines are counted, so Line is a line's position among the non-empty lines, not
        // its line in the file.
        ++number;
        for (const QString& token : SplitAtBlanks(JoinQuotedParts(line))) {
            tokens.push_back({token, number});
        }
    }
    return tokens;
}

TStatus TConsensusReader::LoadFromFile(const QString& fileName)
{
    // Both the object's tables and its consensus matrix are emptied, so nothing from an earlier
    // load survives into this read.
    m_data.Clear();
    m_data.ConsensusData.Clear();
    return ReadFile(fileName);
}

TStatus TConsensusReader::ReadFile(const QString& fileName)
{
    // Reset first, so a reused reader reports 0 unless this walk stops early.
    m_stoppedAt = 0;
    SetFileName(fileName);
    // ReadFailed separates an unreadable file, whose error text is passed on, from one that does
    // not exist.
    if (!Open()) {
        return TStatus::Failure(ReadFailed() ? ErrorString() : QStringLiteral("the file does not exist"),
                                crNotRead, fileName);
    }
    QStringList lines;
    while (!AtEnd()) {
        lines << ReadLine();
    }
    Close();

    // The tokens grouped by line.
    std::vector<QStringList> rows;
    // Rows are indexed by Line - 1. A kept line without tokens gets an empty entry only when a
    // later line grows the vector past it.
    for (const TConsensusToken& token : TokenizeConsensusLines(lines)) {
        if (int(rows.size()) < token.Line) {
            rows.resize(std::size_t(token.Line));
        }
        rows[std::size_t(token.Line - 1)] << token.Text;
    }
    // A line of only an empty quoted value holds no token: it starts no section and breaks any table rule.
    auto isSectionLine = [&rows](std::size_t row) {
        return !rows[row].isEmpty() && rows[row].first().startsWith(QLatin1Char('*'));
    };

    std::size_t row = 0;
    while (row < rows.size()) {
        const QStringList& line = rows[row];
        if (!isSectionLine(row)) {
            ++row;
            continue;
        }
        // Tags are compared in lower case, so "*TITLE" and "*Title" both match.
        const QString tag = line.first().toLower();
        if (tag == QLatin1String("*title")) {
            // The tag's remaining tokens are joined with one blank, and quoted blanks are already
            // "_". So `*title "My data" set` gives "My_data set".
            m_data.Title = line.mid(1).join(QLatin1Char(' '));
            ++row;
            continue;
        }
        const bool items = tag == QLatin1String("*items");
        const bool resps = tag == QLatin1String("*resps");
        const bool consensus = tag == QLatin1String("*consensus");
        if (!items && !resps && !consensus) {
            ++row; // any other tag is passed over
            continue;
        }
        // "*consensus" must be followed by "data". Otherwise reading ends with success and
        // StoppedAtLine gives the 1-based row among kept lines.
        if (consensus && (line.size() < 2 || line.at(1).toLower() != QLatin1String("data"))) {
            m_stoppedAt = int(row) + 1;
            return TStatus();
        }
        ++row;
        // A tag at the end or directly before another section opens an empty table; the walk then
        // goes on from that section line.
        if (row >= rows.size() || isSectionLine(row)) {
            continue; // a table without a header
        }
        const QStringList header = rows[row++];
        // Consensus rows carry a row label before their values. With a header of 3 labels, each
        // row must hold 4 tokens.
        const qsizetype width = consensus ? header.size() + 1 : header.size();
        TSubjects* subjects = items ? &m_data.Items : resps ? &m_data.Respondents : nullptr;
        TStringMatrix& table = subjects ? subjects->EditData() : m_data.ConsensusData.Matrix;
        if (subjects) {
            for (const QString& name : header) {
                subjects->AddVariable(name, vkCategorical);
            }
        } else {
            // The unnamed first column holds the row labels.
            table.AddNamedCol(QString());
            for (const QString& name : header) {
                table.AddNamedCol(name);
            }
        }
        // A table's rows run up to the next section line.
        for (; row < rows.size() && !isSectionLine(row); ++row) {
            // The first row of the wrong width ends the whole read with success. Rows added before
            // it stay in the table.
            if (rows[row].size() != width) {
                m_stoppedAt = int(row) + 1;
                return TStatus();
            }
            table.AddRow(rows[row]);
        }
    }
    return TStatus();
}
