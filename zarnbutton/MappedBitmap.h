#pragma once
// A bitmap resource whose button colours follow the desktop: the colour table (or, for a
// true-colour bitmap, each pixel) is mapped before the bitmap is used.

#include "ui/gdi.h"
#include "ui/resource.h"

#include <span>

struct COLORMAP {
    COLORREF from;
    COLORREF to;
};

// Pure black, 50 % grey, 75 % grey and white become the palette's button text, shadow, face and
// highlight colours.
std::vector<COLORMAP> DefaultButtonColorMap();

// Loads bitmap `id` of `module` with `map` applied (the default map when empty). A null bitmap
// when the resource is missing or unreadable.
CBitmap CreateMappedBitmap(const ui::ResourceModule& module, unsigned id, UINT flags,
                           std::span<const COLORMAP> map = {});
