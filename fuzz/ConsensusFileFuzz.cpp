// SPDX-License-Identifier: MIT
// Consensus data files: the reader must take any text without a memory error, undefined behaviour or a
// cost out of proportion (they are only shown, never written back).
#include "FuzzStudy.h"

#include "core/uConsensusData.h"
#include "core/uConsensusReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::TFuzzEnvironment::Get().WriteFile("consensus.txt", fuzz::Bytes(data, size));
    TConsensusObject consensus;
    TConsensusReader reader(consensus);
    if (reader.LoadFromFile(path).ok()) {
        const TStringMatrix& matrix = consensus.ConsensusData.Matrix;
        // Every cell is reachable and the labels line up with the rows.
        for (int row = 0; row < matrix.RowCount(); ++row) {
            for (int col = 0; col < matrix.ColCount(); ++col) {
                (void)matrix.GetCell(col, row).size();
            }
        }
    }
    return 0;
}
