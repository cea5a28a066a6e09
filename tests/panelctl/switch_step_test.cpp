#include "panelctl/SwitchStep.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace {

TEST(SwitchStep, StepsStayInsideTheRangeAndNeverTurnAround) {
    struct Case {
        int32_t value;
        int steps;
        std::optional<int32_t> next;
    };
    const Case cases[] = {
        {0, 1, 1},
        {0, -1, -1},
        {59, 1, 60},
        {60, 1, std::nullopt},
        {-60, -1, std::nullopt},
        {55, 10, 60},
        {-55, -10, -60},
        {0, 0, std::nullopt},
        // A value the program set beyond the range: stepping back in lands on the edge,
        // stepping further out does nothing.
        {75, -1, 60},
        {75, 1, std::nullopt},
        {-75, 1, -60},
        {-75, -1, std::nullopt},
        {INT32_MAX, 1, std::nullopt},
        {INT32_MIN, -1, std::nullopt},
        {INT32_MIN, 1, -60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.steps);
        EXPECT_EQ(panelctl::StepValue(c.value, c.steps), c.next);
    }
}

TEST(SwitchStep, WheelPartsAddUpToWholeNotches) {
    panelctl::WheelSteps wheel;
    EXPECT_EQ(wheel.Add(120), 1);
    EXPECT_EQ(wheel.Add(-240), -2);
    EXPECT_EQ(wheel.Add(40), 0);
    EXPECT_EQ(wheel.Add(40), 0);
    EXPECT_EQ(wheel.Add(40), 1);
    // Turning back forgets the part of a notch that went the other way.
    EXPECT_EQ(wheel.Add(100), 0);
    EXPECT_EQ(wheel.Add(-120), -1);
}

} // namespace
