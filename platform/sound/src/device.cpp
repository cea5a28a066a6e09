// Opening OpenAL Soft devices with a mixing period short enough that a moved source is heard
// within 30 ms.

#include "device.h"
#include "seams.h"

#include <AL/alext.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace sound::detail {

namespace {

// 256 frames (5.3 ms at 48 kHz) in three periods: worst case about 21 ms from a change to the ear.
constexpr int kPeriodFrames = 256;
constexpr int kPeriods = 3;
constexpr int kRefreshHz = 200;

// True when one of the user's OpenAL Soft files already chooses a period in [general]: their
// choice stands.
bool UserChoosesPeriod() {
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
    for (const std::string& path : files) {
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
            std::string key = line.substr(b, e == std::string::npos ? std::string::npos : e - b);
            if (key == "period_size" || key == "periods")
                return true;
        }
    }
    return false;
}

// OpenAL Soft 1.19 ignores ALC_REFRESH on output devices and reads its period only from its
// configuration, once, when the library first starts. Unless the user has set a period (or names
// a configuration file of their own), a private file adding only the period is read last, so
// every other setting of theirs (driver, HRTF, ...) still applies. Returns the file to remove
// once the first device is open (the library has read it then), or "".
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

} // namespace

Device::~Device() {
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
    if (alcGetCurrentContext() != context)
        alcMakeContextCurrent(context);
}

HRESULT OpenDevice(std::shared_ptr<Device>& out) {
    if (NoDeviceSimulated())
        return DSERR_NODRIVER;
    auto dev = std::make_shared<Device>();
    std::vector<ALCint> attrs;
    int loopRate = LoopbackRate();
    if (loopRate > 0) {
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        if (!open)
            return DSERR_NODRIVER;
        dev->alcDevice = open(nullptr);
        dev->loopback = true;
        attrs = {ALC_FORMAT_CHANNELS_SOFT,
                 ALC_STEREO_SOFT,
                 ALC_FORMAT_TYPE_SOFT,
                 ALC_FLOAT_SOFT,
                 ALC_FREQUENCY,
                 loopRate,
                 ALC_HRTF_SOFT,
                 ALC_FALSE};
    } else {
        const std::string periodFile = AskShortPeriodOnce();
        dev->alcDevice = alcOpenDevice(nullptr);
        if (!periodFile.empty()) {
            unsetenv("ALSOFT_CONF");
            unlink(periodFile.c_str());
        }
        // Honoured by later OpenAL Soft releases; 1.19 takes the period from the configuration.
        attrs = {ALC_REFRESH, kRefreshHz};
    }
    if (!dev->alcDevice)
        return DSERR_NODRIVER;
    attrs.push_back(0);
    dev->context = alcCreateContext(dev->alcDevice, attrs.data());
    if (!dev->context)
        return DSERR_GENERIC; // the device stays closed by ~Device
    if (dev->loopback)
        RememberLoopbackDevice(dev->alcDevice);
    dev->Use();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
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
