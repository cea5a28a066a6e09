// The panel controls as assistive technology sees them. Names come from the container, which
// knows the labels of its panel; each control tells its kind and what it shows.

#include "PadrixCtrl.h"
#include "VornButtonCtrl.h"
#include "VorntextCtrl.h"
#include "ZarnSWButtonCtrl.h"
#include "panelctl/PadGrid.h"

#include <string>

namespace panelctl {

COleControl::AccessibleInfo CVornButtonCtrl::GetAccessibleInfo() const {
    AccessibleInfo info;
    info.role = AccessibleInfo::Role::PushButton;
    return info;
}

// Alone, a pad only knows its cell: it reads as the values a pick there would report.
COleControl::AccessibleInfo CPadrixCtrl::GetAccessibleInfo() const {
    AccessibleInfo info;
    info.role = AccessibleInfo::Role::Position;
    if (m_bActive)
        info.value = std::to_string(ValueOfCell(m_nCellA)) + ", " + std::to_string(ValueOfCell(m_nCellB));
    return info;
}

COleControl::AccessibleInfo CVorntextCtrl::GetAccessibleInfo() const {
    AccessibleInfo info;
    info.role = AccessibleInfo::Role::Number;
    info.number = m_nNumber;
    info.minimum = info.maximum = m_nNumber;
    info.value = std::to_string(m_nNumber);
    return info;
}

COleControl::AccessibleInfo CZarnSWButtonCtrl::GetAccessibleInfo() const {
    AccessibleInfo info;
    info.role = AccessibleInfo::Role::SpinBox;
    const SwitchRange range;
    info.number = m_lValue;
    info.minimum = range.min;
    info.maximum = range.max;
    info.value = std::to_string(m_lValue);
    return info;
}

} // namespace panelctl
