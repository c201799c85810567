// SPDX-License-Identifier: MIT
#include "interchange/uExportTrovelFileSystem.h"

#include "core/uLogSink.h"

#include "common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Two labels, "x" and "y", that most tests use both as rows and as columns.
const QStringList XY = {QStringLiteral("x"), QStringLiteral("y")};

/// Answers the overwrite question and records it.
struct TAnswer
{
    // The answer every question gets; set it to false to decline an overwrite.
    bool Yes = true;
    // Every question passed to the callback, in the order asked, so a test can check whether a
    // question was asked and what it said.
    QStringList Questions;
    // The returned function captures this object by pointer, so the TAnswer must outlive every
    // write that can call it.
    TConfirmOverwrite Callback()
    {
        return [this](const QString& question) {
            Questions << question;
            return Yes;
        };
    }
};

} // namespace

// The weekday sits at index 3 of the stamp and counts from Sunday as 1. Friday 3 May 2024 gives 6,
// Sunday 5 May gives 1 and Saturday 4 May gives 7, so the week ends on 7 rather than wrapping to
// 0.
TEST(TrovelDateStamp, CountsSundayAsDayOne)
{
    EXPECT_EQ(TrovelDateStamp(QDate(2024, 5, 3)), (TTrovelStamp{2024, 5, 3, 6, 2})); // a Friday
    EXPECT_EQ(TrovelDateStamp(QDate(2024, 5, 5))[3], 1);                             // Sunday
    EXPECT_EQ(TrovelDateStamp(QDate(2024, 5, 4))[3], 7);                             // Saturday
}

/// The two-dimensional example worked out byte by byte: title "ab", rows and columns "x", "y".
TEST(WriteTrovelFiles, WritesTheGoldenHeaderAndCells)
{
    QTemporaryDir dir;
    TAnswer answer;
    // The folder argument ends in a slash, and the base name "agpm" gets ".##h" for the header
    // file and ".##d" for the cells file. The empty braces give no levels, so the header has two
    // dimensions.
    const TWriteResult written = WriteTrovelFiles(
        dir.path() + QLatin1Char('/'), QStringLiteral("agpm"), TrovelDateStamp(QDate(2024, 5, 3)), 7,
        QStringLiteral("ab"), XY, XY, {}, {QStringLiteral("0.5"), QStringLiteral("-1")}, answer.Callback());
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    EXPECT_TRUE(written.outcome() == TWriteOutcome::Written);
    // The temporary folder starts empty, so there is no existing file to ask about.
    EXPECT_TRUE(answer.Questions.isEmpty());
    EXPECT_EQ(ReadFileBytes(dir.filePath(QStringLiteral("agpm.##h"))),
              QByteArray::fromHex("05444154453A"
                                  "E80705000300060002 00"
                                  "07"
                                  "0200"
                                  "02000200"
                                  "026162"
                                  "0101"
                                  "010078010079010078010079"));
    // Each cell text becomes a four-byte IEEE single in little-endian order, one after another
    // with nothing between: 0.5 is 00 00 00 3F and -1 is 00 00 80 BF.
    EXPECT_EQ(ReadFileBytes(dir.filePath(QStringLiteral("agpm.##d"))),
              QByteArray::fromHex("0000003F000080BF"));
}

// Rows, columns and levels are all given, and each list adds a dimension. The empty title and the
// empty middle level label are accepted and still take their places in the bytes.
TEST(TrovelHeaderBytes, ThreeDimensionsCountEveryPresentList)
{
    const QStringList levels = {QStringLiteral("r1"), QStringLiteral(""), QStringLiteral("r3")};
    // The stamp is given directly as {1, 2, 3, 4, 5}, so this case does not depend on
    // TrovelDateStamp.
    const TResult<QByteArray> header =
        TrovelHeaderBytes({1, 2, 3, 4, 5}, 9, QString(), {QStringLiteral("a")}, XY, levels);
    ASSERT_TRUE(header.ok());
    EXPECT_EQ(header.value(), QByteArray::fromHex("05444154453A"
                                                  "01000200030004000500"
                                                  "09"
                                                  "0300"
                                                  "010002000300"
                                                  "00"
                                                  "010101"
                                                  "010061"
                                                  "010078010079"
                                                  "020072310000020072 33"));
    // Columns only: one dimension, the absent lists leave no trace.
    const TResult<QByteArray> oneDimension = TrovelHeaderBytes({}, 7, QStringLiteral("t"), {}, XY, {});
    // Only the bytes from offset 16 on are compared in this case.
    ASSERT_TRUE(oneDimension.ok());
    EXPECT_EQ(oneDimension.value().mid(16), QByteArray::fromHex("07 0100 0200 0174 01 010078010079"));
}

/// Titles longer than the one-byte length field are cut at a character boundary and logged, never wrapped
/// or refused: a header of 19 bytes and two counts, then the length byte at 23 and the title from 24.
TEST(TrovelHeaderBytes, CutsTitlesToTheirLengthFieldAtCharacterBoundaries)
{
    // One title to write, the bytes expected to reach the file, and whether a warning should be
    // logged.
    struct Case
    {
        const char* name;
        QString title;
        QByteArray expected;
        bool logged;
    };
    const QByteArray t255(255, 't');
    // U+00C4 is two UTF-8 bytes, U+1F600 four (a surrogate pair in the text).
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // UTF-8 byte lengths decide each cut. 128 copies of U+00C4 make 256 bytes, and stopping at 255
    // would end inside a character, so 127 characters (254 bytes) stay. 253 't' plus the four-byte
    // emoji make 257 bytes; the emoji cannot fit in the two bytes left, so only the 't's stay. 251
    // 't' plus the emoji make exactly 255 bytes, so only the trailing "x" is dropped.
    const Case cases[] = {
        {"255 bytes are written whole", QString(255, QLatin1Char('t')), t255, false},
        {"256 bytes lose the last one", QString(256, QLatin1Char('t')), t255, true},
        {"300 bytes keep 255", QString(300, QLatin1Char('t')), t255, true},
        {"two-byte characters stop at 254", QString(128, QChar(0x00C4)), QString(127, QChar(0x00C4)).toUtf8(),
         true},
        {"a surrogate pair is not split", QString(253, QLatin1Char('t')) + emoji, QByteArray(253, 't'), true},
        {"a surrogate pair that fits stays", QString(251, QLatin1Char('t')) + emoji + QStringLiteral("x"),
         QByteArray(251, 't') + emoji.toUtf8(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sink collects log lines only while it lives, so each case sees only its own warning.
        TCaptureLogSink log;
        const TResult<QByteArray> header = TrovelHeaderBytes({}, 7, c.title, XY, XY, {});
        ASSERT_TRUE(header.ok());
        // The length byte counts the bytes kept, not the characters: 254 in the two-byte case.
        EXPECT_EQ(static_cast<quint8>(header.value().at(23)), c.expected.size());
        EXPECT_EQ(header.value().mid(24, c.expected.size()), c.expected);
        // The labels follow the title directly: the two flag bytes of value 1.
        EXPECT_EQ(header.value().mid(24 + c.expected.size(), 2), QByteArray("\x01\x01", 2));
        // Exactly one warning is logged for each cut title, and none when the title fits.
        EXPECT_EQ(log.lines().size(), c.logged ? 1 : 0);
        if (c.logged) {
            EXPECT_TRUE(log.lines().value(0).startsWith(QStringLiteral("Warning:  The title \"")));
            EXPECT_TRUE(log.lines().value(0).contains(
                QStringLiteral("the Trovel file holds its first %1 bytes").arg(c.expected.size())));
        }
    }
}

TEST(TrovelHeaderBytes, RefusesCountsThatDoNotFitTheirFields)
{
    struct Case
    {
        const char* name;
        QString title;
        QStringList rows;
    };
    QStringList manyLabels;
    // 32768 one-letter labels, one more than a count field accepts.
    for (int label = 0; label < 32768; ++label) {
        manyLabels << QStringLiteral("l");
    }
    // The number of labels and the byte length of a single label are both checked against the same
    // limit.
    const Case refused[] = {
        {"32768 labels", QStringLiteral("t"), manyLabels},
        {"label of 32768 bytes", QStringLiteral("t"), {QString(32768, QLatin1Char('l'))}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(TrovelHeaderBytes({}, 7, c.title, c.rows, XY, {}).ok());
    }
    // Dropping one label leaves 32767, and a 32767-byte column label is accepted too, so the limit
    // is inclusive.
    manyLabels.removeLast();
    EXPECT_TRUE(
        TrovelHeaderBytes({}, 7, QStringLiteral("t"), manyLabels, {QString(32767, QLatin1Char('l'))}, {})
            .ok());
}

TEST(TrovelCellValue, ReadsDecimalTextsInTheCLocale)
{
    struct Case
    {
        const char* name;
        const char* text;
        float expected;
    };
    // Blanks and tabs around the text are stripped, and a leading plus and an exponent are
    // allowed. Text that is no number, a decimal comma, "inf" and the underflowing "1e-400" all
    // come back as 0 without an error.
    const Case cases[] = {
        {"plain", "0.5", 0.5f},
        {"blanks around", " 2 ", 2.0f},
        {"tab and plus", "\t+1.25", 1.25f},
        {"exponent", "-1.5e2", -150.0f},
        {"missing value marker", "1e38", 1e38f},
        {"decimal comma is no number", "0,5", 0.0f},
        {"word", "abc", 0.0f},
        {"empty", "", 0.0f},
        {"na", "na", 0.0f},
        {"infinity text", "inf", 0.0f},
        {"below the smallest double", "1e-400", 0.0f},
        {"two signs", "+-1", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TResult<float> value = TrovelCellValue(QString::fromLatin1(c.text));
        ASSERT_TRUE(value.ok());
        EXPECT_EQ(value.value(), c.expected);
    }
    // A number that parses but lies outside the range of a single (about ±3.4e38), or outside the
    // range of a double like 1e400, fails instead of being clamped or zeroed.
    EXPECT_FALSE(TrovelCellValue(QStringLiteral("1e39")).ok());
    EXPECT_FALSE(TrovelCellValue(QStringLiteral("-4e38")).ok());
    EXPECT_FALSE(TrovelCellValue(QStringLiteral("1e400")).ok());
}

TEST(WriteTrovelFiles, OverflowWritesNothingAndKeepsTheOldDataset)
{
    QTemporaryDir dir;
    const QString base = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(WriteFileBytes(base + QStringLiteral("m.##h"), "old header"));
    ASSERT_TRUE(WriteFileBytes(base + QStringLiteral("m.##d"), "old data"));
    TAnswer answer;
    // One cell out of range, 1e39, makes the whole write fail, and neither file is replaced.
    const TWriteResult written =
        WriteTrovelFiles(base, QStringLiteral("m"), {}, 7, QStringLiteral("t"), XY, XY, {},
                         {QStringLiteral("1"), QStringLiteral("1e39")}, answer.Callback());
    EXPECT_FALSE(written.ok());
    EXPECT_EQ(ReadFileBytes(base + QStringLiteral("m.##h")), QByteArray("old header"));
    EXPECT_EQ(ReadFileBytes(base + QStringLiteral("m.##d")), QByteArray("old data"));
}

TEST(WriteTrovelFiles, AsksBeforeReplacingAnExistingHeader)
{
    QTemporaryDir dir;
    const QString base = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(WriteFileBytes(base + QStringLiteral("m.##h"), "old header"));
    TAnswer answer;
    // The same write is tried twice on one folder: declined first, then accepted.
    answer.Yes = false;
    const TWriteResult declined = WriteTrovelFiles(base, QStringLiteral("m"), {}, 7, QStringLiteral("t"), XY,
                                                   XY, {}, {QStringLiteral("1")}, answer.Callback());
    // A declined overwrite is no error, but its outcome is not Written. The old header stays and
    // no data file is created.
    ASSERT_TRUE(declined.ok());
    EXPECT_FALSE(declined.outcome() == TWriteOutcome::Written);
    // The question is asked exactly once, and it names the full path of the header.
    EXPECT_EQ(answer.Questions,
              QStringList{base + QStringLiteral("m.##h already exists. Do you wish to overwrite ?")});
    EXPECT_EQ(ReadFileBytes(base + QStringLiteral("m.##h")), QByteArray("old header"));
    EXPECT_FALSE(QFile::exists(base + QStringLiteral("m.##d")));

    answer.Yes = true;
    const TWriteResult replaced = WriteTrovelFiles(base, QStringLiteral("m"), {}, 7, QStringLiteral("t"), XY,
                                                   XY, {}, {QStringLiteral("1")}, answer.Callback());
    ASSERT_TRUE(replaced.ok());
    EXPECT_TRUE(replaced.outcome() == TWriteOutcome::Written);
    EXPECT_EQ(ReadFileBytes(base + QStringLiteral("m.##h")).left(6), QByteArray("\x05"
                                                                                "DATE:"));
    // With the answer yes, both files are written, and the one cell "1" becomes 00 00 80 3F.
    EXPECT_EQ(ReadFileBytes(base + QStringLiteral("m.##d")), QByteArray::fromHex("0000803F"));
}

TEST(WriteTrovelFiles, WithoutCellsWritesOnlyTheHeader)
{
    QTemporaryDir dir;
    const QString base = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(WriteFileBytes(base + QStringLiteral("m.##d"), "old data"));
    TAnswer answer;
    // An empty cell list writes the header only; the old ".##d" file is neither removed nor
    // replaced.
    const TWriteResult written = WriteTrovelFiles(base, QStringLiteral("m"), {}, 7, QStringLiteral("t"), XY,
                                                  XY, {}, {}, answer.Callback());
    ASSERT_TRUE(written.ok());
    EXPECT_TRUE(QFile::exists(base + QStringLiteral("m.##h")));
    EXPECT_EQ(ReadFileBytes(base + QStringLiteral("m.##d")), QByteArray("old data"));
}

TEST(WriteTrovelFiles, AFolderThatCannotBeWrittenFails)
{
    QTemporaryDir dir;
    TAnswer answer;
    // The folder does not exist, so the write fails and reports a message.
    const TWriteResult written =
        WriteTrovelFiles(dir.path() + QStringLiteral("/missing/"), QStringLiteral("m"), {}, 7,
                         QStringLiteral("t"), XY, XY, {}, {QStringLiteral("1")}, answer.Callback());
    EXPECT_FALSE(written.ok());
    EXPECT_FALSE(written.error().isEmpty());
}
