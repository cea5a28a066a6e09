/*
 * Lets tests make the library's calls fail on demand, through a plan that Enter consults, and
 * count its live objects by interface name.
 */
#include "objects.h"

#include <map>
#include <string>

namespace rm {
namespace {
ole::testing::FaultPlan* g_plan = nullptr;

std::map<std::string, int, std::less<>>& LiveCounts() {
    static std::map<std::string, int, std::less<>> counts;
    return counts;
}
} // namespace

// With no plan installed, or one that leaves this call alone, the result is S_OK and the caller
// goes on with its work.
HRESULT Enter(std::string_view call) {
    HRESULT code = S_OK;
    return g_plan && g_plan->Check(call, {}, code) ? code : S_OK;
}

void CountLive(std::string_view interfaceName, int delta) {
    auto& counts = LiveCounts();
    auto it = counts.find(interfaceName);
    if (it == counts.end())
        it = counts.emplace(std::string(interfaceName), 0).first;
    it->second += delta;
}

namespace testing {

FaultPlan::FaultPlan() : ole::testing::FaultPlan(g_plan) {}

const QImage& DeviceImage(IDirect3DRMDevice* device) {
    static const QImage none;
    auto* d = dynamic_cast<Device*>(device);
    return d ? d->HeldColour() : none;
}

// A name that was never counted gives 0 and is not added to the map.
int LiveObjects(std::string_view interfaceName) {
    auto& counts = LiveCounts();
    auto it = counts.find(interfaceName);
    return it == counts.end() ? 0 : it->second;
}

} // namespace testing
} // namespace rm
