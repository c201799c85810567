// SPDX-License-Identifier: MIT
// Reader of the pile-sort data language: title, item and respondent tables, and the pile sorts.
#pragma once

#include "core/uCommonObjects.h"
#include "core/uTextReader.h"

#include <QString>

class TPilesortsObject;
class TRespPiles;
class TPile;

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

/// \brief Reads a data-language file into a TPilesortsObject (bound at creation, not owned).
///
/// Outside sections every character but "*" and "/" is ignored; each of them opens a tag. A section's lines
/// run from its tag to the first line whose first character is "*". Reading never fails on content: the only
/// results are 0, -1 (no such file, or unreadable), -2 (empty file) and -3 (no section read).
class TPilesortsReader : public TTextReader
{
public:
    explicit TPilesortsReader(TPilesortsObject& dataObject) : m_data(dataObject) {}

    /// Clears the data object, then reads every section.
    int LoadFromFile(const QString& fileName);
    /// Reads the sections of the file that are in the set and appends them to what the object holds; the
    /// object's Sections afterwards describe the file.
    int ReadSections(const QString& fileName, TDLSections sections);
    /// Sets the object's Sections to the sections present in the file; true when there is at least one.
    bool ScanSections(const QString& fileName);

private:
    enum class TTag
    {
        End,
        Comment,
        Title,
        Items,
        Respondents,
        Pilesorts,
        Other
    };

    /// Moves to the next "*" or "/" and reads the tag after it. TagLineEnded tells whether the character
    /// consumed after the tag word ended the line.
    TTag NextTag();
    /// The second word of an item or respondent tag, lower-cased.
    QString ReadSecondWord();
    /// Skips to the next "*" or "/" (not consumed).
    void SkipToTagChar();
    /// Reads the next line of the current section into Line; false at the end of the section. The first call
    /// after a tag returns the rest of the tag line (empty when the tag ended its line).
    bool NextSectionLine(QString& line);

    void ReadTitleSection();
    void ReadDataSection(TSubjects& subjects);
    void ReadPilesortsSection();

    TPilesortsObject& m_data;
    bool m_tagLineEnded = false;
    bool m_atSectionStart = false;
};
