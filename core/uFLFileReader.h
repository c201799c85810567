// SPDX-License-Identifier: MIT
// Reader of older free-list files ("*.fl"): a line holding "#" starts a respondent, every other line is an
// item.
#pragma once

#include "core/uTextReader.h"

#include <QString>

class TFreelistsObject;

/// \brief Reads an older free-list file into a TFreelistsObject (bound at creation, not owned).
///
/// Lines lose their comment, blanks at both ends and control characters; empty lines are skipped. The text
/// after the first "#" of a line is a respondent's ID (blanks to "_", unquoted, trimmed to letters and
/// digits); other lines are items of that respondent (blanks to "_", trimmed to letters and digits,
/// lower-cased). Items before the first "#" line have no respondent and are dropped. Each list adds one
/// respondent row (key "id" when the respondents have no key yet). Results: 0, -1 (no such file, or
/// unreadable), -2 (empty file), -3 (no "#" line).
class TFLFileReader : public TTextReader
{
public:
    explicit TFLFileReader(TFreelistsObject& dataObject) : m_data(dataObject) {}

    /// Clears the data object, then reads the file.
    int LoadFromFile(const QString& fileName);
    /// Reads the file into the data object without clearing it; the section set is left as it is.
    int Read(const QString& fileName);

private:
    TFreelistsObject& m_data;
};
