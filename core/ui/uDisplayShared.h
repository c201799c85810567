// SPDX-License-Identifier: MIT
// What the display windows of both programs share: showing a tab after the visible ones, and saving or
// printing lines of plain text. The Text Data editor is uSourceEditor; the grids' helpers are in uGridText,
// uGridChecks, uGridEditing, uGridMouse and uGridExport.
#pragma once

#include "core/uResult.h"

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;
class TPageControl;

/// Shows a tab after the last visible one (or where it is, when it is already shown) and makes it current
/// (unless makeCurrent is false), without asking the tab bar. Hides it with visible false.
void ShowPage(TPageControl* tabs, QWidget* sheet, bool visible, bool makeCurrent = true);

/// Prints the lines as plain text in "Courier New" 9 points as the print job docName, through RunPrintJob (to
/// a file saved as every file is). A failure says why (RunPrintJob's reasons).
TStatus PrintPlainText(const QStringList& lines, QPrinter* printer, const QString& docName);

/// Writes the lines to fileName (toFile, CR LF line ends, the whole file replaced at once) or prints them as
/// plain text as the print job docName (PrintPlainText). A failure without a message for an empty file name
/// or a missing printer; with the reason when writing or printing fails.
TStatus SaveOrPrintLines(const QStringList& lines, bool toFile, const QString& fileName, QPrinter* printer,
                         const QString& docName);
