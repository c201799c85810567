// SPDX-License-Identifier: MIT
// The consensus data object: a title, item and respondent tables and a consensus data matrix read from a
// small tagged text file.
#pragma once

#include "core/uCommonObjects.h"
#include "core/uResult.h"
#include "core/uTStringMatrix.h"

#include <QString>

/// \brief The consensus data matrix as text: the column labels as column names, one row per respondent with
/// its row label first.
class TConsensusData
{
public:
    void Clear() { Matrix.Clear(); }

    TStringMatrix Matrix;
};

/// \brief A data object that only loads consensus data files; it takes no part in processing, checking or
/// saving.
class TConsensusObject : public TDLObject
{
public:
    /// Logs "Loading objects" and reads the file with a TConsensusReader. A file that cannot be read gives a
    /// failure (code -1) whose message names it and the reason.
    TStatus Load(const QString& fileName);
    /// Load's code: 0, or -1 when the file cannot be read.
    TStatus LoadFromFile(const QString& fileName) override;

    TConsensusData ConsensusData;
};

/// The consensus data file: the setting "ConsensusDataFile" of the pile-sort workbench, by default "aaa.txt"
/// in the per-user data folder.
QString ConsensusDataFile();

/// Loads the consensus data file into a throw-away object (the workbench's own data stay untouched); the
/// work of the tool button. Returns the load's status (a failure of any kind is one, never an exception).
TStatus LoadConsensusDataFile();

/// What the tool button tells the user after a load: "Done", or why the file could not be read.
QString ConsensusLoadMessage(const TStatus& loaded);
