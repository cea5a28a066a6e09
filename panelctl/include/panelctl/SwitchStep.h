#pragma once
// How a value switch steps under the user's hand: one unit per arrow click, key or wheel notch,
// kept inside the switch's range; a value the host set outside the range is shown as it is.

#include "stage/Space.h"

#include <cstdint>
#include <optional>

namespace panelctl {

// The switches step through the room, one axis each.
struct SwitchRange {
    int32_t min = ROOM_MIN;
    int32_t max = ROOM_MAX;
};

// The value after `steps` (positive: up) from `value`, or nullopt when the step changes nothing
// or would move against its direction (a host value beyond the range stepping further out).
std::optional<int32_t> StepValue(int32_t value, int steps, SwitchRange range = {});

// Wheels report eighths of a degree, 120 per notch; fine-grained wheels send parts of a notch,
// which add up to whole steps here.
class WheelSteps {
public:
    int Add(int delta);

private:
    int m_rest = 0;
};

} // namespace panelctl
