#pragma once
// Test seams of the retained-mode layer: a process-wide fault plan that makes chosen calls fail
// and records every call, and read access to what a device has drawn.

#include "rm/d3drm.h"

#include <QImage>

#include <string>
#include <string_view>
#include <vector>

namespace rm::testing {

// While a plan is alive, every call of the layer is recorded by name in the order made, and a
// call the plan names returns the chosen failure without doing anything (out pointers nullptr).
//
// Names are "Interface::Method" ("IDirect3DRMFrame::SetPosition", "IDirect3DRMDevice::Release")
// and the bare function names "Direct3DRMCreate", "DirectDrawCreateClipper". A pattern without
// "::" matches the method of any interface ("SetQuality" matches the device's and the mesh
// builder's). Release is recorded for the references the caller gives back, not for the
// layer's own bookkeeping. Calls that return a number (GetWidth, GetSize, ...) cannot fail.
class FaultPlan {
public:
    FaultPlan();  // installs itself; one plan at a time
    ~FaultPlan(); // uninstalls
    FaultPlan(const FaultPlan&) = delete;
    FaultPlan& operator=(const FaultPlan&) = delete;

    // nth: 1 for the first matching call only, 2 for the second, ...; 0 for every matching call.
    void Fail(std::string pattern, HRESULT result, int nth = 0);

    const std::vector<std::string>& Calls() const { return m_calls; }
    // Matching calls made so far.
    int Count(std::string_view pattern) const;
    // Index in Calls() of the first matching call, -1 if none.
    int IndexOf(std::string_view pattern) const;
    void ClearCalls() { m_calls.clear(); }

    // Used by the layer: records the call and returns the failure planned for it, or S_OK.
    HRESULT Enter(std::string_view call);

private:
    struct Fault {
        std::string pattern;
        HRESULT result;
        int nth;
    };
    std::vector<Fault> m_faults;
    std::vector<std::string> m_calls;
};

// True when the recorded call name matches the pattern (see FaultPlan).
bool CallMatches(std::string_view call, std::string_view pattern);

// The device's colour buffer as last rendered (RGB32, width x height of the device).
const QImage& DeviceImage(IDirect3DRMDevice* device);

// Objects of the layer alive in this process, by interface name ("IDirect3DRMFrame"); tests use
// it to see that everything made was released.
int LiveObjects(std::string_view interfaceName);

} // namespace rm::testing
