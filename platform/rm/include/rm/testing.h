#pragma once
// Test seams of the retained-mode layer: a process-wide fault plan that makes chosen calls fail
// and records every call, and read access to what a device has drawn.

#include "rm/d3drm.h"

#include "ole/faultplan.h"

#include <QImage>

#include <string>
#include <string_view>
#include <vector>

namespace rm::testing {

// The layer's fault plan (ole/faultplan.h): installed while alive. Release is recorded for the
// references the caller gives back, not for the layer's own bookkeeping. Calls that return a
// number (GetWidth, GetSize, ...) cannot fail; no call records its arguments.
using ole::testing::Call;
using ole::testing::CallMatches;
class FaultPlan : public ole::testing::FaultPlan {
public:
    FaultPlan();
};

// The device's colour buffer as last rendered (RGB32, width x height of the device); null once a
// window's device has let its buffers go.
const QImage& DeviceImage(IDirect3DRMDevice* device);

// Objects of the layer alive in this process, by interface name ("IDirect3DRMFrame"); tests use
// it to see that everything made was released.
int LiveObjects(std::string_view interfaceName);

} // namespace rm::testing
