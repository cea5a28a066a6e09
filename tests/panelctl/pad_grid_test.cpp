#include "panelctl/PadGrid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The program's own rule for the cell of a coordinate, written out independently.
int HostPadCell(double t) {
    return static_cast<int>(std::trunc(3.0 + t * static_cast<double>(0.1f)));
}

TEST(PadGrid, PickedValueMapsBackToItsCell) {
    struct Case {
        int cell;
        int16_t value;
    };
    const Case cases[] = {{0, -25}, {1, -15}, {2, -5}, {3, 5}, {4, 15}, {5, 25}, {6, 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(panelctl::ValueOfCell(c.cell), c.value);
        EXPECT_EQ(HostPadCell(panelctl::ValueOfCell(c.cell)), c.cell);
    }
}

TEST(PadGrid, CellsOffTheGridClampToItsEdge) {
    struct Case {
        int in;
        int shown;
    };
    // The program sends -3 to 9 over its nominal range.
    const Case cases[] = {{-3, 0}, {-1, 0}, {0, 0}, {3, 3}, {6, 6}, {7, 6}, {9, 6}, {-32768, 0}, {32767, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(panelctl::ClampCell(c.in), c.shown);
    }
    EXPECT_EQ(panelctl::ValueOfCell(9), panelctl::ValueOfCell(6));
}

TEST(PadGrid, AnArrowStepsToTheNextCellOnItsAxis) {
    struct Case {
        int value, direction;
        int16_t next;
    };
    const Case cases[] = {
        {0, +1, 5},   {0, -1, -5},    // between two cells: the nearer one that way
        {5, +1, 15},  {5, -1, -5},    // on a cell: its neighbour
        {7, +1, 15},  {7, -1, 5},     // inside a cell, off its middle
        {35, +1, 35}, {-25, -1, -25}, // at an edge: nowhere further
        {60, -1, 35}, {-60, +1, -25}, // beyond the grid: back onto its edge
        {60, +1, 60}, {-60, -1, -60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.direction);
        EXPECT_EQ(panelctl::NextCellValue(c.value, c.direction), c.next);
    }
}

TEST(PadGrid, PixelsFallIntoTheCellThatCoversThem) {
    // The pads are 102 x 68 pixels in the main dialog.
    const panelctl::PadAxis across{102};
    struct Case {
        int pos;
        int cell;
    };
    const Case cases[] = {{-40, 0}, {0, 0}, {13, 0}, {14, 1}, {50, 3}, {57, 3}, {58, 4}, {101, 6}, {500, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(across.CellAt(c.pos), c.cell);
    }
    EXPECT_EQ(across.CellStart(0), 0);
    EXPECT_EQ(across.CellStart(7), 102);
}

TEST(PadGrid, EveryPixelOfAnyLengthBelongsToExactlyTheCellDrawnThere) {
    for (int length = 7; length <= 160; ++length) {
        const panelctl::PadAxis axis{length};
        for (int pos = 0; pos < length; ++pos) {
            const int cell = axis.CellAt(pos);
            ASSERT_GE(pos, axis.CellStart(cell)) << length << " " << pos;
            ASSERT_LT(pos, axis.CellStart(cell + 1)) << length << " " << pos;
        }
    }
}

} // namespace
