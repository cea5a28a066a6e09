#include "SourceMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(PadCell, TellingValues) {
    struct Case {
        double t;
        int cell;
    };
    // Truncation goes toward zero (cell 0 is twice as wide) and the single-precision 0.1 pushes
    // negative multiples of ten into the lower cell.
    const Case cases[] = {{-60, -3}, {-50, -2}, {-40, -1}, {-39, 0}, {-20, 0}, {-19, 1},
                          {-10, 1},  {-9, 2},   {-0.5, 2}, {0, 3},   {9, 3},   {10, 4},
                          {20, 5},   {30, 6},   {39, 6},   {40, 7},  {60, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(PadCell(c.t), c.cell) << "t = " << c.t;
}

TEST(SourceMapping, ArgsToSceneRoundsEachAxisToFloat) {
    struct Case {
        SourceArgs args;
        ScenePoint scene;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0.28f, -0.02f, 0.0f}},       {{10, -20, 30}, {0.47f, -0.39333335f, 0.5f}},
        {{60, -60, 60}, {1.42f, -1.14f, 1.0f}},   {{-60, 60, -60}, {-0.86f, 1.1f, -1.0f}},
        {{1, 0, 0}, {0.29899999f, -0.02f, 0.0f}},
    };
    for (const Case& c : cases) {
        ScenePoint p = ArgsToScene(c.args);
        EXPECT_EQ(p.x, c.scene.x) << c.args.u;
        EXPECT_EQ(p.y, c.scene.y) << c.args.v;
        EXPECT_EQ(p.z, c.scene.z) << c.args.w;
    }
}

TEST(SourceMapping, ArgsToSoundTruncatesTowardZeroAndSwapsAxes) {
    EXPECT_EQ(ArgsToSound({10, -20, 30}), (SoundPosition{20, 10, 30}));
    EXPECT_EQ(ArgsToSound({-12.7f, 12.7f, -0.5f}), (SoundPosition{-12, -12, 0}));
    EXPECT_EQ(SoundToArgs({20, 10, 30}), (SourceArgs{10, -20, 30}));
    // Out-of-range or undefined floats saturate instead of overflowing the conversion.
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(ArgsToSound({inf, inf, std::nanf("")}),
              (SoundPosition{std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0}));
}

TEST(SourceMapping, PadCellsComeFromUnroundedArgs) {
    struct Case {
        SourceArgs args;
        int cX, cY, cYr, cZ;
    };
    const Case cases[] = {
        {{0, 0, 0}, 3, 3, 3, 3},
        {{10, -20, 30}, 5, 4, 1, 6},
        // Z truncates to 0 but its cell is 2 from the unrounded -0.5.
        {{-12.7f, 12.7f, -0.5f}, 1, 1, 4, 2},
        {{60, -60, 60}, 9, 9, -3, 9},
    };
    for (const Case& c : cases) {
        PadCells cells = PadCellsOf(c.args);
        EXPECT_EQ(cells.cX, c.cX);
        EXPECT_EQ(cells.cY, c.cY);
        EXPECT_EQ(cells.cYr, c.cYr);
        EXPECT_EQ(cells.cZ, c.cZ);
    }
}

TEST(SourceMapping, ReadBackCanFallJustBelowTheWholeValue) {
    // Y = 1 is held as x = 0.29899999f and reads back as 0.99999976, which truncates to 0.
    ScenePoint p = ArgsToScene({1, 0, 0});
    SourceArgs back = SceneToArgs(p);
    EXPECT_EQ(back.u, 0.99999976f);
    EXPECT_EQ(ArgsToSound(back).y, 0);
    // The marker itself does not move: the read-back value maps to the same float.
    EXPECT_EQ(ArgsToScene(back).x, p.x);
    EXPECT_EQ(ArgsToSound(SceneToArgs(ArgsToScene({0, 0, 0}))), (SoundPosition{0, 0, 0}));
}

TEST(SourceMapping, DragLimitsGiveTheirSoundUnits) {
    const ScenePoint far{100, -100, 100};
    const ScenePoint near{-100, 100, -100};
    ScenePoint l = LimitDrag(far, DragKind::Left);
    EXPECT_EQ(l.x, 1.42001f);
    EXPECT_EQ(l.y, -1.14f);
    EXPECT_EQ(l.z, 100.0f) << "a left drag keeps the depth unlimited";
    EXPECT_EQ(SceneXToU(l.x), 60.000526f);
    EXPECT_EQ(ArgsToSound({SceneXToU(l.x), SceneYToV(l.y), 0}), (SoundPosition{60, 60, 0}));

    ScenePoint r = LimitDrag(far, DragKind::Right);
    EXPECT_EQ(r.x, 1.42f);
    EXPECT_EQ(SceneXToU(r.x), 59.999996f);
    EXPECT_EQ(r.z, 1.0f);
    EXPECT_EQ(ArgsToSound(SceneToArgs(r)), (SoundPosition{60, 59, 60}));

    EXPECT_EQ(ArgsToSound(SceneToArgs(LimitDrag(near, DragKind::Right))), (SoundPosition{-60, -60, -60}));
    EXPECT_EQ(LimitDrag(near, DragKind::Left).x, -0.86f);
    EXPECT_EQ(LimitDrag(near, DragKind::Left).y, 1.1f);
    // Inside the room nothing changes.
    const ScenePoint inside{0.5f, 0.25f, -0.75f};
    EXPECT_EQ(LimitDrag(inside, DragKind::Left), inside);
    EXPECT_EQ(LimitDrag(inside, DragKind::Right), inside);
}

TEST(SourceMapping, DragStepsMoveOnlyTheirPart) {
    const ProjectedPoint s{450.5f, 300.25f, 1.5f, 3.0f};
    ProjectedPoint m = MovePixel(s, 10, -2);
    EXPECT_EQ(m.x / m.w, s.x / s.w + 10);
    EXPECT_EQ(m.y, 294.25f);
    EXPECT_EQ(m.z, s.z);
    EXPECT_EQ(m.w, s.w);
    ProjectedPoint d = MoveDepth(s, 1);
    EXPECT_EQ(d.z, static_cast<float>(1.5 + 0.001 * 3.0));
    EXPECT_EQ(d.x, s.x);
    EXPECT_EQ(d.y, s.y);
}

} // namespace
