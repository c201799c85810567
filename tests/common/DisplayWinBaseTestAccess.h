// SPDX-License-Identifier: MIT
// The parts of a display window the tests click, read or fill, kept out of the window's public face.
#pragma once

#include "core/ui/uDisplayWinBase.h"

class QMenu;
class TFindDialog;
class TPageControl;
class TSourceEditor;
class TStringAlignGrid;

/// \brief The tab bar, the grids of the pages, the popup menu, the find dialog and the Text Data editor of
/// either program's display window as the tests and benchmarks reach them; the manager goes through the
/// window's own methods.
struct TDisplayWinBaseTestAccess
{
    /// The grid of a kind's page, null for a page without one.
    static TStringAlignGrid* Grid(const TDisplayWinBase& window, TTabKind kind) { return window.Grid(kind); }
    static TPageControl* Tabs(const TDisplayWinBase& window) { return window.Tabs(); }
    /// The popup menu of the editor and the grids.
    static QMenu* PopupMenu(const TDisplayWinBase& window) { return window.PopupMenu(); }
    /// Null before the first Find.
    static TFindDialog* FindDialog(const TDisplayWinBase& window) { return window.FindDialog(); }
    /// The Text Data editor, to type into and read as a user would.
    static TSourceEditor* Source(const TDisplayWinBase& window) { return window.Source(); }
    /// The "Tab data need update!" signal, null in a window without one.
    static QWidget* NeedUpdatePanel(const TDisplayWinBase& window) { return window.NeedUpdatePanel(); }
};
