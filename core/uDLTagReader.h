// SPDX-License-Identifier: MIT
// The tag scanner of the data language, shared by the pile-sort and the free-list readers.
#pragma once

#include "core/uTextReader.h"

#include <QString>

/// Tag tests on a lower-cased tag word: "//" or ";".
bool IsCommentTag(const QString& word);
/// "items" or begins with "item".
bool IsItemsTag(const QString& word);
/// "respondent" or begins with "resp".
bool IsRespondentsTag(const QString& word);
/// "pilesorts" or begins with "pile".
bool IsPilesortsTag(const QString& word);
/// "variables" or "attributes" or begins with "var" or "attr".
bool IsVariablesTag(const QString& word);

/// \brief A text reader that finds the tags of the data language and the lines of the sections they open.
///
/// Outside sections every character but "*" and "/" is ignored; each of them opens a tag. A section's lines
/// run from its tag to the first line whose first character is "*"; the rest of the tag line is the first.
class TDLTagReader : public TTextReader
{
protected:
    /// Moves to the next "*" or "/" and reads the tag word after it, lower-cased ("//" for a comment mark);
    /// the one character after the word is consumed. False at the end of the text.
    bool NextTagWord(QString& word);
    /// The second word of an item or respondent tag, lower-cased; what follows it on its line is the
    /// section's first line.
    QString ReadSecondWord();
    /// Skips to the next "*" or "/" (not consumed).
    void SkipToTagChar();
    /// Marks the start of a section body: the next NextSectionLine returns the rest of the tag line, unless
    /// the tag ended its line.
    void BeginSection() { m_atSectionStart = true; }
    /// Reads the next line of the current section; false at the end of the section.
    bool NextSectionLine(QString& line);
    /// Skips blanks (TAB, blank, no-break space) and, when lineEnds, control characters and line ends too.
    void SkipBlanks(bool lineEnds);
    /// Reads a title section: its non-empty lines, each trimmed of blanks, joined by one blank, up to a line
    /// that begins with "*" (or also "/" when stopAtSlash). The two data languages differ only in whether
    /// line ends count as blanks before the first line, whether "/" ends the section and whether comments are
    /// cut.
    QString ReadTitleText(bool skipLineEnds, bool stopAtSlash, bool stripComments);

private:
    bool m_tagLineEnded = false;
    bool m_atSectionStart = false;
};
