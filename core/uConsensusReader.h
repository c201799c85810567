// SPDX-License-Identifier: MIT
// Reader of consensus data files: "*title", "*items", "*resps" and "*consensus data" sections of tokens.
#pragma once

#include "core/uResult.h"
#include "core/uTextReader.h"

#include <QString>
#include <QStringList>

#include <vector>

class TConsensusObject;

/// Codes of the consensus data reader's status.
enum TConsensusReadResult : int
{
    crRead = 0,
    crNotRead = -1, ///< the file cannot be read; the message says why, the detail names the file
};

/// \brief One token of a consensus data file and the number (from 1) of the line it stands on.
struct TConsensusToken
{
    QString Text;
    int Line = 0;
};

/// Cuts the comments of the file's lines ("//" in the first column empties a line; a later "//" cuts the line
/// unless a double quote comes before it), drops empty and blank lines, and splits the rest into tokens: a
/// pair of double quotes becomes part of one token with its blanks and TABs turned into "_" (a lone quote
/// stays as it is); tokens are separated by runs of blanks and TABs. Lines are numbered after the drop.
std::vector<TConsensusToken> TokenizeConsensusLines(const QStringList& lines);

/// \brief Reads a consensus data file into a TConsensusObject (bound at creation, not owned).
///
/// Tables check that every row has as many tokens as the header ("*items", "*resps"), or one more (the row
/// label of "*consensus data"); reading ends at the first row that breaks this, or at "*consensus" without
/// "data".
class TConsensusReader : public TTextReader
{
public:
    explicit TConsensusReader(TConsensusObject& dataObject) : m_data(dataObject) {}

    /// Clears the bound object (title "No title", items and respondents emptied), then ReadFile.
    TStatus LoadFromFile(const QString& fileName);
    /// Reads and walks the file. A file that cannot be read is a failure (crNotRead) whose message is the
    /// reason.
    TStatus ReadFile(const QString& fileName);
    /// Number of the line at which the walk stopped early (0 when it reached the end).
    int StoppedAtLine() const { return m_stoppedAt; }

private:
    TConsensusObject& m_data;
    int m_stoppedAt = 0;
};
