// SPDX-License-Identifier: MIT
// A map as a picture, printed or saved.
#include "network/ui/uGraphPrinter.h"

#include "network/ui/DGraphDisplay.h"
#include "network/ui/uMapPixels.h"
#include "network/ui/uPictureWriters.h"

#include "core/ui/uPrintJob.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace {
/// Screen resolution in dots per metre: text in the picture is measured as on the screen.
constexpr int ScreenDotsPerMetre = 3780;

int Inches(double inches, int dpi)
{
    return int(std::nearbyint(inches * dpi));
}

/// The hourglass while a picture is made, restored on every way out.
class TWaitCursor
{
public:
    TWaitCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_set = true;
        }
    }
    ~TWaitCursor()
    {
        if (m_set) {
            QApplication::restoreOverrideCursor();
        }
    }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    bool m_set = false;
};
} // namespace

bool PrintersAvailable()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

TPrintLayout LayoutPrintedMap(int dpiX, int dpiY, QSize bitmapSize, int pageHeight)
{
    TPrintLayout layout;
    layout.LeftMargin = Inches(0.8, dpiX);
    layout.LineHeight = Inches(0.125, dpiY);
    // Top margin, then the title line, the subtitle and footer lines, and half a line of space.
    int y = Inches(0.5, dpiY) + 3 * layout.LineHeight + layout.LineHeight / 2;
    int width = Inches(8.5, dpiX);
    int height = 0;
    if (bitmapSize.width() > 0 && bitmapSize.height() > 0 && dpiX > 0) {
        const double aspectY = double(dpiY) / double(dpiX);
        height =
            int(std::nearbyint(dpiX * 8.5 * (double(bitmapSize.height()) / bitmapSize.width()) * aspectY));
        // A tall picture would run off the page: shrink both sides so it ends above the page's edge.
        const int room = pageHeight - y - 2;
        if (pageHeight > 0 && height > room && room > 0) {
            width = int(std::nearbyint(double(width) * room / height));
            height = room;
        }
    } else {
        width = 0;
    }
    layout.Picture = QRect(layout.LeftMargin, y, width, height);
    layout.FrameLeft = layout.Picture.left() - 1;
    layout.FrameTop = y - 1;
    layout.FrameRight = layout.LeftMargin + width + 2;
    layout.FrameBottom = y + height + 2;
    layout.EndY = y + height + layout.LineHeight / 3;
    return layout;
}

QImage PaintControlImage(QWidget* control, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    image.setDotsPerMeterX(ScreenDotsPerMetre);
    image.setDotsPerMeterY(ScreenDotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (auto* map = qobject_cast<TDGraphDisplay*>(control)) {
        map->PaintTo(painter);
    } else if (control) {
        control->render(&painter, QPoint(0, 0), QRegion(),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    return image;
}

bool TGraphPrinter::Print()
{
    Error.clear();
    if (!Control) {
        return false;
    }
    const QSize size(Area.right() + 1, Area.bottom() + 1);
    if (size.width() <= 0 || size.height() <= 0) {
        return false;
    }
    PrintBitmap = PaintControlImage(Control, size);
    if (Copies < 1 || PrintBitmap.isNull()) {
        return false;
    }
    if (FromPage > 1) {
        return true; // the range leaves out the map's only page
    }
    const bool toFile = !OutputFileName.isEmpty();
    const int jobs = toFile ? 1 : Copies;
    const int pagesPerJob = toFile ? Copies : 1;
    for (int copy = 0; copy < jobs; ++copy) {
        TWaitCursor wait;
        QPrinter printer(QPrinter::HighResolution);
        if (toFile) {
            SetPrintToFile(printer, OutputFileName);
        } else if (!PrinterName.isEmpty()) {
            printer.setPrinterName(PrinterName);
        }
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setCopyCount(1);
        printer.setDocName(Title.isEmpty() ? QStringLiteral("Map") : Title);
        if (PreparePrinter) {
            PreparePrinter(printer, copy);
        }
        // A print to a file is saved as every file is: a full disk fails the print and leaves the old file
        // whole.
        const TStatus printed = RunPrintJob(printer, [&](QPrinter& target) {
            QPainter painter;
            if (!painter.begin(&target)) {
                return false;
            }
            DpiX = quint16(target.logicalDpiX());
            DpiY = quint16(target.logicalDpiY());
            AspectY = DpiX ? double(DpiY) / DpiX : 1.0;
            const TPrintLayout layout = LayoutPrintedMap(
                DpiX, DpiY, PrintBitmap.size(), target.pageRect(QPrinter::DevicePixel).toRect().height());
            LeftMargin = layout.LeftMargin;
            LineHeight = layout.LineHeight;
            for (int page = 0; page < pagesPerJob; ++page) {
                if (page > 0 && !target.newPage()) {
                    painter.end();
                    return false;
                }
                painter.setPen(QPen(Qt::black, 1));
                painter.setBrush(Qt::white);
                DrawBoxRectangle(painter, layout.FrameLeft, layout.FrameTop, layout.FrameRight,
                                 layout.FrameBottom);
                // A plain copy of the pixels: no smoothing, so the map's colours stay as drawn.
                painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
                painter.drawImage(layout.Picture, PrintBitmap);
            }
            CurrentY = layout.EndY;
            return painter.end();
        });
        if (!printed) {
            Error = printed.error();
            return false;
        }
    }
    return true;
}

TStatus TGraphPrinter::SaveToFile(const QString& fileName, int pixelFormat)
{
    if (!Control) {
        return TStatus::Failure(QString());
    }
    const QSize size(Area.right() + 1, Area.bottom() + 1);
    if (size.width() <= 0 || size.height() <= 0) {
        return TStatus::Failure(QString());
    }
    SaveBitmap = PaintControlImage(Control, size);
    if (SaveBitmap.isNull()) {
        return TStatus::Failure(QString());
    }
    {
        QPainter painter(&SaveBitmap);
        FrameBox(painter, 0, 0, size.width(), size.height(), Qt::black);
    }
    TWaitCursor wait;
    return WritePictureFile(fileName, SaveBitmap, pixelFormat);
}
