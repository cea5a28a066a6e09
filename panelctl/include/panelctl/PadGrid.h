#pragma once
// The pad's grid: seven cells on each axis, ten sound units each, cell 3 holding the centre.
// Plain geometry, so the mapping between pixels, cells and sound units is tested on its own.

#include <cstdint>

namespace panelctl {

constexpr int kPadCells = 7;
constexpr int kPadCentreCell = 3;

// The value a pick in `cell` reports: the cell's middle, so the host's trunc(3 + t * 0.1f) maps
// it back to `cell` (cell 3 -> 5, cell 2 -> -5, cell 0 -> -25).
int16_t ValueOfCell(int cell);

// An arrow key's step on one axis: the value of the nearest cell beyond `value` in `direction`
// (+1 or -1), so a position between cells or off the grid lands on the next cell that way;
// `value` itself where no cell lies beyond it.
int16_t NextCellValue(int value, int direction);

// Cells sent from outside the grid are shown at its nearest edge.
int ClampCell(int cell);

// One axis of the pad in pixels: `length` pixels split into seven cells as evenly as integers allow.
struct PadAxis {
    int length = 0;
    // First pixel of `cell` (0..7; 7 gives the far edge).
    int CellStart(int cell) const;
    // The cell under pixel `pos`; positions off the pad fall into the edge cells.
    int CellAt(int pos) const;
};

} // namespace panelctl
