// The output device opened beside the start, waiting in one place until the layer's next device
// takes it.

#include "sound/earlydevice.h"
#include "device.h"
#include "seams.h"
#include "sound/headdata.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace sound {

struct EarlyDevice::Opening {
    // Read on the making thread before the worker starts; the worker reads only these.
    int loopRate = 0;
    OutputMode mode = OutputMode::Configured;
    std::string periodFile;
    // The device will not be taken: its context is not worth making.
    std::atomic<bool> abandoned{false};
    // Written by the worker, read once it is joined.
    HRESULT result = DSERR_NODRIVER;
    std::shared_ptr<detail::Device> device;
    std::thread worker;
    bool adopted = false;
};

namespace {

std::mutex g_lock;
// The opening no device has taken yet, or nullptr.
EarlyDevice::Opening* g_waiting = nullptr;

// The period file's variable goes on the thread that set it, once the worker (and so the library's
// reading of it) is done: writing the environment while another thread reads it is unsafe, and the
// worker only reads it, as the library does.
void Join(EarlyDevice::Opening& o) {
    if (o.worker.joinable())
        o.worker.join();
    detail::ForgetShortPeriod(std::exchange(o.periodFile, {}));
}

// From here on the device follows the choice like any open one.
void Adopt(EarlyDevice::Opening& o) {
    Join(o);
    if (!o.adopted && o.device && SUCCEEDED(o.result))
        detail::AdoptOutputDevice(*o.device);
    o.adopted = true;
}

} // namespace

EarlyDevice::EarlyDevice() {
    // Without a device there is nothing to open; a chosen data set is converted and searched for
    // where the choice is made, so that opening stays the usual one.
    if (detail::NoDeviceSimulated() || !GetHeadData().empty())
        return;
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_waiting)
        return;
    m_opening = std::make_unique<Opening>();
    Opening& o = *m_opening;
    o.loopRate = detail::LoopbackRate();
    o.mode = GetOutputMode();
    o.periodFile = o.loopRate > 0 ? std::string() : detail::AskShortPeriodOnce();
    o.worker = std::thread([&o] {
        o.result = detail::OpenPausedDevice(o.loopRate, o.device);
        if (FAILED(o.result) || o.abandoned)
            return;
        o.result = detail::CreateContext(*o.device, o.mode);
        // The context was current here only to be set up: the thread that plays makes it its own.
        detail::ForgetThreadDevice();
    });
    g_waiting = &o;
}

EarlyDevice::~EarlyDevice() {
    if (!m_opening)
        return;
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_waiting == m_opening.get())
        g_waiting = nullptr;
    m_opening->abandoned = true;
    Join(*m_opening);
    // A device never taken closes here, on the thread that made the choice's registrations.
    m_opening->device.reset();
}

namespace detail {

bool TakeEarlyDevice(HRESULT& hr, std::shared_ptr<Device>& out) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_waiting)
        return false;
    EarlyDevice::Opening& o = *std::exchange(g_waiting, nullptr);
    Join(o);
    // Opened under other seams than those in force now: the usual opening follows.
    if (o.loopRate != LoopbackRate() || NoDeviceSimulated()) {
        o.device.reset();
        return false;
    }
    Adopt(o);
    hr = o.result;
    std::shared_ptr<Device> dev = std::move(o.device);
    if (FAILED(hr))
        return true;
    dev->Use();
    out = std::move(dev);
    return true;
}

void AdoptEarlyDevice() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_waiting)
        Adopt(*g_waiting);
}

} // namespace detail

} // namespace sound
