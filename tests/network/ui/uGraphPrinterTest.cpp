// SPDX-License-Identifier: MIT
// Printing a map: the page geometry, one landscape page per copy through Qt's PDF output, and real print
// jobs through a CUPS queue that writes PDF files, read back with poppler.
#include "ExternalTools.h"
#include "MapFixture.h"

#include "network/ui/uGraphPrinter.h"

#include "core/ui/uPrintJob.h"

#include "common/FullDisk.h"
#include "common/RefusingPrinter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace {

TEST(LayoutPrintedMap, PictureIsEightAndAHalfInchesWideWhateverTheResolution)
{
    struct Case
    {
        int dpiX, dpiY;
    };
    for (const Case c : {Case{300, 300}, Case{600, 600}, Case{1200, 1200}, Case{600, 300}}) {
        SCOPED_TRACE(c.dpiX);
        const TPrintLayout layout = LayoutPrintedMap(c.dpiX, c.dpiY, QSize(800, 400));
        EXPECT_EQ(layout.Picture.left(), int(0.8 * c.dpiX));
        EXPECT_EQ(layout.Picture.top(), int(std::nearbyint(0.5 * c.dpiY)) +
                                            3 * int(std::nearbyint(0.125 * c.dpiY)) +
                                            int(std::nearbyint(0.125 * c.dpiY)) / 2);
        EXPECT_EQ(layout.Picture.width(), int(8.5 * c.dpiX));
        EXPECT_EQ(layout.Picture.height(), int(std::nearbyint(4.25 * c.dpiY)));
        // The frame: one pixel outside on the left and top, two on the right and bottom.
        EXPECT_EQ(layout.FrameLeft, layout.Picture.left() - 1);
        EXPECT_EQ(layout.FrameTop, layout.Picture.top() - 1);
        EXPECT_EQ(layout.FrameRight, layout.Picture.left() + layout.Picture.width() + 2);
        EXPECT_EQ(layout.FrameBottom, layout.Picture.top() + layout.Picture.height() + 2);
    }
    // 0.9375 inch at 1200 dots per inch.
    EXPECT_EQ(LayoutPrintedMap(1200, 1200, QSize(2, 1)).Picture.top(), 1125);
}

TEST(LayoutPrintedMap, TallPicturesShrinkToThePageAndEmptyOnesAreEmpty)
{
    // Square at 100 dpi: 850 high would pass a 700-pixel page; it shrinks to end 2 pixels above the edge.
    const TPrintLayout layout = LayoutPrintedMap(100, 100, QSize(300, 300), 700);
    EXPECT_EQ(layout.FrameBottom, 700);
    EXPECT_EQ(layout.Picture.width(), layout.Picture.height());
    EXPECT_EQ(LayoutPrintedMap(100, 100, QSize(0, 0)).Picture.width(), 0);
}

/// The map of the picture tests: 200 × 100 with a red square in the middle.
class PrintFixture : public MapFixture
{
public:
    void SetUp() override
    {
        MapFixture::SetUp();
        model->Clear();
        auto square = TCustomGraphNode::CreateDefault(QString(), "R", QPoint(100, 50));
        square->SetShape(Rectangle);
        square->SetSize(60);
        square->SetColor(0x000000FF);
        model->AddNode(square);
        display->resize(200, 100);
        printer.Control = display.get();
        printer.Area = QRect(0, 0, 200, 100);
    }

    /// Checks one printed PDF: one page carrying the landscape page, with the picture 0.8 inch right of and
    /// 0.9375 inch below the printable area's corner (marginsPt, in points), 8.5 inches wide. A print
    /// queue may put the landscape page turned onto a portrait sheet; it is turned back before probing.
    void CheckPrintedPage(const QString& pdf, QPointF marginsPt)
    {
        const TToolRun info = RunTool("pdfinfo", {pdf});
        ASSERT_EQ(info.ExitCode, 0) << info.Errors.toStdString();
        EXPECT_TRUE(QString::fromUtf8(info.Output).contains(QRegularExpression("Pages:\\s+1\\n")))
            << info.Output.toStdString();
        const QString prefix = dir.filePath("page");
        ASSERT_EQ(RunTool("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, prefix}).ExitCode, 0);
        QImage page(prefix + ".png");
        ASSERT_FALSE(page.isNull());
        if (page.width() < page.height()) {
            // The landscape top lies along the sheet's left edge: a quarter turn clockwise brings it back.
            page = page.transformed(QTransform().rotate(90));
        }
        // At 72 dpi the picture is 612 pixels wide: the red square spans 35 % to 65 % of it.
        const double left = marginsPt.x() + 0.8 * 72;
        const double top = marginsPt.y() + 0.9375 * 72;
        const double scale = 8.5 * 72 / 200;
        const auto colour = [&](double x, double y) { return page.pixelColor(int(x), int(y)); };
        const auto red = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
        const auto white = [](QColor c) { return c.red() > 240 && c.green() > 240 && c.blue() > 240; };
        EXPECT_TRUE(red(colour(left + 100 * scale, top + 50 * scale)));
        EXPECT_TRUE(red(colour(left + 75 * scale, top + 25 * scale)));
        EXPECT_TRUE(red(colour(left + 125 * scale, top + 74 * scale)));
        EXPECT_TRUE(white(colour(left + 20 * scale, top + 50 * scale)));
        EXPECT_TRUE(white(colour(left + 66 * scale, top + 50 * scale)));
        EXPECT_TRUE(white(colour(left + 100 * scale, top + 16 * scale)));
        // Nothing of the picture left of or above its place.
        EXPECT_TRUE(white(colour(left - 8, top + 50 * scale)));
        EXPECT_TRUE(white(colour(left + 100 * scale, top - 8)));
    }

    QTemporaryDir dir;
    TGraphPrinter printer;
};

TEST_F(PrintFixture, EachCopyIsOneLandscapePageWithThePictureInPlace)
{
    if (!ToolExists("pdfinfo") || !ToolExists("pdftoppm")) {
        GTEST_SKIP() << "poppler-utils are not installed (scripts/install-deps installs them)";
    }
    QList<QPointF> margins;
    printer.Copies = 2;
    printer.PreparePrinter = [&](QPrinter& target, int copy) {
        target.setOutputFormat(QPrinter::PdfFormat);
        target.setOutputFileName(dir.filePath(QStringLiteral("copy%1.pdf").arg(copy)));
        margins << target.pageLayout().paintRect(QPageLayout::Point).topLeft();
    };
    ASSERT_TRUE(printer.Print());
    ASSERT_EQ(margins.size(), 2);
    EXPECT_EQ(printer.DpiX, 1200);
    EXPECT_DOUBLE_EQ(printer.AspectY, 1.0);
    EXPECT_EQ(printer.PrintBitmap.size(), QSize(200, 100));
    CheckPrintedPage(dir.filePath("copy0.pdf"), margins[0]);
    CheckPrintedPage(dir.filePath("copy1.pdf"), margins[1]);
}

// Printing to a file, as the print dialog's "Print to File (PDF)" asks: one document in that file, a page
// per copy; a page range without page 1 prints nothing.
TEST_F(PrintFixture, ToAFileEveryCopyIsAPageOfTheOneDocumentWithinThePageRange)
{
    if (!ToolExists("pdfinfo")) {
        GTEST_SKIP() << "poppler-utils are not installed (scripts/install-deps installs them)";
    }
    struct Case
    {
        const char* name;
        int copies, fromPage;
        int pages; // 0: no file
    };
    for (const Case c :
         {Case{"one", 1, 0, 1}, Case{"three", 3, 0, 3}, Case{"first", 2, 1, 2}, Case{"second", 1, 2, 0}}) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name) + ".pdf");
        int jobs = 0;
        printer.PreparePrinter = [&](QPrinter& target, int) {
            ++jobs;
            EXPECT_EQ(target.outputFileName(), file);
            EXPECT_EQ(target.outputFormat(), QPrinter::PdfFormat);
        };
        printer.OutputFileName = file;
        printer.Copies = c.copies;
        printer.FromPage = c.fromPage;
        ASSERT_TRUE(printer.Print());
        EXPECT_EQ(jobs, c.pages > 0 ? 1 : 0);
        ASSERT_EQ(QFile::exists(file), c.pages > 0);
        if (c.pages > 0) {
            const TToolRun info = RunTool("pdfinfo", {file});
            EXPECT_TRUE(QString::fromUtf8(info.Output)
                            .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(c.pages))))
                << info.Output.toStdString();
        }
    }
}

// A print to a file is a save: where its last bytes do not reach the disk, it fails and the old file stays.
TEST_F(PrintFixture, APrintToAFileWhoseLastWriteFailsFailsAndLeavesTheOldFileWhole)
{
    TFullDisk disk;
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why().toStdString();
    }
    struct Case
    {
        const char* name;
        bool documentOnTheFullDisk; // else the temporary folder is full
        const char* reason;
    };
    for (const Case c :
         {Case{"the file's disk is full", true, "No space left on device"},
          Case{"the temporary folder's disk is full", false, "The printed document was not written whole"}}) {
        SCOPED_TRACE(c.name);
        const QString file = c.documentOnTheFullDisk ? disk.Path(QStringLiteral("map.pdf"))
                                                     : dir.filePath(QStringLiteral("map.pdf"));
        ASSERT_TRUE(WriteFileBytes(file, "old"));
        ASSERT_TRUE(disk.Fill());
        const QByteArray temporary = qgetenv("TMPDIR");
        if (!c.documentOnTheFullDisk) {
            qputenv("TMPDIR", QFile::encodeName(disk.Dir()));
        }
        printer.OutputFileName = file;
        const bool printed = printer.Print();
        qputenv("TMPDIR", temporary);
        EXPECT_FALSE(printed) << "a document that is not whole is not printed";
        EXPECT_EQ(printer.Error, QString::fromLatin1(c.reason));
        EXPECT_EQ(ReadFileBytes(file), "old");
        EXPECT_EQ(disk.Entries(),
                  c.documentOnTheFullDisk ? QStringList{QStringLiteral("map.pdf")} : QStringList());
        ASSERT_TRUE(QFile::remove(disk.Path(TFullDisk::FillerName())));
        ASSERT_TRUE(QFile::remove(file));
    }
}

// A printer queue that takes each copy's job and fails it at its end has printed nothing: the print fails at
// the first copy and says so.
TEST_F(PrintFixture, APrintWhoseQueueFailsAtTheEndIsNotPrinted)
{
    TRefusingPrintEngine engine;
    printer.Copies = 2;
    printer.PreparePrinter = [&](QPrinter& target, int) { UseRefusingEngine(target, engine); };
    EXPECT_FALSE(printer.Print());
    EXPECT_EQ(printer.Error, PrintRefusedReason());
    EXPECT_EQ(engine.Begun, 1);
}

TEST_F(PrintFixture, NothingIsPrintedWithoutControlOrCopies)
{
    int jobs = 0;
    printer.PreparePrinter = [&](QPrinter&, int) { ++jobs; };
    printer.Copies = 0;
    EXPECT_FALSE(printer.Print());
    TGraphPrinter none;
    none.PreparePrinter = printer.PreparePrinter;
    EXPECT_FALSE(none.Print());
    printer.Copies = 1;
    printer.Area = QRect();
    EXPECT_FALSE(printer.Print());
    EXPECT_EQ(jobs, 0);
}

TEST_F(PrintFixture, TwoCopiesAreTwoJobsOfTheCupsQueue)
{
    if (!ToolExists("pdfinfo") || !ToolExists("lpstat")) {
        GTEST_SKIP() << "poppler-utils or CUPS are not installed (scripts/install-deps installs them)";
    }
    const TToolRun queue = RunTool(QStringLiteral(TEST_DATA_DIR "/../../scripts/cups-pdf-queue"), {});
    if (queue.ExitCode != 0) {
        GTEST_SKIP() << "cupsd could not be started here: " << queue.Errors.toStdString();
    }
    const QString spool = QString::fromUtf8(queue.Output).trimmed();
    ASSERT_TRUE(PrintersAvailable());
    QDir folder(spool);
    const QStringList before = folder.entryList({"*.pdf"}, QDir::Files);

    printer.PrinterName = QStringLiteral("OLM_PDF");
    printer.Title = QStringLiteral("Map print test %1").arg(QCoreApplication::applicationPid());
    printer.Copies = 2;
    QList<QPointF> margins;
    printer.PreparePrinter = [&](QPrinter& target, int) {
        margins << target.pageLayout().paintRect(QPageLayout::Point).topLeft();
    };
    ASSERT_TRUE(printer.Print());

    const QStringList fresh = WaitForPrintedFiles(folder, before, QStringLiteral("Map_print_test"), 2);
    ASSERT_EQ(fresh.size(), 2) << "files in " << spool.toStdString();
    for (const QString& file : fresh) {
        SCOPED_TRACE(file.toStdString());
        CheckPrintedPage(folder.filePath(file), margins.value(0));
        QFile::remove(folder.filePath(file));
    }
}

} // namespace
