// Test seams of the sound layer: the loopback output, the simulated missing device, the fault plan.

#include "sound/testing.h"
#include "device.h"
#include "seams.h"

#include <AL/alext.h>

#include <algorithm>
#include <atomic>

namespace sound {

namespace {
int g_loopbackRate = 0;
ALCdevice* g_loopbackDevice = nullptr;
bool g_noDevice = false;
ole::testing::FaultPlan* g_plan = nullptr;
// Bounces make and release objects on a thread of their own.
std::atomic<int> g_liveObjects{0};
} // namespace

namespace detail {
int LoopbackRate() {
    return g_loopbackRate;
}
void RememberLoopbackDevice(ALCdevice* device) {
    g_loopbackDevice = device;
}
void ForgetLoopbackDevice(ALCdevice* device) {
    if (g_loopbackDevice == device)
        g_loopbackDevice = nullptr;
}
bool NoDeviceSimulated() {
    return g_noDevice;
}
void CountObject(int delta) {
    g_liveObjects += delta;
}
bool Fault(const char* op, std::vector<double> args, HRESULT& code) {
    return g_plan && g_plan->Check(op, std::move(args), code);
}
} // namespace detail

namespace testing {

Loopback::Loopback(int rate) : m_rate(rate) {
    g_loopbackRate = rate;
}
Loopback::~Loopback() {
    g_loopbackRate = 0;
}

bool Loopback::HasDevice() const {
    return g_loopbackDevice != nullptr;
}

std::vector<float> Loopback::Render(int frames) {
    if (!g_loopbackDevice || frames <= 0)
        return {};
    static auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    render(g_loopbackDevice, out.data(), frames);
    return out;
}

void SimulateNoOutputDevice(bool none) {
    g_noDevice = none;
}

FaultPlan::FaultPlan() : ole::testing::FaultPlan(g_plan) {}

int LiveObjects() {
    return g_liveObjects;
}

} // namespace testing
} // namespace sound
