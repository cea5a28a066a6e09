#include "panelctl/PadGrid.h"

#include <algorithm>

namespace panelctl {

int16_t ValueOfCell(int cell) {
    return static_cast<int16_t>(10 * (ClampCell(cell) - kPadCentreCell) + 5);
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
