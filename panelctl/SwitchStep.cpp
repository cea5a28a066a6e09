#include "panelctl/SwitchStep.h"

#include <algorithm>

namespace panelctl {

std::optional<int32_t> StepValue(int32_t value, int steps, SwitchRange range) {
    if (steps == 0)
        return std::nullopt;
    const int64_t wanted = static_cast<int64_t>(value) + steps;
    const int64_t next = std::clamp<int64_t>(wanted, range.min, range.max);
    if (steps > 0 ? next <= value : next >= value)
        return std::nullopt;
    return static_cast<int32_t>(next);
}

int WheelSteps::Add(int delta) {
    constexpr int kNotch = 120;
    // A change of direction drops what was left of the other way.
    if ((delta > 0 && m_rest < 0) || (delta < 0 && m_rest > 0))
        m_rest = 0;
    m_rest += delta;
    const int steps = m_rest / kNotch;
    m_rest -= steps * kNotch;
    return steps;
}

} // namespace panelctl
