// SPDX-License-Identifier: MIT
// A map as a picture: printed on one landscape page per copy, or saved as a picture file.
#pragma once

#include "core/uResult.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

/// True when the system lists at least one printer.
bool PrintersAvailable();

/// \brief Where a printed map lies on the page, in printer pixels from the printable area's top-left.
struct TPrintLayout
{
    int LeftMargin = 0;
    int LineHeight = 0;
    /// The picture's rectangle; the stretched bitmap fills it.
    QRect Picture;
    /// The frame around it: one pixel outside on the left and top, two on the right and bottom (right and
    /// bottom excluded, as Left, Top, Right, Bottom).
    int FrameLeft = 0, FrameTop = 0, FrameRight = 0, FrameBottom = 0;
    /// The running position below the picture.
    int EndY = 0;
};

/// The page layout of a picture of bitmapSize: 0.8 inch from the left, 0.9375 inch from the top, 8.5 inches
/// wide and as high as the proportions and the printer's aspect ratio give. When the page's printable
/// height (pageHeight > 0) cannot hold it, width and height shrink together so that it ends on the page.
/// An empty bitmap gives an empty picture.
TPrintLayout LayoutPrintedMap(int dpiX, int dpiY, QSize bitmapSize, int pageHeight = 0);

/// The control painted into an image of the size at (0, 0), on white, at screen resolution. The map control
/// paints itself through the map routine; other controls render as they show.
QImage PaintControlImage(QWidget* control, QSize size);

/// \brief Prints a control (the map) on one landscape page per copy, or saves it as a picture file.
class TGraphPrinter
{
public:
    TGraphPrinter() = default;

    /// One print job per copy, or, printing to a file, one document with a page per copy, saved as every file
    /// is (RunPrintJob: written whole, then put in place; a failure leaves the old file whole). Nothing is
    /// printed when the page range leaves out the map's one page. False without a control, with an empty
    /// area, with fewer than one copy, or when the printer or file cannot take the job (Error then says why).
    bool Print();
    /// Saves the picture with a one-pixel black border; the extension (any case) picks the format, the
    /// depth is 1, 4, 8 or 24 bits per pixel for bitmaps and metafiles. False without a control, with an
    /// empty area, or when the file cannot be written (with the system's reason; the file is as it was).
    TStatus SaveToFile(const QString& fileName, int pixelFormat);

    /// Why the last Print failed where a printer or file refused the job (RunPrintJob's reasons); empty where
    /// it did not.
    QString Error;
    QImage PrintBitmap;
    QImage SaveBitmap;
    int LeftMargin = 0;
    int CurrentY = 0;
    int LineHeight = 0;
    quint16 DpiX = 0;
    quint16 DpiY = 0;
    double AspectY = 0;
    int Copies = 1;
    QString Title;
    QFont TitleFont;
    QString Subtitle;
    QFont SubtitleFont;
    QString Footer;
    QFont FooterFont;
    /// Borrowed.
    QWidget* Control = nullptr;
    /// The picture from (0, 0): its width and height are those of the rectangle QRect(0, 0, width, height).
    QRect Area;
    /// The printer queue by name; empty for the system's default printer.
    QString PrinterName;
    /// The file the print dialog sends the job to (its "Print to File"), as a PDF document; empty for the
    /// printer queue. Every copy goes into the one file as a page of its own, since jobs of their own would
    /// each overwrite it.
    QString OutputFileName;
    /// The first page of the range the print dialog asks for, 0 for all pages. The map is page 1: a range
    /// that starts later prints nothing.
    int FromPage = 0;
    /// Called for each copy's printer before its job begins (copy counts from 0): lets a caller send the
    /// job to a file, for instance.
    std::function<void(QPrinter&, int)> PreparePrinter;
};
