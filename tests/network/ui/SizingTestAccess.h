// SPDX-License-Identifier: MIT
// The single-size edit of the map's size dialog as the tests type into it, kept out of its public face.
#pragma once

#include "network/ui/fSizing.h"

class QLineEdit;

/// \brief The edit that holds the one size for the selected nodes; callers go through Execute.
struct TSizingTestAccess
{
    static QLineEdit* SizeEdit(const TfrmSizing& form) { return form.edSize; }
};
