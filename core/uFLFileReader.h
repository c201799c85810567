// SPDX-License-Identifier: MIT
// Reader of older free-list files ("*.fl"): a line holding "#" starts a respondent, every other line is an
// item.
#pragma once

#include "core/uTextReader.h"

#include <QString>

class TFreelistsObject;

/// Results of the older free-list file reader; the numbers are those of the pile-sort message table.
enum TFLFileResult : int
{
    flfRead = 0,
    flfNotRead = odNotRead, ///< no such file, or unreadable
    flfEmpty = odEmpty,     ///< empty file
    flfNoList = -3,         ///< no "#" line
};

/// \brief Reads an older free-list file into a TFreelistsObject (bound at creation, not owned).
///
/// Lines lose their comment, blanks at both ends and control characters; empty lines are skipped. The text
/// after the first "#" of a line is a respondent's ID (blanks to "_", unquoted, trimmed to letters and
/// digits); other lines are items of that respondent (blanks to "_", trimmed to letters and digits,
/// lower-cased). Items before the first "#" line have no respondent and are dropped. Each list adds one
/// respondent row (key "id" when the respondents have no key yet).
class TFLFileReader : public TTextReader
{
public:
    explicit TFLFileReader(TFreelistsObject& dataObject) : m_data(dataObject) {}

    /// Clears the data object, then reads the file.
    TFLFileResult LoadFromFile(const QString& fileName);
    /// Reads the file into the data object without clearing it; the section set is left as it is.
    TFLFileResult Read(const QString& fileName);

private:
    TFreelistsObject& m_data;
};
