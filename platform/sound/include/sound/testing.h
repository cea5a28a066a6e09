#pragma once
// Test seams of the sound layer, installed process-wide so code above the layer needs no change:
// a loopback output that renders into memory, and a fault plan that makes chosen operations fail
// and records every call and release.

#include "ole/com.h"
#include "ole/faultplan.h"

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

// The layer's fault plan (ole/faultplan.h): installed while alive. Sound calls record their
// numeric arguments.
using ole::testing::Call;
class FaultPlan : public ole::testing::FaultPlan {
public:
    FaultPlan();
};

// Layer objects (devices, buffers, listeners, 3D buffers) alive now: 0 once all are released.
int LiveObjects();

} // namespace sound::testing
