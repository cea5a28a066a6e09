/*
 * Turns elapsed time into a position on a recorded path. PlaceAt maps milliseconds to two sample
 * indices and a fraction between them, and PointAt blends those samples into a point; Retime
 * chains the two to resample a whole path at another speed. Results depend on the arguments alone,
 * so callers can ask for moments in any order.
 */
#include "recording/PathPlayback.h"

#include <cmath>
#include <string>

namespace pathplay {

bool IsSpeed(double speed) {
    for (double s : SPEEDS)
        if (speed == s)
            return true;
    return false;
}

std::optional<double> ParseSpeed(std::string_view text) {
    static constexpr struct {
        std::string_view text;
        double speed;
    } kNames[] = {{"0.5", 0.5}, {".5", 0.5}, {"0.50", 0.5}, {"1", 1.0},
                  {"1.0", 1.0}, {"2", 2.0},  {"2.0", 2.0}};
    // The whole text must match a listed spelling, so 2.00 or a leading space gives nullopt.
    for (const auto& n : kNames)
        if (text == n.text)
            return n.speed;
    return std::nullopt;
}

Place PlaceAt(size_t count, Order order, double speed, double elapsedMs) {
    Place p;
    // Written as a negation so that a NaN speed ends here too.
    if (count == 0 || !(speed > 0.0)) {
        p.ended = true;
        return p;
    }
    // In samples since the start; whole ticks land exactly on samples at every offered speed.
    const double at = std::max(0.0, elapsedMs) * speed / SAMPLE_MS;
    const double whole = std::floor(at);
    const double t = at - whole;
    const auto k = static_cast<unsigned long long>(whole);
    switch (order) {
    case Order::Once:
        // The last sample is held for one sample's time: with three samples, 2.4 stays on index 2
        // and 3.0 has ended.
        if (k >= count) {
            p.ended = true;
            p.from = p.to = count - 1;
            return p;
        }
        p.from = size_t(k);
        p.to = k + 1 < count ? size_t(k + 1) : size_t(k);
        p.t = p.to == p.from ? 0.0 : t;
        return p;
    case Order::Loop:
        p.from = size_t(k % count);
        p.to = (p.from + 1) % count;
        p.t = t;
        return p;
    case Order::BackAndForth: {
        // A single sample would make the round 0 and the modulo below a division by zero.
        if (count == 1)
            return p;
        // One round is there and back: 0, 1, ..., n-1, n-2, ..., 1.
        const unsigned long long round = 2ull * (count - 1);
        const unsigned long long r = k % round;
        if (r < count - 1) {
            p.from = size_t(r);
            p.to = size_t(r + 1);
        } else {
            // With three samples the round is 4, so r = 3 runs from 1 to 0.
            p.from = size_t(round - r);
            p.to = p.from - 1;
        }
        p.t = t;
        return p;
    }
    }
    return p;
}

Point PointAt(const std::vector<PathSample>& path, const Place& place) {
    if (path.empty() || place.from >= path.size() || place.to >= path.size())
        return {};
    const PathSample& a = path[place.from];
    const PathSample& b = path[place.to];
    const auto mix = [&](int u, int v) { return u + (double(v) - double(u)) * place.t; };
    return {mix(a.x, b.x), mix(a.y, b.y), mix(a.z, b.z)};
}

std::vector<PathSample> Retime(const std::vector<PathSample>& path, double speed) {
    if (speed == 1.0 || path.empty() || !(speed > 0.0))
        return path;
    const size_t n = path.size();
    // Five samples at speed 2 give 3, taken at 0, 2 and 4; at 0.5 they give 10. The last j times
    // speed stays below n, so the path has not ended at any of them.
    const auto m = static_cast<size_t>(std::ceil(double(n) / speed));
    std::vector<PathSample> out;
    out.reserve(m);
    const auto whole = [](double v) { return static_cast<int>(std::lround(v)); };
    for (size_t j = 0; j < m; ++j) {
        const Point p = PointAt(path, PlaceAt(n, Order::Once, speed, double(j) * SAMPLE_MS));
        out.push_back({whole(p.x), whole(p.y), whole(p.z)});
    }
    return out;
}

} // namespace pathplay
