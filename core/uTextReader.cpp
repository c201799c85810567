// SPDX-License-Identifier: MIT
// The character scanner every reader of the system's text files is built on.
#include "core/uTextReader.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

/// Windows-1252 characters of the bytes 0x80 to 0x9F; the five unassigned bytes keep their own code.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

/// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const char* data, qsizetype size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + size;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int follow = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
        } else if (c == 0xE0) {
            follow = 2;
            low = 0xA0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            follow = 2;
        } else if (c == 0xED) {
            follow = 2;
            high = 0x9F;
        } else if (c == 0xF0) {
            follow = 3;
            low = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            follow = 3;
        } else if (c == 0xF4) {
            follow = 3;
            high = 0x8F;
        } else {
            return false;
        }
        if (end - p <= follow) {
            return false;
        }
        // Only the first continuation byte has a narrowed range.
        if (p[1] < low || p[1] > high) {
            return false;
        }
        for (int i = 2; i <= follow; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF) {
                return false;
            }
        }
        p += follow + 1;
    }
    return true;
}

QString DecodeWindows1252(const char* data, qsizetype size)
{
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        out[i] =
            (byte >= 0x80 && byte <= 0x9F) ? QChar(kWindows1252High[byte - 0x80]) : QChar(char16_t(byte));
    }
    return text;
}

/// Folds line ends in place: a CR followed by the end, an LF or another CR is dropped.
void FoldCarriageReturns(QString& text)
{
    qsizetype first = text.indexOf(u'\r');
    if (first < 0) {
        return;
    }
    QChar* data = text.data();
    const qsizetype size = text.size();
    qsizetype out = first;
    for (qsizetype in = first; in < size; ++in) {
        const QChar c = data[in];
        if (c == u'\r' && (in + 1 == size || data[in + 1] == u'\n' || data[in + 1] == u'\r')) {
            continue;
        }
        data[out++] = c;
    }
    text.truncate(out);
}

} // namespace

QString DecodeTextFile(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype size = bytes.size();
    if (const void* nul = std::memchr(data, 0, size_t(size))) {
        size = static_cast<const char*>(nul) - data;
    }
    // A byte-order mark holds no data; a file may start with more than one when an editor saved its own mark
    // over another's, and a mark left in the text would hide the first tag or value of the file.
    while (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        data += 3;
        size -= 3;
    }
    if (IsValidUtf8(data, size)) {
        return QString::fromUtf8(data, size);
    }
    return DecodeWindows1252(data, size);
}

bool TTextReader::Open()
{
    Close();
    m_readFailed = false;
    m_errorString.clear();
    if (m_fileName.isEmpty()) {
        return false;
    }
    const QFileInfo info(m_fileName);
    if (!info.exists()) {
        return false;
    }
    // An existing file that cannot be read is a read error, not a missing file.
    QFile file(m_fileName);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        m_readFailed = true;
        m_errorString = info.isDir() ? QStringLiteral("Is a folder") : file.errorString();
        return false;
    }
    // Read, not mapped: a file truncated by another program while mapped would crash the reader.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_readFailed = true;
        m_errorString = file.errorString();
        return false;
    }
    SetText(DecodeTextFile(bytes));
    return true;
}

void TTextReader::OpenText(const QString& text)
{
    m_readFailed = false;
    m_errorString.clear();
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    SetText(nul < 0 ? text : text.left(nul));
}

void TTextReader::Close()
{
    m_text.clear();
    m_pos = nullptr;
    m_end = nullptr;
}

void TTextReader::SetText(QString text)
{
    FoldCarriageReturns(text);
    m_text = std::move(text);
    m_pos = m_text.constData();
    m_end = m_pos + m_text.size();
}

void TTextReader::ReadLine(QString& text)
{
    const QChar* start = m_pos;
    while (m_pos < m_end && *m_pos != u'\n' && *m_pos != u'\r') {
        ++m_pos;
    }
    text = QString(start, m_pos - start);
    if (m_pos < m_end) {
        ++m_pos; // exactly one line-end character
    }
}

QString TTextReader::ReadLine()
{
    QString text;
    ReadLine(text);
    return text;
}

void TTextReader::ReadWhile(const TCharSet& set, QString& text)
{
    text.clear();
    const QChar* start = m_pos;
    while (m_pos < m_end && set.Contains(*m_pos)) {
        if (*m_pos == u'\n') {
            text.append(start, m_pos - start);
            start = m_pos + 1;
        }
        ++m_pos;
    }
    text.append(start, m_pos - start);
}

void TTextReader::SkipWhile(const TCharSet& set)
{
    while (m_pos < m_end && set.Contains(*m_pos)) {
        ++m_pos;
    }
}

TOpenDataResult TTextReader::OpenDataFile(const QString& fileName)
{
    SetFileName(fileName);
    if (!Open()) {
        return odNotRead;
    }
    if (AtEnd()) {
        Close();
        return odEmpty;
    }
    return odOpened;
}
