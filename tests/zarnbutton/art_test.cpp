// The committed pictures are the art tool's output, and the default strip looks as the control
// expects: eight rows of 17 x 17 frames, both columns alike, clear of the colours mapped on load.

#include "testenv.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const QString kSource = QStringLiteral(ZARN_SOURCE_DIR);

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ZarnButtonArt, CommittedPicturesAreTheToolsOutput) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess tool;
    tool.start(QString::fromStdString(testenv::BuildDir()) + "/bin/zarnart", {out.path()});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    for (const char* file :
         {"zarnbutton/res/bitmaps/1.bmp", "zarnbutton/res/bitmaps/202.bmp", "res/bitmaps/record1021.bmp"}) {
        SCOPED_TRACE(file);
        const QByteArray made = Bytes(out.path() + "/" + file);
        ASSERT_FALSE(made.isEmpty());
        EXPECT_EQ(made, Bytes(kSource + "/" + file));
    }
}

TEST(ZarnButtonArt, PicturesHaveTheirSizesAndDepths) {
    struct Case {
        const char* file;
        int width, height, bits;
    };
    const Case cases[] = {{"zarnbutton/res/bitmaps/1.bmp", 16, 15, 4},
                          {"zarnbutton/res/bitmaps/202.bmp", 34, 136, 8},
                          {"res/bitmaps/record1021.bmp", 34, 136, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray b = Bytes(kSource + "/" + c.file);
        ASSERT_GE(b.size(), 54);
        auto u16 = [&](int at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8; };
        EXPECT_EQ(u16(18), c.width);
        EXPECT_EQ(u16(22), c.height);
        EXPECT_EQ(u16(28), c.bits);
        EXPECT_FALSE(QImage::fromData(b).isNull());
    }
}

TEST(ZarnButtonArt, DefaultStripLooks) {
    const QImage strip(kSource + "/zarnbutton/res/bitmaps/202.bmp");
    ASSERT_EQ(strip.size(), QSize(34, 136));
    ASSERT_EQ(strip.format(), QImage::Format_Indexed8);
    const QImage rgb = strip.convertToFormat(QImage::Format_RGB32);
    for (QRgb mapped : {qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(192, 192, 192), qRgb(255, 255, 255)})
        for (int y = 0; y < 136; ++y)
            for (int x = 0; x < 34; ++x)
                ASSERT_NE(rgb.pixel(x, y), mapped) << x << "," << y;

    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE(row);
        const int top = row * 17;
        EXPECT_EQ(rgb.copy(0, top, 17, 17), rgb.copy(17, top, 17, 17)) << "columns differ";
        const QColor border = rgb.pixelColor(0, top);
        if (row % 2)
            EXPECT_GT(border.lightness(), 180) << "focused rows have a light outline";
        else
            EXPECT_LT(border.lightness(), 30) << "other rows have a dark outline";
        // The lamp's centre: pressed rows have it one pixel down and right.
        const bool pressed = row == 2 || row == 3 || row == 6 || row == 7;
        const QColor lamp = rgb.pixelColor(8 + pressed, top + 4 + pressed);
        if (row >= 4) {
            EXPECT_GT(lamp.red(), 200);
            EXPECT_GT(lamp.green(), 200) << "lit lamp has a yellow centre";
        } else {
            EXPECT_LT(lamp.red(), 160);
            EXPECT_GT(lamp.red(), 2 * lamp.green()) << "unlit lamp is dark red";
        }
        const QColor face = rgb.pixelColor(8, top + 12);
        EXPECT_LT(face.lightness(), 80) << "dark button";
    }
    // A pressed frame is not an up frame.
    EXPECT_NE(rgb.copy(0, 0, 17, 17), rgb.copy(0, 34, 17, 17));
}

// The record toggle starts disabled: its right column must read as greyed, the left one as a red lamp.
TEST(ZarnButtonArt, RecordStripGreysItsDisabledColumn) {
    const QImage strip =
        QImage(kSource + "/res/bitmaps/record1021.bmp").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(strip.size(), QSize(34, 136));
    auto reddish = [&](int left) {
        int n = 0;
        for (int y = 0; y < 136; ++y)
            for (int x = left; x < left + 17; ++x) {
                const QColor c = strip.pixelColor(x, y);
                n += c.red() > c.green() + 40;
            }
        return n;
    };
    EXPECT_GE(reddish(0), 8 * 27) << "every frame has its lamp";
    EXPECT_EQ(reddish(17), 0);
}

// The record strip is read at the control's size: in every frame, enabled or not, the lamp reads
// on or off at a glance, and the focused frames' light outline is two pixels wide, so it still
// shows when the frame is stretched over the toggle.
TEST(ZarnButtonArt, RecordStripLampAndFocusReadInEveryFrame) {
    const QImage strip =
        QImage(kSource + "/res/bitmaps/record1021.bmp").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(strip.size(), QSize(34, 136));
    const auto luminance = [](QColor c) {
        const auto ch = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * ch(c.red()) + 0.7152 * ch(c.green()) + 0.0722 * ch(c.blue());
    };
    const auto contrast = [&](QColor a, QColor b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 8; ++row) {
            SCOPED_TRACE(testing::Message() << "column " << column << " row " << row);
            const int left = column * 17, top = row * 17;
            const int d = (row & 2) ? 1 : 0; // pressed frames sit one pixel down and right
            const QColor lamp = strip.pixelColor(left + 4 + d, top + 4 + d);
            const QColor face = strip.pixelColor(left + 8 + d, top + 12);
            const QColor other = strip.pixelColor(left + 4 + d, ((row + 4) % 8) * 17 + 4 + d);
            EXPECT_GE(contrast(lamp, other), 2.0) << "lit and unlit read apart";
            EXPECT_GE(contrast(lamp, face), 1.4) << "the lamp stands out from the face";
            for (int i = 0; i < 2; ++i) {
                const QColor edge = strip.pixelColor(left + 8, top + i);
                if (row % 2) {
                    EXPECT_GT(edge.lightness(), 180) << "focused: two light rows";
                } else if (i == 0) {
                    EXPECT_LT(edge.lightness(), 30);
                }
            }
        }
}

} // namespace
