// SPDX-License-Identifier: MIT
#include "core/ui/uExcelExport.h"

#include "platform/uStringAlignGrid.h"

#include "common/DialogScript.h"
#include "common/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace {

/// One part of an .xlsx (a zip), read with the unzip tool.
QString Unzip(const QString& archive, const QString& member)
{
    // unzip -p prints the one named member to standard output. The test waits up to 10 seconds. An
    // EXPECT failure does not stop the test, so whatever output arrived is still returned.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    EXPECT_TRUE(unzip.waitForFinished(10000));
    EXPECT_EQ(unzip.exitCode(), 0) << "unzip " << member.toStdString();
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// The grid has three rows, with row 0 and column 0 fixed. Every cell starts empty.
std::unique_ptr<TStringAlignGrid> MakeGrid(int cols)
{
    auto grid = std::make_unique<TStringAlignGrid>();
    grid->SetColCount(cols);
    grid->SetRowCount(3);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    return grid;
}

/// Runs the export and returns the workbook it launched (empty when nothing was launched).
QString ExportAndTakeLaunched(TStringAlignGrid& grid, TDialogScript& script)
{
    // The script records a launch in place of opening a real program, so the file path can be read
    // back here.
    TExcelExport::Execute(&grid);
    if (script.Launches().empty()) {
        return QString();
    }
    // The last launch is taken, so when a script has seen several exports this is the newest
    // workbook.
    return script.Launches().back().FileName;
}

} // namespace

TEST(TExcelExport, WritesANewWorkbookWithBoldFirstRowAndOpensIt)
{
    auto grid = MakeGrid(3);
    // The rows are indexed first: cells[row][col]. The corner cell (0, 0) is empty.
    const char* cells[3][3] = {{"", "ID", "weight"}, {"apple", "007", " 0.750"}, {"pear", "na", "-12"}};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            grid->SetCell(col, row, QString::fromLatin1(cells[row][col]));
        }
    }
    TDialogScript script;
    const QString workbook = ExportAndTakeLaunched(*grid, script);
    ASSERT_FALSE(workbook.isEmpty()) << "the workbook is handed to the default program";
    EXPECT_TRUE(workbook.endsWith(QStringLiteral(".xlsx")));
    // The workbook is launched with no arguments, just the file name.
    EXPECT_TRUE(script.Launches().back().Arguments.isEmpty());

    const QString sheet = Unzip(workbook, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QString strings = Unzip(workbook, QStringLiteral("xl/sharedStrings.xml"));
    const QString styles = Unzip(workbook, QStringLiteral("xl/styles.xml"));
    // The file is deleted once its three parts have been read, so nothing is left behind in the
    // temporary folder.
    QFile::remove(workbook);

    // Shared strings in order of first use: ID, weight, apple, 007, pear, na.
    QStringList shared;
    // This collects every <t> text in document order, which is the order of the shared-string
    // indexes.
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("<t>([^<]*)</t>")).globalMatch(strings);
    while (it.hasNext()) {
        shared << it.next().captured(1);
    }
    // Strings are stored row by row, header row first. The corner is empty and is not stored. "
    // 0.750" and "-12" are written as numbers, so they are not stored. "007" is kept as text.
    EXPECT_EQ(shared, (QStringList{QStringLiteral("ID"), QStringLiteral("weight"), QStringLiteral("apple"),
                                   QStringLiteral("007"), QStringLiteral("pear"), QStringLiteral("na")}));
    // Header cells carry the bold style (index 1), data cells none; numbers are numbers.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"B1\" s=\"1\" t=\"s\"><v>0</v></c>")))
        << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"C1\" s=\"1\" t=\"s\"><v>1</v></c>")));
    // B2 holds "007". Its shared-string index is 3: ID is 0, weight is 1, apple is 2, 007 is 3.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"B2\" t=\"s\"><v>3</v></c>")))
        << "leading zeros stay text";
    // " 0.750" is written as the number 0.75. The leading space and the trailing zeros are
    // dropped.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"C2\"><v>0.75</v></c>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"C3\"><v>-12</v></c>")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"A1\""))) << "the empty corner cell is not written";
    // spans="1:3" matches the three columns, and s="1" gives the whole header row the bold style.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<row r=\"1\" spans=\"1:3\" s=\"1\" customFormat=\"1\">")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<b/>")).match(styles).hasMatch()) << "a bold font exists";
    // A1 selected: the selection element is left out exactly when it is A1.
    EXPECT_FALSE(sheet.contains(QStringLiteral("<selection"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("tabSelected=\"1\"")));
}

TEST(TExcelExport, TwoHundredFiftySixColumnsPassAndTwoHundredFiftySevenDoNot)
{
    TDialogScript script;
    auto wide = MakeGrid(256);
    wide->SetCell(255, 0, QStringLiteral("last"));
    const QString workbook = ExportAndTakeLaunched(*wide, script);
    ASSERT_FALSE(workbook.isEmpty());
    EXPECT_TRUE(
        Unzip(workbook, QStringLiteral("xl/worksheets/sheet1.xml")).contains(QStringLiteral("r=\"IV1\"")));
    QFile::remove(workbook);

    auto wider = MakeGrid(257);
    TExcelExport::Execute(wider.get());
    // The count is still 1 from the 256-column export, so the 257-column grid launched no second
    // workbook.
    EXPECT_EQ(script.Launches().size(), 1u) << "257 columns are not exported";
}

TEST(TExcelExport, AFailedWriteGivesOneMessageWithTheErrorAndNoLaunch)
{
    auto grid = MakeGrid(2);
    grid->SetCell(1, 1, QStringLiteral("x"));
    // WriteWorkbook is called directly with a folder that does not exist. It returns a failed
    // status whose error names the path.
    const TStatus status = TExcelExport::WriteWorkbook(QStringLiteral("/no/such/folder/out.xlsx"), *grid);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(
        status.error().startsWith(QStringLiteral("Cannot write the workbook /no/such/folder/out.xlsx: ")))
        << status.error().toStdString();

    // A temporary "folder" that is a file: no temporary file can be made in it.
    QTemporaryFile notAFolder;
    ASSERT_TRUE(notAFolder.open());
    // The old TMPDIR is saved so it can be restored after Execute.
    const QByteArray previousTemp = qgetenv("TMPDIR");
    // TMPDIR now points at a plain file, so no temporary workbook can be created inside it.
    qputenv("TMPDIR", QFile::encodeName(notAFolder.fileName()));
    TDialogScript script;
    // The script answers the one expected message dialog with Cancel.
    script.Cancel(TDialogKind::Message);
    TExcelExport::Execute(grid.get());
    // TMPDIR is restored before any ASSERT. A failing ASSERT returns early, which would otherwise
    // leave the environment changed for the next tests.
    qputenv("TMPDIR", previousTemp);
    ASSERT_EQ(script.Requests().size(), 1u);
    EXPECT_TRUE(script.Requests()[0].Text.startsWith(QStringLiteral("Cannot create a temporary file in ") +
                                                     notAFolder.fileName()))
        << script.Requests()[0].Text.toStdString();
    EXPECT_TRUE(script.Launches().empty());
}
