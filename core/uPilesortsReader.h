// SPDX-License-Identifier: MIT
// Reader of the pile-sort data language: title, item and respondent tables, and the pile sorts.
#pragma once

#include "core/uCommonObjects.h"
#include "core/uDLTagReader.h"

#include <QString>

class TPilesortsObject;
class TRespPiles;
class TPile;

/// Results of the pile-sort data-language reader; the numbers are those of the pile-sort message table.
enum TPilesortsReadResult : int
{
    psrRead = 0,
    psrNotRead = odNotRead, ///< no such file, or unreadable
    psrEmpty = odEmpty,     ///< empty file
    psrNoSection = -3,      ///< no section read
};

/// \brief Reads a data-language file into a TPilesortsObject (bound at creation, not owned).
///
/// Outside sections every character but "*" and "/" is ignored; each of them opens a tag. A section's lines
/// run from its tag to the first line whose first character is "*". Reading never fails on content: the
/// file is read, or not found or empty, or holds no section.
class TPilesortsReader : public TDLTagReader
{
public:
    explicit TPilesortsReader(TPilesortsObject& dataObject) : m_data(dataObject) {}

    /// Clears the data object, then reads every section.
    TPilesortsReadResult LoadFromFile(const QString& fileName);
    /// Reads the sections of the file that are in the set and appends them to what the object holds; the
    /// object's Sections afterwards describe the file.
    TPilesortsReadResult ReadSections(const QString& fileName, TDLSections sections);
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
