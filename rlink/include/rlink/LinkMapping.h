#pragma once
// Where Quorvel's source stands on the renderer's plane, and back. Plain arithmetic, no platform.
//
// The renderer is planar: x to the right, y ahead of its reference point, in metres. Quorvel's
// listener stands at Z = -5 sound units facing +Z, so the renderer's reference is that listener:
// x = X * scale, y = (Z + 5) * scale. The height Y has no place on the plane and is not sent.

#include <optional>
#include <string>

namespace rlink {

struct PlanePoint {
    double x = 0; // metres to the right of the reference
    double y = 0; // metres ahead of it
    friend bool operator==(const PlanePoint&, const PlanePoint&) = default;
};

// The plane position of sound X and Z at `metresPerUnit`.
PlanePoint ToPlane(int x, int z, double metresPerUnit);

// Sound X and Z of a plane position: the nearest whole units, kept inside the stage's room.
struct PlaneToSound {
    int x = 0;
    int z = 0;
    friend bool operator==(const PlaneToSound&, const PlaneToSound&) = default;
};
PlaneToSound FromPlane(PlanePoint p, double metresPerUnit);

// True when two plane positions are the same within what the renderer's number printing keeps.
bool SamePlace(PlanePoint a, PlanePoint b);

// The ports a renderer may listen on, and the scales a link takes: metres per sound unit, above
// zero and at most LINK_SCALE_MAX.
inline constexpr int LINK_PORT_MIN = 1, LINK_PORT_MAX = 65535;
inline constexpr double LINK_SCALE_MAX = 1000;
inline bool IsLinkPort(int port) {
    return port >= LINK_PORT_MIN && port <= LINK_PORT_MAX;
}
inline bool IsLinkScale(double metresPerUnit) {
    return metresPerUnit > 0 && metresPerUnit <= LINK_SCALE_MAX;
}

// "host:port" or "[v6-address]:port" split; nullopt with `error` set when it is not one.
struct HostPort {
    std::string host;
    int port = 0;
};
std::optional<HostPort> ParseHostPort(const std::string& text, std::string* error);

// A scale a user typed ("0.1"): a finite number that IsLinkScale takes; nullopt otherwise.
std::optional<double> ParseScale(const std::string& text);

} // namespace rlink
