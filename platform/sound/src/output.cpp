// The output choice of the process (headphones, speakers, or as configured) and the bounce's own
// devices.

#include "sound/output.h"
#include "device.h"
#include "directsound.h"
#include "mixchannels_al.h"

#include <AL/alext.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace sound {

namespace detail {
namespace {

struct Choice {
    std::mutex lock;
    OutputMode mode = OutputMode::Configured;
    // In the order opened: the last one is the one the program plays on.
    std::vector<Device*> devices;
};

Choice& TheChoice() {
    static Choice choice;
    return choice;
}

} // namespace

OutputMode RememberOutputDevice(Device* dev) {
    Choice& c = TheChoice();
    std::lock_guard<std::mutex> hold(c.lock);
    c.devices.push_back(dev);
    return c.mode;
}

void ForgetOutputDevice(Device* dev) {
    Choice& c = TheChoice();
    std::lock_guard<std::mutex> hold(c.lock);
    c.devices.erase(std::remove(c.devices.begin(), c.devices.end(), dev), c.devices.end());
}

std::vector<int> OutputDeviceRates() {
    Choice& c = TheChoice();
    std::lock_guard<std::mutex> hold(c.lock);
    std::vector<int> rates;
    for (Device* dev : c.devices)
        if (const int rate = DeviceRate(*dev);
            rate > 0 && std::find(rates.begin(), rates.end(), rate) == rates.end())
            rates.push_back(rate);
    return rates;
}

OutputState ResetOutputDevices() {
    Choice& c = TheChoice();
    std::lock_guard<std::mutex> hold(c.lock);
    OutputState state;
    state.requested = c.mode;
    for (Device* dev : c.devices) {
        if (!dev->context)
            continue;
        ResetDevice(*dev, c.mode);
        state = dev->output;
    }
    return state;
}

} // namespace detail

OutputState SetOutputMode(OutputMode mode) {
    detail::AdoptEarlyDevice();
    detail::Choice& c = detail::TheChoice();
    std::lock_guard<std::mutex> hold(c.lock);
    c.mode = mode;
    OutputState state;
    state.requested = mode;
    for (detail::Device* dev : c.devices) {
        if (!dev->context)
            continue;
        detail::ResetDevice(*dev, mode);
        state = dev->output;
    }
    return state;
}

OutputMode GetOutputMode() {
    detail::Choice& c = detail::TheChoice();
    std::lock_guard<std::mutex> hold(c.lock);
    return c.mode;
}

OutputState CurrentOutput() {
    detail::Choice& c = detail::TheChoice();
    std::lock_guard<std::mutex> hold(c.lock);
    for (auto it = c.devices.rbegin(); it != c.devices.rend(); ++it)
        if ((*it)->context)
            return (*it)->output;
    OutputState state;
    state.requested = c.mode;
    return state;
}

std::string HrtfStatusName(int status) {
    return detail::HrtfStatusName(status);
}

void ForgetThreadDevice() {
    detail::ForgetThreadDevice();
}

namespace {

// The kernel's struct sched_attr: its own header cannot be included beside glibc's <sched.h>.
struct SchedAttr {
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime; // the fair classes: the slice asked for, in ns (0: the kernel's own)
    uint64_t deadline;
    uint64_t period;
    uint32_t utilMin;
    uint32_t utilMax;
};

// Many times a glide's work for one update (a clock read and a position), and well under the
// update itself (5.8 ms); the kernel's own slice is a few milliseconds.
constexpr uint64_t kShortSliceNs = 200'000;

} // namespace

bool KeepUpWithTheMixer() {
    SchedAttr attr{};
    if (syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0)
        return false;
    // Only the fair classes take a slice: a real-time thread needs none, an idle one asked to be.
    if (attr.policy != SCHED_OTHER && attr.policy != SCHED_BATCH)
        return false;
    attr.size = sizeof attr;
    attr.runtime = kShortSliceNs;
    return syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
}

struct OfflineDevice::Impl {
    std::shared_ptr<detail::Device> device;
};

HRESULT OfflineDevice::Open(int rate, OutputMode mode, std::unique_ptr<OfflineDevice>& out,
                            OutputState* state, MixChannels channels, const std::string& headData) {
    if (rate < int(DSBFREQUENCY_MIN) || rate > int(DSBFREQUENCY_MAX))
        return DSERR_INVALIDPARAM;
    std::shared_ptr<detail::Device> dev;
    if (HRESULT hr = detail::OpenOfflineDevice(rate, mode, dev, detail::LoopbackChannels(channels), headData);
        FAILED(hr))
        return hr;
    if (state)
        *state = dev->output;
    if (dev->output.refused || !dev->output.dataSetError.empty())
        return DSERR_UNSUPPORTED;
    std::unique_ptr<OfflineDevice> made(new OfflineDevice);
    made->m_impl = std::make_shared<Impl>();
    made->m_impl->device = dev;
    made->m_rate = rate;
    made->m_channels = ChannelCount(channels);
    made->m_state = dev->output;
    made->m_ds = detail::NewDirectSound(std::move(dev));
    out = std::move(made);
    return DS_OK;
}

OfflineDevice::~OfflineDevice() {
    if (m_ds)
        m_ds->Release();
}

void OfflineDevice::Render(float* out, int frames) {
    static auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (frames > 0 && out)
        render(m_impl->device->alcDevice, out, frames);
}

} // namespace sound
