// SPDX-License-Identifier: MIT
// The cut length of the Text Data editor as the tests of its seams set it.
#pragma once

#include "core/ui/uSourceEditor.h"

/// The length beyond which the tests of the cuts' seams hold a line cut: lines of a few thousand characters
/// meet every seam a line of megabytes meets, at a thousandth of the cost of a plain editor beside them.
constexpr int TestCutLength = 4096;

/// \brief Sets the cut length of the Text Data editors made while it lives, and the one before it again
/// after.
struct TSourceEditorTestAccess
{
    class TCutLength
    {
    public:
        explicit TCutLength(int length) : m_before(TSourceEditor::CutLength())
        {
            TSourceEditor::SetCutLength(length);
        }
        ~TCutLength() { TSourceEditor::SetCutLength(m_before); }
        TCutLength(const TCutLength&) = delete;
        TCutLength& operator=(const TCutLength&) = delete;

    private:
        int m_before;
    };
};
