// SPDX-License-Identifier: MIT
// The consensus data object: a title, item and respondent tables and a consensus data matrix read from a
// small tagged text file.
#pragma once

#include "core/uCommonObjects.h"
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
    /// Logs "Loading objects", reads the file with a TConsensusReader and shows "Done". A file that cannot be
    /// read gives a message naming it and the reason (and no "Done"), result -1; otherwise the result is 0.
    int LoadFromFile(const QString& fileName) override;

    TConsensusData ConsensusData;
};

/// The consensus data file: the setting "ConsensusDataFile" of the pile-sort workbench, by default "aaa.txt"
/// in the per-user data folder.
QString ConsensusDataFile();

/// Loads the consensus data file into a throw-away object (the workbench's own data stay untouched); the
/// command of the tool button. Returns the load's result.
int LoadConsensusDataFile();
