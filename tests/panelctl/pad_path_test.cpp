#include "panelctl/PadGrid.h"
#include "panelctl/PadPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using panelctl::PadPathPoint;

// What a host sends is outside input to the pad: anything that is not a pair of whole numbers is
// left out, and nothing reaches beyond the room.
TEST(PadPath, TakesPairsOfWholeNumbersAndLeavesOutTheRest) {
    const struct {
        const char* text;
        std::vector<PadPathPoint> points;
    } cases[] = {
        {"", {}},
        {"1,2 -3,4", {{1, 2}, {-3, 4}}},
        {"  1,2\n\t+5,-6  ", {{1, 2}, {5, -6}}},
        {"1,2,3 4 ,5 6, x,1 1.5,2 7,8", {{7, 8}}},
        {"99,-99 99999999999999999999,-99999999999999999999", {{60, -60}, {60, -60}}},
        {",", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(panelctl::ParsePadPath(c.text), c.points) << '"' << c.text << '"';
}

// A value lies where the host's cells put it: cell c starts at 10 (c - 3); off the grid, on its
// edge.
TEST(PadPath, ValuesLieOnTheGridAsTheirCellsSay) {
    for (int length : {70, 97, 140}) {
        const panelctl::PadAxis axis{length};
        for (int cell = 0; cell <= panelctl::kPadCells; ++cell)
            EXPECT_NEAR(panelctl::PadPathPosition(length, 10 * (cell - 3)), axis.CellStart(cell), 1.0)
                << length << " " << cell;
        EXPECT_EQ(panelctl::PadPathPosition(length, -60), 0.0);
        EXPECT_EQ(panelctl::PadPathPosition(length, 60), double(length));
        EXPECT_LT(panelctl::PadPathPosition(length, 4), panelctl::PadPathPosition(length, 5));
    }
}

} // namespace
