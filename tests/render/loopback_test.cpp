// The live sound of the main dialog on the loopback device against a bounce of the same place,
// with the built-in head data and with a data set of the listener's own: what is heard is what
// the export writes.

#include "render/Bounce.h"
#include "render_fixture.h"

#include "app/QuorvelDlg.h"
#include "audio/AudioSource.h"
#include "sound/headdata.h"
#include "sound/output.h"
#include "sound/testing.h"
#include "testenv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using renderfixture::Bounced;
using renderfixture::LevelDb;
using sound::OutputMode;

constexpr const char* kKemar = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";
constexpr int kRate = 48000;

std::vector<PathSample> Repeat(PathSample p, int n) {
    return std::vector<PathSample>(size_t(n), p);
}

// Named as the bounce's own tests are: this one measures the bounce too.
class BounceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tone = renderfixture::ToneWav("tone.wav"); }
    static std::string Out(const std::string& name) {
        const std::string dir = testenv::Root() + "/render/out";
        QDir().mkpath(QString::fromStdString(dir));
        return dir + "/" + name;
    }
    static std::string tone;
};
std::string BounceTest::tone;

// The live sound, placed by the dialog on the loopback device, against a bounce of the same
// place: each ear within 0.5 dB, for both outputs and every distance preset.
TEST_F(BounceTest, StaticPlaceSoundsAsItDoesLive) {
    struct Preset {
        UINT command;
        float distance;
    };
    for (OutputMode mode : {OutputMode::Speakers, OutputMode::Headphones}) {
        for (Preset p : {Preset{ID_SIZE_SMALL, 30}, Preset{ID_SIZE_MIDDLE, 40}, Preset{ID_SIZE_LARGE, 50}}) {
            SCOPED_TRACE(testing::Message()
                         << (mode == OutputMode::Speakers ? "speakers " : "headphones ") << p.distance);
            const PathSample at{-25, 10, 30}; // 44 units from the listener: each preset clamps it differently
            double live[2];
            {
                sound::SetOutputMode(mode);
                sound::testing::Loopback loop(48000);
                CQuorvelDlg dlg;
                dlg.m_menuSize.CreatePopupMenu();
                dlg.m_menuSize.AppendMenu(MF_STRING, p.command, "preset");
                ASSERT_EQ(dlg.CreateAudio(), 0);
                dlg.LoadSound(tone.c_str());
                ASSERT_TRUE(dlg.m_pSource && dlg.m_pSource->m_pBuffer3D);
                dlg.OnCommand(p.command, 0);
                dlg.MoveSound(at.x, at.y, at.z);
                loop.Render(4800);
                const std::vector<float> s = loop.Render(24000);
                std::vector<float> l, r;
                for (size_t i = 0; i + 1 < s.size(); i += 2) {
                    l.push_back(s[i]);
                    r.push_back(s[i + 1]);
                }
                live[0] = LevelDb(l, 0, l.size());
                live[1] = LevelDb(r, 0, r.size());
                dlg.ReleaseAudio();
                sound::SetOutputMode(OutputMode::Configured);
            }
            render::BounceRequest r;
            r.pathFile = renderfixture::PathFile("static.a3d", tone, Repeat(at, 12));
            r.output = Out("static.wav");
            r.settings.output = mode;
            r.settings.maxDistance = p.distance;
            r.floatSamples = true;
            ASSERT_TRUE(render::Bounce(r).ok);
            Bounced b;
            ASSERT_TRUE(renderfixture::ReadBounced(r.output, b));
            EXPECT_NEAR(LevelDb(b.left, 4800, 24000), live[0], 0.5);
            EXPECT_NEAR(LevelDb(b.right, 4800, 24000), live[1], 0.5);
        }
    }
    EXPECT_EQ(sound::testing::LiveObjects(), 0);
}

// What is heard live with the data set and what the export writes with it: each ear within 0.5 dB
// at places on both sides, above and behind.
TEST(SofaBounce, LiveAndExportSoundTheSameWithTheDataSet) {
    const std::string tone = renderfixture::ToneWav("sofa-live-tone.wav");
    for (const PathSample at : {PathSample{-25, 10, 30}, PathSample{20, -5, -15}, PathSample{3, 20, -20}}) {
        SCOPED_TRACE(testing::Message() << at.x << " " << at.y << " " << at.z);
        double live[2];
        {
            sound::SetOutputMode(sound::OutputMode::Headphones);
            ASSERT_TRUE(sound::SetHeadData(kKemar).ok);
            sound::testing::Loopback loop(kRate);
            CQuorvelDlg dlg;
            dlg.m_menuSize.CreatePopupMenu();
            dlg.m_menuSize.AppendMenu(MF_STRING, ID_SIZE_SMALL, "preset");
            ASSERT_EQ(dlg.CreateAudio(), 0);
            dlg.LoadSound(tone.c_str());
            ASSERT_TRUE(dlg.m_pSource && dlg.m_pSource->m_pBuffer3D);
            dlg.OnCommand(ID_SIZE_SMALL, 0); // the bounce's default range
            EXPECT_EQ(sound::CurrentOutput().hrtfSpecifier.rfind("MIT_KEMAR_normal_pinna-", 0), 0u);
            dlg.MoveSound(at.x, at.y, at.z);
            loop.Render(4800);
            const std::vector<float> s = loop.Render(24000);
            std::vector<float> l, r;
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                l.push_back(s[i]);
                r.push_back(s[i + 1]);
            }
            live[0] = renderfixture::LevelDb(l, 0, l.size());
            live[1] = renderfixture::LevelDb(r, 0, r.size());
            dlg.ReleaseAudio();
            sound::SetHeadData({});
            sound::SetOutputMode(sound::OutputMode::Configured);
        }
        render::BounceRequest r;
        r.pathFile = renderfixture::PathFile("sofa-static.a3d", tone, std::vector<PathSample>(12, at));
        r.output = testenv::Root() + "/render/sofa-static.wav";
        r.settings.output = sound::OutputMode::Headphones;
        r.settings.hrtf = kKemar;
        r.floatSamples = true;
        ASSERT_TRUE(render::Bounce(r).ok);
        renderfixture::Bounced b;
        ASSERT_TRUE(renderfixture::ReadBounced(r.output, b));
        EXPECT_NEAR(renderfixture::LevelDb(b.left, 4800, 24000), live[0], 0.5);
        EXPECT_NEAR(renderfixture::LevelDb(b.right, 4800, 24000), live[1], 0.5);
    }
}

} // namespace
