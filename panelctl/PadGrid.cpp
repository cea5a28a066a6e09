#include "panelctl/PadGrid.h"

#include <algorithm>

namespace panelctl {

int16_t ValueOfCell(int cell) {
    return static_cast<int16_t>(10 * (ClampCell(cell) - kPadCentreCell) + 5);
}

int16_t NextCellValue(int value, int direction) {
    for (int i = 0; i < kPadCells; ++i) {
        const int cell = direction > 0 ? i : kPadCells - 1 - i;
        const int v = ValueOfCell(cell);
        if (direction > 0 ? v > value : v < value)
            return static_cast<int16_t>(v);
    }
    return static_cast<int16_t>(value);
}

int ClampCell(int cell) {
    return std::clamp(cell, 0, kPadCells - 1);
}

int PadAxis::CellStart(int cell) const {
    return std::clamp(cell, 0, kPadCells) * length / kPadCells;
}

int PadAxis::CellAt(int pos) const {
    int cell = 0;
    while (cell + 1 < kPadCells && pos >= CellStart(cell + 1))
        ++cell;
    return cell;
}

} // namespace panelctl
