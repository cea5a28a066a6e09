#include "SourceMapping.h"

#include <cmath>
#include <limits>

namespace {
// The single-precision 0.1 of the pad grid (slightly more than 0.1).
constexpr double kPadStep = static_cast<double>(0.1f);
constexpr double kPadOrigin = 3.0;

constexpr double kSceneX0 = 0.28, kSceneXPerUnit = 0.019;
constexpr double kSceneY0 = -0.02, kSceneYPerUnit = 0.018666666666666668;
// The single-precision value of 1/60.
constexpr double kSceneZPerUnit = static_cast<double>(0.016666668f);
// The doubles nearest to 1 / 0.019 and 1 / 0.018666666666666668.
constexpr double kUPerSceneX = 52.631578947368425;
constexpr double kVPerSceneY = 53.57142857142857;
constexpr double kWPerSceneZ = 60;

constexpr float kXLow = -0.86f, kXHighLeft = 1.42001f, kXHighRight = 1.42f;
constexpr float kYLow = -1.14f, kYHigh = 1.1f;
constexpr float kZLow = -1.0f, kZHigh = 1.0f;

constexpr double kDepthStepPerPixel = 0.001;

float Clamp(float v, float low, float high) {
    if (v <= low)
        return low;
    if (v >= high)
        return high;
    return v;
}
} // namespace

int TruncToInt(double t) {
    if (std::isnan(t))
        return 0;
    if (t >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

int PadCell(double t) {
    return TruncToInt(kPadOrigin + t * kPadStep);
}

PadCells PadCellsOf(const SourceArgs& a) {
    return {PadCell(-static_cast<double>(a.v)), PadCell(a.u), PadCell(-static_cast<double>(a.u)),
            PadCell(a.w)};
}

SoundPosition ArgsToSound(const SourceArgs& a) {
    return {TruncToInt(-static_cast<double>(a.v)), TruncToInt(a.u), TruncToInt(a.w)};
}

SourceArgs SoundToArgs(const SoundPosition& p) {
    return {static_cast<float>(p.y), static_cast<float>(-static_cast<double>(p.x)), static_cast<float>(p.z)};
}

ScenePoint ArgsToScene(const SourceArgs& a) {
    return {static_cast<float>(kSceneX0 + kSceneXPerUnit * a.u),
            static_cast<float>(kSceneY0 + kSceneYPerUnit * a.v), static_cast<float>(a.w * kSceneZPerUnit)};
}

float SceneXToU(float x) {
    return static_cast<float>((x - kSceneX0) * kUPerSceneX);
}
float SceneYToV(float y) {
    return static_cast<float>((y - kSceneY0) * kVPerSceneY);
}
float SceneZToW(float z) {
    return static_cast<float>(z * kWPerSceneZ);
}

SourceArgs SceneToArgs(const ScenePoint& p) {
    return {SceneXToU(p.x), SceneYToV(p.y), SceneZToW(p.z)};
}

ScenePoint MarkerStartPoint() {
    return {kXHighRight, kYLow, kZHigh};
}

ScenePoint LimitDrag(ScenePoint r, DragKind kind) {
    r.y = Clamp(r.y, kYLow, kYHigh);
    if (kind == DragKind::Left) {
        r.x = Clamp(r.x, kXLow, kXHighLeft);
    } else {
        r.x = Clamp(r.x, kXLow, kXHighRight);
        r.z = Clamp(r.z, kZLow, kZHigh);
    }
    return r;
}

ProjectedPoint MovePixel(ProjectedPoint s, int dx, int dy) {
    s.x = static_cast<float>(s.x + static_cast<double>(dx) * s.w);
    s.y = static_cast<float>(s.y + static_cast<double>(dy) * s.w);
    return s;
}

ProjectedPoint MoveDepth(ProjectedPoint s, int dy) {
    s.z = static_cast<float>(s.z + dy * kDepthStepPerPixel * s.w);
    return s;
}
