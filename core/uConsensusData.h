// SPDX-License-Identifier: MIT
// The consensus data object: a title, item and respondent tables and a consensus data matrix read from a
// file.
#pragma once

#include "core/uCommonObjects.h"
#include "core/uResult.h"
#include "core/uTStringMatrix.h"

#include <QString>

/// \brief The consensus data matrix: column labels as column names, each row a row label and its values.
class TConsensusData
{
public:
    void Clear() { Matrix.Clear(); }
    TStringMatrix Matrix;
};

/// \brief A data object that only reads consensus data files; it takes no part in checking, processing or
/// saving.
class TConsensusObject : public TDLObject
{
public:
    /// Logs "Loading objects", clears the object and reads the file. 0 on success, -1 when the file cannot
    /// be read (LastError() says why).
    int LoadFromFile(const QString& fileName) override;
    const QString& LastError() const { return m_lastError; }

    TConsensusData ConsensusData;
    /// Item and respondent tables as read (header as column names).
    TStringMatrix ItemTable;
    TStringMatrix RespondentTable;
    /// Line (1-based, counting only non-blank lines) of the row that ended the walk early; 0 when the walk
    /// reached the end.
    int StoppedAtLine = 0;

private:
    QString m_lastError;
};

/// The consensus data file: the setting "ConsensusDataFile" of the pile-sort workbench, else "aaa.txt" in
/// the per-user data folder.
QString ConsensusDataFile();

/// The workbench command: reads the consensus data file into a throw-away object and gives the text to show:
/// "Done", or a message that names the file and why it could not be read. The workbench's data stay as they
/// are.
QString RunConsensusDataCommand(const QString& fileName = ConsensusDataFile());
