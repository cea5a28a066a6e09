#pragma once
// A path in a pad's plane: for each sample its two values in sound units along the pad's axes,
// as the host sends them in text ("-12,30 -11,30 ..."). Plain parsing and geometry, so what a
// host may send and where the line goes are tested without a window.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace panelctl {

using PadPathPoint = std::pair<int16_t, int16_t>;

// The pairs of `text`, separated by blanks; a pair that is not two whole numbers joined by a
// comma is left out, and values beyond the room (-60..60) are held at its edge.
std::vector<PadPathPoint> ParsePadPath(std::string_view text);

// Where a value lies along an axis of `length` pixels, in pixels from its start: cell c covers
// the values from 10 (c - 3) up to 10 (c - 2), as the host's cells say, and values off the grid
// lie on its edge.
double PadPathPosition(int length, int value);

} // namespace panelctl
