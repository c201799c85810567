// SPDX-License-Identifier: MIT
// Mutated study files through every reader: a clear message or a study that writes back and reads again the
// same.
#include "core/uCommonObjects.h"
#include "core/uConsensusData.h"
#include "core/uConsensusReader.h"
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

void ReadAsPilesorts(const TMutant& mutant, TScratchFile& scratch)
{
    SCOPED_TRACE(mutant.Name.toStdString());
    TPilesortsObject data;
    const int code = data.LoadFromFile(scratch.Write(mutant.Bytes));
    if (code != 0) {
        ExpectClearMessage(code);
        return;
    }
    FollowLoadedStudy(data, scratch);
}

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

void ReadAsConsensusData(const TMutant& mutant, TScratchFile& scratch)
{
    SCOPED_TRACE(mutant.Name.toStdString());
    TConsensusObject data;
    TConsensusReader reader(data);
    const int code = reader.LoadFromFile(scratch.Write(mutant.Bytes));
    if (code != 0) {
        EXPECT_FALSE(reader.ErrorText().isEmpty());
        return;
    }
    EXPECT_GE(reader.StoppedAtLine(), 0);
}

/// Reads the whole text line by line and character by character; every call must move on.
void ScanAsText(const TMutant& mutant)
{
    SCOPED_TRACE(mutant.Name.toStdString());
    const QString text = DecodeTextFile(mutant.Bytes);
    EXPECT_LE(text.size(), mutant.Bytes.size());
    EXPECT_FALSE(text.contains(QChar(u'\0')));

    TTextReader lines;
    lines.OpenText(text);
    qsizetype steps = 0;
    QString joined;
    while (!lines.AtEnd() && steps <= text.size()) {
        joined += lines.ReadLine() + QLatin1Char('\n');
        ++steps;
    }
    EXPECT_TRUE(lines.AtEnd()) << "ReadLine stopped moving";
    // Line ends fold, nothing else is lost.
    QString plain = text;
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
    EXPECT_EQ(chars.NextChar(), QChar(u'\0'));
}

/// A small study: every byte offset of it is a truncation the reader must take.
const char* const SmallStudy =
    "*title\r\nTiny \"study\"\r\n*item data\r\nid name\r\n1 apple\r\n2 \"green pear\"\r\n"
    "3 fig\r\n*respondent data\r\nid sex\r\nr1 f\r\nr2 m\r\nr3 f\r\n*pilesorts\r\n"
    "respondent r1\r\n1 2\r\n3\r\nrespondent r2\r\npile label Sweet\r\n1 2 3\r\n"
    "respondent r3\r\n1\r\nnopile\r\n2 3\r\n";

const char* const SmallOlderFile =
    "dl n=3\nlabels:\nApple\nGreen pear\nfig\ndata:\n#r1\n1 2 ; sweet\n3\n#r2\n1 2 3\n";

QByteArray Example(const char* name)
{
    return ReadFileBytes(ExampleDataPath(QString::fromUtf8(name)));
}

} // namespace

TEST(ReaderRobustness, MutatedPileSortStudiesGiveAMessageOrReadBackTheSame)
{
    TCaptureLogSink log;
    TScratchFile scratch;
    for (const TMutant& mutant : TMutator(Example("animals.txt"), 20261214).Take(MutantCount)) {
        ReadAsPilesorts(mutant, scratch);
    }
    for (const TMutant& mutant : TMutator(QByteArray(SmallStudy), 7).Take(MutantCount)) {
        ReadAsPilesorts(mutant, scratch);
    }
}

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

TEST(ReaderRobustness, MutatedTextsAreScannedToTheirEnd)
{
    for (const TMutant& mutant : TMutator(Example("animals.txt"), 41).Take(MutantCount)) {
        ScanAsText(mutant);
    }
    for (const TMutant& mutant : TMutator::Truncations(QByteArray(SmallStudy))) {
        ScanAsText(mutant);
    }
}
