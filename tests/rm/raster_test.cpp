#include "rm/raster.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

using rm::raster::PixelRect;
using rm::raster::Rasterize;
using rm::raster::ScreenVertex;

std::map<std::pair<int, int>, int> Cover(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                                         const PixelRect& clip,
                                         std::map<std::pair<int, int>, int> seen = {}) {
    Rasterize(a, b, c, clip, [&](int x, int y, double, double, double, double) { ++seen[{x, y}]; });
    return seen;
}

// Two triangles sharing a diagonal cover a square exactly once, whichever way each is wound.
TEST(Raster, TrianglesSharingAnEdgeCoverEachPixelOnce) {
    const PixelRect clip{0, 0, 16, 16};
    const ScreenVertex p0{2, 2, 0}, p1{10, 2, 0}, p2{10, 10, 0}, p3{2, 10, 0};
    auto seen = Cover(p0, p1, p2, clip);
    seen = Cover(p0, p3, p2, clip, seen); // the other winding
    EXPECT_EQ(seen.size(), 64u);
    for (const auto& [pixel, count] : seen) {
        EXPECT_EQ(count, 1) << pixel.first << "," << pixel.second;
        EXPECT_GE(pixel.first, 2);
        EXPECT_LT(pixel.first, 10);
    }
}

TEST(Raster, ClipAndDegenerateTrianglesPlotNothingOutside) {
    const PixelRect clip{4, 4, 6, 6};
    auto seen = Cover({0, 0, 0}, {16, 0, 0}, {0, 16, 0}, clip);
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_TRUE(Cover({0, 0, 0}, {8, 8, 0}, {16, 16, 0}, {0, 0, 16, 16}).empty()); // a line
}

TEST(Raster, DepthAndWeightsAreInterpolatedAtPixelCentres) {
    double depth = -1, wa = -1, wb = -1, wc = -1;
    Rasterize(ScreenVertex{0, 0, 0.0}, ScreenVertex{2, 0, 1.0}, ScreenVertex{0, 2, 1.0},
              PixelRect{0, 0, 1, 1}, [&](int, int, double z, double a, double b, double c) {
                  depth = z;
                  wa = a;
                  wb = b;
                  wc = c;
              });
    EXPECT_DOUBLE_EQ(depth, 0.5);
    EXPECT_DOUBLE_EQ(wa, 0.5);
    EXPECT_DOUBLE_EQ(wb, 0.25);
    EXPECT_DOUBLE_EQ(wc, 0.25);
}

TEST(Raster, PackClampsAndQuantizesToTheDeviceShades) {
    EXPECT_EQ(rm::raster::Pack({1.0f, 0.5f, 0.0f}, 256), 0xffff8000u);
    EXPECT_EQ(rm::raster::Pack({2.0f, -1.0f, 0.0f}, 256), 0xffff0000u);
    EXPECT_EQ(rm::raster::Pack({0.4f, 0.6f, 1.0f}, 2), 0xff00ffffu); // two levels: off or full
}

} // namespace
