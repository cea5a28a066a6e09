// The dialog's audio: start-up, loading and its teardown, coming back after it, the size presets,
// heard through the loopback device.

#include "app/QuorvelDlg.h"
#include "AudioListener.h"
#include "audio/AudioSource.h"
#include "wavfixture.h"

#include "ole/create.h"
#include "sound/testing.h"
#include "ui/prompt.h"
#include "ui/testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <unistd.h>

namespace {

using sound::testing::FaultPlan;

class DialogAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::SetPromptService(&prompts);
        dlg.m_menuSize.CreatePopupMenu();
        dlg.m_menuSize.AppendMenu(MF_STRING, ID_SIZE_LARGE, "LARGE");
        dlg.m_menuSize.AppendMenu(MF_STRING, ID_SIZE_MIDDLE, "MIDDLE");
        dlg.m_menuSize.AppendMenu(MF_STRING | MF_CHECKED, ID_SIZE_SMALL, "SMALL");
        tone = wavfixture::Write("dlg-tone.wav", wavfixture::ToneFile(48000, 2));
    }
    void TearDown() override {
        // The window's end, which this dialog without a window never has.
        dlg.ReleaseAudio();
        ui::SetPromptService(nullptr);
        EXPECT_EQ(sound::testing::LiveObjects(), 0);
    }
    // Total RMS over 100 ms after the mixer settles.
    double Level() {
        loop.Render(2400);
        std::vector<float> s = loop.Render(4800);
        double sum = 0;
        for (float v : s)
            sum += double(v) * v;
        return std::sqrt(sum / 4800);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& m : prompts.messages)
            t.push_back(m.text);
        return t;
    }

    sound::testing::Loopback loop;
    FaultPlan plan;
    ui::ScriptedPrompts prompts;
    CQuorvelDlg dlg;
    std::string tone;
};

TEST_F(DialogAudioTest, StartUpPlacesTheListenerAndALoadedSoundPlays) {
    ASSERT_EQ(dlg.CreateAudio(), 0);
    ASSERT_NE(dlg.m_pSource, nullptr);
    EXPECT_EQ(dlg.m_pSource->m_pBuffer3D, nullptr);
    EXPECT_EQ(plan.Count("IDirectSound3DListener::SetPosition"), 1);
    EXPECT_EQ(plan.Calls()[plan.Calls().size() - 5].args, (std::vector<double>{0, 0, -5, 0}));
    EXPECT_EQ(plan.Calls().back().op, "IDirectSound3DListener::SetDopplerFactor");
    // The stored factors record only what CreateListener applied.
    EXPECT_EQ(dlg.m_pListener->m_fRolloffFactor, 1.0f);
    dlg.LoadSound(tone.c_str());
    ASSERT_NE(dlg.m_pSource->m_pBuffer3D, nullptr);
    EXPECT_EQ(plan.Count("IDirectSound3DBuffer::SetMode"), 1);
    EXPECT_EQ(plan.Count("IDirectSound3DBuffer::SetConeOutsideVolume"), 1);
    EXPECT_GT(Level(), 0.01);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(DialogAudioTest, StartUpFailuresEndWindowCreationWithEverythingReleased) {
    for (const char* op : {"A3dCreate", "IDirectSound::CreateSoundBuffer"}) {
        SCOPED_TRACE(op);
        FaultPlan local;
        local.Fail(op, DSERR_OUTOFMEMORY);
        CQuorvelDlg d;
        EXPECT_EQ(d.CreateAudio(), -1);
        EXPECT_EQ(d.m_pAudio, nullptr);
        EXPECT_EQ(d.m_pListener, nullptr);
        EXPECT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(local.Count("IDirectSound::Release"), std::string(op) == "A3dCreate" ? 0 : 1);
        delete d.m_pSource;
        d.m_pSource = nullptr;
        prompts.messages.clear();
        EXPECT_EQ(sound::testing::LiveObjects(), 0);
    }
}

// A buffer the sound layer refuses for want of samples is the file's fault, and said so.
TEST_F(DialogAudioTest, AFileWithoutSamplesIsNamedWithItsReason) {
    ASSERT_EQ(dlg.CreateAudio(), 0);
    const std::string empty = wavfixture::Write(
        "nodata.wav", wavfixture::Riff("WAVE", wavfixture::Chunk("fmt ", wavfixture::Format(1, 1, 8000, 8)) +
                                                   wavfixture::Chunk("data", "")));
    dlg.LoadSound(empty.c_str());
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0].substr(0, Texts()[0].find('\n')), "Error, " + empty + " could not be loaded");
    EXPECT_NE(Texts()[0].find("\nReason: no samples in the data chunk. Accepted: "), std::string::npos);
    EXPECT_EQ(dlg.m_pAudio, nullptr);
}

// A format the sound layer refuses for a file that shows nothing wrong is the layer's failure.
TEST_F(DialogAudioTest, ARefusalTheFileDoesNotExplainIsReportedByItsCode) {
    ASSERT_EQ(dlg.CreateAudio(), 0);
    {
        FaultPlan local; // stands in for the suite's plan while it lives
        local.Fail("IDirectSound::CreateSoundBuffer", DSERR_BADFORMAT);
        dlg.LoadSound(tone.c_str());
    }
    EXPECT_EQ(Texts(), std::vector<std::string>{"A3d Error ---> DSERR_BADFORMAT\n"});
    EXPECT_EQ(dlg.m_pAudio, nullptr);
}

TEST_F(DialogAudioTest, FailedLoadIsReportedTearsDownAndTheNextSoundComesBack) {
    ASSERT_EQ(dlg.CreateAudio(), 0);
    const std::string floats = wavfixture::Write("float.wav", wavfixture::ToneFile(100, 1, 48000, 3));
    dlg.LoadSound(floats.c_str());
    // The sound layer refused the file's format: the file is named, and why.
    EXPECT_EQ(Texts(), std::vector<std::string>{"Error, " + floats +
                                                " could not be loaded\nReason: 16-bit float "
                                                "samples. Accepted: WAV in any chunk order and sample "
                                                "format, RF64, AIFF, FLAC, Ogg Vorbis and Opus."});
    EXPECT_EQ(dlg.m_pSource, nullptr);
    EXPECT_EQ(dlg.m_pListener, nullptr);
    EXPECT_EQ(dlg.m_pAudio, nullptr);
    EXPECT_EQ(plan.Count("IDirectSound::Release"), 1);
    EXPECT_EQ(sound::testing::LiveObjects(), 0);
    EXPECT_FALSE(loop.HasDevice());

    // An unreadable file shows only its own message.
    prompts.messages.clear();
    dlg.LoadSound((wavfixture::Write("empty.wav", "")).c_str());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].caption, "A3D Tutorial");
    EXPECT_EQ(dlg.m_pAudio, nullptr);

    prompts.messages.clear();
    plan.ClearCalls();
    dlg.LoadSound(tone.c_str());
    ASSERT_NE(dlg.m_pAudio, nullptr);
    ASSERT_NE(dlg.m_pListener, nullptr);
    ASSERT_NE(dlg.m_pSource, nullptr);
    ASSERT_NE(dlg.m_pSource->m_pBuffer3D, nullptr);
    EXPECT_EQ(plan.Count("IDirectSound3DListener::SetRolloffFactor"), 2);
    EXPECT_GT(Level(), 0.01);
    EXPECT_TRUE(prompts.messages.empty());
}

// Bytes this process has read from files so far.
long long BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

// An hour of stereo is more than one sound buffer holds: it is refused from its head, before a
// sample is read, with the reason under the code, and the sound system goes down as for any
// failed load.
TEST_F(DialogAudioTest, AnHourOfStereoIsRefusedBeforeItsSamplesAreRead) {
    ASSERT_EQ(dlg.CreateAudio(), 0);
    const uint32_t data = 44100u * 4u * 3600u; // 635 MB
    const std::string hour = wavfixture::Write("hour.wav", wavfixture::PcmHead(2, 44100, 16, data));
    // Sparse: the samples read as silence and take no disk.
    ASSERT_EQ(::truncate(hour.c_str(), off_t(44 + uint64_t(data))), 0);
    plan.ClearCalls();
    const long long before = BytesRead();
    dlg.LoadSound(hour.c_str());
    EXPECT_LT(BytesRead() - before, 1 << 20);
    EXPECT_EQ(plan.Count("IDirectSound::CreateSoundBuffer"), 0);
    ASSERT_EQ(prompts.messages.size(), 1u);
    // The system's sentence, then the file's reason on the next line.
    EXPECT_EQ(prompts.messages[0].caption, "A3D Tutorial");
    const std::string& text = prompts.messages[0].text;
    EXPECT_EQ(text.substr(0, text.find('\n')), "Error, " + hour + " could not be loaded");
    EXPECT_NE(text.find("too large for one sound buffer", text.find('\n')), std::string::npos) << text;
    EXPECT_EQ(dlg.m_pSource, nullptr);
    EXPECT_EQ(dlg.m_pAudio, nullptr);
    EXPECT_EQ(sound::testing::LiveObjects(), 0);

    // The next sound that fits comes back as after any failed load.
    prompts.messages.clear();
    dlg.LoadSound(tone.c_str());
    ASSERT_NE(dlg.m_pSource, nullptr);
    EXPECT_NE(dlg.m_pSource->m_pBuffer3D, nullptr);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(DialogAudioTest, SizePresetsCheckTheirItemAndSetTheRange) {
    ASSERT_EQ(dlg.CreateAudio(), 0);
    // Commands before any sound only move the check marks.
    dlg.OnCommand(ID_SIZE_LARGE, 0);
    EXPECT_EQ(plan.Count("IDirectSound3DBuffer::SetMaxDistance"), 0);
    dlg.LoadSound(tone.c_str());
    dlg.m_pSource->m_pBuffer3D->SetPosition(0, 0, 40, DS3D_IMMEDIATE); // 45 from the listener
    auto checked = [&] {
        std::string s;
        for (UINT id : {ID_SIZE_LARGE, ID_SIZE_MIDDLE, ID_SIZE_SMALL})
            s += (dlg.m_menuSize.GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) ? 'x' : '.';
        return s;
    };
    EXPECT_EQ(checked(), "x..");
    std::map<UINT, double> level;
    for (UINT id : {ID_SIZE_LARGE, ID_SIZE_MIDDLE, ID_SIZE_SMALL}) {
        dlg.OnCommand(id, 0);
        level[id] = Level();
    }
    EXPECT_EQ(checked(), "..x");
    EXPECT_GT(level[ID_SIZE_MIDDLE], 1.05 * level[ID_SIZE_LARGE]);
    EXPECT_GT(level[ID_SIZE_SMALL], 1.15 * level[ID_SIZE_MIDDLE]);

    // Any other command clears the marks and leaves the range alone.
    dlg.OnCommand(ID_SIZE_LARGE, 0);
    const int before = plan.Count("IDirectSound3DBuffer::SetMaxDistance");
    dlg.OnCommand(MAKEWPARAM(4242, 0), 0);
    EXPECT_EQ(checked(), "...");
    EXPECT_EQ(plan.Count("IDirectSound3DBuffer::SetMaxDistance"), before);

    // Opening the menu sets the SMALL range while it is open; closing it without a choice brings
    // the checked one back, so the check mark never lies about what is heard.
    dlg.OnCommand(ID_SIZE_LARGE, 0);
    plan.ClearCalls();
    dlg.OnClickSize();
    ASSERT_EQ(prompts.menus.size(), 1u);
    EXPECT_EQ(prompts.menus[0].flags, TPM_CENTERALIGN);
    EXPECT_EQ(prompts.menus[0].menu, &dlg.m_menuSize);
    EXPECT_EQ(plan.Ops(), (std::vector<std::string>{"IDirectSound3DBuffer::SetMinDistance",
                                                    "IDirectSound3DBuffer::SetMaxDistance",
                                                    "IDirectSound3DBuffer::SetMinDistance",
                                                    "IDirectSound3DBuffer::SetMaxDistance"}));
    EXPECT_EQ(plan.Calls()[1].args[0], 30.0);
    EXPECT_EQ(plan.Calls()[3].args[0], 50.0);
    EXPECT_EQ(checked(), "x..");
    EXPECT_NEAR(Level(), level[ID_SIZE_LARGE], 0.01 * level[ID_SIZE_LARGE]);
}

// A sound is heard with the checked range from its first sample, however it came: the start's
// SMALL, a range chosen before the sound, a sound made anew.
TEST_F(DialogAudioTest, TheCheckedRangeIsInForceFromTheFirstSample) {
    ASSERT_EQ(dlg.CreateAudio(), 0);
    struct Step {
        const char* what;
        UINT choose; // 0: none
        double distance;
    } steps[] = {{"the start", 0, 30.0},
                 {"LARGE before a new sound", ID_SIZE_LARGE, 50.0},
                 {"MIDDLE before a new sound", ID_SIZE_MIDDLE, 40.0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.choose)
            dlg.OnCommand(step.choose, 0);
        if (dlg.m_pSource) {
            dlg.m_pSource->ReleaseSource();
            delete dlg.m_pSource;
            dlg.m_pSource = new CAudioSource;
        }
        plan.ClearCalls();
        dlg.LoadSound(tone.c_str());
        ASSERT_TRUE(dlg.m_pSource && dlg.m_pSource->m_pBuffer3D);
        EXPECT_EQ(plan.Count("IDirectSound3DBuffer::SetMaxDistance"), 1);
        for (const auto& call : plan.Calls()) {
            if (call.op == "IDirectSound3DBuffer::SetMaxDistance") {
                EXPECT_EQ(call.args[0], step.distance);
            }
        }
    }
}

} // namespace
