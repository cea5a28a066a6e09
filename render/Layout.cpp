/*
 * Finds a layout's table row by enum value, or its enum value by name, with linear scans of
 * LAYOUTS.
 */
#include "render/Layout.h"

namespace render {

const LayoutInfo& InfoOf(Layout layout) {
    for (const LayoutInfo& info : LAYOUTS)
        if (info.layout == layout)
            return info;
    // A value with no row falls back to stereo, the first.
    return LAYOUTS[0];
}

std::optional<Layout> LayoutNamed(std::string_view name) {
    // The match is exact, case included: "Quad" finds nothing.
    for (const LayoutInfo& info : LAYOUTS)
        if (name == info.name)
            return info.layout;
    return std::nullopt;
}

} // namespace render
