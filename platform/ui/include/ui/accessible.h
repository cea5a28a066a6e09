#pragma once
// What a window tells assistive technology beyond what its controls know of themselves: the value
// a hosted control stands for in the container's terms (a pad that shows a cell stands for a
// position, "X 15, Z -20"), and parts of the client area the window paints itself (the 3-D view),
// as named objects of their own.

#include "ole/control.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// The container's reading of a hosted control's value; it wins over the control's own. An empty
// function removes it; it goes with the control's window.
void SetAccessibleValueSource(HWND control, std::function<std::string()> value);
std::optional<std::string> AccessibleValueFromSource(HWND control);

// One axis of a hosted control that stands for more than one number (a pad's X and Z): assistive
// technology sees it as a slider of its own under the control, named `name`, that reads `value()`
// and sets the axis with `setValue` (clamped to the range first; none: read only).
struct AccessibleAxis {
    std::string name;
    int minimum = 0, maximum = 0;
    std::function<int()> value;
    std::function<void(int)> setValue;
};
// The control's axes in the container's terms; an empty list removes them. They go with the
// control's window.
void SetAccessibleAxes(HWND control, std::vector<AccessibleAxis> axes);
const std::vector<AccessibleAxis>* AccessibleAxesOf(HWND control);

// A picture the window paints at `rc` (client pixels), seen by assistive technology as a graphic
// named `name` whose description is `description()` at the moment it is asked. It takes no input:
// the pointer and the keys still reach the window. Returns the area's handle.
HWND AddAccessibleGraphic(HWND window, const RECT& rc, const std::string& name,
                          std::function<std::string()> description);

} // namespace ui
