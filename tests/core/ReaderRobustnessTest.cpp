// SPDX-License-Identifier: MIT
// Mutated study files through every reader: a clear message or a study that writes back and reads again the
// same.
#include "core/uCommonObjects.h"
#include "core/uConsensusData.h"
#include "core/uConsensusReader.h"
#include "core/uFLFileReader.h"
#include "core/uFreelists.h"
#include "core/uFreelistsReader.h"
#include "core/uFreelistsStats.h"
#include "core/uLogSink.h"
#include "core/uPSFileReader.h"
#include "core/uPilesorts.h"
#include "core/uPilesortsReader.h"
#include "core/uTextReader.h"

#include "common/Mutations.h"
#include "common/StudyRoad.h"
#include "common/TestSupport.h"

namespace {

/// Mutants per source file: enough to meet every kind of edit many times, few enough for a sanitizer build.
constexpr int MutantCount = 300;

// The mutant's bytes go to the scratch file, and the path `Write` returns is loaded as a pile-sort
// study. A non-zero code must come with a clear message. A study that loads goes on to
// `FollowLoadedStudy`.
void ReadAsPilesorts(const TMutant& mutant, TScratchFile& scratch)
{
    // Every failure raised inside this call carries the mutant's name, so a failing edit can be
    // told apart from the hundreds of others run in the same test.
    SCOPED_TRACE(mutant.Name.toStdString());
    TPilesortsObject data;
    const int code = data.LoadFromFile(scratch.Write(mutant.Bytes)).code();
    if (code != 0) {
        ExpectClearMessage(code);
        return;
    }
    FollowLoadedStudy(data, scratch);
}

// This is the same road as `ReadAsPilesorts`, but through the older-file importer, whose
// `LoadFromFile` returns the code as a plain int rather than a status.
void ImportAsOlderFile(const TMutant& mutant, TScratchFile& scratch)
{
    SCOPED_TRACE(mutant.Name.toStdString());
    TPilesortsObject data;
    TPSFileReader reader(data);
    const int code = reader.LoadFromFile(scratch.Write(mutant.Bytes));
    if (code != 0) {
        ExpectClearMessage(code);
        return;
    }
    FollowLoadedStudy(data, scratch);
}

// A code counts as unclear when it has no text or when it maps to the generic unknown-error text,
// so every code the free-list readers return needs a text of its own.
void ExpectClearFreelistsMessage(int code)
{
    const QString text = GetFreelistsErrorText(code);
    EXPECT_FALSE(text.isEmpty()) << "code " << code;
    EXPECT_NE(text, QStringLiteral("Pilesorts: unknown error")) << "code " << code;
}

// Writes the data sections and then the free-list section, in that order. Both the round trip here
// and the reading of repeated byte-order marks compare this text.
QStringList WrittenFreelists(const TFreelistsObject& data)
{
    QStringList lines;
    data.WriteDataSections(lines);
    data.WriteFreelistsSection(lines);
    return lines;
}

/// The free-list road: check, process; written back it must read again, the same when it passed the check.
void FollowLoadedFreelists(TFreelistsObject& data, TScratchFile& scratch)
{
    // The text is taken before the check and processing run, so what is written back is the study
    // as it was read.
    const QStringList written = WrittenFreelists(data);
    const int check = data.CheckIntegrity().code();
    if (check != 0) {
        ExpectClearFreelistsMessage(check);
    } else {
        // Processing runs only when the check passed, and a failure there must still name its
        // cause.
        const int processed = data.Process({}, {}, flsAll).code();
        if (processed != 0) {
            ExpectClearFreelistsMessage(processed);
        }
    }
    TFreelistsObject again;
    // The lines are joined with CR LF, the line ends the study texts here use.
    const QString& path = scratch.Write(written.join(QStringLiteral("\r\n")).toUtf8());
    again.ScanSections(path); // as the workbench does before it reads
    const int reread = again.LoadFromFile(path).code();
    // A study that was read must read again, whatever its check said. On failure the written text
    // is printed, and the rest of this function is skipped.
    ASSERT_EQ(reread, 0) << written.join(QLatin1Char('\n')).toStdString();
    const int checkAgain = again.CheckIntegrity().code();
    // The integrity verdict must agree before and after the round trip. Both codes' texts are
    // printed when it does not.
    EXPECT_EQ(checkAgain == 0, check == 0) << GetFreelistsErrorText(check).toStdString() << " / "
                                           << GetFreelistsErrorText(checkAgain).toStdString();
    // Lines are compared only when the first check passed and the written lines pass
    // `CarriedByDataLanguage`.
    if (check == 0 && CarriedByDataLanguage(written)) {
        ExpectSameLines(WrittenFreelists(again), written);
    }
}

// The mutant is written once, and its path is both scanned and loaded, so both steps see the same
// file.
void ReadAsFreelists(const TMutant& mutant, TScratchFile& scratch)
{
    SCOPED_TRACE(mutant.Name.toStdString());
    TFreelistsObject data;
    const QString& path = scratch.Write(mutant.Bytes);
    data.ScanSections(path); // as the workbench does before it reads
    const int code = data.LoadFromFile(path).code();
    if (code != 0) {
        ExpectClearFreelistsMessage(code);
        return;
    }
    FollowLoadedFreelists(data, scratch);
}

// This is the free-list counterpart of `ImportAsOlderFile`, through `TFLFileReader`.
void ImportAsOlderFreelists(const TMutant& mutant, TScratchFile& scratch)
{
    SCOPED_TRACE(mutant.Name.toStdString());
    TFreelistsObject data;
    TFLFileReader reader(data);
    const int code = reader.LoadFromFile(scratch.Write(mutant.Bytes));
    if (code != 0) {
        ExpectClearFreelistsMessage(code);
        return;
    }
    FollowLoadedFreelists(data, scratch);
}

// A consensus data file is not written back. A failure must carry a non-empty error text in its
// own status, and a success must report a non-negative stopping line.
void ReadAsConsensusData(const TMutant& mutant, TScratchFile& scratch)
{
    SCOPED_TRACE(mutant.Name.toStdString());
    TConsensusObject data;
    TConsensusReader reader(data);
    const TStatus read = reader.LoadFromFile(scratch.Write(mutant.Bytes));
    const int code = read.code();
    if (code != 0) {
        EXPECT_FALSE(read.error().isEmpty());
        return;
    }
    EXPECT_GE(reader.StoppedAtLine(), 0);
}

/// Reads the whole text line by line and character by character; every call must move on.
void ScanAsText(const TMutant& mutant)
{
    SCOPED_TRACE(mutant.Name.toStdString());
    // Decoding never yields more characters than there were bytes, and it never leaves a NUL
    // character in the text.
    const QString text = DecodeTextFile(mutant.Bytes);
    EXPECT_LE(text.size(), mutant.Bytes.size());
    EXPECT_FALSE(text.contains(QChar(u'\0')));

    TTextReader lines;
    lines.OpenText(text);
    qsizetype steps = 0;
    QString joined;
    // The cap of one call more than the text's length ends the loop even if `ReadLine` stops
    // moving. A stuck reader then fails the `AtEnd` check instead of hanging. For example, a text
    // of 5 characters allows at most 6 calls.
    while (!lines.AtEnd() && steps <= text.size()) {
        joined += lines.ReadLine() + QLatin1Char('\n');
        ++steps;
    }
    EXPECT_TRUE(lines.AtEnd()) << "ReadLine stopped moving";
    // Line ends fold, nothing else is lost.
    QString plain = text;
    // All CR and LF are dropped from the text, and only the added LF from the joined lines. For
    // example, "a\r\nb" gives "ab" on both sides, so every other character must come back in
    // order.
    plain.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    joined.remove(QLatin1Char('\n'));
    EXPECT_EQ(joined, plain);

    TTextReader chars;
    chars.OpenText(text);
    steps = 0;
    while (!chars.AtEnd() && steps <= text.size()) {
        chars.NextChar();
        ++steps;
    }
    EXPECT_TRUE(chars.AtEnd());
    // Once at the end, `NextChar` keeps returning NUL rather than reading past the text.
    EXPECT_EQ(chars.NextChar(), QChar(u'\0'));
}

/// A small study: every byte offset of it is a truncation the reader must take.
const char* const SmallStudy =
    "*title\r\nTiny \"study\"\r\n*item data\r\nid name\r\n1 apple\r\n2 \"green pear\"\r\n"
    "3 fig\r\n*respondent data\r\nid sex\r\nr1 f\r\nr2 m\r\nr3 f\r\n*pilesorts\r\n"
    "respondent r1\r\n1 2\r\n3\r\nrespondent r2\r\npile label Sweet\r\n1 2 3\r\n"
    "respondent r3\r\n1\r\nnopile\r\n2 3\r\n";

// This is the older pile-sort file used by both the pile-sort reader and the older-file importer,
// mutated and cut at every byte.
const char* const SmallOlderFile =
    "dl n=3\nlabels:\nApple\nGreen pear\nfig\ndata:\n#r1\n1 2 ; sweet\n3\n#r2\n1 2 3\n";

// This free-list study is short enough that cutting it at every byte stays cheap. It is also the
// free-list counterpart of `SmallStudy`.
const char* const SmallFreelists = "*title\r\nTiny lists\r\n*respondent data\r\nid sex\r\nr1 f\r\nr2 m\r\n"
                                   "*freelists\r\nrespondent r1\r\napple\r\n\"green pear\"\r\nfig\r\n"
                                   "respondent r2\r\nfig\r\napple\r\n";

// Reads a named file from the example data folder, as raw bytes for the mutator.
QByteArray Example(const char* name)
{
    return ReadFileBytes(ExampleDataPath(QString::fromUtf8(name)));
}

} // namespace

// 200 mutants come from the larger example study (300 × 2 / 3) and 300 from the small one.
TEST(ReaderRobustness, MutatedPileSortStudiesGiveAMessageOrReadBackTheSame)
{
    TCaptureLogSink log;
    TScratchFile scratch;
    for (const TMutant& mutant : TMutator(Example("animals.txt"), 20261214).Take(MutantCount * 2 / 3)) {
        ReadAsPilesorts(mutant, scratch);
    }
    for (const TMutant& mutant : TMutator(QByteArray(SmallStudy), 7).Take(MutantCount)) {
        ReadAsPilesorts(mutant, scratch);
    }
}

// `SmallStudy` is cut at every byte offset, and each cut is read as its own mutant.
TEST(ReaderRobustness, PileSortStudyCutAtEveryByte)
{
    TCaptureLogSink log;
    TScratchFile scratch;
    for (const TMutant& mutant : TMutator::Truncations(QByteArray(SmallStudy))) {
        ReadAsPilesorts(mutant, scratch);
    }
}

TEST(ReaderRobustness, OtherStudiesThroughThePileSortReader)
{
    // A free-list study, a consensus data file and an older pile-sort file are no pile-sort study; the reader
    // must still give a message or a study that writes back.
    TCaptureLogSink log;
    TScratchFile scratch;
    // Each of the three foreign sources gives 100 mutants (300 / 3).
    for (const TMutant& mutant : TMutator(Example("fruits_freelists.txt"), 11).Take(MutantCount / 3)) {
        ReadAsPilesorts(mutant, scratch);
    }
    for (const TMutant& mutant :
         TMutator(ReadFileBytes(TestDataPath(QStringLiteral("core/uConsensusReader/study.txt"))), 12)
             .Take(MutantCount / 3)) {
        ReadAsPilesorts(mutant, scratch);
    }
    for (const TMutant& mutant : TMutator(QByteArray(SmallOlderFile), 13).Take(MutantCount / 3)) {
        ReadAsPilesorts(mutant, scratch);
    }
}

// This takes four sources: the small older file, a larger one from the test data, every truncation
// of the small file, and 100 mutants of a current study, which is no older file at all.
TEST(ReaderRobustness, MutatedOlderPileSortFilesGiveAMessageOrReadBackTheSame)
{
    TCaptureLogSink log;
    TScratchFile scratch;
    for (const TMutant& mutant : TMutator(QByteArray(SmallOlderFile), 21).Take(MutantCount)) {
        ImportAsOlderFile(mutant, scratch);
    }
    for (const TMutant& mutant :
         TMutator(ReadFileBytes(TestDataPath(QStringLiteral("core/uPSFileReader/fruit.ps"))), 22)
             .Take(MutantCount)) {
        ImportAsOlderFile(mutant, scratch);
    }
    for (const TMutant& mutant : TMutator::Truncations(QByteArray(SmallOlderFile))) {
        ImportAsOlderFile(mutant, scratch);
    }
    for (const TMutant& mutant : TMutator(Example("animals.txt"), 23).Take(MutantCount / 3)) {
        ImportAsOlderFile(mutant, scratch);
    }
}

// This covers the example free-list study, every cut of `SmallFreelists`, and 100 mutants of a
// pile-sort study read as free lists.
TEST(ReaderRobustness, MutatedFreeListStudiesGiveAMessageOrReadBackTheSame)
{
    TCaptureLogSink log;
    TScratchFile scratch;
    for (const TMutant& mutant : TMutator(Example("fruits_freelists.txt"), 71).Take(MutantCount)) {
        ReadAsFreelists(mutant, scratch);
    }
    for (const TMutant& mutant : TMutator::Truncations(QByteArray(SmallFreelists))) {
        ReadAsFreelists(mutant, scratch);
    }
    for (const TMutant& mutant : TMutator(Example("animals.txt"), 72).Take(MutantCount / 3)) {
        ReadAsFreelists(mutant, scratch);
    }
}

// The same older free-list file is both mutated and cut at every byte.
TEST(ReaderRobustness, MutatedOlderFreeListFilesGiveAMessageOrReadBackTheSame)
{
    TCaptureLogSink log;
    TScratchFile scratch;
    const QByteArray lists = ReadFileBytes(TestDataPath(QStringLiteral("core/uFLFileReader/lists.fl")));
    for (const TMutant& mutant : TMutator(lists, 81).Take(MutantCount)) {
        ImportAsOlderFreelists(mutant, scratch);
    }
    for (const TMutant& mutant : TMutator::Truncations(lists)) {
        ImportAsOlderFreelists(mutant, scratch);
    }
}

// This covers the consensus test study, mutated and cut at every byte, plus 100 mutants of a
// pile-sort study fed to the consensus reader.
TEST(ReaderRobustness, MutatedConsensusDataFilesAreReadWithoutHarm)
{
    TCaptureLogSink log;
    TScratchFile scratch;
    const QByteArray study = ReadFileBytes(TestDataPath(QStringLiteral("core/uConsensusReader/study.txt")));
    for (const TMutant& mutant : TMutator(study, 31).Take(MutantCount)) {
        ReadAsConsensusData(mutant, scratch);
    }
    for (const TMutant& mutant : TMutator::Truncations(study)) {
        ReadAsConsensusData(mutant, scratch);
    }
    for (const TMutant& mutant : TMutator(Example("animals.txt"), 32).Take(MutantCount / 3)) {
        ReadAsConsensusData(mutant, scratch);
    }
}

// These tests only scan text and call no study reader.
TEST(ReaderRobustness, MutatedTextsAreScannedToTheirEnd)
{
    for (const TMutant& mutant : TMutator(Example("animals.txt"), 41).Take(MutantCount)) {
        ScanAsText(mutant);
    }
    for (const TMutant& mutant : TMutator::Truncations(QByteArray(SmallStudy))) {
        ScanAsText(mutant);
    }
}

namespace {

/// What a reader made of a file, as text to compare: its result and the study written back.
using TReadFile = QStringList (*)(const QString& path);

// The result code comes first, then the study written back, so two reads compare equal only when
// both the code and the study match.
QStringList ReadPileSortText(const QString& path)
{
    TPilesortsObject data;
    const int code = data.LoadFromFile(path).code();
    return QStringList{QString::number(code)} + WrittenText(data);
}

// Same as `ReadPileSortText`, through the older-file importer.
QStringList ImportOlderPileSortFile(const QString& path)
{
    TPilesortsObject data;
    TPSFileReader reader(data);
    const int code = reader.LoadFromFile(path);
    return QStringList{QString::number(code)} + WrittenText(data);
}

// The path is scanned before loading, as on the free-list roads above.
QStringList ReadFreeListText(const QString& path)
{
    TFreelistsObject data;
    data.ScanSections(path);
    const int code = data.LoadFromFile(path).code();
    return QStringList{QString::number(code)} + WrittenFreelists(data);
}

// Same as `ReadFreeListText`, through `TFLFileReader`.
QStringList ImportOlderFreeListFile(const QString& path)
{
    TFreelistsObject data;
    TFLFileReader reader(data);
    const int code = reader.LoadFromFile(path);
    return QStringList{QString::number(code)} + WrittenFreelists(data);
}

// The list holds the code, the title, the data sections, and then each matrix row joined by
// spaces.
QStringList ReadConsensusDataFile(const QString& path)
{
    TConsensusObject data;
    TConsensusReader reader(data);
    QStringList read{QString::number(reader.LoadFromFile(path).code()), data.Title};
    QStringList tables;
    data.WriteDataSections(tables);
    read += tables;
    for (int row = 0; row < data.ConsensusData.Matrix.RowCount(); ++row) {
        read << data.ConsensusData.Matrix.GetRow(row).join(QLatin1Char(' '));
    }
    return read;
}

} // namespace

/// A byte-order mark marks the encoding and holds no data: a file that starts with it more than once (one
/// editor saving over another's mark) reads as the same file with it once, with every reader.
TEST(ReaderRobustness, RepeatedByteOrderMarksReadAsOne)
{
    // Each case pairs a reader with a text that must read without error and with the file name the
    // scratch file is given for it.
    struct Case
    {
        const char* name;
        const char* fileName;
        TReadFile read;
        QByteArray text;
    };
    const Case cases[] = {
        {"pile-sort study", "study.txt", ReadPileSortText,
         "*title\r\nFruit\r\n*item data\r\nid\r\n1\r\n2\r\n*respondent data\r\nid\r\nr1\r\n"
         "*pilesorts\r\nrespondent r1\r\npile 1: 1 2\r\n"},
        {"older pile-sort file", "study.ps", ImportOlderPileSortFile,
         "DL n=3\r\nlabels:\r\napple\r\npear\r\nlemon\r\ndata:\r\n#ann\r\n1 2\r\n3\r\n"},
        {"free-list study", "lists.txt", ReadFreeListText,
         "*title\r\nFruit\r\n*respondent data\r\nid\r\nr1\r\n*freelists\r\nrespondent r1\r\napple\r\n"},
        {"older free-list file", "lists.fl", ImportOlderFreeListFile, "#ann\r\napple\r\npear\r\n"},
        {"consensus data", "aaa.txt", ReadConsensusDataFile,
         "*title Small\r\n*items\r\nid\r\n1\r\n2\r\n*resps\r\nid\r\nr1\r\nr2\r\n*consensus data\r\n"
         "   1 2\r\nr1 1 0\r\nr2 0 1\r\n"},
    };
    // These are the three bytes of the UTF-8 byte-order mark.
    const QByteArray mark("\xEF\xBB\xBF");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScratchFile scratch(QString::fromLatin1(c.fileName));
        const QStringList once = c.read(scratch.Write(mark + c.text));
        // A text with one mark must read with code 0. This makes sure the comparisons below are
        // made against a successful read.
        EXPECT_EQ(once.first(), QStringLiteral("0")) << once.join(QLatin1Char('\n')).toStdString();
        // Two marks, three marks and no mark must each give exactly the code and written text of
        // the one-mark read.
        EXPECT_EQ(c.read(scratch.Write(mark + mark + c.text)), once);
        EXPECT_EQ(c.read(scratch.Write(mark + mark + mark + c.text)), once);
        EXPECT_EQ(c.read(scratch.Write(c.text)), once);
    }
}
