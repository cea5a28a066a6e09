// Test seams of the sound layer: the loopback output, the simulated missing device, the fault plan.

#include "sound/testing.h"
#include "device.h"
#include "seams.h"

#include <AL/alext.h>

#include <algorithm>

namespace sound {

namespace {
int g_loopbackRate = 0;
ALCdevice* g_loopbackDevice = nullptr;
bool g_noDevice = false;
testing::FaultPlan* g_plan = nullptr;
int g_liveObjects = 0;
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

void FaultPlan::Fail(const std::string& op, HRESULT code, int after, int times) {
    m_rules.push_back({op, code, after, times});
}

int FaultPlan::Count(const std::string& op) const {
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.op == op; }));
}

std::vector<std::string> FaultPlan::Ops() const {
    std::vector<std::string> ops;
    for (const Call& c : calls)
        ops.push_back(c.op);
    return ops;
}

bool FaultPlan::Check(const std::string& op, std::vector<double> args, HRESULT& code) {
    calls.push_back({op, std::move(args)});
    for (Rule& r : m_rules) {
        if (r.op != op || r.times == 0)
            continue;
        if (r.after > 0) {
            --r.after;
            continue;
        }
        if (r.times > 0)
            --r.times;
        code = r.code;
        return true;
    }
    return false;
}

void InstallFaultPlan(FaultPlan* plan) {
    g_plan = plan;
}
FaultPlan* CurrentFaultPlan() {
    return g_plan;
}
int LiveObjects() {
    return g_liveObjects;
}

} // namespace testing
} // namespace sound
