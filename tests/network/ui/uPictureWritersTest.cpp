// SPDX-License-Identifier: MIT
// Picture files: the extension picks the format, bitmaps keep the requested depth, and every file is read
// back by an independent reader (ImageMagick for bitmaps and JPEG, LibreOffice for metafiles).
#include "ExternalTools.h"
#include "MapFixture.h"

#include "network/ui/uGraphPrinter.h"
#include "network/ui/uPictureWriters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

quint32 U32(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}
quint16 U16(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

/// A 200 × 100 map with a large red square in the middle (pixels 70..129 × 20..79) and a blue circle.
class PictureFixture : public MapFixture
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
        model->AddNode(TCustomGraphNode::CreateDefault(QString(), "B", QPoint(30, 50)));
        display->resize(200, 100);
        printer.Control = display.get();
        printer.Area = QRect(0, 0, 200, 100);
    }
    QString Path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    TGraphPrinter printer;
};

TEST_F(PictureFixture, TheExtensionPicksTheFormatWithoutRegardToCase)
{
    struct Case
    {
        const char* name;
        const char* file;
        int depth;
        QByteArray magic;
        int bitCount; // of a bitmap file; 0 for the other formats
    };
    const Case cases[] = {
        {"jpeg in capitals", "map.JPEG", 4, QByteArray("\xFF\xD8", 2), 0},
        {"jpg", "map.jpg", 24, QByteArray("\xFF\xD8", 2), 0},
        {"metafile", "map.Emf", 8, QByteArray("\x01\x00\x00\x00", 4), 0},
        {"bitmap 1 bit", "map.bmp", 1, "BM", 1},
        {"bitmap 4 bits", "map.BMP", 4, "BM", 4},
        {"bitmap 8 bits of a few colours", "map.bmp", 8, "BM", 8},
        {"bitmap 24 bits", "map.bmp", 24, "BM", 24},
        {"other extension", "map.txt", 8, "BM", 8},
        {"no extension", "map", 4, "BM", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = Path(QString::fromLatin1(c.file));
        QFile::remove(file);
        ASSERT_TRUE(printer.SaveToFile(file, c.depth));
        const QByteArray bytes = ReadFileBytes(file);
        ASSERT_GT(bytes.size(), 54);
        EXPECT_TRUE(bytes.startsWith(c.magic));
        if (c.bitCount) {
            EXPECT_EQ(U16(bytes, 28), c.bitCount);
            EXPECT_EQ(U32(bytes, 2), quint32(bytes.size()));
            EXPECT_EQ(qint32(U32(bytes, 18)), 200);
            EXPECT_EQ(qint32(U32(bytes, 22)), 100);
        }
        if (bytes.startsWith(QByteArray("\xFF\xD8", 2))) {
            // Baseline: a start-of-frame 0 marker and no progressive one.
            EXPECT_TRUE(bytes.contains(QByteArray("\xFF\xC0", 2)));
            EXPECT_FALSE(bytes.contains(QByteArray("\xFF\xC2", 2)));
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 7);
}

TEST_F(PictureFixture, MetafileRecordsHoldTheBitmap)
{
    const QByteArray emf = EncodeEmf(PaintControlImage(display.get(), QSize(200, 100)), 24);
    ASSERT_GT(emf.size(), 200);
    // Header: type 1, signature " EMF", total size and three records.
    EXPECT_EQ(U32(emf, 0), 1u);
    const quint32 headerSize = U32(emf, 4);
    EXPECT_EQ(U32(emf, 40), 0x464D4520u);
    EXPECT_EQ(U32(emf, 48), quint32(emf.size()));
    EXPECT_EQ(U32(emf, 52), 3u);
    // The stretch record and its bitmap.
    const int stretch = int(headerSize);
    EXPECT_EQ(U32(emf, stretch), 81u);
    const quint32 stretchSize = U32(emf, stretch + 4);
    EXPECT_EQ(stretchSize % 4, 0u);
    const int bmi = stretch + int(U32(emf, stretch + 48));
    EXPECT_EQ(U32(emf, bmi), 40u);
    EXPECT_EQ(U16(emf, bmi + 14), 24);
    EXPECT_EQ(U32(emf, stretch + 60), quint32(((200 * 24 + 31) / 32) * 4 * 100));
    EXPECT_EQ(U32(emf, stretch + 72), 200u); // destination width and height
    EXPECT_EQ(U32(emf, stretch + 76), 100u);
    // End record.
    const int end = stretch + int(stretchSize);
    EXPECT_EQ(U32(emf, end), 14u);
    EXPECT_EQ(end + 20, emf.size());
}

TEST_F(PictureFixture, BitmapsAndJpegReadBackInImageMagick)
{
    if (!ToolExists("convert")) {
        GTEST_SKIP() << "ImageMagick's convert is not installed (scripts/install-deps installs it)";
    }
    struct Case
    {
        const char* file;
        int depth;
        bool exact; // JPEG is lossy
    };
    const Case cases[] = {{"m1.bmp", 1, true},
                          {"m4.bmp", 4, true},
                          {"m8.bmp", 8, true},
                          {"m24.bmp", 24, true},
                          {"m.jpg", 24, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(printer.SaveToFile(Path(c.file), c.depth));
        const QImage image = DecodeWithImageMagick(Path(c.file));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(200, 100));
        const auto near = [&](int x, int y, QColor expected) {
            const QColor got = image.pixelColor(x, y);
            const int tolerance = c.exact ? 0 : 40;
            return std::abs(got.red() - expected.red()) <= tolerance &&
                   std::abs(got.green() - expected.green()) <= tolerance &&
                   std::abs(got.blue() - expected.blue()) <= tolerance;
        };
        // Border black, inside white, and the red square: red, or black in the two-colour bitmap.
        EXPECT_TRUE(near(0, 50, Qt::black));
        EXPECT_TRUE(near(199, 50, Qt::black));
        EXPECT_TRUE(near(100, 0, Qt::black));
        EXPECT_TRUE(near(100, 99, Qt::black));
        EXPECT_TRUE(near(10, 10, Qt::white));
        EXPECT_TRUE(near(100, 50, c.depth == 1 ? QColor(Qt::black) : QColor(Qt::red)));
        if (c.depth >= 8) {
            EXPECT_TRUE(near(30, 50, QColor(0x00, 0x7B, 0xDE))); // the default node colour, kept exact
        }
    }
}

TEST_F(PictureFixture, MetafileOpensInLibreOffice)
{
    if (!ToolExists("soffice")) {
        GTEST_SKIP() << "LibreOffice is not installed (scripts/install-deps installs libreoffice-draw-nogui)";
    }
    ASSERT_TRUE(printer.SaveToFile(Path("map.emf"), 24));
    QTemporaryDir profile;
    const TToolRun run =
        RunTool("soffice", {"-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(),
                            "--headless", "--convert-to", "png", "--outdir", dir.path(), Path("map.emf")});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    QImage image(Path("map.png"));
    ASSERT_FALSE(image.isNull()) << run.Output.toStdString();
    image = image.convertToFormat(QImage::Format_RGB32);
    // LibreOffice places the picture on a page: find it by its black border.
    QRect border;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (QColor(image.pixel(x, y)).lightness() < 64) {
                border |= QRect(x, y, 1, 1);
            }
        }
    }
    // Drawn at the screen resolution it was made at: 200 × 100 pixels.
    EXPECT_NEAR(border.width(), 200, 2);
    EXPECT_NEAR(border.height(), 100, 2);
    const auto at = [&](int x, int y) { return QColor(image.pixel(border.left() + x, border.top() + y)); };
    EXPECT_EQ(at(100, 50), QColor(Qt::red));
    EXPECT_EQ(at(72, 22), QColor(Qt::red));
    EXPECT_EQ(at(10, 10), QColor(Qt::white));
    EXPECT_EQ(at(150, 50), QColor(Qt::white));
    EXPECT_EQ(at(30, 50), QColor(0x00, 0x7B, 0xDE));
    EXPECT_EQ(at(0, 50), QColor(Qt::black));
}

TEST_F(PictureFixture, FailuresGiveFalseAndLeaveNoFile)
{
    // No control, an empty area, a folder that does not exist: false, and nothing written.
    TGraphPrinter none;
    EXPECT_FALSE(none.SaveToFile(Path("none.bmp"), 24));
    printer.Area = QRect();
    EXPECT_FALSE(printer.SaveToFile(Path("empty.bmp"), 24));
    printer.Area = QRect(0, 0, 200, 100);
    EXPECT_FALSE(printer.SaveToFile(Path("missing/folder/map.jpg"), 24));
    // A name taken by a folder cannot be written: false, and no temporary file is left behind.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.bmp"));
    EXPECT_FALSE(printer.SaveToFile(Path("taken.bmp"), 24));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(MakeDib, PalettesAndRowsOfEachDepth)
{
    // 3 × 2: red, green, blue over white, black, grey 128.
    QImage image(3, 2, QImage::Format_RGB32);
    const QRgb top[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    const QRgb bottom[] = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(128, 128, 128)};
    for (int x = 0; x < 3; ++x) {
        image.setPixel(x, 0, top[x]);
        image.setPixel(x, 1, bottom[x]);
    }
    // 8 bits: the six exact colours in order of appearance; rows bottom-up, padded to 4 bytes.
    const QByteArray dib8 = MakeDib(image, 8);
    EXPECT_EQ(U32(dib8, 32), 6u);
    const int bits8 = DibHeaderSize(dib8);
    EXPECT_EQ(dib8.mid(bits8, 8), QByteArray("\x03\x04\x05\x00\x00\x01\x02\x00", 8));
    EXPECT_EQ(dib8.mid(40, 4), QByteArray("\x00\x00\xFF\x00", 4)); // red as blue, green, red, 0
    // 1 bit: white and grey 128 are nearer white; bits from the left.
    const QByteArray dib1 = MakeDib(image, 1);
    const int bits1 = DibHeaderSize(dib1);
    EXPECT_EQ(quint8(dib1[bits1]), 0b10100000);     // bottom row: white, black, grey
    EXPECT_EQ(quint8(dib1[bits1 + 4]), 0b00000000); // top row: red, green, blue are nearer black
    // 4 bits: standard colours 9 (red), 10 (green), 12 (blue).
    const QByteArray dib4 = MakeDib(image, 4);
    const int bits4 = DibHeaderSize(dib4);
    EXPECT_EQ(dib4.mid(bits4 + 4, 2), QByteArray("\x9A\xC0", 2));
    // 24 bits: blue, green, red per pixel.
    const QByteArray dib24 = MakeDib(image, 24);
    EXPECT_EQ(dib24.mid(40 + 12, 3), QByteArray("\x00\x00\xFF", 3));
}

} // namespace
