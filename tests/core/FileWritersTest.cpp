// SPDX-License-Identifier: MIT
// Every file the programs write goes through the save route (core/uStagedFile): a writer that opens a file
// anywhere else is a save that a full disk or a kill can leave broken, so the sources are read for one.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

/// The folders of the programs' sources, from the repository's root.
const QStringList SourceFolders = {QStringLiteral("apps"),        QStringLiteral("core"),
                                   QStringLiteral("interchange"), QStringLiteral("network"),
                                   QStringLiteral("pilesorts"),   QStringLiteral("freelists"),
                                   QStringLiteral("platform")};

/// The places that may open a file for writing, each a unit (header and source) or a folder, with why.
const QMap<QString, QString> AllowedWriters = {
    {QStringLiteral("core/uStagedFile"), QStringLiteral("the save route itself")},
    {QStringLiteral("platform/"), QStringLiteral("the system's layers the save route stands on")},
    {QStringLiteral("core/ui/uPrintJob"),
     QStringLiteral("a print to a file is drawn into a temporary file of the system's temporary folder, then "
                    "saved through the save route")},
    {QStringLiteral("core/uRegistry"),
     QStringLiteral("the settings store: QSettings writes its own files, and an empty key is a file")},
    {QStringLiteral("core/ui/uExcelExport"),
     QStringLiteral("a new workbook in the system's temporary folder for the spreadsheet program, never a "
                    "file of the user's")},
    {QStringLiteral("interchange/uExpPSDN"),
     QStringLiteral("the DyNetML translation: a temporary file of the system's temporary folder, read as a "
                    "study")},
};

/// Ways of opening a file for writing: Qt's write modes and writers, the C and C++ libraries' and the
/// system's, a printer sent to a file, pictures saved by Qt, temporary files, settings and lock files.
const QRegularExpression& WriterPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(\b(QIODevice|QFile|QFileDevice)::(WriteOnly|ReadWrite|Append|Truncate|NewOnly)\b)"
        R"(|\bQSaveFile\b|\bo?fstream\b|\b(fopen|freopen|fdopen|creat|mkstemp|tmpfile)\s*\()"
        R"(|\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND|TMPFILE)\b|\bsetOutputFileName\b|\bQPdfWriter\b)"
        R"(|\bQImageWriter\b|\.save\(\s*[^)\s]|\bQTemporaryFile\b|\bQTemporaryDir\b|\bworkbook_new\b)"
        R"(|\bQSettings\b|\bQFile::(copy|link)\b|\bQLockFile\b|\bjpeg_stdio_dest\b)"));
    return pattern;
}

/// The writing lines of a source text, comments left out, as "line: text".
QStringList WritingLines(const QString& text)
{
    QStringList found;
    const QStringList lines = text.split(u'\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QString line = lines[index];
        const qsizetype comment = line.indexOf(QStringLiteral("//"));
        if (comment >= 0) {
            line.truncate(comment);
        }
        if (WriterPattern().match(line).hasMatch()) {
            found << QStringLiteral("%1: %2").arg(index + 1).arg(line.trimmed());
        }
    }
    return found;
}

/// The allowed place a source file (a path from the root) belongs to; empty when none.
QString AllowedPlaceOf(const QString& path)
{
    for (auto place = AllowedWriters.cbegin(); place != AllowedWriters.cend(); ++place) {
        const QString& name = place.key();
        const bool folder = name.endsWith(u'/');
        if (folder ? path.startsWith(name)
                   : path == name + QStringLiteral(".cpp") || path == name + QStringLiteral(".h")) {
            return name;
        }
    }
    return QString();
}

} // namespace

TEST(FileWriters, EveryWayOfOpeningAFileForWritingIsSeenAndReadingIsNot)
{
    struct Case
    {
        const char* line;
        bool writes;
    };
    const Case cases[] = {
        {"file.open(QIODevice::WriteOnly | QIODevice::Text)", true},
        {"out.open(QFile::ReadWrite)", true},
        {"log.open(QIODevice::Append)", true},
        {"QSaveFile file(name);", true},
        {"std::ofstream out(path);", true},
        {"FILE* f = fopen(path, \"wb\");", true},
        {"int fd = ::open(path, O_WRONLY | O_CREAT, 0644);", true},
        {"printer.setOutputFileName(name);", true},
        {"QPdfWriter writer(name);", true},
        {"image.save(fileName, \"PNG\");", true},
        {"QTemporaryFile document;", true},
        {"auto* book = workbook_new(path);", true},
        {"QSettings settings(name, QSettings::IniFormat);", true},
        {"QFile::copy(from, to);", true},
        {"file.open(QIODevice::ReadOnly)", false},
        {"std::ifstream in(path);", false},
        {"painter.save();", false},
        {"const QString name = printer.outputFileName();", false},
        {"// file.open(QIODevice::WriteOnly) in a comment", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(!WritingLines(QString::fromLatin1(c.line)).isEmpty(), c.writes);
    }
}

// One place opens the files the programs write: a source elsewhere that opens one for writing fails here,
// named with its lines. Each allowed place still writes (a stale entry would hide a later writer there).
TEST(FileWriters, OnlyTheSaveRouteAndTheListedPlacesOpenFilesForWriting)
{
    const QDir root(QStringLiteral(TEST_DATA_DIR "/../.."));
    QStringList outside;
    QMap<QString, int> writesOfPlace;
    int sources = 0;
    for (const QString& folder : SourceFolders) {
        ASSERT_TRUE(root.exists(folder)) << folder.toStdString();
        QDirIterator files(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = root.relativeFilePath(files.next());
            QFile file(root.filePath(path));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++sources;
            const QStringList lines = WritingLines(QString::fromUtf8(file.readAll()));
            if (lines.isEmpty()) {
                continue;
            }
            const QString place = AllowedPlaceOf(path);
            if (place.isEmpty()) {
                for (const QString& line : lines) {
                    outside << path + QStringLiteral(":") + line;
                }
            } else {
                writesOfPlace[place] += int(lines.size());
            }
        }
    }
    EXPECT_GT(sources, 100) << "the sources were not found from " << root.path().toStdString();
    EXPECT_TRUE(outside.isEmpty()) << "files opened for writing outside the save route (core/uStagedFile):\n"
                                   << outside.join(u'\n').toStdString();
    for (auto place = AllowedWriters.cbegin(); place != AllowedWriters.cend(); ++place) {
        EXPECT_GT(writesOfPlace.value(place.key()), 0)
            << place.key().toStdString() << " (" << place.value().toStdString()
            << ") writes no file any more: take it off the list";
    }
}
