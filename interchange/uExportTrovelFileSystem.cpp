// SPDX-License-Identifier: MIT
// Trovel matrix datasets: header and data files, built in memory, then written beside their targets.
#include "interchange/uExportTrovelFileSystem.h"

#include "core/uLogSink.h"
#include "core/uStagedFile.h"
#include "core/uStrings6.h"

#include <QFile>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Counts and label lengths are signed 16-bit fields; the title length is one byte.
constexpr qsizetype MaxInt16 = 32767;
// The title's length is written as one byte, so 255 bytes is the longest title a header can hold;
// TrovelTitleBytes cuts to it.
constexpr qsizetype MaxTitleBytes = 255;

void AppendU8(QByteArray& bytes, quint8 value)
{
    bytes.append(static_cast<char>(value));
}

// Writes the low byte first whatever the host's byte order: 0x1234 becomes the bytes 0x34, 0x12.
void AppendU16(QByteArray& bytes, quint16 value)
{
    bytes.append(static_cast<char>(value & 0xFF));
    bytes.append(static_cast<char>((value >> 8) & 0xFF));
}

// The value is cut to 16 bits without a check, so callers test it against MaxInt16 first; only the
// list count of at most 3 goes in unchecked.
void AppendI16(QByteArray& bytes, qsizetype value)
{
    AppendU16(bytes, static_cast<quint16>(value));
}

// The float's IEEE bits are written lowest byte first, like AppendU16: 1.0f (0x3F800000) becomes
// 00 00 80 3F.
void AppendF32(QByteArray& bytes, float value)
{
    const auto word = std::bit_cast<quint32>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.append(static_cast<char>((word >> shift) & 0xFF));
    }
}

// Keeps error messages short: a text over 40 characters becomes its first 40 plus "...".
QString Shortened(const QString& text)
{
    return text.size() > 40 ? text.left(40) + QStringLiteral("...") : text;
}

// True when a decimal text's exponent is negative, i.e. an out-of-range value is an underflow.
bool HasNegativeExponent(const char* first, const char* last)
{
    for (const char* c = first; c != last; ++c) {
        // Only an 'e' or 'E' followed directly by '-' counts: "1e-400" is true, "1e400" and
        // "-1e400" are false.
        if ((*c == 'e' || *c == 'E') && c + 1 != last && c[1] == '-') {
            return true;
        }
    }
    return false;
}

/// Writes the bytes and waits until they are on disk; the file is put in place later.
TStatus StageWhole(TStagedFile& file, const QString& fileName, const QByteArray& bytes)
{
    // Flush runs only after Stage succeeds; whichever fails first gives the status, prefixed with
    // the file name.
    TStatus written = file.Stage(bytes);
    if (written) {
        written = file.Flush();
    }
    if (!written) {
        return TStatus::Failure(QStringLiteral("Cannot write file %1: %2").arg(fileName, written.error()));
    }
    return TStatus();
}

} // namespace

TTrovelStamp TrovelDateStamp(const QDate& date)
{
    // QDate counts Monday = 1 .. Sunday = 7; the stamp counts Sunday = 1 .. Saturday = 7.
    const int dayOfWeek = date.dayOfWeek() % 7 + 1;
    // A Saturday (6) gives 6 % 7 + 1 = 7 and a Sunday (7) gives 1; the year is cut to 16 bits and
    // the fifth word is always 2.
    return {static_cast<quint16>(date.year()), static_cast<quint16>(date.month()),
            static_cast<quint16>(date.day()), static_cast<quint16>(dayOfWeek), 2};
}

TResult<float> TrovelCellValue(const QString& text)
{
    // from_chars works on bytes and ignores the locale, which gives the C-locale reading.
    QByteArray bytes = text.toUtf8();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // Bytes are compared as unsigned so UTF-8 bytes above 127 are never trimmed; both ends lose
    // characters 0..32.
    while (first != last && static_cast<unsigned char>(*first) <= 32) {
        ++first;
    }
    while (last != first && static_cast<unsigned char>(last[-1]) <= 32) {
        --last;
    }
    // from_chars rejects a leading '+', so one is skipped; without the check "+-1" would then read
    // as -1.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') {
            return 0.0f; // "+-1" is no number
        }
    }
    double value = 0.0;
    // General format takes fixed and scientific forms but no hex prefix; "inf" and "nan" also
    // parse, which is why finiteness is tested below.
    const std::from_chars_result parsed = std::from_chars(first, last, value, std::chars_format::general);
    // An empty text must be caught separately: from_chars leaves ptr at first, which then equals
    // last. Trailing junk ("1x") also gives 0.0, not an error.
    if (parsed.ptr != last || first == last) {
        return 0.0f; // not a decimal number
    }
    // Out of range here means beyond double: "1e400" fails, "1e-400" is zero.
    if (parsed.ec == std::errc::result_out_of_range) {
        if (HasNegativeExponent(first, last)) {
            return 0.0f; // below the smallest double: it is zero in single precision as well
        }
        return TResult<float>::Failure(QStringLiteral("Cell value %1 is beyond single precision").arg(text));
    }
    if (parsed.ec != std::errc() || !std::isfinite(value)) {
        return 0.0f; // "inf" and "nan" are not decimal numbers
    }
    // A value that is finite as a double can still be too large for a float: "1e39" fails, while
    // tiny values simply round in the cast.
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
        return TResult<float>::Failure(QStringLiteral("Cell value %1 is beyond single precision").arg(text));
    }
    return static_cast<float>(value);
}

QByteArray TrovelTitleBytes(const QString& title)
{
    // Most titles fit and are returned whole, without a log line.
    const QByteArray whole = title.toUtf8();
    if (whole.size() <= MaxTitleBytes) {
        return whole;
    }
    // Whole characters only: a cut inside a UTF-8 sequence or a surrogate pair would leave a broken one.
    QByteArray cut;
    for (qsizetype at = 0; at < title.size();) {
        // A high surrogate followed by another character is taken as a pair, so a four-byte UTF-8
        // character is never split; a lone high surrogate at the end is taken alone.
        const qsizetype length = title.at(at).isHighSurrogate() && at + 1 < title.size() ? 2 : 1;
        const QByteArray character = title.mid(at, length).toUtf8();
        // The cut stops at the first character that does not fit: at 254 bytes, a two-byte
        // character ends it at 254.
        if (cut.size() + character.size() > MaxTitleBytes) {
            break;
        }
        cut += character;
        at += length;
    }
    LogLine(QStringLiteral("Warning:  The title \"%1\" is %2 bytes long; the Trovel file holds its first %3 "
                           "bytes: \"%4\"")
                .arg(VisibleText(title))
                .arg(whole.size())
                .arg(cut.size())
                .arg(VisibleText(QString::fromUtf8(cut))));
    return cut;
}

TResult<QByteArray> TrovelHeaderBytes(const TTrovelStamp& stamp, quint8 typeCode, const QString& title,
                                      const QStringList& rowLabels, const QStringList& colLabels,
                                      const QStringList& levelLabels)
{
    const QByteArray titleBytes = TrovelTitleBytes(title);
    // Empty lists are left out of both the count and the label sections, so a table without levels
    // writes only two lists.
    std::vector<const QStringList*> present;
    for (const QStringList* labels : {&rowLabels, &colLabels, &levelLabels}) {
        if (!labels->isEmpty()) {
            present.push_back(labels);
        }
    }

    QByteArray bytes;
    // The header begins with the byte 5, the five characters "DATE:" and the stamp's five words.
    AppendU8(bytes, 5);
    bytes.append("DATE:");
    for (quint16 word : stamp) {
        AppendU16(bytes, word);
    }
    AppendU8(bytes, typeCode);
    AppendI16(bytes, static_cast<qsizetype>(present.size()));
    for (const QStringList* labels : present) {
        // Each count is checked before it is written; a failure drops the bytes built so far.
        if (labels->size() > MaxInt16) {
            return TResult<QByteArray>::Failure(
                QStringLiteral("%1 labels; at most %2 fit").arg(labels->size()).arg(MaxInt16));
        }
        AppendI16(bytes, labels->size());
    }
    // TrovelTitleBytes keeps the title within 255 bytes, so the cast loses nothing.
    AppendU8(bytes, static_cast<quint8>(titleBytes.size()));
    bytes.append(titleBytes);
    // One byte 1 per present list follows the title, before any labels.
    for (size_t list = 0; list < present.size(); ++list) {
        AppendU8(bytes, 1);
    }
    for (const QStringList* labels : present) {
        for (const QString& label : *labels) {
            const QByteArray labelBytes = label.toUtf8();
            if (labelBytes.size() > MaxInt16) {
                return TResult<QByteArray>::Failure(
                    QStringLiteral("The label %1 is %2 bytes long; at most %3 fit")
                        .arg(Shortened(label))
                        .arg(labelBytes.size())
                        .arg(MaxInt16));
            }
            // Each label is its UTF-8 byte length in 16 bits, then its bytes; the length counts
            // bytes, not characters.
            AppendI16(bytes, labelBytes.size());
            bytes.append(labelBytes);
        }
    }
    return bytes;
}

TWriteResult WriteTrovelFiles(const QString& dir, const QString& baseName, const TTrovelStamp& stamp,
                              quint8 typeCode, const QString& title, const QStringList& rowLabels,
                              const QStringList& colLabels, const QStringList& levelLabels,
                              const QStringList& cells, const TConfirmOverwrite& confirmOverwrite)
{
    // Dir is joined without a separator, so it must already end with one.
    const QString headerName = dir + baseName + QStringLiteral(".##h");
    const QString dataName = dir + baseName + QStringLiteral(".##d");
    if (QFile::exists(headerName)) {
        const QString question = headerName + QStringLiteral(" already exists. Do you wish to overwrite ?");
        // An empty confirmation function counts as No. Only the header's existence is asked about;
        // an existing data file alone is replaced without a question.
        if (!confirmOverwrite || !confirmOverwrite(question)) {
            return TWriteResult::Declined();
        }
    }

    const TResult<QByteArray> header =
        TrovelHeaderBytes(stamp, typeCode, title, rowLabels, colLabels, levelLabels);
    if (!header) {
        return TWriteResult::Failed(header.error());
    }
    // Every cell is converted before any file is touched: an overflow leaves the old dataset whole.
    QByteArray data;
    // Four bytes per cell, one float each, in the order given.
    data.reserve(cells.size() * 4);
    for (const QString& cell : cells) {
        const TResult<float> value = TrovelCellValue(cell);
        if (!value) {
            return TWriteResult::Failed(value.error());
        }
        AppendF32(data, value.value());
    }

    // Both files are on disk before either is put in place: a full disk leaves the old pair as it was.
    TStagedFile headerFile(headerName);
    TStagedFile dataFile(dataName);
    // The header is staged first; a failure here returns before anything has been committed.
    if (const TStatus written = StageWhole(headerFile, headerName, header.value()); !written) {
        return TWriteResult::Failed(written.error());
    }
    // An empty cell list writes no data file, so an old ".##d" file stays as it was.
    if (!cells.isEmpty()) {
        if (const TStatus written = StageWhole(dataFile, dataName, data); !written) {
            return TWriteResult::Failed(written.error());
        }
        if (const TStatus placed = dataFile.Commit(); !placed) {
            return TWriteResult::Failed(
                QStringLiteral("Cannot write file %1: %2").arg(dataName, placed.error()));
        }
    }
    if (const TStatus placed = headerFile.Commit(); !placed) {
        return TWriteResult::Failed(
            QStringLiteral("Cannot write file %1: %2").arg(headerName, placed.error()));
    }
    return TWriteResult::Written();
}
