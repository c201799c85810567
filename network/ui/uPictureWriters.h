// SPDX-License-Identifier: MIT
// Picture files of a map: Windows bitmaps at a chosen depth, JPEG and enhanced metafiles holding the bitmap.
#pragma once

#include "core/uResult.h"

#include <QByteArray>
#include <QImage>
#include <QString>

/// A device-independent bitmap of the image at 1, 4, 8 or 24 bits per pixel (any other depth is taken as
/// 24): info header, palette and bottom-up rows, as a bitmap file and a metafile carry it. Palettes: black
/// and white for 1 bit, the sixteen standard colours for 4, the image's own colours for 8 when it has 256
/// or fewer (else a 6 × 6 × 6 colour cube with greys); each pixel takes the nearest palette colour.
/// Empty for an empty image.
QByteArray MakeDib(const QImage& image, int bitsPerPixel);
/// The size of the info header and palette at the front of a DIB from MakeDib.
int DibHeaderSize(const QByteArray& dib);

/// A Windows bitmap file ("BM") of the image at the depth. Empty for an empty image.
QByteArray EncodeBmp(const QImage& image, int bitsPerPixel);
/// A baseline colour JPEG at quality 90, the encoder's other settings at their defaults. Empty on failure.
QByteArray EncodeJpeg(const QImage& image);
/// An enhanced metafile of the image's size whose one drawing record stretches the bitmap, at the depth,
/// onto (0, 0). Empty for an empty image.
QByteArray EncodeEmf(const QImage& image, int bitsPerPixel);

/// Writes the picture chosen by the file name's extension, without regard to case: ".jpg" and ".jpeg" a
/// JPEG, ".emf" a metafile, any other (or none) a bitmap file at the depth. The file is saved whole or not
/// at all (SaveBytesToFile): a failure carries the system's reason and leaves the file as it was.
TStatus WritePictureFile(const QString& fileName, const QImage& image, int bitsPerPixel);
