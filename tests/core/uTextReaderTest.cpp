// SPDX-License-Identifier: MIT
#include "core/uTextReader.h"

#include "core/uStrings6.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Fixtures sit under core/uTextReader/ in the test data folder.
QString FixturePath(const char* name)
{
    return TestDataPath(QStringLiteral("core/uTextReader/") + QLatin1String(name));
}

/// Every line up to the end, read with ReadLine.
QStringList ReadAllLines(TTextReader& reader)
{
    QStringList lines;
    // The loop ends on AtEnd, so a final line end adds no empty line: "a\nb\n" gives two lines.
    while (!reader.AtEnd()) {
        lines.append(reader.ReadLine());
    }
    return lines;
}

QStringList LinesOfFile(const QString& path)
{
    // A failed Open is reported with the path, and reading still proceeds on the unopened reader,
    // which is already at its end.
    TTextReader reader;
    reader.SetFileName(path);
    EXPECT_TRUE(reader.Open()) << path.toStdString();
    return ReadAllLines(reader);
}

QStringList LinesOfBytes(const QByteArray& bytes)
{
    // The temporary folder exists until this function returns, so the file is read while it is
    // still there.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("case.txt"));
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return LinesOfFile(path);
}

} // namespace

TEST(TTextReader, FoldsLineEndsInUtf8AndWindows1252Files)
{
    struct Case
    {
        const char* name;
        const char* file;
        QStringList expected;
    };
    // Each fixture mixes line-end styles that all fold into a single break; the Windows-1252 file
    // decodes to the same accented text, plus a euro sign.
    const Case cases[] = {
        {"UTF-8: CR LF, CR CR LF, lone CR, LF, CR before the end",
         "line-ends-utf8.txt",
         {U("alpha"), U("beta"), U("gamma"), U("delta"), U("\u00E0 la caf\u00E9")}},
        {"Windows-1252: the same line ends, accents and euro sign",
         "line-ends-cp1252.txt",
         {U("alpha"), U("beta"), U("gamma"), U("delta"), U("\u00E0 la caf\u00E9 \u20AC")}},
        {"a NUL ends the text", "nul-ends-text.txt", {U("first"), U("sec")}},
        {"UTF-8 byte-order mark is dropped", "bom-utf8.txt", {U("*title"), U("Caf\u00E9s")}},
        {"empty file", "empty.txt", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LinesOfFile(FixturePath(c.file)), c.expected);
    }
}

TEST(TTextReader, ReadsNoBreakSpaceWithoutCorruptingUtf8)
{
    // In UTF-8 "à" is C3 A0: the no-break space must be a character, never a byte inside another one.
    for (const char* file : {"nbsp-utf8.txt", "nbsp-cp1252.txt"}) {
        SCOPED_TRACE(file);
        const QStringList lines = LinesOfFile(FixturePath(file));
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], U("a\u00A0b"));
        EXPECT_EQ(lines[1], U("\u00E0\u00A0"));
        EXPECT_EQ(TrimBlanks(lines[1]), U("\u00E0"));
        EXPECT_EQ(SplitToList(lines[0]), QStringList{U("a\u00A0b")});
    }
}

TEST(TTextReader, FoldsLineEndsOfByteSequences)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QStringList expected;
    };
    // CR LF, CR CR LF, two CRs before text and a lone CR each make one break; LF LF and LF CR make
    // two, leaving an empty line.
    const Case cases[] = {
        {"CR LF", QByteArray("a\r\nb"), {U("a"), U("b")}},
        {"CR CR LF", QByteArray("a\r\r\nb\r\r\n"), {U("a"), U("b")}},
        {"lone CR", QByteArray("a\rb"), {U("a"), U("b")}},
        {"two CRs before text are one line end", QByteArray("a\r\rb"), {U("a"), U("b")}},
        {"CR before the end", QByteArray("a\r"), {U("a")}},
        {"LF alone", QByteArray("a\nb\n"), {U("a"), U("b")}},
        {"LF LF keeps the empty line", QByteArray("a\n\nb"), {U("a"), U(""), U("b")}},
        {"LF CR is two line ends", QByteArray("a\n\rb"), {U("a"), U(""), U("b")}},
        {"NUL right at the start", QByteArray("\0abc", 4), {}},
        {"invalid UTF-8 falls back to Windows-1252", QByteArray("\xC3\xA0 \xE9"), {U("\u00C3\u00A0 \u00E9")}},
        {"UTF-8 with a NUL after its text", QByteArray("\xC3\xA9\0\xE9", 4), {U("\u00E9")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LinesOfBytes(c.bytes), c.expected);
    }
}

TEST(TTextReader, ReadsLargeFilesWholeWithoutBlockEffects)
{
    // A file of exactly one old block without a final line end: every character once, then the end.
    const QByteArray block(16384, 'x');
    // 16384 bytes with no final line end come back as one line of exactly 16384 characters.
    EXPECT_EQ(LinesOfBytes(block), QStringList{QString(16384, u'x')});
    // A CR LF split at the old block boundary is still one line end.
    const QByteArray split = QByteArray(16383, 'y') + "\r\nz";
    EXPECT_EQ(LinesOfBytes(split), (QStringList{QString(16383, u'y'), U("z")}));
    // A multi-byte character across that boundary stays whole.
    const QByteArray accent = QByteArray(16383, 'a') + "\xC3\xA9";
    EXPECT_EQ(LinesOfBytes(accent), QStringList{QString(16383, u'a') + U("\u00E9")});
}

TEST(TTextReader, OpenReportsMissingAndUnreadableFiles)
{
    TTextReader reader;
    // With no file name, Open fails without counting as a read failure, and the reader is at its
    // end.
    EXPECT_FALSE(reader.Open());
    EXPECT_FALSE(reader.ReadFailed());
    EXPECT_TRUE(reader.AtEnd());

    reader.SetFileName(FixturePath("no-such-file.txt"));
    EXPECT_FALSE(reader.Open());
    // A missing file is likewise not a read failure: ReadFailed is only set when a path exists but
    // cannot be read.
    EXPECT_FALSE(reader.ReadFailed());

    QTemporaryDir dir;
    reader.SetFileName(dir.path());
    // A directory path exists but cannot be read as a file, so ReadFailed is set and ErrorString
    // explains why.
    EXPECT_FALSE(reader.Open());
    EXPECT_TRUE(reader.ReadFailed());
    EXPECT_FALSE(reader.ErrorString().isEmpty());
    EXPECT_TRUE(reader.AtEnd());

    reader.SetFileName(FixturePath("empty.txt"));
    // An empty file opens successfully and is at its end at once.
    EXPECT_TRUE(reader.Open());
    EXPECT_FALSE(reader.ReadFailed());
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.FileName(), FixturePath("empty.txt"));
}

TEST(TTextReader, CharacterPrimitives)
{
    TTextReader reader;
    EXPECT_TRUE(reader.AtEnd());
    // With nothing open, the current character is NUL.
    EXPECT_EQ(reader.Ch(), QChar(u'\0'));

    reader.OpenText(QStringLiteral("ab\r\ncd"));
    EXPECT_EQ(reader.Ch(), QChar(u'a'));
    EXPECT_FALSE(reader.AtEol());
    // NextChar returns the current character and moves past it, so Ch is then the next one.
    EXPECT_EQ(reader.NextChar(), QChar(u'a'));
    EXPECT_EQ(reader.NextChar(), QChar(u'b'));
    EXPECT_TRUE(reader.AtEol());
    // CR LF is delivered as a single '\n', which is what AtEol sees.
    EXPECT_EQ(reader.Ch(), QChar(u'\n'));
    EXPECT_EQ(reader.NextChar(), QChar(u'\n'));
    EXPECT_EQ(reader.ReadLine(), QStringLiteral("cd"));
    EXPECT_TRUE(reader.AtEnd());
    // At the end of the text AtEol also holds, NextChar gives NUL and ReadLine gives an empty
    // string.
    EXPECT_TRUE(reader.AtEol());
    EXPECT_EQ(reader.NextChar(), QChar(u'\0'));
    EXPECT_EQ(reader.ReadLine(), QString());
    EXPECT_TRUE(reader.AtEnd());

    // A lone CR is delivered as CR and still ends a line.
    reader.OpenText(QStringLiteral("a\rb"));
    reader.NextChar();
    EXPECT_EQ(reader.Ch(), QChar(u'\r'));
    EXPECT_TRUE(reader.AtEol());
}

TEST(TTextReader, ReadWhileLeavesOutLineFeedsOfTheSet)
{
    TTextReader reader;
    reader.OpenText(QStringLiteral("a\r\na b"));
    QString run;
    // '\n' is in the set, so the line end is consumed but left out of the run: "a\r\na" gives
    // "aa", and reading stops at the blank.
    reader.ReadWhile(TCharSet{u'a', u'\n'}, run);
    EXPECT_EQ(run, QStringLiteral("aa"));
    EXPECT_EQ(reader.Ch(), QChar(u' '));

    reader.SkipWhile(BlankChars);
    EXPECT_EQ(reader.Ch(), QChar(u'b'));
    // The run is replaced, not appended to: it was "aa" and is now empty.
    reader.ReadWhile(TCharSet{u'x'}, run);
    EXPECT_EQ(run, QString());
    reader.SkipWhile(TCharSet{u'b'});
    EXPECT_TRUE(reader.AtEnd());
    // Skipping NUL at the end leaves the reader at its end.
    reader.SkipWhile(TCharSet{u'\0'});
    EXPECT_TRUE(reader.AtEnd());

    // A NUL in a text held in memory ends it too.
    QString text(QStringLiteral("ab"));
    // The NUL goes between 'a' and 'b', so only "a" is read.
    text.insert(1, QChar(u'\0'));
    reader.OpenText(text);
    EXPECT_EQ(ReadAllLines(reader), QStringList{QStringLiteral("a")});
}

TEST(DecodeTextFile, PrefersValidUtf8)
{
    EXPECT_EQ(DecodeTextFile(QByteArray("caf\xC3\xA9")), U("caf\u00E9"));
    // A lone E9 is not valid UTF-8, so the text decodes as Windows-1252.
    EXPECT_EQ(DecodeTextFile(QByteArray("caf\xE9")), U("caf\u00E9"));
    // Overlong and surrogate forms are not valid UTF-8.
    EXPECT_EQ(DecodeTextFile(QByteArray("\xC0\xAF")), U("\u00C0\u00AF"));
    EXPECT_EQ(DecodeTextFile(QByteArray("\xED\xA0\x80")), U("\u00ED\u00A0\u20AC"));
    // A truncated sequence at the end is not valid either.
    EXPECT_EQ(DecodeTextFile(QByteArray("a\xE2\x82")), U("a\u00E2\u201A"));
    EXPECT_EQ(DecodeTextFile(QByteArray("\xE2\x82\xAC \xF0\x9F\x98\x80")), U("\u20AC \U0001F600"));
    // Bytes that Windows-1252 leaves unassigned decode to the code points of the same number.
    EXPECT_EQ(DecodeTextFile(QByteArray("\x81\x8D\x8F\x90\x9D")), U("\u0081\u008D\u008F\u0090\u009D"));
}

TEST(DecodeTextFile, DropsEveryLeadingByteOrderMark)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    // Any number of leading marks is removed before the encoding is judged, so Windows-1252 bytes
    // after them still decode; a mark inside the text stays as U+FEFF.
    const Case cases[] = {
        {"one mark", "\xEF\xBB\xBFpear", U("pear")},
        {"two marks", "\xEF\xBB\xBF\xEF\xBB\xBFpear", U("pear")},
        {"three marks", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBFpear", U("pear")},
        {"only marks", "\xEF\xBB\xBF\xEF\xBB\xBF", QString()},
        {"a mark inside the text stays",
         "pe\xEF\xBB\xBF"
         "ar",
         U("pe\uFEFFar")},
        {"a mark before bytes of Windows-1252",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "caf\xE9",
         U("caf\u00E9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeTextFile(c.bytes), c.text);
    }
}
