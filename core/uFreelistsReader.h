// SPDX-License-Identifier: MIT
// Reader of the free-list data language: title, item and respondent tables, and the free lists; the free-list
// result codes and their messages.
#pragma once

#include "core/uCommonObjects.h"
#include "core/uDLTagReader.h"

#include <QString>

class TFreelistsObject;

/// Results of the free-list data-language reader; the numbers are those of the free-list message table
/// (0 to -3 shared with the pile-sort table).
enum TFreelistsReadResult : int
{
    flrRead = 0,
    flrNotRead = odNotRead,              ///< no such file, or unreadable
    flrEmpty = odEmpty,                  ///< empty file
    flrNoSection = -3,                   ///< no section read
    flrItemColumnsMismatch = -125,       ///< an item data header that does not fit the table's variables
    flrRespondentColumnsMismatch = -126, ///< the same for respondent data; reading stops there
};

/// The message of a result code: -115 to -126 from the free-list table, 0 to -99 from the pile-sort table,
/// any other code "Pilesorts: unknown error". The detail replaces "%s" as plain text; an empty detail deletes
/// the two characters "%s".
QString GetFreelistsErrorText(int code, const QString& detail = QString());
/// Success for code 0; otherwise a failure with the code, the detail and the message of the free-list table.
TStatus FreelistsStatus(int code, const QString& detail = QString());

/// The lower-cased tag word opens the free-list section: "freelists" or any word beginning with "freelist".
bool IsFreelistsKeyword(const QString& word);
/// The text without the characters at both ends that are not ASCII letters or digits.
QString TrimNonAlphanumerics(const QString& text);

/// \brief Reads a data-language file into a TFreelistsObject (bound at creation, not owned).
class TFreelistsReader : public TDLTagReader
{
public:
    explicit TFreelistsReader(TFreelistsObject& dataObject) : m_data(dataObject) {}

    /// Clears the data object, then reads every section.
    TFreelistsReadResult LoadFromFile(const QString& fileName);
    /// Reads the file's sections that are in the set into the object, without clearing it. The object's
    /// section set is not changed (ScanSections does that).
    TFreelistsReadResult ReadSections(const QString& fileName, TDLSections sections);
    /// Sets the object's section set to the sections present in the file; true when there is one.
    bool ScanSections(const QString& fileName);

private:
    void ReadTitleSection();
    /// False when the header does not fit variables the table already has; the section adds nothing then.
    bool ReadDataSection(TSubjects& subjects);
    void ReadFreelistsSection();

    TFreelistsObject& m_data;
};
