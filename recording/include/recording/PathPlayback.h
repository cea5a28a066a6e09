#pragma once
// How PLAY goes through a path: once, in a loop or back and forth, at half, normal or double
// speed. Plain arithmetic on the sample count and the time since PLAY, so the player and the
// bounce agree on where the sound is at every moment.

#include "recording/WorkFile.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace pathplay {

// One path sample lasts this long at normal speed.
inline constexpr int SAMPLE_MS = 50;

enum class Order { Once, Loop, BackAndForth };

// The speeds offered: half, normal and double.
inline constexpr double SPEEDS[] = {0.5, 1.0, 2.0};
bool IsSpeed(double speed);
// "0.5", "1" or "2" (also "1.0", "2.0", ".5"); nothing for anything else.
std::optional<double> ParseSpeed(std::string_view text);

// Where on the path the sound is: between samples `from` and `to`, `t` of the way (0 <= t < 1).
struct Place {
    size_t from = 0;
    size_t to = 0;
    double t = 0.0;
    bool ended = false; // Once only: the path is over
};

// The place `elapsedMs` after the start of PLAY: sample k is reached at k * 50 ms / speed.
// Once holds the last sample for its 50 ms and then ends; Loop goes on from the last sample to
// the first as if it came next; BackAndForth turns at either end. An empty path is ended at once.
Place PlaceAt(size_t count, Order order, double speed, double elapsedMs);

// The position at a place, sample values mixed linearly.
struct Point {
    double x = 0, y = 0, z = 0;
};
Point PointAt(const std::vector<PathSample>& path, const Place& place);

// The path played once at `speed` as a new path of 50 ms samples: at half speed every sample is
// followed by the point halfway to the next, at double speed every other sample is kept. Values
// stay whole numbers; the length is ceil(count / speed) samples.
std::vector<PathSample> Retime(const std::vector<PathSample>& path, double speed);

} // namespace pathplay
