// SPDX-License-Identifier: MIT
// The cut length of the Text Data editor as the tests of its seams set it.
#pragma once

#include "core/ui/uSourceEditor.h"

/// The length beyond which the tests of the cuts' seams hold a line cut: lines of a few thousand characters
/// meet every seam a line of megabytes meets, at a thousandth of the cost of a plain editor beside them.
constexpr int TestCutLength = 4096;

/// \brief The cut length of every Text Data editor (TCutLength sets it while it lives) and the drop of a drag
/// that started in the editor, which a test cannot make (a synthesized drop has no source).
struct TSourceEditorTestAccess
{
    /// Drops data at a text position as a drop on the editor does; move: a drag of the editor's own
    /// selection, which goes.
    static void DropAt(TSourceEditor& editor, int target, const QMimeData* data, bool move)
    {
        editor.DropAt(target, data, move);
    }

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
