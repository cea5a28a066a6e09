#include "recording/PathPlayback.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pathplay::Order;
using pathplay::Place;
using pathplay::PlaceAt;

// The sample PLAY's tick `tick` (the first is 0) shows.
size_t SampleAtTick(size_t count, Order order, double speed, int tick) {
    return PlaceAt(count, order, speed, tick * 50.0).from;
}

TEST(PlaybackOrder, OnceHoldsTheLastSampleForOneTickThenEnds) {
    for (size_t tick = 0; tick < 5; ++tick) {
        const Place p = PlaceAt(5, Order::Once, 1.0, tick * 50.0);
        EXPECT_FALSE(p.ended) << tick;
        EXPECT_EQ(p.from, tick);
        EXPECT_EQ(p.t, 0.0);
    }
    EXPECT_TRUE(PlaceAt(5, Order::Once, 1.0, 250.0).ended);
    EXPECT_TRUE(PlaceAt(0, Order::Loop, 1.0, 0.0).ended);
    EXPECT_TRUE(PlaceAt(5, Order::Once, 0.5, 500.0).ended);
    EXPECT_FALSE(PlaceAt(5, Order::Once, 0.5, 499.0).ended);
}

// After the end of the path a loop starts again at the next tick: at every speed, the sample
// shown moves on by at most one between ticks, across the end too.
TEST(PlaybackOrder, ALoopGoesOnWithoutAGap) {
    for (double speed : pathplay::SPEEDS) {
        const size_t n = 8;
        double last = 0.0;
        for (int tick = 0; tick < 100; ++tick) {
            const Place p = PlaceAt(n, Order::Loop, speed, tick * 50.0);
            ASSERT_FALSE(p.ended);
            const double at = double(p.from) + p.t;
            if (tick > 0) {
                // Forward by speed samples, modulo the loop's length.
                const double step = std::fmod(at - last + double(n), double(n));
                EXPECT_NEAR(step, speed, 1e-9) << "speed " << speed << " tick " << tick;
            }
            last = at;
        }
        EXPECT_EQ(SampleAtTick(n, Order::Loop, speed, int(double(n) / speed)), 0u) << speed;
    }
}

TEST(PlaybackOrder, BackAndForthTurnsAtEitherEnd) {
    std::vector<size_t> shown;
    for (int tick = 0; tick < 10; ++tick)
        shown.push_back(SampleAtTick(4, Order::BackAndForth, 1.0, tick));
    EXPECT_EQ(shown, (std::vector<size_t>{0, 1, 2, 3, 2, 1, 0, 1, 2, 3}));
    // Between ticks at half speed the glide runs backwards after the far end.
    const Place back = PlaceAt(4, Order::BackAndForth, 0.5, 325.0);
    EXPECT_EQ(back.from, 3u);
    EXPECT_EQ(back.to, 2u);
    EXPECT_DOUBLE_EQ(back.t, 0.25);
    // A path of one sample stays at it.
    EXPECT_EQ(SampleAtTick(1, Order::BackAndForth, 2.0, 7), 0u);
}

TEST(PlaybackSpeed, OnlyTheOfferedSpeedsAreTaken) {
    EXPECT_EQ(pathplay::ParseSpeed("0.5"), 0.5);
    EXPECT_EQ(pathplay::ParseSpeed("1"), 1.0);
    EXPECT_EQ(pathplay::ParseSpeed("2"), 2.0);
    for (const char* bad : {"", "0", "1.5", "3", "-1", "2x", "nan", "0.25"})
        EXPECT_FALSE(pathplay::ParseSpeed(bad).has_value()) << bad;
}

// The retimed path is the path played at that speed, sampled every 50 ms.
TEST(PlaybackSpeed, RetimingChangesTheLengthExactlyAndKeepsTheMovement) {
    std::vector<PathSample> path;
    for (int i = 0; i < 10; ++i)
        path.push_back({i * 4, -i * 4, i});
    const auto half = pathplay::Retime(path, 0.5);
    const auto twice = pathplay::Retime(path, 2.0);
    EXPECT_EQ(half.size(), 20u);
    EXPECT_EQ(twice.size(), 5u);
    EXPECT_EQ(pathplay::Retime(path, 1.0), path);
    for (size_t i = 0; i < path.size(); ++i)
        EXPECT_EQ(half[2 * i], path[i]) << i;
    EXPECT_EQ(half[3], (PathSample{6, -6, 2})); // halfway, 1.5 rounded away from zero
    EXPECT_EQ(half.back(), path.back());        // the last sample is held for its own time
    for (size_t i = 0; i < twice.size(); ++i)
        EXPECT_EQ(twice[i], path[2 * i]) << i;
    // An odd count at double speed keeps the last sample: whole ticks, rounded up.
    path.pop_back();
    EXPECT_EQ(pathplay::Retime(path, 2.0).size(), 5u);
    EXPECT_EQ(pathplay::Retime(path, 2.0).back(), path.back());
}

} // namespace
