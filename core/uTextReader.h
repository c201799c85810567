// SPDX-License-Identifier: MIT
// The character scanner every reader of the system's text files is built on.
#pragma once

#include "core/uStrings6.h"

#include <QByteArray>
#include <QChar>
#include <QString>

/// Decodes the bytes of a data file: the text ends at the first NUL byte; every leading UTF-8 byte-order mark
/// is dropped; the rest is UTF-8 when it is valid UTF-8, else Windows-1252.
QString DecodeTextFile(const QByteArray& bytes);

/// What OpenDataFile found. Every data-file reader starts its own result codes with these numbers, which
/// stored logs and messages know.
enum TOpenDataResult : int
{
    odOpened = 0,
    odNotRead = -1, ///< no such file, or the file cannot be read
    odEmpty = -2,   ///< the file holds no text (it is closed again)
};

/// \brief Reads a whole text file once and delivers it one character at a time, with line ends folded.
///
/// CR LF, CR CR LF (any run of CRs before an LF) and CRs before the end read as one line end (an LF, or the
/// end); a lone CR before other text stays a CR, which AtEol and ReadLine take as a line end. The character 0
/// stands for the end of the text. Derived readers use Ch, NextChar, ReadLine, ReadWhile and SkipWhile.
class TTextReader
{
public:
    TTextReader() = default;
    virtual ~TTextReader() = default;
    TTextReader(const TTextReader&) = delete;
    TTextReader& operator=(const TTextReader&) = delete;

    void SetFileName(const QString& fileName) { m_fileName = fileName; }
    const QString& FileName() const { return m_fileName; }

    /// Reads and decodes the whole file and makes its first character current. False when the file name is
    /// empty, no such file exists (ReadFailed() false) or the file exists but cannot be read (ReadFailed()
    /// true, ErrorString() says why). An empty file opens and is at the end at once.
    bool Open();
    /// Sets the file name and opens it the way every data-file reader starts.
    TOpenDataResult OpenDataFile(const QString& fileName);
    /// Reads the given text instead of a file, with the same line-end folding; a NUL in it ends the text.
    void OpenText(const QString& text);
    /// Drops the text; the reader is at the end.
    void Close();
    /// The last Open found the file but could not read it.
    bool ReadFailed() const { return m_readFailed; }
    const QString& ErrorString() const { return m_errorString; }

    /// The current character; QChar(0) at the end of the text.
    QChar Ch() const { return m_pos < m_end ? *m_pos : QChar(u'\0'); }
    bool AtEnd() const { return m_pos >= m_end; }
    /// At the end, an LF or a CR.
    bool AtEol() const { return m_pos >= m_end || *m_pos == u'\n' || *m_pos == u'\r'; }
    /// Returns the current character and makes the next one current; at the end returns 0 and stays there.
    QChar NextChar()
    {
        if (m_pos >= m_end) {
            return QChar(u'\0');
        }
        return *m_pos++;
    }
    /// Collects the characters up to, not including, the next line end, then consumes that one line end.
    void ReadLine(QString& text);
    QString ReadLine();
    /// Collects characters while the current one is in the set; an LF in the set is consumed but not stored.
    void ReadWhile(const TCharSet& set, QString& text);
    /// Consumes characters while the current one is in the set.
    void SkipWhile(const TCharSet& set);

private:
    /// Takes the text (already ended at any NUL) with its line ends folded, and makes its first character
    /// current.
    void SetText(QString text);

    QString m_fileName;
    QString m_text;
    const QChar* m_pos = nullptr; // the current character, inside m_text
    const QChar* m_end = nullptr; // one past the last character
    bool m_readFailed = false;
    QString m_errorString;
};
