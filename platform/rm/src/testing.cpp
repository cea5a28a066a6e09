#include "objects.h"

#include <map>
#include <string>

namespace rm {
namespace {
testing::FaultPlan* g_plan = nullptr;

std::map<std::string, int, std::less<>>& LiveCounts() {
    static std::map<std::string, int, std::less<>> counts;
    return counts;
}
} // namespace

HRESULT Enter(std::string_view call) {
    return g_plan ? g_plan->Enter(call) : S_OK;
}

void CountLive(std::string_view interfaceName, int delta) {
    auto& counts = LiveCounts();
    auto it = counts.find(interfaceName);
    if (it == counts.end())
        it = counts.emplace(std::string(interfaceName), 0).first;
    it->second += delta;
}

namespace testing {

bool CallMatches(std::string_view call, std::string_view pattern) {
    if (call == pattern)
        return true;
    if (pattern.find("::") != std::string_view::npos)
        return false;
    auto sep = call.rfind("::");
    return sep != std::string_view::npos && call.substr(sep + 2) == pattern;
}

FaultPlan::FaultPlan() {
    g_plan = this;
}

FaultPlan::~FaultPlan() {
    if (g_plan == this)
        g_plan = nullptr;
}

void FaultPlan::Fail(std::string pattern, HRESULT result, int nth) {
    m_faults.push_back({std::move(pattern), result, nth});
}

int FaultPlan::Count(std::string_view pattern) const {
    int n = 0;
    for (const auto& c : m_calls)
        n += CallMatches(c, pattern) ? 1 : 0;
    return n;
}

int FaultPlan::IndexOf(std::string_view pattern) const {
    for (size_t i = 0; i < m_calls.size(); ++i)
        if (CallMatches(m_calls[i], pattern))
            return static_cast<int>(i);
    return -1;
}

HRESULT FaultPlan::Enter(std::string_view call) {
    m_calls.emplace_back(call);
    for (const auto& f : m_faults) {
        if (!CallMatches(call, f.pattern))
            continue;
        if (f.nth == 0 || Count(f.pattern) == f.nth)
            return f.result;
    }
    return S_OK;
}

const QImage& DeviceImage(IDirect3DRMDevice* device) {
    static const QImage none;
    auto* d = dynamic_cast<Device*>(device);
    return d ? d->Colour() : none;
}

int LiveObjects(std::string_view interfaceName) {
    auto& counts = LiveCounts();
    auto it = counts.find(interfaceName);
    return it == counts.end() ? 0 : it->second;
}

} // namespace testing
} // namespace rm
