// Opening OpenAL Soft devices with a mixing period short enough that a moved source is heard
// within 30 ms.

#include "device.h"
#include "seams.h"
#include "sofa.h"

#include <AL/alext.h>
#include <AL/efx.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace sound::detail {

namespace {

// 256 frames (5.3 ms at 48 kHz) in three periods: worst case about 21 ms from a change to the ear.
constexpr int kPeriodFrames = 256;
constexpr int kPeriods = 3;
constexpr int kRefreshHz = 200;

// The user's OpenAL Soft files, in the order the library reads them (a later one wins).
std::vector<std::string> UserConfigFiles() {
    std::vector<std::string> files = {"/etc/openal/alsoft.conf"};
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string list = dirs && *dirs ? dirs : "/etc/xdg";
    for (size_t from = 0; from <= list.size();) {
        size_t to = list.find(':', from);
        if (to == std::string::npos)
            to = list.size();
        if (to > from)
            files.push_back(list.substr(from, to - from) + "/alsoft.conf");
        from = to + 1;
    }
    const char* home = std::getenv("HOME");
    if (home && *home)
        files.push_back(std::string(home) + "/.alsoftrc");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg)
        files.push_back(std::string(xdg) + "/alsoft.conf");
    else if (home && *home)
        files.push_back(std::string(home) + "/.config/alsoft.conf");
    const char* own = std::getenv("ALSOFT_CONF");
    if (own && *own)
        files.push_back(own);
    return files;
}

// What the user's files set for `key` in [general] (the last one read), or "".
std::string UserSetting(const std::string& wanted) {
    std::string found;
    for (const std::string& path : UserConfigFiles()) {
        std::ifstream in(path);
        std::string line;
        bool general = true;
        while (std::getline(in, line)) {
            size_t b = line.find_first_not_of(" \t");
            if (b == std::string::npos || line[b] == '#')
                continue;
            if (line[b] == '[') {
                general = line.compare(b, 9, "[general]") == 0;
                continue;
            }
            if (!general)
                continue;
            size_t e = line.find_first_of(" \t=", b);
            if (line.substr(b, e == std::string::npos ? std::string::npos : e - b) != wanted)
                continue;
            const size_t eq = line.find('=', b);
            const size_t v =
                eq == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", eq + 1);
            found = v == std::string::npos ? "" : line.substr(v, line.find_last_not_of(" \t\r") + 1 - v);
        }
    }
    return found;
}

// True when one of the user's files already chooses a period: their choice stands.
bool UserChoosesPeriod() {
    return !UserSetting("period_size").empty() || !UserSetting("periods").empty();
}

// The rate the output device asks for: the user's "frequency", else 48 kHz. Asked for
// explicitly, so that headphones take the data set of that rate (the library would otherwise
// switch the device to the rate of its first data set), the one the bounce uses too.
int OutputRate() {
    const std::string set = UserSetting("frequency");
    char* end = nullptr;
    const long rate = std::strtol(set.c_str(), &end, 10);
    return end != set.c_str() && rate >= 8000 && rate <= 192000 ? int(rate) : 48000;
}

} // namespace

// OpenAL Soft 1.19 ignores ALC_REFRESH on output devices and reads its period only from its
// configuration, once, when the library first starts. Unless the user has set a period (or names
// a configuration file of their own), a private file adding only the period is read last, so
// every other setting of theirs (driver, HRTF, ...) still applies.
std::string AskShortPeriodOnce() {
    static bool done = false;
    if (done)
        return {};
    done = true;
    const char* own = std::getenv("ALSOFT_CONF");
    if ((own && *own) || UserChoosesPeriod())
        return {};
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string path = std::string(runtime && *runtime ? runtime : "/tmp") + "/quorvel-alsoft-XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0)
        return {};
    std::string text = "[general]\nperiod_size = " + std::to_string(kPeriodFrames) +
                       "\nperiods = " + std::to_string(kPeriods) + "\n";
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!ok) {
        unlink(path.c_str());
        return {};
    }
    setenv("ALSOFT_CONF", path.c_str(), 1);
    return path;
}

void ForgetShortPeriod(const std::string& periodFile) {
    if (periodFile.empty())
        return;
    unsetenv("ALSOFT_CONF");
    unlink(periodFile.c_str());
}

namespace {

// ALC_EXT_thread_local_context; without it the one process-wide current context is used.
using SetThreadContextFn = ALCboolean(ALC_APIENTRY*)(ALCcontext*);
using GetThreadContextFn = ALCcontext*(ALC_APIENTRY*)();
SetThreadContextFn SetThreadContext() {
    static auto set = reinterpret_cast<SetThreadContextFn>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
    return set;
}
GetThreadContextFn GetThreadContext() {
    static auto get = reinterpret_cast<GetThreadContextFn>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
    return get;
}

// The rate an attribute list asks for, or 0.
int AskedRate(const std::vector<ALCint>& attrs) {
    for (size_t i = 0; i + 1 < attrs.size(); i += 2)
        if (attrs[i] == ALC_FREQUENCY)
            return attrs[i + 1];
    return 0;
}

// OpenAL Soft 1.19 switches an output device to the rate of the first data set it lists when
// headphones are asked for; a loopback device keeps its rate and takes the first set of that
// rate. So the output device names that set itself ("default-48000"), and the live sound and the
// bounce at one rate hear the same data. -1 when no set's name tells the rate.
ALCint DataSetOfRate(const Device& dev, int rate) {
    static auto name = reinterpret_cast<LPALCGETSTRINGISOFT>(alcGetProcAddress(nullptr, "alcGetStringiSOFT"));
    if (dev.loopback || rate <= 0 || !name || !alcIsExtensionPresent(dev.alcDevice, "ALC_SOFT_HRTF"))
        return -1;
    ALCint count = 0;
    alcGetIntegerv(dev.alcDevice, ALC_NUM_HRTF_SPECIFIERS_SOFT, 1, &count);
    const std::string wanted = std::to_string(rate);
    for (ALCint i = 0; i < count; ++i) {
        const ALCchar* entry = name(dev.alcDevice, ALC_HRTF_SPECIFIER_SOFT, i);
        if (entry && !IsConvertedHeadData(entry) && std::string(entry).find(wanted) != std::string::npos)
            return i;
    }
    return -1;
}

// The attribute list for `mode`: the device's own attributes plus the HRTF request and its data set.
std::vector<ALCint> WithMode(Device& dev, OutputMode mode) {
    std::vector<ALCint> all = dev.attrs;
    // No effect slots are ever made, so no voice needs a send to one: the library otherwise keeps
    // two per voice for each of its 256 voices (0.8 MB, zeroed as the context is made).
    all.push_back(ALC_MAX_AUXILIARY_SENDS);
    all.push_back(0);
    if (mode != OutputMode::Configured) {
        all.push_back(ALC_HRTF_SOFT);
        all.push_back(mode == OutputMode::Headphones ? ALC_TRUE : ALC_FALSE);
    }
    if (mode != OutputMode::Speakers) {
        const size_t before = all.size();
        AddHeadData(dev, all);
        // No data set of the user's: the built-in one of the device's rate.
        if (all.size() == before) {
            if (const ALCint id = DataSetOfRate(dev, AskedRate(dev.attrs)); id >= 0) {
                all.push_back(ALC_HRTF_ID_SOFT);
                all.push_back(id);
            }
        }
    }
    all.push_back(0);
    return all;
}

void ReadBack(Device& dev, OutputMode mode) {
    ALCint on = ALC_FALSE, status = ALC_HRTF_DISABLED_SOFT;
    alcGetIntegerv(dev.alcDevice, ALC_HRTF_SOFT, 1, &on);
    alcGetIntegerv(dev.alcDevice, ALC_HRTF_STATUS_SOFT, 1, &status);
    dev.output.requested = mode;
    dev.output.hrtf = on == ALC_TRUE;
    dev.output.refused = false;
    dev.output.status = HrtfStatusName(status);
    ReadBackHeadData(dev);
}

// Headphones that OpenAL Soft cannot give (no data set for the rate, a device that is not
// stereo, ...) leave the device on speakers, with the reason kept.
void FallBackToSpeakers(Device& dev, OutputMode mode) {
    if (mode != OutputMode::Headphones || dev.output.hrtf)
        return;
    const std::string why = dev.output.status;
    ResetDevice(dev, OutputMode::Speakers);
    dev.output.requested = mode;
    dev.output.refused = true;
    dev.output.status = why;
}

} // namespace

HRESULT CreateContext(Device& dev, OutputMode mode) {
    const std::vector<ALCint> all = WithMode(dev, mode);
    dev.context = alcCreateContext(dev.alcDevice, all.data());
    if (!dev.context)
        return DSERR_GENERIC; // the device stays closed by ~Device
    dev.Use();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    ReadBack(dev, mode);
    FallBackToSpeakers(dev, mode);
    return DS_OK;
}

std::string HrtfStatusName(int status) {
    switch (status) {
    case ALC_HRTF_DISABLED_SOFT:
        return "ALC_HRTF_DISABLED_SOFT";
    case ALC_HRTF_ENABLED_SOFT:
        return "ALC_HRTF_ENABLED_SOFT";
    case ALC_HRTF_DENIED_SOFT:
        return "ALC_HRTF_DENIED_SOFT";
    case ALC_HRTF_REQUIRED_SOFT:
        return "ALC_HRTF_REQUIRED_SOFT";
    case ALC_HRTF_HEADPHONES_DETECTED_SOFT:
        return "ALC_HRTF_HEADPHONES_DETECTED_SOFT";
    case ALC_HRTF_UNSUPPORTED_FORMAT_SOFT:
        return "ALC_HRTF_UNSUPPORTED_FORMAT_SOFT";
    default:
        return "HRTF status " + std::to_string(status);
    }
}

Device::~Device() {
    if (followsChoice)
        ForgetOutputDevice(this);
    if (GetThreadContext() && GetThreadContext()() == context)
        SetThreadContext()(nullptr);
    if (alcGetCurrentContext() == context)
        alcMakeContextCurrent(nullptr);
    if (context)
        alcDestroyContext(context);
    if (alcDevice) {
        if (loopback)
            ForgetLoopbackDevice(alcDevice);
        alcCloseDevice(alcDevice);
    }
}

void Device::Use() const {
    if (SetThreadContext()) {
        if (GetThreadContext()() != context)
            SetThreadContext()(context);
    } else if (alcGetCurrentContext() != context) {
        alcMakeContextCurrent(context);
    }
}

void ForgetThreadDevice() {
    if (SetThreadContext())
        SetThreadContext()(nullptr);
}

void ResetDevice(Device& dev, OutputMode mode) {
    static auto reset =
        reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(nullptr, "alcResetDeviceSOFT"));
    if (!reset || !dev.alcDevice)
        return;
    const std::vector<ALCint> all = WithMode(dev, mode);
    reset(dev.alcDevice, all.data());
    ReadBack(dev, mode);
    FallBackToSpeakers(dev, mode);
}

namespace {
// ALC_SOFT_pause_device, when the library has it (the loopback device renders only on request).
struct PauseCalls {
    LPALCDEVICEPAUSESOFT pause = nullptr;
    LPALCDEVICERESUMESOFT resume = nullptr;
};
PauseCalls PauseCallsOf(const Device& d) {
    if (d.loopback || !d.alcDevice || !alcIsExtensionPresent(d.alcDevice, "ALC_SOFT_pause_device"))
        return {};
    return {reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(d.alcDevice, "alcDevicePauseSOFT")),
            reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(d.alcDevice, "alcDeviceResumeSOFT"))};
}
} // namespace

void Device::Wake() {
    if (!m_paused)
        return;
    if (const PauseCalls calls = PauseCallsOf(*this); calls.resume)
        calls.resume(alcDevice);
    m_paused = false;
}

void Device::SleepBeforeStart() {
    if (const PauseCalls calls = PauseCallsOf(*this); calls.pause && calls.resume) {
        calls.pause(alcDevice);
        m_paused = true;
    }
}

HRESULT OpenPausedDevice(int loopRate, std::shared_ptr<Device>& out) {
    auto dev = std::make_shared<Device>();
    out = dev;
    if (loopRate > 0) {
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        if (!open)
            return DSERR_NODRIVER;
        dev->alcDevice = open(nullptr);
        dev->loopback = true;
        dev->attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                      ALC_FLOAT_SOFT,           ALC_FREQUENCY,   loopRate};
    } else {
        dev->alcDevice = alcOpenDevice(nullptr);
        // The refresh is honoured by later OpenAL Soft releases; 1.19 takes the period from the
        // configuration.
        dev->attrs = {ALC_REFRESH, kRefreshHz, ALC_FREQUENCY, OutputRate()};
    }
    if (!dev->alcDevice)
        return DSERR_NODRIVER;
    // Nothing plays yet.
    dev->SleepBeforeStart();
    return DS_OK;
}

void AdoptOutputDevice(Device& dev) {
    dev.followsChoice = true;
    // Every change of the choice adopts the device first, so it was opened under the one in
    // force; should one slip past, the device catches up here.
    if (const OutputMode mode = RememberOutputDevice(&dev); mode != dev.output.requested)
        ResetDevice(dev, mode);
    if (dev.loopback)
        RememberLoopbackDevice(dev.alcDevice);
}

HRESULT OpenDevice(std::shared_ptr<Device>& out) {
    if (HRESULT early = DS_OK; TakeEarlyDevice(early, out))
        return early;
    if (NoDeviceSimulated())
        return DSERR_NODRIVER;
    const int loopRate = LoopbackRate();
    const std::string periodFile = loopRate > 0 ? std::string() : AskShortPeriodOnce();
    std::shared_ptr<Device> dev;
    HRESULT hr = OpenPausedDevice(loopRate, dev);
    ForgetShortPeriod(periodFile);
    if (FAILED(hr))
        return hr;
    // Registered before its context exists, so a choice made meanwhile is not missed.
    dev->followsChoice = true;
    const OutputMode mode = RememberOutputDevice(dev.get());
    if (hr = CreateContext(*dev, mode); FAILED(hr))
        return hr;
    if (dev->loopback)
        RememberLoopbackDevice(dev->alcDevice);
    out = std::move(dev);
    return DS_OK;
}

HRESULT OpenOfflineDevice(int rate, OutputMode mode, std::shared_ptr<Device>& out, ALCint channels,
                          const std::string& headData) {
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!open)
        return DSERR_NODRIVER;
    auto dev = std::make_shared<Device>();
    dev->alcDevice = open(nullptr);
    if (!dev->alcDevice)
        return DSERR_NODRIVER;
    dev->attrs = {ALC_FORMAT_CHANNELS_SOFT, channels,      ALC_FORMAT_TYPE_SOFT,
                  ALC_FLOAT_SOFT,           ALC_FREQUENCY, rate};
    dev->headData = headData;
    if (HRESULT hr = CreateContext(*dev, mode); FAILED(hr))
        return hr;
    out = std::move(dev);
    return DS_OK;
}

float ReferenceDistance(float minDistance) {
    return minDistance > 0.0f ? minDistance : DS3D_DEFAULTMINDISTANCE;
}

} // namespace sound::detail

namespace {
// The program may reach the classes only through CoCreateInstance, so they are served from the
// start of the process: every object of this layer needs this file, so this runs wherever any does.
[[maybe_unused]] const bool g_registered = (sound::RegisterClasses(), true);
} // namespace
