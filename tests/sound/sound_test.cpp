// The sound layer heard through the loopback device: placement, distance law, formats, seams.

#include "sound/dsound.h"
#include "sound/earlydevice.h"
#include "sound/headdata.h"
#include "sound/output.h"
#include "sound/testing.h"

#include "fault_plan_suite.h"
#include "schedslice.h"

#include "ole/create.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>
#include <chrono>
#include <string>
#include <vector>

namespace {

using ole::ComPtr;
using sound::testing::Loopback;

constexpr int kRate = 48000;

struct Level {
    double left = 0, right = 0;
    double Total() const { return left + right; }
};

// A 16-bit tone, `channels` interleaved copies of the same 440 Hz sine.
std::vector<BYTE> Tone(int frames, int channels, double amplitude = 0.5) {
    std::vector<BYTE> bytes(size_t(frames) * channels * 2);
    auto* s = reinterpret_cast<int16_t*>(bytes.data());
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] = int16_t(amplitude * 32767 * std::sin(2 * M_PI * 440.0 * i / kRate));
    return bytes;
}

WAVEFORMATEX Pcm(WORD channels, WORD bits, DWORD rate = kRate) {
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.wBitsPerSample = bits;
    f.nSamplesPerSec = rate;
    f.nBlockAlign = WORD(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// A device placed as the program places it: listener at (0, 0, -5), rolloff 0.1, no Doppler.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(A3dCreate(nullptr, ds.put(), nullptr), DS_OK);
        ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
        DSBUFFERDESC d{20, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr};
        ASSERT_EQ(ds->CreateSoundBuffer(&d, primary.put(), nullptr), DS_OK);
        ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, listener.put_void()), S_OK);
        listener->SetPosition(0, 0, -5, DS3D_IMMEDIATE);
        listener->SetOrientation(0, 0, 0, 0, 0, 0, DS3D_IMMEDIATE);
        listener->SetRolloffFactor(0.1f, DS3D_IMMEDIATE);
        listener->SetDopplerFactor(0.0f, DS3D_IMMEDIATE);
    }
    void TearDown() override {
        buffer3D.reset();
        buffer.reset();
        listener.reset();
        primary.reset();
        ds.reset();
        EXPECT_EQ(sound::testing::LiveObjects(), 0);
        EXPECT_FALSE(loop.HasDevice());
    }

    HRESULT MakeBuffer(const std::vector<BYTE>& samples, WAVEFORMATEX fmt, DWORD flags = 0xF2) {
        buffer3D.reset();
        buffer.reset();
        DSBUFFERDESC d{20, flags, DWORD(samples.size()), 0, &fmt};
        if (HRESULT hr = ds->CreateSoundBuffer(&d, buffer.put(), nullptr); hr != DS_OK)
            return hr;
        void *p1 = nullptr, *p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        EXPECT_EQ(buffer->Lock(0, DWORD(samples.size()), &p1, &n1, &p2, &n2, 0), DS_OK);
        EXPECT_EQ(n1, samples.size());
        std::memcpy(p1, samples.data(), n1);
        EXPECT_EQ(buffer->Unlock(p1, n1, p2, 0), DS_OK);
        if (flags & DSBCAPS_CTRL3D) {
            EXPECT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, buffer3D.put_void()), S_OK);
        }
        return DS_OK;
    }

    // RMS of each channel over 100 ms, after letting the mixer settle on the new parameters.
    Level Measure() {
        loop.Render(kRate / 20);
        std::vector<float> s = loop.Render(kRate / 10);
        Level l;
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            l.left += double(s[i]) * s[i];
            l.right += double(s[i + 1]) * s[i + 1];
        }
        const double n = double(s.size() / 2);
        l.left = std::sqrt(l.left / n);
        l.right = std::sqrt(l.right / n);
        return l;
    }
    Level At(float x, float y, float z) {
        buffer3D->SetPosition(x, y, z, DS3D_IMMEDIATE);
        return Measure();
    }

    Loopback loop{kRate};
    ComPtr<IDirectSound> ds;
    ComPtr<IDirectSoundBuffer> primary;
    ComPtr<IDirectSound3DListener> listener;
    ComPtr<IDirectSoundBuffer> buffer;
    ComPtr<IDirectSound3DBuffer> buffer3D;
};

TEST_F(SoundTest, SourceIsHeardOnTheSideItStandsAndFadesWithDistance) {
    for (WORD channels : {1, 2}) {
        SCOPED_TRACE(channels == 1 ? "mono" : "stereo, mixed down so it can be placed");
        ASSERT_EQ(MakeBuffer(Tone(kRate, channels), Pcm(channels, 16)), DS_OK);
        ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        Level left = At(-30, 0, 0), right = At(30, 0, 0), near = At(0, 0, 0), far = At(0, 0, 60);
        EXPECT_GT(left.left, 4 * left.right);
        EXPECT_GT(right.right, 4 * right.left);
        EXPECT_GT(near.Total(), 0.01);
        EXPECT_NEAR(near.left, near.right, 0.05 * near.left);
        EXPECT_LT(far.Total(), 0.5 * near.Total());
    }
}

// The output choice resets the open device in place: the playing buffer goes on, heard binaurally
// (the far ear no longer silent) and back again. The bounce's devices keep the mode they were
// opened with, and one that cannot have HRTF says why.
TEST_F(SoundTest, OutputChoiceResetsTheOpenDeviceAndOfflineDevicesKeepTheirOwn) {
    ASSERT_EQ(MakeBuffer(Tone(kRate, 1), Pcm(1, 16)), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_FALSE(sound::SetOutputMode(sound::OutputMode::Speakers).hrtf);
    EXPECT_LT(At(21, 0, 0).left, 1e-3 * At(21, 0, 0).right);
    const sound::OutputState phones = sound::SetOutputMode(sound::OutputMode::Headphones);
    EXPECT_TRUE(phones.hrtf);
    EXPECT_FALSE(phones.refused);
    EXPECT_EQ(phones.status, "ALC_HRTF_ENABLED_SOFT");
    const Level heard = At(21, 0, 0);
    EXPECT_GT(heard.left, 0.03 * heard.right);

    std::unique_ptr<sound::OfflineDevice> offline;
    ASSERT_EQ(sound::OfflineDevice::Open(44100, sound::OutputMode::Speakers, offline), DS_OK);
    EXPECT_FALSE(offline->State().hrtf);
    EXPECT_TRUE(sound::CurrentOutput().hrtf);
    sound::OutputState refused;
    std::unique_ptr<sound::OfflineDevice> none;
    EXPECT_EQ(sound::OfflineDevice::Open(22050, sound::OutputMode::Headphones, none, &refused),
              DSERR_UNSUPPORTED);
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(refused.status, "ALC_HRTF_UNSUPPORTED_FORMAT_SOFT");
    offline.reset();

    EXPECT_FALSE(sound::SetOutputMode(sound::OutputMode::Configured).refused);
    EXPECT_LT(At(21, 0, 0).left, 1e-3 * At(21, 0, 0).right);
}

TEST_F(SoundTest, InverseDistanceLawBetweenMinimumAndMaximum) {
    ASSERT_EQ(MakeBuffer(Tone(kRate, 1), Pcm(1, 16)), DS_OK);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    buffer3D->SetPosition(0, 0, 40, DS3D_IMMEDIATE); // 45 units in front of the listener
    auto withMax = [&](float maxDistance) {
        buffer3D->SetMinDistance(0.0f, DS3D_IMMEDIATE);
        buffer3D->SetMaxDistance(maxDistance, DS3D_IMMEDIATE);
        return Measure().Total();
    };
    const double large = withMax(50), middle = withMax(40), small = withMax(30);
    // Beyond the maximum the sound fades no further: the nearer the maximum, the louder.
    EXPECT_GT(middle, large * 1.05);
    EXPECT_GT(small, middle * 1.15);
    // Minimum 0 is taken as one unit: gain 1 / (1 + 0.1 (d - 1)) with d clamped to the maximum.
    EXPECT_NEAR(small / large, (1 + 0.1 * 44) / (1 + 0.1 * 29), 0.03);
    buffer3D->SetMinDistance(1.0f, DS3D_IMMEDIATE);
    EXPECT_NEAR(Measure().Total(), small, 0.01 * small);
}

TEST_F(SoundTest, OrientationFollowsTheLeftHandedAxes) {
    ASSERT_EQ(MakeBuffer(Tone(kRate, 1), Pcm(1, 16)), DS_OK);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    // A zero orientation was refused: the listener still faces +z, so +x is on the right.
    Level l = At(30, 0, -5);
    EXPECT_GT(l.right, 4 * l.left);
    // Facing +x with the top +y, +z lies on the left.
    EXPECT_EQ(listener->SetOrientation(1, 0, 0, 0, 1, 0, DS3D_IMMEDIATE), DS_OK);
    l = At(0, 0, 25);
    EXPECT_GT(l.left, 4 * l.right);
    EXPECT_EQ(listener->SetOrientation(1, 0, 0, 2, 0, 0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    l = At(0, 0, 25);
    EXPECT_GT(l.left, 4 * l.right);
}

TEST_F(SoundTest, PlayOnAPlayingBufferDoesNotRestartIt) {
    // 200 ms of tone, played once.
    ASSERT_EQ(MakeBuffer(Tone(kRate / 5, 1), Pcm(1, 16)), DS_OK);
    buffer->Play(0, 0, 0);
    loop.Render(kRate * 15 / 100);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    loop.Render(kRate / 10);
    EXPECT_LT(Measure().Total(), 1e-4);
}

TEST_F(SoundTest, StopKeepsThePlayPosition) {
    ASSERT_EQ(MakeBuffer(Tone(kRate / 5, 1), Pcm(1, 16)), DS_OK);
    buffer->Play(0, 0, 0);
    loop.Render(kRate / 10);
    ASSERT_EQ(buffer->Stop(), DS_OK);
    EXPECT_LT(Measure().Total(), 1e-4);
    buffer->Play(0, 0, 0);
    loop.Render(kRate * 8 / 100);
    std::vector<float> rest = loop.Render(kRate / 10);
    // 100 ms were left: about 20 ms of them sound, the remainder is silence.
    int sounding = 0;
    for (size_t i = 0; i < rest.size(); i += 2)
        sounding += std::fabs(rest[i]) > 1e-4;
    EXPECT_GT(sounding, kRate / 200);
    EXPECT_LT(sounding, kRate / 20);
}

TEST_F(SoundTest, BufferDescriptionsAndFormats) {
    struct Case {
        const char* what;
        WAVEFORMATEX fmt;
        DWORD bytes;
        HRESULT expected;
    };
    WAVEFORMATEX floatFmt = Pcm(1, 32);
    floatFmt.wFormatTag = 3;
    WAVEFORMATEX badAlign = Pcm(2, 16);
    badAlign.nBlockAlign = 2;
    const Case cases[] = {
        {"8-bit mono", Pcm(1, 8, 11025), 1000, DS_OK},
        {"8-bit stereo", Pcm(2, 8, 22050), 1000, DS_OK},
        {"16-bit stereo at 44.1 kHz", Pcm(2, 16, 44100), 1000, DS_OK},
        {"float samples", floatFmt, 1000, DSERR_BADFORMAT},
        {"24-bit", Pcm(1, 24), 999, DSERR_BADFORMAT},
        {"three channels", Pcm(3, 16), 996, DSERR_BADFORMAT},
        {"block align not channels x bytes", badAlign, 1000, DSERR_BADFORMAT},
        {"rate 0", Pcm(1, 16, 0), 1000, DSERR_BADFORMAT},
        {"no bytes at all", Pcm(1, 16), 0, DSERR_INVALIDPARAM},
        {"less than one frame", Pcm(2, 16), 3, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WAVEFORMATEX fmt = c.fmt;
        DSBUFFERDESC d{20, 0xF2, c.bytes, 0, &fmt};
        ComPtr<IDirectSoundBuffer> b;
        EXPECT_EQ(ds->CreateSoundBuffer(&d, b.put(), nullptr), c.expected);
        EXPECT_EQ(bool(b), c.expected == DS_OK);
    }
    WAVEFORMATEX fmt = Pcm(1, 16);
    DSBUFFERDESC noFormat{20, 0xF2, 100, 0, nullptr};
    ComPtr<IDirectSoundBuffer> b;
    EXPECT_EQ(ds->CreateSoundBuffer(&noFormat, b.put(), nullptr), DSERR_BADFORMAT);
    DSBUFFERDESC d{20, 0xF2, 100, 0, &fmt};
    EXPECT_EQ(ds->CreateSoundBuffer(&d, b.put(), primary.get()), DSERR_NOAGGREGATION);
    // Without DSBCAPS_CTRL3D there is no 3D interface.
    d.dwFlags = DSBCAPS_STATIC;
    ASSERT_EQ(ds->CreateSoundBuffer(&d, b.put(), nullptr), DS_OK);
    ComPtr<IDirectSound3DBuffer> none;
    EXPECT_EQ(b->QueryInterface(IID_IDirectSound3DBuffer, none.put_void()), E_NOINTERFACE);
}

TEST_F(SoundTest, LockGivesTheBufferAndUnlockChecksWhatComesBack) {
    ASSERT_EQ(MakeBuffer(Tone(100, 1), Pcm(1, 16)), DS_OK);
    void *p1, *p2;
    DWORD n1, n2;
    // A region running past the end continues at the start.
    ASSERT_EQ(buffer->Lock(150, 100, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 50u);
    EXPECT_EQ(n2, 50u);
    EXPECT_EQ(static_cast<BYTE*>(p1) - static_cast<BYTE*>(p2), 150);
    EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
    BYTE foreign[8];
    EXPECT_EQ(buffer->Unlock(foreign, 8, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 201, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(200, 1, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
}

TEST_F(SoundTest, ValuesOutsideTheirRangeAreRefusedAndChangeNothing) {
    ASSERT_EQ(MakeBuffer(Tone(kRate, 1), Pcm(1, 16)), DS_OK);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    Level before = At(-30, 0, 0);
    EXPECT_EQ(buffer3D->SetPosition(NAN, 0, 0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer3D->SetMinDistance(-1, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer3D->SetMaxDistance(0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer3D->SetMode(7, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    // Volumes run from -10000 to 0 hundredths of a decibel.
    EXPECT_EQ(buffer3D->SetConeOutsideVolume(1, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer3D->SetConeOutsideVolume(0, DS3D_IMMEDIATE), DS_OK);
    EXPECT_EQ(listener->SetRolloffFactor(-1, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(listener->SetDistanceFactor(0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    Level after = Measure();
    EXPECT_NEAR(after.left, before.left, 0.01 * before.left);
    EXPECT_LT(after.right, 0.25 * after.left);
}

TEST(SoundDevice, NoOutputDeviceGivesNoDriver) {
    Loopback loop;
    sound::testing::SimulateNoOutputDevice(true);
    IDirectSound* ds = reinterpret_cast<IDirectSound*>(1);
    EXPECT_EQ(A3dCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    sound::testing::SimulateNoOutputDevice(false);
    EXPECT_EQ(sound::testing::LiveObjects(), 0);
}

TEST(SoundDevice, ClassFactoryGivesAnUninitialisedDevice) {
    Loopback loop;
    for (const CLSID& clsid : {CLSID_A3d, CLSID_DirectSound}) {
        ComPtr<IDirectSound> ds;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound, ds.put_void()),
                  S_OK);
        EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_UNINITIALIZED);
        EXPECT_EQ(ds->Initialize(&GUID_NULL), DS_OK);
        EXPECT_TRUE(loop.HasDevice());
        EXPECT_EQ(ds->Initialize(nullptr), DSERR_ALREADYINITIALIZED);
        EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    }
    EXPECT_FALSE(loop.HasDevice());
    EXPECT_EQ(sound::testing::LiveObjects(), 0);
}

TEST(SoundDevice, FaultPlanFailsChosenCallsAndRecordsEveryCall) {
    Loopback loop;
    sound::testing::FaultPlan plan;
    plan.Fail("IDirectSound::SetCooperativeLevel", 5, /*after=*/1, /*times=*/1);
    plan.Fail("IDirectSound::Release", DSERR_GENERIC, 0, 1);
    IDirectSound* ds = nullptr;
    ASSERT_EQ(A3dCreate(nullptr, &ds, nullptr), DS_OK);
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), 5);
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    // A failed release keeps the object.
    EXPECT_EQ(static_cast<HRESULT>(ds->Release()), DSERR_GENERIC);
    EXPECT_EQ(sound::testing::LiveObjects(), 1);
    EXPECT_EQ(ds->Release(), 0u);
    EXPECT_EQ(plan.Ops(), (std::vector<std::string>{"A3dCreate", "IDirectSound::SetCooperativeLevel",
                                                    "IDirectSound::SetCooperativeLevel",
                                                    "IDirectSound::SetCooperativeLevel",
                                                    "IDirectSound::Release", "IDirectSound::Release"}));
    EXPECT_EQ(plan.Calls()[1].args, std::vector<double>{1.0});
    EXPECT_EQ(sound::testing::LiveObjects(), 0);
}

TEST(SoundDevice, BuffersOutliveTheirDevice) {
    Loopback loop;
    IDirectSound* ds = nullptr;
    ASSERT_EQ(A3dCreate(nullptr, &ds, nullptr), DS_OK);
    WAVEFORMATEX fmt = Pcm(1, 16);
    DSBUFFERDESC d{20, 0xF2, 4800, 0, &fmt};
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    IDirectSound3DBuffer* b3 = nullptr;
    ASSERT_EQ(b->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&b3)), S_OK);
    ds->Release();
    EXPECT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    b->Release();
    EXPECT_TRUE(loop.HasDevice());
    EXPECT_EQ(b3->SetPosition(1, 2, 3, DS3D_IMMEDIATE), DS_OK);
    b3->Release();
    EXPECT_FALSE(loop.HasDevice());
    EXPECT_EQ(sound::testing::LiveObjects(), 0);
}

// The threads of this process right now.
std::set<std::string> Threads() {
    std::set<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(entry.path().filename().string());
    return ids;
}

// Whether any of these threads is still there a second later (a joined thread leaves the task
// list a moment after its join returns).
bool AnyAlive(const std::set<std::string>& threads) {
    for (int i = 0; i < 100; ++i) {
        const std::set<std::string> now = Threads();
        if (std::none_of(threads.begin(), threads.end(), [&](const std::string& t) { return now.count(t); }))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The threads that started since `before`.
std::set<std::string> Started(const std::set<std::string>& before) {
    std::set<std::string> started;
    for (const std::string& t : Threads())
        if (!before.count(t))
            started.insert(t);
    return started;
}

// An output device starts mixing with its first Play: standing open with nothing to play, it
// has no mixer running to mix silence. (Each test runs in a process of its own, so OpenAL Soft
// starts here with the null output.)
TEST(SoundDevice, TheMixerStartsWithTheFirstPlay) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_CONF", "/dev/null", 1);
    IDirectSound* ds = nullptr;
    ASSERT_EQ(A3dCreate(nullptr, &ds, nullptr), DS_OK);
    WAVEFORMATEX fmt = Pcm(1, 16);
    const std::vector<BYTE> tone = Tone(4800, 1);
    DSBUFFERDESC d{20, 0xF2, DWORD(tone.size()), 0, &fmt};
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    const std::set<std::string> open = Threads();
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const std::set<std::string> mixer = Started(open);
    EXPECT_FALSE(mixer.empty()) << "the mixer was running before anything played";
    b->Release();
    ds->Release();
    // Closing the device ends its mixer.
    EXPECT_FALSE(AnyAlive(mixer));
}

// The layer's fault plan has the shape every layer's plan has.
class SoundLayer : public FaultPlanLayer {
public:
    SoundLayer() {
        call = "A3dCreate";
        release = "IDirectSound::Release";
    }
    std::unique_ptr<ole::testing::FaultPlan> NewPlan() override {
        return std::make_unique<sound::testing::FaultPlan>();
    }
    HRESULT Make() override {
        IDirectSound* ds = nullptr;
        const HRESULT hr = A3dCreate(nullptr, &ds, nullptr);
        if (ds)
            ds->Release();
        return hr;
    }

private:
    Loopback m_loop;
};
INSTANTIATE_TEST_SUITE_P(Layer, FaultPlanShape,
                         ::testing::Values(FaultPlanLayerCase{"Sound",
                                                              [] { return std::make_unique<SoundLayer>(); }}),
                         FaultPlanLayerName);

// What a listener at (0, 0, -5) hears of a looping tone ahead and to the left, 50 ms after it
// starts, on a device just opened, and what the device mixes with.
struct Heard {
    std::vector<float> samples;
    sound::OutputState output;
};
Heard HeardOnNewDevice(Loopback& loop) {
    ComPtr<IDirectSound> ds;
    EXPECT_EQ(A3dCreate(nullptr, ds.put(), nullptr), DS_OK);
    if (!ds)
        return {};
    ComPtr<IDirectSoundBuffer> primary, buffer;
    ComPtr<IDirectSound3DListener> listener;
    ComPtr<IDirectSound3DBuffer> buffer3D;
    DSBUFFERDESC p{20, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr};
    EXPECT_EQ(ds->CreateSoundBuffer(&p, primary.put(), nullptr), DS_OK);
    EXPECT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, listener.put_void()), S_OK);
    listener->SetPosition(0, 0, -5, DS3D_IMMEDIATE);
    listener->SetRolloffFactor(0.1f, DS3D_IMMEDIATE);
    const std::vector<BYTE> tone = Tone(kRate, 1);
    WAVEFORMATEX fmt = Pcm(1, 16);
    DSBUFFERDESC d{20, 0xF2, DWORD(tone.size()), 0, &fmt};
    EXPECT_EQ(ds->CreateSoundBuffer(&d, buffer.put(), nullptr), DS_OK);
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    buffer->Lock(0, DWORD(tone.size()), &p1, &n1, &p2, &n2, 0);
    std::memcpy(p1, tone.data(), n1);
    buffer->Unlock(p1, n1, p2, 0);
    EXPECT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, buffer3D.put_void()), S_OK);
    buffer3D->SetPosition(-3, 0, 2, DS3D_IMMEDIATE);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    loop.Render(kRate / 20);
    return {loop.Render(kRate / 10), sound::CurrentOutput()};
}

// The program's device opened beside the start sounds as one opened directly under the same
// choice, whether the choice was made before the opening began or while it ran.
TEST(EarlyDevice, SoundsAsADeviceOpenedDirectlyUnderTheChoiceInForce) {
    const std::string kemar = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";
    struct Case {
        const char* name;
        sound::OutputMode atStart; // chosen before the opening begins
        sound::OutputMode mode;    // in force when the device is taken
        std::string headData;      // chosen while it opens ("" for none)
    };
    using M = sound::OutputMode;
    const Case cases[] = {
        {"as configured", M::Configured, M::Configured, ""},
        {"headphones chosen before", M::Headphones, M::Headphones, ""},
        {"headphones chosen while it opens", M::Speakers, M::Headphones, ""},
        {"speakers chosen while it opens", M::Headphones, M::Speakers, ""},
        {"a data set chosen while it opens", M::Headphones, M::Headphones, kemar},
    };
    Loopback loop(kRate);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sound::SetOutputMode(c.mode);
        if (!c.headData.empty()) {
            ASSERT_TRUE(sound::SetHeadData(c.headData).ok);
        }
        const Heard direct = HeardOnNewDevice(loop);
        sound::SetHeadData("");

        sound::SetOutputMode(c.atStart);
        Heard early;
        {
            const sound::EarlyDevice opening;
            if (c.mode != c.atStart)
                sound::SetOutputMode(c.mode);
            if (!c.headData.empty()) {
                ASSERT_TRUE(sound::SetHeadData(c.headData).ok);
            }
            early = HeardOnNewDevice(loop);
        }
        sound::SetHeadData("");
        sound::SetOutputMode(M::Configured);

        EXPECT_EQ(early.output.hrtf, c.mode == M::Headphones);
        EXPECT_EQ(early.output.hrtf, direct.output.hrtf);
        EXPECT_EQ(early.output.status, direct.output.status);
        EXPECT_EQ(early.output.hrtfSpecifier, direct.output.hrtfSpecifier);
        EXPECT_EQ(early.output.hrtfSpecifier.find("MIT_KEMAR") != std::string::npos, !c.headData.empty());
        ASSERT_EQ(early.samples.size(), direct.samples.size());
        double loudest = 0, apart = 0;
        for (size_t i = 0; i < direct.samples.size(); ++i) {
            loudest = std::max(loudest, double(std::fabs(direct.samples[i])));
            apart = std::max(apart, double(std::fabs(early.samples[i] - direct.samples[i])));
        }
        EXPECT_GT(loudest, 0.01);
        EXPECT_LT(apart, 1e-6);
        EXPECT_FALSE(loop.HasDevice());
        EXPECT_EQ(sound::testing::LiveObjects(), 0);
    }
}

// A device missing by the time it is taken is reported as always, and the next opening is the
// usual one.
TEST(EarlyDevice, ADeviceMissingWhenTakenGivesNoDriver) {
    Loopback loop(kRate);
    const sound::EarlyDevice opening;
    sound::testing::SimulateNoOutputDevice(true);
    IDirectSound* ds = reinterpret_cast<IDirectSound*>(1);
    EXPECT_EQ(A3dCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    sound::testing::SimulateNoOutputDevice(false);
    ASSERT_EQ(A3dCreate(nullptr, &ds, nullptr), DS_OK);
    EXPECT_TRUE(loop.HasDevice());
    ds->Release();
    EXPECT_EQ(sound::testing::LiveObjects(), 0);
}

// The real output (OpenAL Soft's null output, each case a process of its own so the library
// starts here): opened directly, beside the start, or beside the start and never taken (a start
// that hands its file over), the device mixes in short updates, waits for its first play, and
// leaves no period file, no variable and no thread behind.
enum class Opening { Directly, BesideTheStart, NeverTaken };

class RealOutput : public ::testing::TestWithParam<Opening> {};

TEST_P(RealOutput, MixesInShortUpdatesAndLeavesNothingBehind) {
    const std::string root = testenv::Root() + "/real-output";
    const std::string runtime = root + "/runtime", home = root + "/home";
    std::filesystem::create_directories(runtime);
    std::filesystem::create_directories(home);
    // No configuration of the user's chooses a period.
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
        setenv(var, home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    unsetenv("ALSOFT_CONF");
    const std::set<std::string> before = Threads();

    std::optional<sound::EarlyDevice> opening;
    if (GetParam() != Opening::Directly) {
        opening.emplace();
        const char* conf = std::getenv("ALSOFT_CONF");
        ASSERT_NE(conf, nullptr);
        EXPECT_EQ(std::string(conf).rfind(runtime + "/", 0), 0u) << conf;
    }
    if (GetParam() == Opening::NeverTaken)
        opening.reset();
    IDirectSound* ds = nullptr;
    ASSERT_EQ(A3dCreate(nullptr, &ds, nullptr), DS_OK);
    EXPECT_EQ(std::getenv("ALSOFT_CONF"), nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(runtime));

    WAVEFORMATEX fmt = Pcm(1, 16);
    const std::vector<BYTE> tone = Tone(4800, 1);
    DSBUFFERDESC d{20, 0xF2, DWORD(tone.size()), 0, &fmt};
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    IDirectSound3DBuffer* b3 = nullptr;
    ASSERT_EQ(b->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&b3)), S_OK);
    // 256 frames at the library's 44.1 kHz, kept in time at 48 kHz (about 5.8 ms); the library's
    // own period is four times as long.
    sound::MixClock clock;
    ASSERT_TRUE(sound::MixedTime(b3, clock));
    EXPECT_LT(clock.updateNs, 7'000'000);
    const std::set<std::string> open = Threads();
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_FALSE(Started(open).empty()) << "the mixer was running before anything played";
    b3->Release();
    b->Release();
    ds->Release();
    opening.reset();
    EXPECT_FALSE(AnyAlive(Started(before)));
    EXPECT_EQ(sound::testing::LiveObjects(), 0);
}

INSTANTIATE_TEST_SUITE_P(Opened, RealOutput,
                         ::testing::Values(Opening::Directly, Opening::BesideTheStart, Opening::NeverTaken),
                         [](const ::testing::TestParamInfo<Opening>& info) {
                             switch (info.param) {
                             case Opening::Directly:
                                 return "Directly";
                             case Opening::BesideTheStart:
                                 return "BesideTheStart";
                             case Opening::NeverTaken:
                                 return "BesideTheStartButNeverTaken";
                             }
                             return "";
                         });

// A thread that keeps up with the mixer asks for short turns and keeps the nice value it was
// given (a program started under `nice` stays as nice); other threads are left as they were.
TEST(MixerPace, AThreadAsksForShortTurnsAndKeepsItsNiceValue) {
    if (!schedslice::KernelKeepsSlices())
        GTEST_SKIP() << "this kernel keeps no slice of a thread's own";
    const pid_t caller = pid_t(syscall(SYS_gettid));
    const int64_t callerSlice = schedslice::SliceNs(caller);
    int64_t slice = -1;
    int nice = -100;
    bool asked = false;
    std::thread([&] {
        const pid_t self = pid_t(syscall(SYS_gettid));
        ASSERT_EQ(setpriority(PRIO_PROCESS, id_t(self), 3), 0);
        asked = sound::KeepUpWithTheMixer();
        slice = schedslice::SliceNs(self);
        nice = schedslice::NiceOf(self);
    }).join();
    EXPECT_TRUE(asked);
    // Shorter than the kernel's own (a few milliseconds), and a small part of an update (5.8 ms).
    EXPECT_GT(slice, 0);
    EXPECT_LT(slice, callerSlice);
    EXPECT_LE(slice, 1'000'000);
    EXPECT_EQ(nice, 3);
    EXPECT_EQ(schedslice::SliceNs(caller), callerSlice);
}

} // namespace
