// PLAY once, in a loop and back and forth, at half, normal and double speed: the positions each
// tick applies, a change of order or speed while playing, RECORD stopping a loop, and the choice
// kept for the next start.

#include "app/QuorvelDlg.h"
#include "dialog_double.h"
#include "testenv.h"
#include "ui/prompt.h"
#include "ui/resource.h"
#include "ui/testing.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Place = std::array<float, 3>; // sound X, Y, Z as the marker takes them

const std::vector<std::array<int, 3>> kPath = {
    {0, 0, 0}, {10, 20, -10}, {20, 40, -20}, {30, 60, -30}, {40, 0, 0}};

class Playback : public ::testing::Test {
protected:
    void SetUp() override {
        ui::SetCurrentResourceModule({":/quorvel"});
        ui::SetPromptService(&prompts);
        QSettings(QSettings::IniFormat, QSettings::UserScope, "quorvel", "quorvel").clear();
        rectest::Log() = {};
        ASSERT_TRUE(dlg.Create());
        dlg.AddPathMenu(dlg.GetSystemMenu(false));
        // A sound is loaded: PLAY needs the marker.
        dlg.CreateMarker();
        dlg.OnRecordEvent(0, 1);
        for (const auto& p : kPath) {
            dlg.m_nPosX = p[0];
            dlg.m_nPosY = p[1];
            dlg.m_nPosZ = p[2];
            dlg.OnTimer(TIMER_RECORD);
        }
        dlg.OnRecordEvent(0, 0);
    }
    void TearDown() override {
        dlg.KillTimer(TIMER_RECORD);
        dlg.KillTimer(TIMER_PLAY);
        dlg.DestroyWindow();
        ui::SetPromptService(nullptr);
    }
    // Runs `ticks` ticks of PLAY (or fewer, when it ends): the places the marker was put at.
    std::vector<Place> Ticks(int ticks) {
        rectest::Log().positions.clear();
        for (int i = 0; i < ticks && dlg.m_bPlaying; ++i)
            dlg.OnTimer(TIMER_PLAY);
        std::vector<Place> out;
        for (const auto& [u, v, w] : rectest::Log().positions)
            out.push_back({-v, u, w});
        return out;
    }
    std::vector<Place> Play(UINT order, UINT speed, int ticks) {
        dlg.OnPathCommand(order);
        dlg.OnPathCommand(speed);
        dlg.OnClickPlay();
        dlg.KillTimer(TIMER_PLAY); // the test is the timer
        return Ticks(ticks);
    }
    static Place At(size_t i) { return {float(kPath[i][0]), float(kPath[i][1]), float(kPath[i][2])}; }
    static Place Between(size_t i, size_t j) {
        const Place a = At(i), b = At(j);
        return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
    }
    static std::vector<Place> Samples(std::initializer_list<size_t> at) {
        std::vector<Place> out;
        for (size_t i : at)
            out.push_back(At(i));
        return out;
    }

    ui::ScriptedPrompts prompts;
    CQuorvelDlg dlg;
};

const Place kOrigin = {0, 0, 0};

TEST_F(Playback, OnceAtNormalSpeedIsPlayAsItWas) {
    auto expected = Samples({0, 1, 2, 3, 4});
    expected.push_back(kOrigin);
    EXPECT_EQ(Play(IDM_PLAY_ONCE, IDM_SPEED_NORMAL, 100), expected);
    EXPECT_FALSE(dlg.m_bPlaying);
    EXPECT_EQ(dlg.m_nPlayheadSample, -1);
}

// After the last sample the next tick is the first again: no tick without a sample between.
TEST_F(Playback, ALoopStartsAgainWithoutAGap) {
    EXPECT_EQ(Play(IDM_PLAY_LOOP, IDM_SPEED_NORMAL, 12), Samples({0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1}));
    EXPECT_TRUE(dlg.m_bPlaying);
    EXPECT_EQ(dlg.m_nPlayheadSample, 1);
}

TEST_F(Playback, BackAndForthTurnsAtEitherEnd) {
    EXPECT_EQ(Play(IDM_PLAY_BACK_AND_FORTH, IDM_SPEED_NORMAL, 11),
              Samples({0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2}));
}

// At half speed the marker glides through the point halfway between samples; at double speed
// every other sample is shown. Either way the path ends at the origin.
TEST_F(Playback, SpeedsGlideOrSkipAndEndAtTheOrigin) {
    std::vector<Place> half;
    for (size_t i = 0; i + 1 < kPath.size(); ++i) {
        half.push_back(At(i));
        half.push_back(Between(i, i + 1));
    }
    half.push_back(At(4));
    half.push_back(At(4));
    half.push_back(kOrigin);
    EXPECT_EQ(Play(IDM_PLAY_ONCE, IDM_SPEED_HALF, 100), half);

    auto twice = Samples({0, 2, 4});
    twice.push_back(kOrigin);
    EXPECT_EQ(Play(IDM_PLAY_ONCE, IDM_SPEED_DOUBLE, 100), twice);
}

// A change while playing goes on from the sample PLAY is at.
TEST_F(Playback, AChangeWhilePlayingGoesOnFromWhereItIs) {
    EXPECT_EQ(Play(IDM_PLAY_LOOP, IDM_SPEED_NORMAL, 8), Samples({0, 1, 2, 3, 4, 0, 1, 2}));
    dlg.OnPathCommand(IDM_PLAY_ONCE);
    auto rest = Samples({3, 4});
    rest.push_back(kOrigin);
    EXPECT_EQ(Ticks(100), rest);

    EXPECT_EQ(Play(IDM_PLAY_ONCE, IDM_SPEED_NORMAL, 2), Samples({0, 1}));
    dlg.OnPathCommand(IDM_SPEED_DOUBLE);
    auto fast = Samples({3});
    fast.push_back(kOrigin);
    EXPECT_EQ(Ticks(100), fast);
}

TEST_F(Playback, RecordWhileLoopingStopsTheLoopFirst) {
    Play(IDM_PLAY_LOOP, IDM_SPEED_NORMAL, 7);
    ASSERT_TRUE(dlg.m_bPlaying);
    dlg.OnRecordEvent(0, 1);
    EXPECT_FALSE(dlg.m_bPlaying);
    EXPECT_TRUE(dlg.m_bRecording);
    EXPECT_TRUE(dlg.m_vPath.empty()); // the new take starts empty
    dlg.OnRecordEvent(0, 0);
}

TEST_F(Playback, StopEndsAnyPlaybackAtTheOrigin) {
    Play(IDM_PLAY_BACK_AND_FORTH, IDM_SPEED_HALF, 3);
    rectest::Log().positions.clear();
    dlg.OnPathCommand(IDM_PLAY_STOP);
    EXPECT_FALSE(dlg.m_bPlaying);
    ASSERT_EQ(rectest::Log().positions.size(), 1u);
    EXPECT_EQ(rectest::Log().positions[0], (std::array<float, 3>{0, 0, 0}));
}

// The choices show as check marks and come back at the next start; nonsense in the preferences
// is the default.
TEST_F(Playback, TheChoiceIsCheckedAndKeptForTheNextStart) {
    dlg.OnPathCommand(IDM_PLAY_BACK_AND_FORTH);
    dlg.OnPathCommand(IDM_SPEED_DOUBLE);
    dlg.OnPathCommand(IDM_SHOW_PATH);
    const auto checked = [](const CMenu& m, UINT id) {
        return (m.GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0;
    };
    EXPECT_TRUE(checked(dlg.m_menuPlayback, IDM_PLAY_BACK_AND_FORTH));
    EXPECT_FALSE(checked(dlg.m_menuPlayback, IDM_PLAY_ONCE));
    EXPECT_TRUE(checked(dlg.m_menuPlayback, IDM_SPEED_DOUBLE));
    EXPECT_FALSE(checked(dlg.m_menuPlayback, IDM_SPEED_NORMAL));
    EXPECT_FALSE(checked(*dlg.GetSystemMenu(false), IDM_SHOW_PATH));

    CQuorvelDlg next;
    ASSERT_TRUE(next.Create());
    next.AddPathMenu(next.GetSystemMenu(false));
    EXPECT_EQ(next.m_nPlaybackOrder, 2);
    EXPECT_EQ(next.m_dPlaybackSpeed, 2.0);
    EXPECT_FALSE(next.m_bShowPath);
    EXPECT_TRUE(checked(next.m_menuPlayback, IDM_PLAY_BACK_AND_FORTH));
    next.DestroyWindow();

    {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "quorvel", "quorvel");
        s.setValue("playback/order", "sideways");
        s.setValue("playback/speed", "7");
    }
    CQuorvelDlg odd;
    ASSERT_TRUE(odd.Create());
    odd.AddPathMenu(odd.GetSystemMenu(false));
    EXPECT_EQ(odd.m_nPlaybackOrder, 0);
    EXPECT_EQ(odd.m_dPlaybackSpeed, 1.0);
    EXPECT_TRUE(checked(odd.m_menuPlayback, IDM_SPEED_NORMAL));
    odd.DestroyWindow();
}

} // namespace
