// SPDX-License-Identifier: MIT
#include "core/uConsensusReader.h"

#include "core/uConsensusData.h"

#include <QFileInfo>

namespace {

bool IsBlankOrTab(QChar character)
{
    return character == u' ' || character == u'\t';
}

/// Cuts a comment: a line starting with "//" is empty; a later "//" cuts the line unless a double quote
/// stands before it.
QString CutComment(const QString& line)
{
    if (line.startsWith(QStringLiteral("//"))) {
        return QString();
    }
    const int comment = line.indexOf(QStringLiteral("//"));
    if (comment < 0) {
        return line;
    }
    const int quote = line.indexOf(u'"');
    if (quote >= 0 && quote < comment) {
        return line;
    }
    return line.left(comment);
}

/// Each pair of double quotes is removed and the blanks and TABs between them become "_"; an unpaired quote
/// stays as it is.
QString JoinQuotedParts(const QString& line)
{
    QString result;
    int position = 0;
    while (position < line.size()) {
        const int open = line.indexOf(u'"', position);
        const int close = open < 0 ? -1 : line.indexOf(u'"', open + 1);
        if (close < 0) {
            result += line.mid(position);
            break;
        }
        result += line.mid(position, open - position);
        for (int inside = open + 1; inside < close; ++inside) {
            result += IsBlankOrTab(line[inside]) ? QChar(u'_') : line[inside];
        }
        position = close + 1;
    }
    return result;
}

} // namespace

std::vector<std::vector<TConsensusToken>> TokenizeConsensusText(const QStringList& lines)
{
    std::vector<std::vector<TConsensusToken>> tokenLines;
    int number = 0;
    for (const QString& raw : lines) {
        const QString line = CutComment(raw).trimmed();
        if (line.isEmpty()) {
            continue;
        }
        ++number;
        std::vector<TConsensusToken> tokens;
        const QString joined = JoinQuotedParts(line);
        QString token;
        for (const QChar character : joined) {
            if (IsBlankOrTab(character)) {
                if (!token.isEmpty()) {
                    tokens.push_back({token, number});
                    token.clear();
                }
            } else {
                token += character;
            }
        }
        if (!token.isEmpty()) {
            tokens.push_back({token, number});
        }
        if (!tokens.empty()) {
            tokenLines.push_back(std::move(tokens));
        }
    }
    return tokenLines;
}

bool TConsensusReader::LoadFromFile(const QString& fileName)
{
    if (m_data) {
        m_data->Clear();
        m_data->ConsensusData.Clear();
        m_data->ItemTable.Clear();
        m_data->RespondentTable.Clear();
        m_data->StoppedAtLine = 0;
    }
    return ReadFile(fileName);
}

bool TConsensusReader::ReadFile(const QString& fileName)
{
    SetFileName(fileName);
    if (!Open()) {
        return false;
    }
    QStringList lines;
    while (!AtEnd()) {
        lines << ReadLine();
    }
    Close();
    Walk(TokenizeConsensusText(lines));
    return true;
}

void TConsensusReader::ReadText(const QString& text)
{
    OpenText(text);
    QStringList lines;
    while (!AtEnd()) {
        lines << ReadLine();
    }
    Close();
    Walk(TokenizeConsensusText(lines));
}

void TConsensusReader::Walk(const std::vector<std::vector<TConsensusToken>>& lines)
{
    if (!m_data) {
        return;
    }
    size_t index = 0;
    auto isSectionLine = [&](size_t line) { return lines[line].front().Text.startsWith(u'*'); };
    // Reads the rows of one table after its header line; false when a row breaks the table's rule.
    auto readTable = [&](TStringMatrix& table, int extraTokens) {
        if (index >= lines.size() || isSectionLine(index)) {
            return true;
        }
        QStringList header;
        for (const TConsensusToken& token : lines[index]) {
            header << token.Text;
        }
        table.Clear();
        if (extraTokens > 0) {
            table.AddNamedCol(QString()); // the row labels
        }
        for (const QString& name : header) {
            table.AddNamedCol(name);
        }
        ++index;
        while (index < lines.size() && !isSectionLine(index)) {
            if (static_cast<int>(lines[index].size()) != header.size() + extraTokens) {
                m_data->StoppedAtLine = lines[index].front().Line;
                return false;
            }
            QStringList row;
            for (const TConsensusToken& token : lines[index]) {
                row << token.Text;
            }
            table.AddRow(row);
            ++index;
        }
        return true;
    };

    while (index < lines.size()) {
        const std::vector<TConsensusToken>& line = lines[index];
        const QString tag = line.front().Text.toLower();
        if (!tag.startsWith(u'*')) {
            ++index;
            continue;
        }
        if (tag == QStringLiteral("*title")) {
            QStringList words;
            for (size_t word = 1; word < line.size(); ++word) {
                words << line[word].Text;
            }
            m_data->Title = words.join(u' ');
            ++index;
        } else if (tag == QStringLiteral("*items")) {
            ++index;
            if (!readTable(m_data->ItemTable, 0)) {
                return;
            }
        } else if (tag == QStringLiteral("*resps")) {
            ++index;
            if (!readTable(m_data->RespondentTable, 0)) {
                return;
            }
        } else if (tag == QStringLiteral("*consensus")) {
            if (line.size() < 2 || line[1].Text.toLower() != QStringLiteral("data")) {
                m_data->StoppedAtLine = line.front().Line;
                return;
            }
            ++index;
            if (!readTable(m_data->ConsensusData.Matrix, 1)) {
                return;
            }
        } else {
            ++index;
        }
    }
}
