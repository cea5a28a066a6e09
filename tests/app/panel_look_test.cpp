// The main dialog as someone reads it: measured from grabbed pixels under a light and a dark
// palette, at the scale the process runs at (ctest runs this suite at 100 % and again at 200 %).
// Each control's text stands out from its own fill, no label of the panel picture is cut or
// hidden, the switches show every value whole, every focusable control shows a focus mark, and
// the keyboard works the panel as it works the system's own buttons.
//
// With QUORVEL_SHOTS_DIR set, the grabbed window of each palette is written there as a PNG.

#include "app/QuorvelDlg.h"
#include "maindialog.h"
#include "sound/testing.h"
#include "testenv.h"
#include "wavfixture.h"

#include "ui/prompt.h"
#include "ui/resource.h"
#include "ui/testing.h"
#include "ui/wnd.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace {

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double Luminance(QColor c) {
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}
double Contrast(QColor a, QColor b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of r have: a control's fill, a label's background.
QColor Fill(const QImage& img, const QRect& r) {
    std::map<QRgb, int> n;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++n[img.pixel(x, y)];
    return QColor(
        std::max_element(n.begin(), n.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
}

// The box of the pixels of r that stand out from `back` by at least `ratio`.
QRect Ink(const QImage& img, const QRect& r, QColor back, double ratio, int* count = nullptr) {
    QRect box;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (Contrast(QColor(img.pixel(x, y)), back) >= ratio) {
                box |= QRect(x, y, 1, 1);
                ++n;
            }
    if (count)
        *count = n;
    return box;
}

QPalette DarkPalette() {
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), text(240, 240, 240), off(127, 127, 127);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, QColor(90, 90, 90));
    p.setColor(QPalette::Midlight, QColor(70, 70, 70));
    p.setColor(QPalette::Mid, QColor(40, 40, 40));
    p.setColor(QPalette::Dark, QColor(25, 25, 25));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::PlaceholderText, off);
    for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        p.setColor(QPalette::Disabled, role, off);
    return p;
}

struct LabelSpot {
    int id;
    QString text;
    QRect place, textRect;
};

struct PanelLabels {
    QFont font;
    std::vector<LabelSpot> labels;
};

// What the art tool wrote beside the picture: the labels' type and where each one went.
PanelLabels ReadLabels() {
    QFile f(QString::fromStdString(testenv::BuildDir()) + "/res/art/IDB_BACKGND.labels.json");
    PanelLabels out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
    const QJsonObject font = doc["font"].toObject();
    out.font = QFont(font["family"].toString());
    out.font.setPixelSize(font["pixel_size"].toInt());
    out.font.setBold(font["bold"].toBool());
    const auto rect = [](const QJsonValue& v) {
        const QJsonArray a = v.toArray();
        return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
    };
    for (const QJsonValue& v : doc["labels"].toArray()) {
        const QJsonObject o = v.toObject();
        out.labels.push_back({o["id"].toInt(), o["text"].toString(), rect(o["place"]), rect(o["text_rect"])});
    }
    return out;
}

// The ink box of a text drawn alone in font, at scale.
QSize InkOf(const QString& text, QFont font, qreal scale) {
    font.setPixelSize(qRound(font.pixelSize() * scale));
    const QFontMetrics fm(font);
    QImage img(fm.horizontalAdvance(text) + 8, fm.height() + 8, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QPoint(4, 4 + fm.ascent()), text);
    p.end();
    return Ink(img, img.rect(), Qt::black, 2.0).size();
}

const int kTextControls[] = {1011, 1012, 1013, 1022, 1023, 1024};
const int kSwitches[] = {1022, 1023, 1024};
const int kAllControls[] = {1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015,
                            1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025};
const int kPushButtons[] = {1010, 1014, 1015, 1017, 1018, 1019, 1020, 1025};

class PanelLook : public maindialog::Fixture, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Fixture::SetUp());
        m_style = QApplication::style()->name();
        m_palette = QApplication::palette();
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::setPalette(
            std::string(GetParam()) == "dark" ? DarkPalette() : QApplication::style()->standardPalette());
        const std::string wave = testenv::Root() + "/tone.wav";
        testenv::WriteFile(wave, wavfixture::ToneFile(1600, 1, 8000));
        ASSERT_TRUE(OpenDialog());
        m_dlg->Widget()->show();
        m_dlg->UpdateWindow();
        m_prompts.fileAnswers = {wave};
        QTest::mouseClick(Control(1010), Qt::LeftButton);
        ASSERT_NE(m_dlg->m_pMarkerFrame, nullptr);
        m_prompts.messages.clear();
    }
    void TearDown() override {
        qApp->setStyleSheet({});
        Fixture::TearDown();
        QApplication::setStyle(QStyleFactory::create(m_style));
        QApplication::setPalette(m_palette);
    }

    QWidget* Control(int id) const {
        CWnd* w = m_dlg->GetDlgItem(id);
        return w ? ui::WidgetFromHwnd(w->GetSafeHwnd()) : nullptr;
    }
    // The window as it shows, in device pixels.
    QImage Grab() const {
        QApplication::processEvents();
        m_dlg->UpdateWindow();
        return m_dlg->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    qreal Scale() const { return m_dlg->Widget()->devicePixelRatioF(); }
    // A rectangle of the window in device pixels.
    QRect Device(const QRect& r) const {
        const qreal s = Scale();
        return QRect(qRound(r.x() * s), qRound(r.y() * s), qRound(r.width() * s), qRound(r.height() * s));
    }
    QRect Place(int id) const { return Device(Control(id)->geometry()); }
    // Shows a sound position (X, Y, Z) on the panel, as the program applies one.
    void ShowPosition(int x, int y, int z) { m_dlg->SetSourcePosition(float(y), float(-x), float(z)); }

    sound::testing::Loopback m_loopback;
    QString m_style;
    QPalette m_palette;
};

TEST_P(PanelLook, EachControlsTextStandsOutFromItsOwnFill) {
    ShowPosition(-15, 25, -40);
    const QImage shot = Grab();
    if (const char* dir = std::getenv("QUORVEL_SHOTS_DIR"))
        shot.save(QString("%1/panel-%2-%3.png").arg(dir, GetParam()).arg(qRound(Scale() * 100)));
    for (int id : kTextControls) {
        SCOPED_TRACE(id);
        const QRect r = Place(id);
        const QColor fill = Fill(shot, r);
        int ink = 0;
        Ink(shot, r, fill, 4.5, &ink);
        // A digit's strokes at least, not a stray pixel.
        EXPECT_GE(ink, 12 * Scale() * Scale()) << "text at 4.5:1 against " << fill.name().toStdString();
    }
    // The labels of the panel picture (the buttons' and the record toggle's names) as well.
    const PanelLabels art = ReadLabels();
    ASSERT_FALSE(art.labels.empty());
    for (const LabelSpot& l : art.labels) {
        SCOPED_TRACE(l.text.toStdString());
        const QRect r = Device(l.textRect);
        int ink = 0;
        Ink(shot, r, Fill(shot, r), 4.5, &ink);
        EXPECT_GE(ink, 8 * l.text.size() * Scale() * Scale());
    }
}

// Each label of the picture is whole on screen: its ink is as wide and as high as the text drawn
// alone in the picture's one type, and it stays inside its place, clear of every control.
TEST_P(PanelLook, NoLabelOfThePanelIsCutOrHidden) {
    const QImage shot = Grab();
    const PanelLabels art = ReadLabels();
    ASSERT_EQ(art.labels.size(), 16u) << "the name, three pads, three read-outs, eight keys, the toggle";
    const qreal s = Scale();
    int capHeight = -1;
    for (const LabelSpot& l : art.labels) {
        SCOPED_TRACE(l.text.toStdString());
        for (int id : kAllControls)
            EXPECT_FALSE(l.textRect.intersects(Control(id)->geometry())) << "under control " << id;
        // The label's ink in and just around its place, the controls' own pixels left out.
        const QRect place = Device(l.place);
        const QRect around = place.adjusted(-3, -3, 3, 3).intersected(shot.rect());
        QImage panelOnly = shot.copy();
        const QColor back = Fill(shot, around);
        for (int id : kAllControls)
            for (const QRect& c : {Place(id)})
                for (int y = c.top(); y <= c.bottom(); ++y)
                    for (int x = c.left(); x <= c.right(); ++x)
                        if (panelOnly.rect().contains(x, y))
                            panelOnly.setPixel(x, y, back.rgb());
        const QRect ink = Ink(panelOnly, around, back, 3.0);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(place.contains(ink)) << "ink leaves its place";
        const QSize want = InkOf(l.text, art.font, s);
        EXPECT_NEAR(ink.width(), want.width(), 1 + s) << "cut or squeezed";
        EXPECT_NEAR(ink.height(), want.height(), 1 + s);
        if (l.text == "EVENT LIST")
            capHeight = ink.height();
    }
    // "EVENT LIST", the longest key name, at a size one reads without leaning in.
    EXPECT_GE(capHeight, 8 * s);
}

// Nothing of the panel runs to the window's edge, and the row under the 3-D view stays under it.
TEST_P(PanelLook, EverythingStandsClearOfTheWindowsEdgeAndTheViewsColumn) {
    constexpr int kMargin = 6; // at least this far from the edge, as "QUORVEL" is at the left
    constexpr int kViewSide = 300;
    const QRect inner = m_dlg->Widget()->rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    for (int id : kAllControls) {
        SCOPED_TRACE(id);
        const QRect r = Control(id)->geometry();
        EXPECT_FALSE(r.intersects(QRect(0, 0, kViewSide, kViewSide))) << "over the view";
        if (r.top() >= kViewSide && r.left() < kViewSide) {
            EXPECT_LE(r.right(), kViewSide - 1) << "past the view's edge";
        }
        EXPECT_TRUE(m_dlg->Widget()->rect().contains(r));
    }
    for (const LabelSpot& l : ReadLabels().labels) {
        SCOPED_TRACE(l.text.toStdString());
        EXPECT_TRUE(inner.contains(l.textRect)) << "within " << kMargin << " px of the window's edge";
    }
}

// Every value from -60 to 60 shows whole in the switch, at one size, clear of its frame.
TEST_P(PanelLook, SwitchesShowEveryValueWholeAtOneSize) {
    int height = -1;
    for (int v : {-60, -15, -9, 0, 7, 15, 60}) {
        SCOPED_TRACE(v);
        ShowPosition(v, v, v);
        const QImage shot = Grab();
        for (int id : kSwitches) {
            const QRect r = Place(id);
            const QColor field = Fill(shot, r);
            // The value field is left of the arrows, which take at most a quarter of the switch.
            const QRect valueField(r.left(), r.top(), r.width() * 3 / 4, r.height());
            const QRect ink = Ink(shot, valueField, field, 4.5);
            ASSERT_FALSE(ink.isEmpty());
            const int frame = qRound(Scale());
            EXPECT_GT(ink.left(), valueField.left() + frame) << "cut at the left";
            EXPECT_LT(ink.right(), valueField.right()) << "run into the arrows";
            EXPECT_GT(ink.top(), valueField.top() + frame);
            EXPECT_LT(ink.bottom(), valueField.bottom() - frame);
            EXPECT_GE(ink.height(), 7 * Scale()) << "digits one can read";
            if (height < 0)
                height = ink.height();
            EXPECT_NEAR(ink.height(), height, 1) << "one size for every value";
        }
    }
}

TEST_P(PanelLook, EveryFocusableControlShowsAMarkTwoPixelsWideThatStandsOutFromThePanel) {
    m_dlg->Widget()->activateWindow();
    for (int id : kAllControls) {
        SCOPED_TRACE(id);
        QWidget* w = Control(id);
        ASSERT_TRUE(w->focusPolicy() & Qt::TabFocus);
        Control(id == 1014 ? 1015 : 1014)->setFocus(); // somewhere else first
        const QImage before = Grab();
        w->setFocus();
        ASSERT_TRUE(w->hasFocus());
        const QImage after = Grab();
        const QRect r = Place(id);
        const int band = qRound(2 * Scale());
        // The panel just outside the control.
        const QColor panel = Fill(after, QRect(r.left() - 1, r.top() - 1, r.width() + 2, 1));
        int pixels = 0, changed = 0, standing = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const bool inBand = x < r.left() + band || x > r.right() - band || y < r.top() + band ||
                                    y > r.bottom() - band;
                if (!inBand)
                    continue;
                ++pixels;
                changed += after.pixel(x, y) != before.pixel(x, y);
                standing += Contrast(QColor(after.pixel(x, y)), panel) >= 3.0;
            }
        EXPECT_GE(changed, pixels * 85 / 100) << "the mark runs all round, two pixels wide";
        EXPECT_GE(standing, pixels * 85 / 100) << "the mark stands out from the panel";
    }
}

// A style sheet restyles the desktop's widgets; the panel's keys still show the picture's key
// faces and their names, not the sheet's background.
TEST_P(PanelLook, AStyleSheetLeavesThePanelPictureAndItsLabels) {
    const QImage plain = Grab();
    qApp->setStyleSheet("QWidget { background-color: #e0e0e0; color: #000000; border: 1px solid #808080; }");
    const QImage styled = Grab();
    for (int id : kPushButtons) {
        SCOPED_TRACE(id);
        const QRect r = Place(id);
        EXPECT_EQ(styled.copy(r), plain.copy(r));
    }
    for (const LabelSpot& l : ReadLabels().labels) {
        SCOPED_TRACE(l.text.toStdString());
        EXPECT_EQ(styled.copy(Device(l.textRect)), plain.copy(Device(l.textRect)));
    }
}

INSTANTIATE_TEST_SUITE_P(Palettes, PanelLook, testing::Values("light", "dark"),
                         [](const auto& info) { return std::string(info.param); });

// The keyboard on the real main dialog.
using PanelKeys = PanelLook;

TEST_P(PanelKeys, ArrowKeysMoveAFocusedPadsCell) {
    QWidget* front = Control(1008); // X across, Y up
    front->setFocus();
    QTest::keyClick(front, Qt::Key_Right);
    EXPECT_GT(m_dlg->m_nPosX, 0);
    QTest::keyClick(front, Qt::Key_Up);
    EXPECT_GT(m_dlg->m_nPosY, 0);
    EXPECT_EQ(m_dlg->m_nPosZ, 0) << "the pad's plane only";
    EXPECT_TRUE(m_dlg->Widget()->isVisible());
}

TEST_P(PanelKeys, SpaceAndEnterClickAFocusedButtonOnceAndTheDialogStays) {
    QWidget* help = Control(1015);
    help->setFocus();
    QTest::keyPress(help, Qt::Key_Space);
    EXPECT_TRUE(m_prompts.messages.empty()) << "Space clicks when let go";
    QTest::keyRelease(help, Qt::Key_Space);
    EXPECT_EQ(m_prompts.messages.size(), 1u);
    QTest::keyClick(help, Qt::Key_Return);
    QTest::keyClick(help, Qt::Key_Enter);
    EXPECT_EQ(m_prompts.messages.size(), 3u);
    EXPECT_TRUE(m_dlg->Widget() && m_dlg->Widget()->isVisible()) << "Enter on a focused key is that key's";
}

TEST_P(PanelKeys, AltSpaceAfterAMouseClickOnlyOpensTheWindowMenu) {
    QWidget* help = Control(1015);
    QTest::mouseClick(help, Qt::LeftButton);
    ASSERT_EQ(m_prompts.messages.size(), 1u);
    ASSERT_TRUE(help->hasFocus() || QApplication::focusWidget() == nullptr);
    help->setFocus();
    // Delivered as the window system delivers it when no shortcut takes it first.
    QTest::keyClick(help, Qt::Key_Space, Qt::AltModifier);
    EXPECT_EQ(m_prompts.messages.size(), 1u) << "the button is not clicked again";
    ASSERT_EQ(m_prompts.menus.size(), 1u);
    EXPECT_EQ(m_prompts.menus[0].menu, m_dlg->GetSystemMenu(false));
}

INSTANTIATE_TEST_SUITE_P(Palettes, PanelKeys, testing::Values("light"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
