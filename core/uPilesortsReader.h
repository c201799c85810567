// SPDX-License-Identifier: MIT
// Reader of the pile-sort data language: title, item and respondent tables, and the pile sorts.
#pragma once

#include "core/uCommonObjects.h"
#include "core/uDLTagReader.h"

#include <QString>

class TPilesortsObject;
class TRespPiles;
class TPile;

/// \brief Reads a data-language file into a TPilesortsObject (bound at creation, not owned).
///
/// Outside sections every character but "*" and "/" is ignored; each of them opens a tag. A section's lines
/// run from its tag to the first line whose first character is "*". Reading never fails on content: the only
/// results are 0, -1 (no such file, or unreadable), -2 (empty file) and -3 (no section read).
class TPilesortsReader : public TDLTagReader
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

    /// The next tag, classified. The scanner itself is shared with the free-list reader.
    TTag NextTag();

    void ReadTitleSection();
    void ReadDataSection(TSubjects& subjects);
    void ReadPilesortsSection();

    TPilesortsObject& m_data;
};
