// Device, listener and source: every failure path through the fault plan, with the message shown
// and what is released.

#include "AudioListener.h"
#include "audio/AudioSource.h"
#include "testenv.h"
#include "wavfixture.h"

#include "ole/create.h"
#include "sound/testing.h"
#include "ui/prompt.h"
#include "ui/testing.h"

#include <gtest/gtest.h>

namespace {

using sound::testing::FaultPlan;

// Loopback output, a fault plan and scripted prompts for each test.
class AudioTest : public ::testing::Test {
protected:
    // The service is installed by address and `prompts` is a fixture member, so each test starts
    // with an empty message list and messages land there instead of opening a box.
    void SetUp() override { ui::SetPromptService(&prompts); }
    void TearDown() override {
        // The service pointer must be cleared here, while `prompts` is still alive. The two counts
        // below run after the test body's locals are gone, so an object or a COM initialisation
        // that a test did not give back fails that test.
        ui::SetPromptService(nullptr);
        EXPECT_EQ(sound::testing::LiveObjects(), 0);
        EXPECT_EQ(ole::ComInitCount(), 0);
    }
    // Insists on exactly one message and then empties the list, so a loop over cases can call it
    // each round. The ASSERT leaves only this helper: on a wrong count the list is not emptied,
    // and the following cases in the loop fail too.
    void ExpectOneError(const std::string& name) {
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, "A3d Error ---> " + name + "\n");
        EXPECT_EQ(prompts.messages[0].caption, "A3D-Error Information");
        EXPECT_EQ(prompts.messages[0].type, MB_ICONERROR | MB_OK);
        prompts.messages.clear();
    }

    sound::testing::Loopback loop;
    FaultPlan plan;
    ui::ScriptedPrompts prompts;
};

TEST_F(AudioTest, DeviceOpensAndClosesOnBothRoutes) {
    // Four rounds: both kinds of device, each made directly and through COM. The COM count must be
    // 1 while a COM-made device is open and stay 0 for the direct route.
    for (BOOL com : {FALSE, TRUE}) {
        for (int kind : {AUDIO_A3D, AUDIO_DIRECTSOUND}) {
            CAudioDevice dev;
            ASSERT_EQ(dev.CreateDevice(nullptr, kind, com), DS_OK);
            EXPECT_NE(dev.m_pDirectSound, nullptr);
            EXPECT_EQ(dev.m_nKind, kind);
            EXPECT_EQ(ole::ComInitCount(), com ? 1 : 0);
            EXPECT_EQ(dev.ReleaseDevice(), DS_OK);
            // A second release releases nothing and ends COM use no second time.
            EXPECT_EQ(dev.ReleaseDevice(), DS_OK);
            EXPECT_EQ(ole::ComInitCount(), 0);
            EXPECT_EQ(dev.m_nKind, AUDIO_NONE);
            // Counted after both ReleaseDevice calls, so 1 proves that the second did not touch
            // the object. The calls are then cleared because `plan` lives for the whole test and
            // the next round counts from zero.
            EXPECT_EQ(plan.Count("IDirectSound::Release"), 1);
            plan.ClearCalls();
        }
    }
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(AudioTest, DeviceFailuresAreReportedOnceAndReleaseEverything) {
    struct Case {
        const char* op;
        HRESULT code;
        BOOL com;
        const char* name;
        // Releases expected of the half-made device: 0 when A3dCreate itself fails, as there is no
        // object yet, and 1 for a step that fails once the object exists.
        int releases;
    };
    // The code 5 matters because SUCCEEDED accepts any value that is not negative. A device that
    // tested with that macro would carry on here, while this table wants 5 returned and reported
    // as a failure.
    const Case cases[] = {
        {"A3dCreate", DSERR_NODRIVER, FALSE, "DSERR_NODRIVER", 0},
        {"IDirectSound::SetCooperativeLevel", DSERR_ALLOCATED, FALSE, "DSERR_ALLOCATED", 1},
        // Only exactly 0 is success.
        {"IDirectSound::SetCooperativeLevel", 5, FALSE, "Unknown HRESULT", 1},
        {"IDirectSound::Initialize", DSERR_NODRIVER, TRUE, "DSERR_NODRIVER", 1},
        {"IDirectSound::SetCooperativeLevel", DSERR_INVALIDPARAM, TRUE, "DSERR_INVALIDPARAM", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + (c.com ? " through COM" : ""));
        // A plan made anew for each case keeps the fault and the counts of one case out of the
        // next.
        FaultPlan local;
        local.Fail(c.op, c.code);
        CAudioDevice dev;
        EXPECT_EQ(dev.CreateDevice(nullptr, AUDIO_A3D, c.com), c.code);
        ExpectOneError(c.name);
        EXPECT_EQ(dev.m_pDirectSound, nullptr);
        EXPECT_EQ(dev.m_nKind, AUDIO_NONE);
        EXPECT_EQ(dev.m_bComInit, 0);
        EXPECT_EQ(local.Count("IDirectSound::Release"), c.releases);
        // No ReleaseDevice follows a failed CreateDevice here, so creation has to undo its own COM
        // initialisation and drop the object before it returns.
        EXPECT_EQ(ole::ComInitCount(), 0);
        EXPECT_EQ(sound::testing::LiveObjects(), 0);
    }
}

TEST_F(AudioTest, NoOutputDeviceIsReportedAsNoDriver) {
    // TearDown does not reset this switch, so it is turned off as soon as the one call that needs
    // it has returned.
    sound::testing::SimulateNoOutputDevice(true);
    CAudioDevice dev;
    EXPECT_EQ(dev.CreateDevice(nullptr, AUDIO_A3D, FALSE), DSERR_NODRIVER);
    sound::testing::SimulateNoOutputDevice(false);
    ExpectOneError("DSERR_NODRIVER");
}

TEST_F(AudioTest, ListenerAppliesItsFactorsAndReleasesOnlyWhatItHolds) {
    CAudioListener idle;
    // Without a device the listener returns -1 and stays quiet: no call reaches the sound layer
    // and no message is shown, which the checks after the release confirm.
    EXPECT_EQ(idle.CreateListener(nullptr), -1);
    // Moved off 1.0 on purpose, so that the check below can see ReleaseListener put the default
    // back even when nothing was ever created.
    idle.m_fRolloffFactor = 0.5f;
    EXPECT_EQ(idle.ReleaseListener(), DS_OK);
    EXPECT_EQ(idle.m_fRolloffFactor, 1.0f);
    EXPECT_TRUE(plan.Calls().empty());
    EXPECT_TRUE(prompts.messages.empty());

    CAudioDevice dev;
    ASSERT_EQ(dev.CreateDevice(nullptr, AUDIO_A3D, FALSE), DS_OK);
    CAudioListener listener;
    // Drops the calls made by CreateDevice, so the list compared below starts with the listener's
    // own first call.
    plan.ClearCalls();
    ASSERT_EQ(listener.CreateListener(dev.m_pDirectSound), DS_OK);
    EXPECT_EQ(plan.Ops(), (std::vector<std::string>{"IDirectSound::CreateSoundBuffer",
                                                    "IDirectSoundBuffer::QueryInterface",
                                                    "IDirectSound3DListener::SetDopplerFactor",
                                                    "IDirectSound3DListener::SetDistanceFactor",
                                                    "IDirectSound3DListener::SetRolloffFactor"}));
    // The first argument is the buffer's flags. DirectSound gives its listener interface only from
    // a primary buffer made with 3D control, so both flags are needed for the QueryInterface that
    // follows.
    EXPECT_EQ(plan.Calls()[0].args[0], double(DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D));
    EXPECT_EQ(listener.ReleaseListener(), DS_OK);
    EXPECT_EQ(listener.m_pListener3D, nullptr);
    EXPECT_EQ(listener.m_pPrimaryBuffer, nullptr);
    EXPECT_EQ(dev.ReleaseDevice(), DS_OK);
    // Taken after both objects are released: the single release is the device's own, so the
    // listener gave back nothing it did not hold.
    EXPECT_EQ(plan.Count("IDirectSound::Release"), 1);
}

TEST_F(AudioTest, ListenerFailuresLeaveTheDeviceToItsOwner) {
    // One case for each of the five calls CreateListener makes, in their order. The 1 is a
    // positive code, and it too must count as a failure.
    const std::pair<const char*, HRESULT> cases[] = {
        {"IDirectSound::CreateSoundBuffer", DSERR_OUTOFMEMORY},
        {"IDirectSoundBuffer::QueryInterface", E_NOINTERFACE},
        {"IDirectSound3DListener::SetDopplerFactor", DSERR_INVALIDPARAM},
        {"IDirectSound3DListener::SetDistanceFactor", 1},
        {"IDirectSound3DListener::SetRolloffFactor", DSERR_GENERIC},
    };
    for (auto [op, code] : cases) {
        SCOPED_TRACE(op);
        CAudioDevice dev;
        ASSERT_EQ(dev.CreateDevice(nullptr, AUDIO_A3D, FALSE), DS_OK);
        // Declared after CreateDevice so that the fault and the counts cover the listener alone.
        // The CreateSoundBuffer fault in the first case therefore hits the primary buffer.
        FaultPlan local;
        local.Fail(op, code);
        CAudioListener listener;
        EXPECT_EQ(listener.CreateListener(dev.m_pDirectSound), code);
        ExpectOneError(GetErrorName(code));
        EXPECT_EQ(listener.m_pDirectSound, nullptr);
        EXPECT_EQ(listener.m_pPrimaryBuffer, nullptr);
        EXPECT_EQ(listener.m_pListener3D, nullptr);
        // A failed listener forgets its device pointer but must not release it. The count reaches
        // 1 only after the device's own ReleaseDevice below.
        EXPECT_EQ(local.Count("IDirectSound::Release"), 0);
        // The device is still good until its own release.
        EXPECT_EQ(dev.m_pDirectSound->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
        EXPECT_EQ(dev.ReleaseDevice(), DS_OK);
        EXPECT_EQ(local.Count("IDirectSound::Release"), 1);
        EXPECT_EQ(sound::testing::LiveObjects(), 0);
    }
}

class SourceTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        ASSERT_EQ(dev.CreateDevice(nullptr, AUDIO_A3D, FALSE), DS_OK);
        wav = wavfixture::Write("tone.wav", wavfixture::ToneFile(4800, 1));
        // Lets the tests read Calls()[0] as the first call of the source, not of the device.
        plan.ClearCalls();
    }
    void TearDown() override {
        // The device must go before the base TearDown, which expects no live objects. Leaving it
        // to the member's destructor would be too late for that check.
        dev.ReleaseDevice();
        AudioTest::TearDown();
    }
    CAudioDevice dev;
    std::string wav;
};

TEST_F(SourceTest, LoadsWholeFileAndPlaysOnce) {
    CAudioSource src;
    EXPECT_EQ(src.Play(), -1);
    ASSERT_EQ(src.CreateSource(dev.m_pDirectSound, wav.c_str(), LOC_DEFAULT, TRUE, TRUE, TRUE), DS_OK);
    EXPECT_EQ(plan.Ops(),
              (std::vector<std::string>{"IDirectSound::CreateSoundBuffer", "IDirectSoundBuffer::Lock",
                                        "IDirectSoundBuffer::Unlock", "IDirectSoundBuffer::QueryInterface",
                                        "IDirectSoundBuffer::Play"}));
    // The second argument is the size in bytes: 4800 mono frames of 2 bytes make 9600.
    EXPECT_EQ(plan.Calls()[0].args, (std::vector<double>{0xF2, 9600}));
    EXPECT_EQ(plan.Calls().back().args, std::vector<double>{DSBPLAY_LOOPING});
    EXPECT_EQ(src.m_nState, SOURCE_PLAYING);
    EXPECT_EQ(src.m_nBufferKind, BUFFER_3D);
    // Playing again changes nothing.
    EXPECT_EQ(src.Play(), DS_OK);
    EXPECT_EQ(plan.Count("IDirectSoundBuffer::Play"), 1);
    EXPECT_EQ(src.ReleaseSource(), DS_OK);
    EXPECT_EQ(src.m_nState, SOURCE_EMPTY);
    EXPECT_EQ(plan.Count("IDirectSound3DBuffer::Release"), 1);
    EXPECT_EQ(plan.Count("IDirectSoundBuffer::Stop"), 1);
    EXPECT_EQ(plan.Count("IDirectSoundBuffer::Release"), 1);

    // Software and hardware placement add their flags; no play leaves it loaded.
    CAudioSource soft;
    plan.ClearCalls();
    ASSERT_EQ(soft.CreateSource(dev.m_pDirectSound, wav.c_str(), LOC_SOFTWARE, FALSE, FALSE, TRUE), DS_OK);
    // 0xFA is the 0xF2 of the default placement with bit 0x08 added. The hardware case below adds
    // 0x04 and gives 0xF6.
    EXPECT_EQ(plan.Calls()[0].args[0], 0xFA);
    EXPECT_EQ(soft.m_nState, SOURCE_LOADED);
    soft.ReleaseSource();
    CAudioSource hard;
    plan.ClearCalls();
    ASSERT_EQ(hard.CreateSource(dev.m_pDirectSound, wav.c_str(), LOC_HARDWARE, FALSE, FALSE, TRUE), DS_OK);
    EXPECT_EQ(plan.Calls()[0].args[0], 0xF6);
    hard.ReleaseSource();
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(SourceTest, LayerFailuresReturnTheirCodeSilentlyAndReleaseTheBuffer) {
    struct Case {
        const char* op;
        HRESULT code;
        // Whether the source still holds its buffer after the failure. Up to Unlock the samples
        // are not yet in place and the buffer is dropped; from QueryInterface on it is kept until
        // ReleaseSource.
        bool bufferKept;
        int state;
    };
    const Case cases[] = {
        {"IDirectSound::CreateSoundBuffer", DSERR_BADFORMAT, false, SOURCE_EMPTY},
        {"IDirectSoundBuffer::Lock", DSERR_BUFFERLOST, false, SOURCE_EMPTY},
        {"IDirectSoundBuffer::Unlock", DSERR_INVALIDCALL, false, SOURCE_EMPTY},
        {"IDirectSoundBuffer::QueryInterface", E_NOINTERFACE, true, SOURCE_EMPTY},
        {"IDirectSoundBuffer::Play", DSERR_PRIOLEVELNEEDED, true, SOURCE_PLAYING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        FaultPlan local;
        local.Fail(c.op, c.code, 0, 1);
        CAudioSource src;
        EXPECT_EQ(src.CreateSource(dev.m_pDirectSound, wav.c_str(), LOC_DEFAULT, TRUE, TRUE, TRUE), c.code);
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(src.m_pBuffer != nullptr, c.bufferKept);
        EXPECT_EQ(src.m_nState, c.state);
        // A load that succeeds makes one Unlock call, but after a failed one a second is expected,
        // hence 2.
        if (std::string(c.op) == "IDirectSoundBuffer::Unlock") {
            EXPECT_EQ(local.Count("IDirectSoundBuffer::Unlock"), 2);
        }
        if (std::string(c.op) == "IDirectSoundBuffer::QueryInterface") {
            EXPECT_EQ(src.m_nBufferKind, BUFFER_2D);
        }
        // After the QueryInterface fault the state is SOURCE_EMPTY although a buffer is held, so
        // ReleaseSource must go by the pointer and not by the state.
        src.ReleaseSource();
        EXPECT_EQ(sound::testing::LiveObjects(), 1); // the device only
    }
}

TEST_F(SourceTest, UnreadableFileHasItsOwnMessage) {
    CAudioSource src;
    EXPECT_EQ(src.CreateSource(nullptr, wav.c_str(), LOC_DEFAULT, TRUE, TRUE, TRUE), -1);
    EXPECT_TRUE(prompts.messages.empty());
    // The %s in the name shows that the path is never used as a format string: it has to come out
    // unchanged in the message.
    const std::string missing = testenv::Root() + "/wav/missing %s.wav";
    EXPECT_EQ(src.CreateSource(dev.m_pDirectSound, missing.c_str(), LOC_DEFAULT, TRUE, TRUE, TRUE), -1);
    ASSERT_EQ(prompts.messages.size(), 1u);
    // The system's sentence first, then why.
    EXPECT_EQ(prompts.messages[0].text,
              "Error, " + missing +
                  " could not be loaded\nReason: the file does not exist. Accepted: WAV in any chunk order "
                  "and sample format, RF64, AIFF, FLAC, Ogg Vorbis and Opus.");
    EXPECT_EQ(prompts.messages[0].caption, "A3D Tutorial");
    EXPECT_EQ(prompts.messages[0].type, MB_ICONERROR | MB_OK);
    EXPECT_EQ(prompts.messages[0].owner, nullptr);
    // The file is refused before the sound layer is asked for anything, so no buffer is created
    // for a sound that cannot be read.
    EXPECT_TRUE(plan.Calls().empty());
}

} // namespace
