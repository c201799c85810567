// SPDX-License-Identifier: MIT
// The images of the main window's commands, drawn at run time so the program needs no icon theme.
#pragma once

#include <QIcon>

enum class TCommandIcon
{
    New,
    Open,
    SaveAs,
    Import,
    Print,
    Cut,
    Copy,
    Paste,
    Undo,
    Redo,
    ItemsMap,
    RespondentsMap,
    Log,
    Help,
    About,
    Exit,
    Table
};

/// The image of a command at 16, 24 and 32 pixels.
QIcon CommandIcon(TCommandIcon icon);
