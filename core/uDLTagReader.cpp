// SPDX-License-Identifier: MIT
#include "core/uDLTagReader.h"

namespace {

/// Characters that end a tag word: control characters (line ends and TAB included), blanks, "*" and ":".
bool EndsTagWord(QChar c)
{
    return c.unicode() < 32 || c == u' ' || c == u'\u00A0' || c == u'*' || c == u':';
}

bool IsSkippedBeforeWord(QChar c)
{
    return c.unicode() < 32 || c == u' ' || c == u'\u00A0';
}

} // namespace

bool IsCommentTag(const QString& word)
{
    return word == QLatin1String("//") || word == QLatin1String(";");
}

bool IsItemsTag(const QString& word)
{
    return word.startsWith(QLatin1String("item"));
}

bool IsRespondentsTag(const QString& word)
{
    return word.startsWith(QLatin1String("resp"));
}

bool IsPilesortsTag(const QString& word)
{
    return word.startsWith(QLatin1String("pile"));
}

bool IsVariablesTag(const QString& word)
{
    return word.startsWith(QLatin1String("var")) || word.startsWith(QLatin1String("attr"));
}

void TDLTagReader::SkipToTagChar()
{
    while (!AtEnd() && Ch() != u'*' && Ch() != u'/') {
        NextChar();
    }
}

bool TDLTagReader::NextTagWord(QString& word)
{
    word.clear();
    m_atSectionStart = false;
    SkipToTagChar();
    if (AtEnd()) {
        return false;
    }
    NextChar(); // the "*" or "/"
    if (Ch() == u'/') {
        NextChar();
        word = QStringLiteral("//");
        return true;
    }
    while (!AtEnd() && !EndsTagWord(Ch())) {
        word += NextChar();
    }
    word = word.toLower();
    // The one character after the word is consumed; when it ends the line, the tag line has nothing left.
    m_tagLineEnded = AtEol();
    NextChar();
    return true;
}

QString TDLTagReader::ReadSecondWord()
{
    while (!AtEnd() && IsSkippedBeforeWord(Ch())) {
        NextChar();
    }
    QString word;
    while (!AtEnd() && !EndsTagWord(Ch())) {
        word += NextChar();
    }
    m_tagLineEnded = false;
    return word.toLower();
}

void TDLTagReader::SkipBlanks(bool lineEnds)
{
    while (!AtEnd() && (BlankChars.Contains(Ch()) || (lineEnds && Ch().unicode() < 32))) {
        NextChar();
    }
}

bool TDLTagReader::NextSectionLine(QString& line)
{
    line.clear();
    if (AtEnd()) {
        return false;
    }
    if (m_atSectionStart) {
        m_atSectionStart = false;
        if (!m_tagLineEnded) {
            ReadLine(line);
            return true;
        }
    }
    if (Ch() == u'*') {
        return false;
    }
    ReadLine(line);
    return true;
}

QString TDLTagReader::ReadTitleText(bool skipLineEnds, bool stopAtSlash, bool stripComments)
{
    SkipBlanks(skipLineEnds);
    QString title;
    QString line;
    while (!AtEnd() && Ch() != u'*' && !(stopAtSlash && Ch() == u'/')) {
        ReadLine(line);
        // Each line is trimmed before its comment is cut, and not again after: the blank before a cut comment
        // stays between the words.
        line = TrimBlanks(line);
        if (stripComments) {
            line = StripComment(line);
        }
        if (line.isEmpty()) {
            continue;
        }
        if (!title.isEmpty()) {
            title += QLatin1Char(' ');
        }
        title += line;
    }
    return TrimBlanks(title);
}
