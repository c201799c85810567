// SPDX-License-Identifier: MIT
// Picture files of a map.
#include "network/ui/uPictureWriters.h"

#include "core/uStagedFile.h"

#include <QFileInfo>
#include <QHash>
#include <QtEndian>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

/// 96 dots per inch, in dots per metre.
constexpr int ScreenDotsPerMetre = 3780;

// Every multi-byte field of the BMP and EMF output goes through these helpers, in little-endian
// order.
void PutU16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}
void PutU32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}
void PutI32(QByteArray& out, qint32 value)
{
    PutU32(out, quint32(value));
}
// Overwrites four bytes in place; the array must already reach offset + 4.
void SetU32(QByteArray& out, int offset, quint32 value)
{
    qToLittleEndian(value, out.data() + offset);
}

/// The sixteen standard colours of a 4-bit palette, in their usual order.
constexpr std::array<QRgb, 16> StandardColors = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

// One and four bits use fixed palettes; eight bits first collect the distinct colours, stopping at
// the 257th, and only when more than 256 exist fall back to a 6×6×6 cube of 216 colours padded
// with greys.
std::vector<QRgb> MakePalette(const QImage& image, int bitsPerPixel)
{
    if (bitsPerPixel == 1) {
        return {0xFF000000, 0xFFFFFFFF};
    }
    if (bitsPerPixel == 4) {
        return {StandardColors.begin(), StandardColors.end()};
    }
    // 8 bits: the exact colours when they fit, which a map drawn without antialiasing nearly always does.
    std::vector<QRgb> colors;
    QHash<QRgb, int> seen;
    for (int y = 0; y < image.height() && colors.size() <= 256; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb rgb = row[x] | 0xFF000000;
            if (!seen.contains(rgb)) {
                seen.insert(rgb, int(colors.size()));
                colors.push_back(rgb);
                if (colors.size() > 256) {
                    break;
                }
            }
        }
    }
    if (colors.size() <= 256) {
        return colors;
    }
    colors.clear();
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                colors.push_back(qRgb(r * 51, g * 51, b * 51));
            }
        }
    }
    // The cube already holds black and white, so the greys start at 1: grey 1 gives level 6, and
    // grey 40, the last of the 40 needed to reach 256, gives 248.
    for (int grey = 1; colors.size() < 256; ++grey) {
        const int level = grey * 255 / 41;
        colors.push_back(qRgb(level, level, level));
    }
    return colors;
}

// Squared RGB distance; ties keep the earliest entry, since only a strictly smaller distance
// replaces it.
int Nearest(const std::vector<QRgb>& palette, QRgb rgb)
{
    int best = 0;
    long bestDistance = -1;
    for (int entry = 0; entry < int(palette.size()); ++entry) {
        const long dr = qRed(rgb) - qRed(palette[std::size_t(entry)]);
        const long dg = qGreen(rgb) - qGreen(palette[std::size_t(entry)]);
        const long db = qBlue(rgb) - qBlue(palette[std::size_t(entry)]);
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = entry;
            bestDistance = distance;
        }
    }
    return best;
}

// Any depth other than 1, 4 or 8, such as 16 or 32, is written as 24 bits.
int NormalDepth(int bitsPerPixel)
{
    return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 ? bitsPerPixel : 24;
}

} // namespace

// Builds a 40-byte info header, the palette and the rows, bottom row first; a null or empty image
// gives an empty array, which the encoders below treat as failure.
QByteArray MakeDib(const QImage& source, int bitsPerPixel)
{
    if (source.isNull() || source.width() <= 0 || source.height() <= 0) {
        return QByteArray();
    }
    const int depth = NormalDepth(bitsPerPixel);
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    const std::vector<QRgb> palette = depth == 24 ? std::vector<QRgb>() : MakePalette(image, depth);
    // Rows are padded to whole 4-byte words: 10 pixels at 4 bits are 40 bits, giving 8 bytes; at
    // 24 bits the 240 bits give 32 bytes.
    const qint64 stride = ((qint64(width) * depth + 31) / 32) * 4;

    QByteArray dib;
    dib.reserve(int(40 + 4 * palette.size() + stride * height));
    PutU32(dib, 40);
    PutI32(dib, width);
    PutI32(dib, height); // positive: rows bottom-up
    PutU16(dib, 1);
    PutU16(dib, quint16(depth));
    PutU32(dib, 0); // uncompressed
    PutU32(dib, quint32(stride * height));
    PutI32(dib, ScreenDotsPerMetre);
    PutI32(dib, ScreenDotsPerMetre);
    // The palette count, zero for 24 bits; DibHeaderSize reads it back from byte 32.
    PutU32(dib, quint32(palette.size()));
    PutU32(dib, 0);
    for (const QRgb color : palette) {
        // Palette entries are stored blue, green, red, then a zero byte.
        dib.append(char(qBlue(color))).append(char(qGreen(color))).append(char(qRed(color))).append('\0');
    }

    QHash<QRgb, int> lookup;
    QByteArray row(int(stride), '\0');
    for (int y = height - 1; y >= 0; --y) {
        // Clearing matters because 4-bit and 1-bit pixels are ORed into place and padding bytes
        // must stay zero.
        row.fill('\0');
        auto* out = reinterpret_cast<unsigned char*>(row.data());
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb rgb = in[x];
            if (depth == 24) {
                out[3 * x] = uchar(qBlue(rgb));
                out[3 * x + 1] = uchar(qGreen(rgb));
                out[3 * x + 2] = uchar(qRed(rgb));
                continue;
            }
            // The nearest entry is remembered per colour across the whole image, so each distinct
            // colour scans the palette only once.
            auto found = lookup.constFind(rgb);
            if (found == lookup.constEnd()) {
                found = lookup.insert(rgb, Nearest(palette, rgb));
            }
            const int index = *found;
            if (depth == 8) {
                out[x] = uchar(index);
            } else if (depth == 4) {
                // Even pixels take the high nibble: indices 3 and then 5 at x = 0 and 1 make the
                // byte 0x35.
                out[x / 2] |= uchar(x % 2 ? index : index << 4);
            } else {
                // Pixel 0 is the top bit of its byte and pixel 7 the lowest.
                out[x / 8] |= uchar(index << (7 - x % 8));
            }
        }
        dib.append(row);
    }
    return dib;
}

int DibHeaderSize(const QByteArray& dib)
{
    if (dib.size() < 40) {
        return 0;
    }
    // The header plus four bytes per palette entry: 8 bits with 256 colours gives 1064, and 24
    // bits gives 40.
    return 40 + 4 * int(qFromLittleEndian<quint32>(dib.constData() + 32));
}

QByteArray EncodeBmp(const QImage& image, int bitsPerPixel)
{
    const QByteArray dib = MakeDib(image, bitsPerPixel);
    if (dib.isEmpty()) {
        return QByteArray();
    }
    QByteArray file;
    file.append("BM");
    // The 14-byte file header holds the whole size, a zero reserved field and where the pixels
    // start, 118 for a 4-bit picture (14 + 40 + 64).
    PutU32(file, quint32(14 + dib.size()));
    PutU32(file, 0);
    PutU32(file, quint32(14 + DibHeaderSize(dib)));
    file.append(dib);
    return file;
}

namespace {
struct JpegFailure
{
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

[[noreturn]] void LeaveOnJpegError(j_common_ptr info)
{
    // The cast relies on Manager being the first member of JpegFailure, at the address info->err
    // points to.
    std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->Jump, 1);
}

/// The encoder run between setjmp and its longjmp: only plain C state lives here.
bool CompressRows(const unsigned char* pixels, int width, int height, int stride, unsigned char** buffer,
                  unsigned long* size)
{
    jpeg_compress_struct info{};
    JpegFailure failure{};
    info.err = jpeg_std_error(&failure.Manager);
    // Library errors jump back to the setjmp below instead of ending the process, as the default
    // handler does.
    failure.Manager.error_exit = LeaveOnJpegError;
    // A non-zero return means an error jumped here; the half-built compressor is destroyed and the
    // function reports failure.
    if (setjmp(failure.Jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // With *buffer null the library allocates the output itself, and EncodeJpeg releases it with
    // free.
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows step by the image's bytes per line, which can exceed width × 3 when rows are
        // padded.
        auto* row = const_cast<JSAMPROW>(pixels + std::ptrdiff_t(info.next_scanline) * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}
} // namespace

QByteArray EncodeJpeg(const QImage& source)
{
    if (source.isNull() || source.width() <= 0 || source.height() <= 0) {
        return QByteArray();
    }
    // RGB888 matches the three-component RGB input the compressor is told to expect.
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = CompressRows(image.constBits(), image.width(), image.height(), int(image.bytesPerLine()),
                                 &buffer, &size);
    QByteArray result;
    if (ok && buffer) {
        result = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    }
    // Freed on failure too; freeing a null pointer does nothing.
    std::free(buffer);
    return result;
}

// Wraps the DIB in three records: a 108-byte header, one stretch-DIB record holding the bitmap,
// and an end record, then writes the total size into the header.
QByteArray EncodeEmf(const QImage& image, int bitsPerPixel)
{
    const QByteArray dib = MakeDib(image, bitsPerPixel);
    if (dib.isEmpty()) {
        return QByteArray();
    }
    const int width = image.width();
    const int height = image.height();
    const int headerSize = DibHeaderSize(dib);
    // A reference device of 96 dots per inch, the resolution the map was drawn at.
    const int deviceWidth = 1920;
    const int deviceHeight = 1080;
    const int deviceWidthMm = 508;  // 1920 / 96 inches
    const int deviceHeightMm = 286; // 1080 / 96 inches, rounded
    // Converts pixels to hundredths of a millimetre at 96 dots per inch, rounded to nearest by
    // adding half of 96: 100 pixels give 2646.
    const auto hundredthsOfMm = [](int pixels) { return qint32((qint64(pixels) * 2540 + 48) / 96); };

    QByteArray emf;
    // Header record with both extensions: 108 bytes.
    PutU32(emf, 1);
    PutU32(emf, 108);
    for (const qint32 value : {0, 0, width - 1, height - 1}) { // bounds, inclusive device pixels
        PutI32(emf, value);
    }
    for (const qint32 value : {0, 0, hundredthsOfMm(width) - 1, hundredthsOfMm(height) - 1}) { // frame
        PutI32(emf, value);
    }
    PutU32(emf, 0x464D4520); // " EMF"
    PutU32(emf, 0x00010000);
    // This field sits at byte 48 and is filled in by SetU32 once all records are written.
    PutU32(emf, 0); // total bytes, set below
    PutU32(emf, 3); // records
    PutU16(emf, 1); // handles: the reserved index 0 only
    PutU16(emf, 0);
    PutU32(emf, 0); // no description
    PutU32(emf, 0);
    PutU32(emf, 0); // no palette entries
    PutI32(emf, deviceWidth);
    PutI32(emf, deviceHeight);
    PutI32(emf, deviceWidthMm);
    PutI32(emf, deviceHeightMm);
    PutU32(emf, 0); // no pixel format
    PutU32(emf, 0);
    PutU32(emf, 0); // no OpenGL records
    PutI32(emf, deviceWidthMm * 1000);
    PutI32(emf, deviceHeightMm * 1000);

    // The stretch-DIB record: 80 bytes of fields, then the bitmap info and the bits.
    const int fixed = 80;
    // The 80 fixed bytes are followed by the DIB, so the bitmap info starts at offset 80 within
    // the record and the bits at 80 plus the header size.
    const int recordSize = fixed + dib.size();
    PutU32(emf, 81);
    PutU32(emf, quint32(recordSize));
    for (const qint32 value : {0, 0, width - 1, height - 1}) {
        PutI32(emf, value);
    }
    PutI32(emf, 0); // destination x, y
    PutI32(emf, 0);
    PutI32(emf, 0); // source x, y, width, height
    PutI32(emf, 0);
    PutI32(emf, width);
    PutI32(emf, height);
    PutU32(emf, quint32(fixed));
    PutU32(emf, quint32(headerSize));
    PutU32(emf, quint32(fixed + headerSize));
    PutU32(emf, quint32(dib.size() - headerSize));
    PutU32(emf, 0);          // colours are RGB values
    PutU32(emf, 0x00CC0020); // plain copy
    // The destination size equals the source size, so the bitmap is drawn without scaling.
    PutI32(emf, width);
    PutI32(emf, height);
    emf.append(dib);

    // End record.
    PutU32(emf, 14);
    PutU32(emf, 20);
    PutU32(emf, 0);
    PutU32(emf, 16);
    PutU32(emf, 20);

    SetU32(emf, 48, quint32(emf.size()));
    return emf;
}

TStatus WritePictureFile(const QString& fileName, const QImage& image, int bitsPerPixel)
{
    // The extension is compared case-insensitively; anything other than jpg, jpeg or emf,
    // including no extension, writes a BMP, and bitsPerPixel has no effect on JPEG.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    QByteArray bytes;
    if (extension == QStringLiteral("jpg") || extension == QStringLiteral("jpeg")) {
        bytes = EncodeJpeg(image);
    } else if (extension == QStringLiteral("emf")) {
        bytes = EncodeEmf(image, bitsPerPixel);
    } else {
        bytes = EncodeBmp(image, bitsPerPixel);
    }
    // An encoding failure returns before the file is touched.
    if (bytes.isEmpty()) {
        return TStatus::Failure(QStringLiteral("The picture cannot be encoded"));
    }
    return SaveBytesToFile(fileName, bytes);
}
