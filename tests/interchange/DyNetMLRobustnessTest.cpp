// SPDX-License-Identifier: MIT
// Mutated DyNetML documents: loaded, saved, translated into the data language and merged into, without harm.
#include "interchange/DNComp.h"
#include "interchange/uExpPSDN.h"

#include "core/uLogSink.h"
#include "core/uPilesorts.h"

#include "common/Mutations.h"
#include "common/StudyRoad.h"
#include "common/TestSupport.h"

namespace {

/// Mutants per source document: every kind of edit many times, few enough for a sanitizer build.
constexpr int MutantCount = 200;

class TQuietHost : public IDyNetExportHost
{
public:
    void SetStatusText(const QString&) override {}
    void ShowMessage(const QString& text) override { Messages << text; }
    QString ChooseExportFile() override { return QString(); }
    TDyNetExistingFileChoice ChooseOverwriteOrInsert() override { return TDyNetExistingFileChoice::Cancel; }

    QStringList Messages;
};

QByteArray Fixture(const char* name)
{
    return ReadFileBytes(TestDataPath(QString::fromUtf8(name)));
}

QStringList ContentLines(const QByteArray& document)
{
    return QString::fromUtf8(document).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

/// Loads the document from the bytes and saves it again.
TResult<QByteArray> Resave(const QByteArray& bytes)
{
    TScratchFile copy(QStringLiteral("saved.xml"));
    TDNSystem document;
    const TStatus loaded = document.LoadFromFile(copy.Write(bytes));
    if (!loaded.ok()) {
        return TResult<QByteArray>::Failure(loaded.error());
    }
    return document.SaveToBytes();
}

/// Loads the document; a loaded one saves, and the saved bytes load and save again. The tidy pass of a save
/// drops elements left without attributes and content (an item whose only value was empty, then a pile left
/// empty by that), so the document settles after two saves; from then on it must stay the same.
void LoadAndSave(const QString& path)
{
    TDNSystem document;
    const TStatus loaded = document.LoadFromFile(path);
    if (!loaded.ok()) {
        EXPECT_FALSE(loaded.error().isEmpty());
        EXPECT_FALSE(document.Active());
        return;
    }
    const TResult<QByteArray> saved = document.SaveToBytes();
    ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
    const TResult<QByteArray> second = Resave(saved.value());
    ASSERT_TRUE(second.ok()) << second.error().toStdString();
    const TResult<QByteArray> third = Resave(second.value());
    ASSERT_TRUE(third.ok()) << third.error().toStdString();
    ExpectSameLines(ContentLines(third.value()), ContentLines(second.value()));
}

/// Translates the document; the text is a study that the workbench loads, checks, processes and writes back.
void Translate(const QString& path)
{
    const QString text = TranslateDyNetMLText(path);
    if (text.isEmpty()) {
        return;
    }
    TScratchFile translated(QStringLiteral("translated.txt"));
    TPilesortsObject data;
    const int code = data.LoadFromFile(translated.Write(text.toUtf8())).code();
    if (code != 0) {
        ExpectClearMessage(code);
        return;
    }
    FollowLoadedStudy(data, translated);
}

/// Merges a small study into the document: refused with a message and the file untouched, or written so that
/// it loads again.
void MergeInto(const QString& path, const TPilesortsObject& study)
{
    const QByteArray before = ReadFileBytes(path);
    TQuietHost host;
    const TDyNetExportTitles titles{study.Title, QStringLiteral("OLM Pilesorts"),
                                    QStringLiteral("01/02/2026 10:00:00")};
    const TWriteResult merged =
        InsertIntoDyNetML(study.Pilesorts.Respondents, study.Respondents, study.Items, path, titles, host);
    if (!merged.ok()) {
        EXPECT_FALSE(merged.error().isEmpty());
        EXPECT_EQ(ReadFileBytes(path), before);
        return;
    }
    if (merged.outcome() != TWriteOutcome::Written) {
        EXPECT_FALSE(host.Messages.isEmpty());
        EXPECT_EQ(ReadFileBytes(path), before);
        return;
    }
    TDNSystem document;
    EXPECT_TRUE(document.LoadFromFile(path).ok());
    EXPECT_FALSE(TranslateDyNetMLText(path).isEmpty());
}

void FollowDocument(const TMutant& mutant, TScratchFile& scratch, const TPilesortsObject* merge)
{
    SCOPED_TRACE(mutant.Name.toStdString());
    const QString& path = scratch.Write(mutant.Bytes);
    LoadAndSave(path);
    Translate(path);
    if (merge != nullptr) {
        MergeInto(path, *merge);
    }
}

const char* const Sources[] = {"interchange/uExpPSDN/fruit.xml", "interchange/uExpPSDN/mixed.xml",
                               "interchange/DNComp/full.xml"};

} // namespace

TEST(DyNetMLRobustness, MutatedDocumentsLoadSaveAndTranslateWithoutHarm)
{
    TCaptureLogSink log;
    TScratchFile scratch(QStringLiteral("document.xml"));
    unsigned seed = 51;
    for (const char* source : Sources) {
        SCOPED_TRACE(source);
        for (const TMutant& mutant : TMutator(Fixture(source), seed++).Take(MutantCount)) {
            FollowDocument(mutant, scratch, nullptr);
        }
    }
}

TEST(DyNetMLRobustness, MergingIntoMutatedDocumentsRefusesOrWritesWhole)
{
    TCaptureLogSink log;
    TPilesortsObject study;
    ASSERT_EQ(study.LoadFromFile(TestDataPath(QStringLiteral("interchange/uExpPSDN/fruit.txt"))).code(), 0);
    ASSERT_EQ(study.CheckIntegrity().code(), 0);
    TScratchFile scratch(QStringLiteral("document.xml"));
    for (const TMutant& mutant : TMutator(Fixture("interchange/uExpPSDN/fruit.xml"), 61).Take(MutantCount)) {
        FollowDocument(mutant, scratch, &study);
    }
}

TEST(DyNetMLRobustness, DocumentCutAtEveryByte)
{
    TCaptureLogSink log;
    TScratchFile scratch(QStringLiteral("document.xml"));
    for (const TMutant& mutant : TMutator::Truncations(Fixture("interchange/uExpPSDN/fruit.xml"))) {
        FollowDocument(mutant, scratch, nullptr);
    }
}
