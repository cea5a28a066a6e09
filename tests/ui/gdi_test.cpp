/*
 * Draws onto small in-memory images and compares the resulting pixels, covering text, bitmap
 * copies, clipping and fonts. The CDC tests follow one path: a white image, a CDC over it with a
 * clip region, the drawing calls, then Suspend, and then the pixel reads. Suspend has to come
 * before the reads because the CDC keeps a painter open on the image between calls. Expected
 * positions are worked out in the test from the arguments it passed, so they don't depend on the
 * drawing code.
 */
#include "ui/gdi.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

// The columns of `image` in row band [top, bottom) that hold a pixel of colour `c`.
std::pair<int, int> InkSpan(const QImage& image, QRgb c) {
    // Columns are walked from left to right, so the first match fixes the left end and the latest
    // match the right end. Both ends are inclusive, and {-1, -1} means no pixel matched. The alpha
    // byte is masked off before comparing.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if ((image.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF)) {
                if (first < 0)
                    first = x;
                last = x;
            }
    return {first, last};
}

QImage White(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

TEST(Gdi, TextAlignmentNamesTheReferencePoint) {
    struct Case {
        UINT align;
        int x;
    } cases[] = {{TA_LEFT, 20}, {TA_RIGHT, 180}, {TA_CENTER, 100}};
    for (const Case& c : cases) {
        QImage image = White(200, 40);
        CDC dc(&image, QRegion());
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(255, 0, 0));
        dc.SetTextAlign(c.align);
        const std::string text = "WWWW";
        const int width = dc.GetTextExtent(text).cx;
        // A width near zero would leave the bounds below with nothing to tell apart.
        ASSERT_GT(width, 10);
        ASSERT_TRUE(dc.ExtTextOut(c.x, 5, 0, nullptr, text));
        dc.Suspend();
        // Antialiased edge pixels blend with the white ground and don't match, so the span covers
        // columns with at least one fully red pixel.
        auto [first, last] = InkSpan(image, qRgb(255, 0, 0));
        // For a text 60 wide, right alignment at 180 puts the left edge at 120, and centring at
        // 100 puts it at 70.
        const int expectedLeft = c.align == TA_LEFT    ? c.x
                                 : c.align == TA_RIGHT ? c.x - width
                                                       : c.x - width / 2;
        // Glyphs keep side bearings inside their advance, so compare the middle of the ink.
        EXPECT_NEAR((first + last) / 2.0, expectedLeft + width / 2.0, 2.0) << "align " << c.align;
        EXPECT_GE(first, expectedLeft) << "align " << c.align;
        EXPECT_LE(last, expectedLeft + width) << "align " << c.align;
    }
}

// A text drawn again from its kept layout is the text QPainter draws, to the last shade, at every
// scale (at 150 % the baseline falls between device pixels) and after the font has changed.
TEST(Gdi, LaidOutTextIsTheDirectDrawingExactly) {
    for (const qreal scale : {1.0, 1.5, 2.0})
        for (const int px : {7, 9, 11, 13})
            for (const QFont::Stretch stretch : {QFont::Unstretched, QFont::Condensed}) {
                QFont font;
                font.setPixelSize(px);
                font.setStretch(stretch);
                // The first text comes back after another one, so its second drawing can come from
                // a layout kept from the first.
                for (const QString& text :
                     {QStringLiteral("-60"), QStringLiteral("7"), QStringLiteral("-60")}) {
                    SCOPED_TRACE(testing::Message() << scale << " " << px << " px " << int(stretch) << " "
                                                    << text.toStdString());
                    // The images stay 40 by 24 device pixels at every scale, so at 2.0 they hold
                    // 20 by 12 units. Text that runs over the edge is cut off in both alike.
                    QImage direct = White(40, 24), laid = White(40, 24);
                    direct.setDevicePixelRatio(scale);
                    laid.setDevicePixelRatio(scale);
                    const QPoint baseline(3, 3 + QFontMetrics(font).ascent());
                    for (QImage* image : {&direct, &laid}) {
                        QPainter p(image);
                        p.setFont(font);
                        p.setPen(Qt::darkBlue);
                        if (image == &direct)
                            p.drawText(baseline, text);
                        else
                            ui::DrawLaidOutText(&p, baseline, text);
                    }
                    // Two blank images would be equal as well, so the direct drawing must have
                    // left some ink first.
                    ASSERT_NE(direct, White(40, 24));
                    EXPECT_EQ(laid, direct);
                }
            }
}

TEST(Gdi, ClippedTextStaysInsideAndOpaqueModeFillsTheCell) {
    QImage image = White(200, 40);
    CDC dc(&image, QRegion());
    dc.SetTextColor(RGB(0, 0, 255));
    dc.SetBkColor(RGB(0, 255, 0));
    dc.SetBkMode(TRANSPARENT);
    // The clip is 20 wide and starts where the text does, so ten wide letters run past its right
    // edge. That edge is exclusive, hence the strict comparison with 30 below.
    RECT clip{10, 0, 30, 40};
    dc.ExtTextOut(10, 5, ETO_CLIPPED, &clip, "WWWWWWWWWW");
    dc.Suspend();
    auto [first, last] = InkSpan(image, qRgb(0, 0, 255));
    EXPECT_GE(first, 10);
    EXPECT_LT(last, 30);

    QImage opaque = White(200, 40);
    // No SetBkMode call here: the test relies on a new CDC starting in opaque mode.
    CDC dc2(&opaque, QRegion());
    dc2.SetBkColor(RGB(0, 255, 0));
    dc2.ExtTextOut(50, 5, 0, nullptr, "x");
    dc2.Suspend();
    // The background fills the cell from the reference point itself, so it starts at exactly 50
    // whatever the glyph's side bearing.
    EXPECT_EQ(InkSpan(opaque, qRgb(0, 255, 0)).first, 50);
}

TEST(Gdi, BitBltCopiesFromAMemoryDCExactly) {
    QImage strip(4, 8, QImage::Format_RGB32);
    // No two pixels of the strip share a colour, so a copy taken from the wrong row or column
    // shows up.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            strip.setPixel(x, y, qRgb(y * 30, x * 60, 7));
    CBitmap bitmap(strip);
    QImage target = White(20, 20);
    CDC dc(&target, QRegion());
    auto mem = CDC::CreateCompatibleDC(&dc);
    // Nothing was selected before, so there is no previous bitmap to return.
    EXPECT_EQ(mem->SelectObject(static_cast<const CBitmap*>(&bitmap)), nullptr);
    // Frame 2 of a strip of 4x2 frames.
    ASSERT_TRUE(dc.BitBlt(5, 6, 4, 2, mem.get(), 0, 4, SRCCOPY));
    ASSERT_TRUE(dc.StretchBlt(10, 10, 8, 4, mem.get(), 0, 0, 4, 2, SRCCOPY));
    dc.Suspend();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(target.pixel(5 + x, 6 + y), strip.pixel(x, 4 + y));
    // The column just left of the target rectangle must stay white.
    EXPECT_EQ(target.pixel(4, 6), qRgb(255, 255, 255));
    // The 4x2 source is doubled to 8x4, so the last target pixel, offset (7, 3), comes from source
    // pixel (3, 1).
    EXPECT_EQ(target.pixel(10 + 7, 10 + 3), strip.pixel(3, 1));
}

// A palette picture (the panel art is kept as stored) copies as its opaque colours would, pixel
// for pixel, at 100 % and 200 %, whole or through a clip of several rectangles, offset on both
// sides; stretched, it still copies.
TEST(Gdi, APalettePictureCopiesAsItsColoursWould) {
    for (const qreal scale : {1.0, 2.0}) {
        QImage art(int(24 * scale), int(16 * scale), QImage::Format_Indexed8);
        art.setColorCount(5);
        for (int i = 0; i < 5; ++i)
            art.setColor(i, qRgb(40 * i, 255 - 50 * i, 17 * i));
        // The index moves by 3 per column and by 7 per row, modulo 5, so a copy shifted by one
        // pixel in either direction shows other colours.
        for (int y = 0; y < art.height(); ++y)
            for (int x = 0; x < art.width(); ++x)
                art.setPixel(x, y, uint((x * 3 + y * 7) % 5));
        art.setDevicePixelRatio(scale);
        const QImage colours = art.convertToFormat(QImage::Format_RGB32);
        CBitmap bitmap(art);
        // The second clip leaves rows 9 to 11 uncovered. The copy spans rows 5 to 14, so it is
        // interrupted there and also narrowed in its lower part.
        for (const QRegion& clip : {QRegion(), QRegion(QRect(0, 0, 40, 9)) + QRegion(QRect(6, 12, 9, 20))}) {
            QImage target(int(40 * scale), int(30 * scale), QImage::Format_RGB32);
            target.setDevicePixelRatio(scale);
            target.fill(Qt::white);
            CDC dc(&target, clip);
            auto mem = CDC::CreateCompatibleDC(&dc);
            mem->SelectObject(static_cast<const CBitmap*>(&bitmap));
            ASSERT_TRUE(dc.BitBlt(3, 5, 20, 10, mem.get(), 2, 1, SRCCOPY));
            // This square lies outside both rectangles of the second clip, so it shows up with the
            // empty clip alone.
            ASSERT_TRUE(dc.StretchBlt(30, 20, 8, 8, mem.get(), 0, 0, 4, 4, SRCCOPY));
            dc.Suspend();
            const QRegion shown = clip.isEmpty() ? QRegion(0, 0, 40, 30) : clip;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) {
                    // One device pixel is sampled per unit, the top left one. At 200 %, unit (3,
                    // 5) is read at pixel (6, 10), whose source is pixel (4, 2).
                    const QPoint at(int(x * scale), int(y * scale));
                    QRgb expected = qRgb(255, 255, 255);
                    if (shown.contains(QPoint(x, y)) && QRect(3, 5, 20, 10).contains(x, y))
                        expected = colours.pixel(at - QPoint(int(3 * scale), int(5 * scale)) +
                                                 QPoint(int(2 * scale), int(1 * scale)));
                    else if (shown.contains(QPoint(x, y)) && QRect(30, 20, 8, 8).contains(x, y))
                        expected =
                            colours.pixel((at.x() - int(30 * scale)) / 2, (at.y() - int(20 * scale)) / 2);
                    ASSERT_EQ(target.pixel(at), expected) << "at " << x << "," << y << " scale " << scale;
                }
        }
    }
}

TEST(Gdi, PaintClipLimitsDrawingAndSuspendLetsAnotherPainterIn) {
    QImage image = White(50, 50);
    CDC dc(&image, QRegion(10, 10, 10, 10));
    dc.FillSolidRect({0, 0, 50, 50}, RGB(0, 0, 0));
    // Another party (the 3-D device) paints into the same image mid-paint.
    ui::SuspendPainters(&image);
    {
        QPainter other(&image);
        ASSERT_TRUE(other.isActive());
        other.fillRect(40, 40, 5, 5, Qt::red);
    }
    // The CDC opens its painter again by itself. The rectangle is given by its edges, so it covers
    // pixels 12 and 13 and leaves (15, 15) black.
    dc.FillSolidRect({12, 12, 14, 14}, RGB(0, 0, 255));
    dc.Suspend();
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(15, 15), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(13, 13), qRgb(0, 0, 255));
    // The other painter isn't bound by the CDC's clip, so its red lands outside it.
    EXPECT_EQ(image.pixel(42, 42), qRgb(255, 0, 0));
}

// A paint context can leave out what another party draws anyway; with nothing left it draws
// nothing at all, not everything (an empty clip otherwise means the whole image).
TEST(Gdi, ExcludedRectanglesAreNotDrawnAndNothingLeftDrawsNothing) {
    QImage image = White(50, 50);
    CDC dc(&image, QRegion(0, 0, 30, 30));
    const RECT left{0, 0, 20, 30};
    EXPECT_TRUE(dc.RectVisible(&left));
    dc.FillSolidRect({0, 0, 50, 50}, RGB(0, 0, 0)); // a painter is open while the clip changes
    // Taking columns 0 to 19 out of the 30 by 30 clip leaves one rectangle, columns 20 to 29,
    // hence SIMPLEREGION.
    EXPECT_EQ(dc.ExcludeClipRect(&left), SIMPLEREGION);
    EXPECT_FALSE(dc.RectVisible(&left));
    // It begins where the clip ends; right and bottom edges are exclusive, so the two don't
    // overlap.
    const RECT outside{30, 30, 50, 50};
    EXPECT_FALSE(dc.RectVisible(&outside));
    dc.FillSolidRect({0, 0, 50, 50}, RGB(0, 0, 255));
    const RECT rest{20, 0, 30, 30};
    EXPECT_EQ(dc.ExcludeClipRect(&rest), NULLREGION);
    EXPECT_FALSE(dc.RectVisible(&rest));
    dc.FillSolidRect({0, 0, 50, 50}, RGB(255, 0, 0));
    CBitmap red(QImage(50, 50, QImage::Format_RGB32));
    auto mem = CDC::CreateCompatibleDC(&dc);
    mem->SelectObject(static_cast<const CBitmap*>(&red));
    // Having nothing left to draw is no failure: the copy still reports success.
    EXPECT_TRUE(dc.BitBlt(0, 0, 50, 50, mem.get(), 0, 0, SRCCOPY));
    dc.Suspend();
    // Black dates from the first fill, when the left part was still in the clip. Blue is from the
    // second, which reached the remaining strip, and (40, 40) was never inside.
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(25, 5), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(40, 40), qRgb(255, 255, 255));

    // On a 200 % surface the rectangles are in the painters' units, not in pixels.
    QImage sharp = White(100, 100);
    sharp.setDevicePixelRatio(2.0);
    CDC whole(&sharp, QRegion());
    // 100 pixels at ratio 2 are 50 units, so this covers the surface. Read as pixels it would
    // leave three quarters over, and the result could not be NULLREGION.
    const RECT all{0, 0, 50, 50};
    EXPECT_EQ(whole.ExcludeClipRect(&all), NULLREGION);
}

TEST(Gdi, FontFromDescriptionKeepsStyleAndSubstitutesMissingFaces) {
    FONTDESC desc{"No Such Face At All", 8.25, 700, 136, true, true, false};
    CFont font(desc);
    // The description stays as requested, missing face included, though another face does the
    // drawing.
    EXPECT_EQ(font.Desc(), desc);
    // 8.25 points at 96 dpi are 8.25 * 96 / 72 = 11 pixels.
    EXPECT_EQ(font.Font().pixelSize(), 11);
    EXPECT_TRUE(font.Font().italic());
    EXPECT_TRUE(font.Font().underline());
    EXPECT_EQ(font.Font().weight(), QFont::Bold);
    // A missing face still measures text: fontconfig found a stand-in.
    EXPECT_GT(QFontMetrics(font.Font()).horizontalAdvance("abc"), 0);
}
