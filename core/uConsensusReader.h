// SPDX-License-Identifier: MIT
// Reader of consensus data files: a title, "*items", "*resps" and "*consensus data" tables of tokens.
#pragma once

#include "core/uTextReader.h"

#include <QString>
#include <QStringList>

#include <vector>

class TConsensusObject;

/// One token of a consensus data file with the number of the (non-blank) line it stands on.
struct TConsensusToken
{
    QString Text;
    int Line = 0;
};

/// \brief Walks a consensus data file: comments cut, quoted parts kept as one token with blanks turned into
/// "_", sections "*title", "*items", "*resps" and "*consensus data". Each table row must have as many tokens
/// as its header (the consensus matrix one more: the row label); the first row that breaks this ends the
/// walk.
class TConsensusReader : public TTextReader
{
public:
    explicit TConsensusReader(TConsensusObject* dataObject) : m_data(dataObject) {}

    /// Clears the bound object, then reads the file. False when the file cannot be read.
    bool LoadFromFile(const QString& fileName);
    /// Reads and walks the file into the bound object. False when the file cannot be read.
    bool ReadFile(const QString& fileName);
    /// Walks the given text as ReadFile walks a file's text.
    void ReadText(const QString& text);

private:
    void Walk(const std::vector<std::vector<TConsensusToken>>& lines);

    TConsensusObject* m_data = nullptr;
};

/// The non-blank lines of a consensus file, comments cut, split into tokens (exposed for tests).
std::vector<std::vector<TConsensusToken>> TokenizeConsensusText(const QStringList& lines);
