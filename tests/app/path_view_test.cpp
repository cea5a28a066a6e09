// The path as the view draws it, measured on grabbed pixels under a light and a dark palette at
// the scale the process runs at (ctest runs this suite at 100 % and again at 200 %): the line
// lies on the places the marker takes at the path's samples, in the palette's highlight colour,
// and never over the marker.

#include "app/QuorvelDlg.h"
#include "recording/WorkFile.h"
#include "rm/d3drm.h"
#include "maindialog.h"
#include "sound/testing.h"
#include "testenv.h"
#include "wavfixture.h"

#include "ui/prompt.h"
#include "ui/testing.h"
#include "ui/wnd.h"

#include <QApplication>
#include <QPalette>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

QPalette DarkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, QColor(240, 240, 240));
    p.setColor(QPalette::Base, QColor(35, 35, 35));
    p.setColor(QPalette::Text, QColor(240, 240, 240));
    p.setColor(QPalette::Button, QColor(53, 53, 53));
    p.setColor(QPalette::ButtonText, QColor(240, 240, 240));
    p.setColor(QPalette::Highlight, QColor(255, 170, 40));
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

int Distance(QRgb a, QRgb b) {
    return std::max(
        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The distance from p to the segment ab.
double ToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF q = a + t * ab - p;
    return std::hypot(q.x(), q.y());
}

// A circle of 25 units round the listener, tilted towards the view so its far half is smaller,
// and inside every pad's grid: 80 samples, four seconds.
std::vector<std::array<int, 3>> Circle() {
    std::vector<std::array<int, 3>> out;
    for (int i = 0; i < 80; ++i) {
        const double a = 2 * std::numbers::pi * i / 80;
        out.push_back({int(std::lround(25 * std::cos(a))), int(std::lround(20 * std::sin(a))),
                       int(std::lround(18 * std::sin(a)))});
    }
    return out;
}

class PathView : public maindialog::Fixture, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Fixture::SetUp());
        m_style = QApplication::style()->name();
        m_palette = QApplication::palette();
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::setPalette(
            std::string(GetParam()) == "dark" ? DarkPalette() : QApplication::style()->standardPalette());
        const std::string wave = testenv::Root() + "/path-tone.wav";
        testenv::WriteFile(wave, wavfixture::ToneFile(1600, 1, 8000));
        std::string a3d = "[PathName]\r\nPN=" + wave + "\r\n[A3dRecPos]\r\n";
        for (size_t i = 0; i < m_path.size(); ++i)
            a3d += SampleKey(int(i)) + "=" + FormatSample(m_path[i][0], m_path[i][1], m_path[i][2]) + "\r\n";
        m_a3d = testenv::Root() + "/circle.a3d";
        testenv::WriteFile(m_a3d, a3d);
        ASSERT_TRUE(OpenDialog());
        m_dlg->Widget()->show();
        m_dlg->UpdateWindow();
        m_dlg->LoadA3d(m_a3d);
        ASSERT_NE(m_dlg->m_pMarkerFrame, nullptr);
        ASSERT_EQ(m_dlg->m_vPath, m_path);
    }
    void TearDown() override {
        Fixture::TearDown();
        // The menu's choices are kept; the next test starts from the defaults.
        QSettings prefs(QSettings::IniFormat, QSettings::UserScope, "quorvel", "quorvel");
        prefs.remove("playback");
        prefs.remove("view");
        QApplication::setStyle(QStyleFactory::create(m_style));
        QApplication::setPalette(m_palette);
    }
    QImage Grab() const {
        QApplication::processEvents();
        m_dlg->UpdateWindow();
        return m_dlg->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    void ShowPath(bool on) {
        if (m_dlg->m_bShowPath != on)
            m_dlg->OnPathCommand(IDM_SHOW_PATH);
    }
    // Where the marker shows in the view when it stands at a sound position, in view units.
    QPointF MarkerAt(const std::array<int, 3>& s) {
        m_dlg->SetSourcePosition(float(s[1]), float(-s[0]), float(s[2]));
        D3DVECTOR at;
        EXPECT_EQ(m_dlg->m_pMarkerFrame->GetPosition(m_dlg->m_pScene, &at), D3DRM_OK);
        D3DRMVECTOR4D out;
        EXPECT_EQ(m_dlg->m_pViewport->Transform(&out, &at), D3DRM_OK);
        return {out.x / out.w, out.y / out.w};
    }

    sound::testing::Loopback m_loopback;
    std::vector<std::array<int, 3>> m_path = Circle();
    std::string m_a3d;
    QString m_style;
    QPalette m_palette;
};

// Every pixel the path changes lies within a few pixels of the line through the samples' places,
// the line is there between every two samples in the palette's highlight colour, and the marker
// is never drawn over.
TEST_P(PathView, TheLineLiesOnTheSamplesPlacesAndLeavesTheMarkerClear) {
    const qreal scale = m_dlg->Widget()->devicePixelRatioF();
    std::vector<QPointF> at;
    for (const auto& s : m_path)
        at.push_back(MarkerAt(s));
    MarkerAt({0, 0, 0}); // the marker at the circle's centre, clear of the line
    ShowPath(false);
    const QImage without = Grab();
    ShowPath(true);
    const QImage with = Grab();
    ASSERT_EQ(with.size(), without.size());

    int changed = 0;
    for (int y = 0; y < int(300 * scale); ++y)
        for (int x = 0; x < int(300 * scale); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y))
                continue;
            ++changed;
            const QPointF p((x + 0.5) / scale, (y + 0.5) / scale);
            double nearest = 1e9;
            for (size_t i = 0; i < at.size(); ++i)
                nearest = std::min(nearest, ToSegment(p, at[i], at[(i + 1) % at.size() == 0 ? i : i + 1]));
            ASSERT_LT(nearest, 4.0) << "a pixel off the path at " << x << "," << y;
        }
    EXPECT_GT(changed, 0);
    // Not one whole circle: the line runs from the first sample to the last.
    const QRgb ink = QApplication::palette().color(QPalette::Active, QPalette::Highlight).rgb();
    for (size_t i = 0; i + 1 < at.size(); ++i) {
        const QPointF mid = (at[i] + at[i + 1]) / 2;
        int best = 255;
        // The core of the line within two pixels: a second's dot may lie on the middle.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                best = std::min(
                    best, Distance(with.pixel(int(mid.x() * scale) + dx, int(mid.y() * scale) + dy), ink));
        EXPECT_LT(best, 40) << "no line between samples " << i << " and " << i + 1;
    }

    // The marker on the line: inside its glow ring the view is as it is without the path.
    const QPointF on = MarkerAt(m_path[30]);
    ShowPath(false);
    const QImage bare = Grab();
    ShowPath(true);
    const QImage drawn = Grab();
    for (int y = int((on.y() - 6) * scale); y <= int((on.y() + 6) * scale); ++y)
        for (int x = int((on.x() - 6) * scale); x <= int((on.x() + 6) * scale); ++x)
            ASSERT_EQ(drawn.pixel(x, y), bare.pixel(x, y)) << "the line over the marker at " << x << "," << y;
}

// The playhead and the list's selection mark their samples; nothing is marked when neither is set.
TEST_P(PathView, ThePlayheadAndTheSelectedEntryAreMarked) {
    const qreal scale = m_dlg->Widget()->devicePixelRatioF();
    const QPointF selected = MarkerAt(m_path[20]);
    MarkerAt({0, 0, 0});
    const QImage plain = Grab();
    const auto differs = [&](const QImage& img, QPointF p, double radius) {
        int n = 0;
        for (int y = int((p.y() - radius) * scale); y <= int((p.y() + radius) * scale); ++y)
            for (int x = int((p.x() - radius) * scale); x <= int((p.x() + radius) * scale); ++x)
                n += img.pixel(x, y) != plain.pixel(x, y);
        return n;
    };
    QWidget* top = ui::WidgetFromHwnd(m_dlg->GetDlgItem(CQuorvelDlg::IDC_PAD_TOP)->GetSafeHwnd());
    const QImage padBefore = top->grab().toImage();
    m_dlg->m_nPathHighlight = 20;
    m_dlg->PathMarkMoved(-1);
    EXPECT_GT(differs(Grab(), selected, 8.0), 10);
    // The top pad rings the same sample: (X, Z) = (0, 18) on its grid.
    const QImage padRinged = top->grab().toImage();
    const QPointF ring(3.0 * top->width() / 7, 4.8 * top->height() / 7);
    int ringed = 0;
    for (int y = int((ring.y() - 5) * scale); y <= int((ring.y() + 5) * scale); ++y)
        for (int x = int((ring.x() - 5) * scale); x <= int((ring.x() + 5) * scale); ++x)
            ringed += padRinged.pixel(x, y) != padBefore.pixel(x, y);
    EXPECT_GT(ringed, 5);
    int elsewhere = 0;
    for (int y = 0; y < padRinged.height(); ++y)
        for (int x = 0; x < padRinged.width(); ++x)
            elsewhere += padRinged.pixel(x, y) != padBefore.pixel(x, y) &&
                         std::hypot(x / scale - ring.x(), y / scale - ring.y()) > 7;
    EXPECT_EQ(elsewhere, 0);
    m_dlg->m_nPathHighlight = -1;
    m_dlg->PathMarkMoved(20);
    EXPECT_EQ(differs(Grab(), selected, 8.0), 0);

    // The playhead away from the marker: a glide between samples far apart.
    const QPointF playhead = MarkerAt(m_path[40]);
    MarkerAt({0, 0, 0});
    m_dlg->m_bPlaying = 1;
    m_dlg->m_nPlayheadSample = 40;
    m_dlg->PathMarkMoved(-1);
    EXPECT_GT(differs(Grab(), playhead, 6.0), 10);
    m_dlg->m_bPlaying = 0;
    m_dlg->m_nPlayheadSample = -1;
    m_dlg->PathMarkMoved(40);
    EXPECT_EQ(differs(Grab(), playhead, 6.0), 0);
}

// While a loop plays, the sample the playhead shows is the one the sound is heard at: left of the
// listener the left ear is louder, right of it the right one, tick after tick and across the
// loop's end.
TEST_P(PathView, ThePlayheadIsWhereTheSoundIs) {
    std::string a3d = "[PathName]\r\nPN=" + testenv::Root() + "/path-tone.wav\r\n[A3dRecPos]\r\n";
    const int xs[] = {-40, -40, -40, 40, 40, 40, -20, 20};
    for (int i = 0; i < 8; ++i)
        a3d += SampleKey(i) + "=" + FormatSample(xs[i], 0, 5) + "\r\n";
    const std::string sides = testenv::Root() + "/sides.a3d";
    testenv::WriteFile(sides, a3d);
    m_dlg->LoadA3d(sides);
    m_dlg->OnPathCommand(IDM_PLAY_LOOP);
    // The test's ticks are the clock here, and the loopback mixes only when asked: the sound takes
    // PLAY's steps, so each tick's sound is the playhead's sample.
    m_dlg->OnGlideChoice(false, false);
    m_dlg->OnClickPlay();
    m_dlg->KillTimer(TIMER_PLAY); // the test is the timer
    for (int tick = 0; tick < 20; ++tick) {
        m_dlg->OnTimer(TIMER_PLAY);
        ASSERT_TRUE(m_dlg->m_bPlaying);
        m_loopback.Render(2400);
        const std::vector<float> s = m_loopback.Render(2400);
        double l = 0, r = 0;
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            l += double(s[i]) * s[i];
            r += double(s[i + 1]) * s[i + 1];
        }
        const int at = m_dlg->m_nPlayheadSample;
        ASSERT_GE(at, 0);
        EXPECT_EQ(at, tick % 8);
        EXPECT_EQ(xs[at]<0, l> r) << "tick " << tick << ": left " << l << ", right " << r;
    }
    m_dlg->OnPathCommand(IDM_PLAY_STOP);
}

// Each pad draws the same path in its plane: every pixel the path changes lies near the line
// through the samples' values on the pad's grid (cell c holds the values from 10 (c - 3) on),
// and the line is there at the samples.
TEST_P(PathView, ThePadsDrawTheSameLineInTheirPlanes) {
    struct Pad {
        int id;
        int a, b;   // the sample's axes along the pad (0 X, 1 Y, 2 Z)
        bool flipB; // the front pad shows Y upwards
    } pads[] = {{CQuorvelDlg::IDC_PAD_TOP, 0, 2, false},
                {CQuorvelDlg::IDC_PAD_FRONT, 0, 1, true},
                {CQuorvelDlg::IDC_PAD_LEFT, 1, 2, false}};
    for (const Pad& pad : pads) {
        SCOPED_TRACE(pad.id);
        QWidget* w = ui::WidgetFromHwnd(m_dlg->GetDlgItem(pad.id)->GetSafeHwnd());
        ASSERT_NE(w, nullptr);
        const qreal scale = w->devicePixelRatioF();
        const auto grab = [&] {
            QApplication::processEvents();
            return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        ShowPath(false);
        const QImage without = grab();
        ShowPath(true);
        const QImage with = grab();
        // The grid's lines are at the cells' starts: a value's place follows from them.
        const auto place = [&](const std::array<int, 3>& s) {
            const double a = 3 + s[size_t(pad.a)] / 10.0;
            const double b = 3 + (pad.flipB ? -s[size_t(pad.b)] : s[size_t(pad.b)]) / 10.0;
            return QPointF(a * w->width() / 7, b * w->height() / 7);
        };
        std::vector<QPointF> at;
        for (const auto& s : m_path)
            at.push_back(place(s));
        int changed = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x) {
                if (with.pixel(x, y) == without.pixel(x, y))
                    continue;
                ++changed;
                const QPointF p((x + 0.5) / scale, (y + 0.5) / scale);
                double nearest = 1e9;
                for (size_t i = 0; i + 1 < at.size(); ++i)
                    nearest = std::min(nearest, ToSegment(p, at[i], at[i + 1]));
                ASSERT_LT(nearest, 3.0) << "a pixel off the path at " << x << "," << y;
            }
        EXPECT_GT(changed, 0);
        for (size_t i = 0; i < at.size(); i += 10) {
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const QPoint px(int(at[i].x() * scale) + dx, int(at[i].y() * scale) + dy);
                    near = with.rect().contains(px) && with.pixel(px) != without.pixel(px);
                }
            EXPECT_TRUE(near) << "no line at sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Palettes, PathView, testing::Values("light", "dark"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
