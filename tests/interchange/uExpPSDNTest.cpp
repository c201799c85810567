// SPDX-License-Identifier: MIT
#include "interchange/uExpPSDN.h"

#include "core/uLogSink.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString Fixture(const char* name)
{
    return TestDataPath(QStringLiteral("interchange/uExpPSDN/") + QLatin1String(name));
}

QString Lines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text += line + QStringLiteral("\r\n");
    }
    return text;
}

/// \brief Records the status texts the operations set.
class TTestHost : public IDyNetHost
{
public:
    void SetStatusText(const QString& text) override { StatusTexts << text; }
    QStringList StatusTexts;
};

} // namespace

TEST(TranslateDyNetML, WritesTheExampleStudyInTheDataLanguage)
{
    const QString file = Fixture("fruit.xml");
    EXPECT_EQ(TranslateDyNetMLText(file), Lines({
                                              QStringLiteral("*title"),
                                              file + QStringLiteral(" Translation"),
                                              QString(),
                                              QStringLiteral("*item data"),
                                              QStringLiteral("ID\tName\tColor"),
                                              QStringLiteral("apple\tApple\tred"),
                                              QStringLiteral("pear\tPear\tgreen"),
                                              QStringLiteral("lemon\tLemon\tyellow"),
                                              QString(),
                                              QStringLiteral("*respondent data"),
                                              QStringLiteral("ID\tAge"),
                                              QStringLiteral("r1\t34"),
                                              QStringLiteral("r2\t51"),
                                              QString(),
                                              QStringLiteral("*pilesorts"),
                                              QString(),
                                              QStringLiteral("respondent r1"),
                                              QStringLiteral("pile label 1: sweet"),
                                              QStringLiteral("pile 1: apple pear"),
                                              QStringLiteral("pile 2: lemon"),
                                              QString(),
                                              QStringLiteral("respondent r2"),
                                              QStringLiteral("pile 1: apple pear lemon"),
                                          }));
}

/// Columns are matched by property name, missing and empty values become "na", values that the data language
/// would split are quoted everywhere (pile lines too), and pile numbers restart with every response.
TEST(TranslateDyNetML, KeepsColumnsAndTokensWhole)
{
    const QString file = Fixture("mixed.xml");
    EXPECT_EQ(TranslateDyNetMLText(file), Lines({
                                              QStringLiteral("*title"),
                                              file + QStringLiteral(" Translation"),
                                              QString(),
                                              QStringLiteral("*item data"),
                                              QStringLiteral("ID\tName\tColor\tSize"),
                                              QStringLiteral("\"a b\"\tna\t\"dark red\"\tna"),
                                              QStringLiteral("\"x;y\"\t\"Ex, why\"\tna\t2"),
                                              QStringLiteral("plain\tPlain\tna\tna"),
                                              QString(),
                                              QStringLiteral("*respondent data"),
                                              QStringLiteral("ID\tAge\tTown"),
                                              QStringLiteral("\"r 1\"\t34\t\"New York\""),
                                              QStringLiteral("r2\tna\tna"),
                                              QStringLiteral("r3\tna\tOslo"),
                                              QString(),
                                              QStringLiteral("*pilesorts"),
                                              QString(),
                                              QStringLiteral("respondent \"r 1\""),
                                              QStringLiteral("pile label 1: sweet things"),
                                              QStringLiteral("pile 1: \"a b\" \"x;y\""),
                                              QStringLiteral("pile label 2: empty but named"),
                                              QStringLiteral("pile 3: "),
                                              QStringLiteral("pile 1: plain"),
                                              QString(),
                                              QStringLiteral("respondent r2"),
                                              QString(),
                                              QStringLiteral("respondent r3"),
                                          }));
}

TEST(TranslateDyNetML, MetaMatrixWithoutQuestionsOrNodesKeepsTheHeaderPlaces)
{
    const QString file = Fixture("emptymeta.xml");
    EXPECT_EQ(TranslateDyNetMLText(file),
              Lines({QStringLiteral("*title"), file + QStringLiteral(" Translation"), QString(),
                     QStringLiteral("*item data"), QString(), QString(), QStringLiteral("*respondent data"),
                     QString(), QString(), QStringLiteral("*pilesorts")}));
}

TEST(TranslateDyNetML, WritesATemporaryFileOutsideTheCurrentFolder)
{
    TCaptureLogSink log;
    TTestHost host;
    const QString cwdBefore = QDir::currentPath();
    const QStringList filesBefore = QDir().entryList(QDir::Files);

    auto translated = TranslateDyNetML(Fixture("fruit.xml"), host);
    ASSERT_TRUE(translated.ok());
    ASSERT_NE(translated.value(), nullptr);
    const QString name = translated.value()->fileName();
    EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    const QByteArray bytes = ReadFileBytes(name);
    EXPECT_TRUE(bytes.startsWith("*title\r\n"));
    EXPECT_EQ(QString::fromUtf8(bytes), TranslateDyNetMLText(Fixture("fruit.xml")));
    EXPECT_EQ(host.StatusTexts, (QStringList{QStringLiteral("Translating DyNetML..."), QString()}));
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(QDir().entryList(QDir::Files), filesBefore);

    // The file goes when the caller is done with it.
    translated.value().reset();
    EXPECT_FALSE(QFileInfo::exists(name));
}

TEST(TranslateDyNetML, DocumentsThatGiveNothingAreLoggedAndWriteNoFile)
{
    const char* const files[] = {"nometa.xml", "no-such-file.xml", "../DNComp/malformed.xml",
                                 "../DNComp/wrongroot.xml"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        TCaptureLogSink log;
        TTestHost host;
        const auto translated = TranslateDyNetML(Fixture(name), host);
        ASSERT_TRUE(translated.ok());
        EXPECT_EQ(translated.value(), nullptr);
        EXPECT_EQ(log.lines(), QStringList{QString::fromLatin1(DyNetInvalidFormatMessage)});
        EXPECT_TRUE(log.shown());
        EXPECT_EQ(host.StatusTexts, (QStringList{QStringLiteral("Translating DyNetML..."), QString()}));
    }
}
