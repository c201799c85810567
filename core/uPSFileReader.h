// SPDX-License-Identifier: MIT
// Import of pile sorts from the older line-oriented file format ("*.ps" files whose first line begins "dl ").
#pragma once

#include "core/uTextReader.h"

#include <QString>

class TPilesortsObject;

/// Results of the older pile-sort file reader; the numbers are those of the pile-sort message table.
enum TPSFileResult : int
{
    psfRead = 0,
    psfNotRead = odNotRead, ///< no such file, or unreadable
    psfEmpty = odEmpty,     ///< empty file
    psfInvalidFormat = -3,  ///< no "dl " header, or neither labels nor data
};

/// \brief Reads an older pile-sort file into a TPilesortsObject (bound at creation, not owned).
///
/// The format: a header line beginning "dl "; a label line ("labels:") followed by one item label per line;
/// a data line ("data:") followed by respondents, each a line "#<ID>" and then one line of item numbers per
/// pile, where ";" starts a comment. Items get the IDs 1, 2, 3, ... and the variable "label"; piles are
/// numbered from 1 within each respondent.
class TPSFileReader : public TTextReader
{
public:
    explicit TPSFileReader(TPilesortsObject& dataObject) : m_data(dataObject) {}

    /// Clears the data object, then reads the file.
    TPSFileResult LoadFromFile(const QString& fileName);
    /// Reads the file into the data object. On success the object's Sections name what the import filled
    /// (title, item data when there were labels, respondent data, pile sorts when there were respondents), so
    /// that the data written back keeps the imported items.
    TPSFileResult ReadFile(const QString& fileName);

private:
    /// Reads the labels after the label line (already trimmed and lower-cased). True when the labels stopped
    /// at a data line, which is then in DataLine.
    bool ReadLabels(const QString& labelLine, QString& dataLine);
    /// Reads respondents and their piles until the end or a label line.
    void ReadData();

    TPilesortsObject& m_data;
};
