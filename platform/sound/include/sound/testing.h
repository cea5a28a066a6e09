#pragma once
// Test seams of the sound layer, installed process-wide so code above the layer needs no change:
// a loopback output that renders into memory, and a fault plan that makes chosen operations fail
// and records every call and release.

#include "ole/com.h"

#include <string>
#include <vector>

namespace sound::testing {

// While one exists, devices open OpenAL Soft's loopback device (stereo float at `rate`) instead
// of the output device. Render() mixes the most recently opened device that is still open.
class Loopback {
public:
    explicit Loopback(int rate = 48000);
    ~Loopback();
    Loopback(const Loopback&) = delete;
    Loopback& operator=(const Loopback&) = delete;

    int Rate() const { return m_rate; }
    bool HasDevice() const;
    // Interleaved left/right samples; empty when no device is open.
    std::vector<float> Render(int frames);

private:
    int m_rate;
};

// While set, opening a device fails as if there were no output device at all.
void SimulateNoOutputDevice(bool none);

struct Call {
    std::string op;           // "IDirectSound::SetCooperativeLevel", "A3dCreate", ...
    std::vector<double> args; // the numeric arguments as passed (pointers left out)
};

class FaultPlan {
public:
    // `op` returns `code` instead of doing its work, after `after` calls of it have succeeded;
    // `times` < 0 keeps failing.
    void Fail(const std::string& op, HRESULT code, int after = 0, int times = -1);

    std::vector<Call> calls;
    // How many calls of `op` were made.
    int Count(const std::string& op) const;
    // The operation names in call order.
    std::vector<std::string> Ops() const;

    // Used by the layer: records the call and tells whether (and with what) to fail it.
    bool Check(const std::string& op, std::vector<double> args, HRESULT& code);

private:
    struct Rule {
        std::string op;
        HRESULT code;
        int after;
        int times;
    };
    std::vector<Rule> m_rules;
};

// Installs a plan (not owned); nullptr removes it.
void InstallFaultPlan(FaultPlan* plan);
FaultPlan* CurrentFaultPlan();

// Layer objects (devices, buffers, listeners, 3D buffers) alive now: 0 once all are released.
int LiveObjects();

} // namespace sound::testing
