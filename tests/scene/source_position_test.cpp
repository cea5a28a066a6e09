// SetSourcePosition on the real dialog: the marker, the pads, the read-outs, the switches, the
// stored position and the sound, and the pad and switch handlers that read the marker back.

#include "scene_fixture.h"
#include "SourceMapping.h"
#include "testenv.h"

#include <gmock/gmock.h>

namespace scenetest {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

class SourcePosition : public SceneDialog {
protected:
    void SetUp() override {
        SceneDialog::SetUp();
        ASSERT_TRUE(CreateDialog());
        m_dlg->CreateMarker();
        ControlLog().clear();
        m_prompts.messages.clear();
    }
    void Apply(SoundPosition p) {
        const SourceArgs a = SoundToArgs(p);
        m_dlg->SetSourcePosition(a.u, a.v, a.w);
    }
    SoundPosition Stored() const { return {m_dlg->m_nPosX, m_dlg->m_nPosY, m_dlg->m_nPosZ}; }
};

TEST_F(SourcePosition, AppliesOnePositionEverywhere) {
    struct Case {
        SourceArgs args;
        D3DVECTOR marker;
        int pad1007[2], pad1008[2], pad1009[2];
        SoundPosition sound;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0.28f, -0.02f, 0.0f}, {3, 3}, {3, 3}, {3, 3}, {0, 0, 0}},
        {{10, -20, 30}, {0.47f, -0.39333335f, 0.5f}, {5, 6}, {5, 1}, {4, 6}, {20, 10, 30}},
        // Truncation toward zero for the numbers; the cells come from the unrounded arguments.
        {{-12.7f, 12.7f, -0.5f},
         {0.0387000032f, 0.217066661f, -0.00833333377f},
         {1, 2},
         {1, 4},
         {1, 2},
         {-12, -12, 0}},
        {{60, -60, 60}, {1.42f, -1.14f, 1.0f}, {9, 9}, {9, -3}, {9, 9}, {60, 60, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "args " << c.args.u << ", " << c.args.v << ", " << c.args.w);
        ControlLog().clear();
        m_dlg->SetSourcePosition(c.args.u, c.args.v, c.args.w);

        const D3DVECTOR m = MarkerPosition();
        EXPECT_EQ(m.x, c.marker.x);
        EXPECT_EQ(m.y, c.marker.y);
        EXPECT_EQ(m.z, c.marker.z);

        const SoundPosition& s = c.sound;
        const ControlCall expected[] = {
            {CQuorvelDlg::IDC_PAD_TOP, 3, DISPATCH_METHOD, {1, c.pad1007[0], c.pad1007[1]}},
            {CQuorvelDlg::IDC_PAD_FRONT, 3, DISPATCH_METHOD, {1, c.pad1008[0], c.pad1008[1]}},
            {CQuorvelDlg::IDC_PAD_LEFT, 3, DISPATCH_METHOD, {1, c.pad1009[0], c.pad1009[1]}},
            // Each pad's exact place on its two axes, as its arrows step from it.
            {CQuorvelDlg::IDC_PAD_TOP, 4, DISPATCH_METHOD, {s.x, s.z}},
            {CQuorvelDlg::IDC_PAD_FRONT, 4, DISPATCH_METHOD, {s.x, -s.y}},
            {CQuorvelDlg::IDC_PAD_LEFT, 4, DISPATCH_METHOD, {s.y, s.z}},
            {CQuorvelDlg::IDC_TEXT_X, 1, DISPATCH_METHOD, {s.x}},
            {CQuorvelDlg::IDC_TEXT_Y, 1, DISPATCH_METHOD, {s.y}},
            {CQuorvelDlg::IDC_TEXT_Z, 1, DISPATCH_METHOD, {s.z}},
            {CQuorvelDlg::IDC_SWITCH_X, 1, DISPATCH_PROPERTYPUT, {s.x}},
            {CQuorvelDlg::IDC_SWITCH_Y, 1, DISPATCH_PROPERTYPUT, {s.y}},
            {CQuorvelDlg::IDC_SWITCH_Z, 1, DISPATCH_PROPERTYPUT, {s.z}},
        };
        EXPECT_THAT(ControlLog(), ElementsAreArray(expected));
        EXPECT_EQ(Stored(), s);
    }
    EXPECT_THAT(m_prompts.messages, IsEmpty()) << "nothing here is reported";
}

TEST_F(SourcePosition, PadsAndSwitchesSetTheirAxesAndKeepTheOthers) {
    struct Case {
        const char* name;
        void (*event)(CQuorvelDlg&);
        SoundPosition after;
    };
    // From (4, 4, 25), whose axes all read back whole.
    const Case cases[] = {
        {"pad 1007", [](CQuorvelDlg& d) { d.OnPad1007Event(0, 15, -7); }, {15, 4, -7}},
        {"pad 1008", [](CQuorvelDlg& d) { d.OnPad1008Event(0, 15, 20); }, {15, -20, 25}},
        {"pad 1009", [](CQuorvelDlg& d) { d.OnPad1009Event(0, 15, -7); }, {4, 15, -7}},
        {"switch 1022", [](CQuorvelDlg& d) { d.OnSwitch1022Event(0, -33); }, {-33, 4, 25}},
        {"switch 1023", [](CQuorvelDlg& d) { d.OnSwitch1023Event(0, 33); }, {4, 33, 25}},
        {"switch 1024", [](CQuorvelDlg& d) { d.OnSwitch1024Event(0, -60); }, {4, 4, -60}},
        // Nothing limits what a control reports.
        {"switch 1022 beyond the room", [](CQuorvelDlg& d) { d.OnSwitch1022Event(0, 500); }, {500, 4, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Apply({4, 4, 25});
        c.event(*m_dlg);
        EXPECT_EQ(Stored(), c.after);
        const ScenePoint marker = ArgsToScene(SoundToArgs(c.after));
        EXPECT_NEAR(MarkerPosition().x, marker.x, 1e-6);
        EXPECT_NEAR(MarkerPosition().y, marker.y, 1e-6);
        EXPECT_NEAR(MarkerPosition().z, marker.z, 1e-6);
    }
}

// A pad's arrow moves one axis; the other comes back as the whole unit the pad was given, and the
// marker keeps its finer place there.
TEST_F(SourcePosition, AnAxisAPadReportsUnchangedKeepsTheMarkersPlace) {
    m_dlg->SetSourcePosition(-12.7f, 12.7f, -0.5f);
    ASSERT_EQ(Stored(), (SoundPosition{-12, -12, 0}));
    const D3DVECTOR before = MarkerPosition();
    m_dlg->OnPad1007Event(0, -5, 0); // TOP: X to the next cell, Z as it was
    EXPECT_EQ(Stored(), (SoundPosition{-5, -12, 0}));
    EXPECT_EQ(MarkerPosition().z, before.z);
    m_dlg->OnPad1008Event(0, -5, 5); // FRONT: Y to the next cell up, X as it was
    EXPECT_EQ(Stored(), (SoundPosition{-5, -5, 0}));
    EXPECT_EQ(MarkerPosition().z, before.z);
}

TEST_F(SourcePosition, ReadBackJustBelowAWholeValueShowsOneLess) {
    Apply({0, 1, 0});
    const D3DVECTOR before = MarkerPosition();
    m_dlg->OnSwitch1022Event(0, 5);
    EXPECT_EQ(Stored(), (SoundPosition{5, 0, 0}));
    const D3DVECTOR after = MarkerPosition();
    EXPECT_EQ(after.x, before.x) << "the marker moves only along the scene's y axis";
    EXPECT_EQ(after.z, before.z);
    EXPECT_NE(after.y, before.y);
}

TEST_F(SourcePosition, RepaintsTheViewBeforeReturning) {
    Apply({0, 0, 0});
    const QPointF origin = MarkerPixel();
    Apply({-30, 20, 0});
    const QPointF moved = MarkerPixel();
    EXPECT_EQ(ViewPixel(qRound(moved.x()), qRound(moved.y())), QColor(Qt::white));
    EXPECT_NE(ViewPixel(qRound(origin.x()), qRound(origin.y())), QColor(Qt::white));
}

TEST_F(SceneDialog, WithoutAMarkerEventsAreIgnoredAndSetSourcePositionSkipsTheMarker) {
    ASSERT_TRUE(CreateDialog());
    ControlLog().clear();
    m_dlg->OnSwitch1022Event(0, 5);
    m_dlg->OnPad1008Event(0, 15, 20);
    EXPECT_THAT(ControlLog(), IsEmpty());
    EXPECT_EQ(m_dlg->m_nPosX, 0);

    m_rm->ClearCalls();
    m_dlg->SetSourcePosition(10, -20, 30);
    EXPECT_EQ(ControlLog().size(), 12u) << "every step but the marker runs";
    EXPECT_EQ(m_dlg->m_nPosX, 20);
    EXPECT_EQ(m_rm->Count("IDirect3DRMFrame::SetPosition"), 0);
    EXPECT_THAT(m_prompts.messages, IsEmpty());
}

TEST_F(SceneDialog, TheSoundMovesInWholeUnits) {
    sound::testing::FaultPlan sound;
    ASSERT_TRUE(CreateDialog());
    m_dlg->CreateMarker();
    m_dlg->SetSourcePosition(-12.7f, 12.7f, -0.5f);
    EXPECT_EQ(sound.Count("IDirectSound3DBuffer::SetPosition"), 0) << "no sound loaded yet";

    const std::string wav = testenv::Root() + "/tone.wav";
    testenv::WriteFile(wav, MonoWave());
    m_dlg->LoadSound(wav.c_str());
    ASSERT_NE(m_dlg->m_pSource, nullptr);
    sound.ClearCalls();
    m_dlg->SetSourcePosition(-12.7f, 12.7f, -0.5f);
    std::vector<std::vector<double>> positions;
    for (const sound::testing::Call& c : sound.Calls())
        if (c.op == "IDirectSound3DBuffer::SetPosition")
            positions.push_back(c.args);
    EXPECT_THAT(positions, ElementsAre(ElementsAre(-12.0, -12.0, 0.0, 0.0)));
}

} // namespace
} // namespace scenetest
