// The toggle as assistive technology sees it: a checkable button named by its caption (or by its
// container), checked while on.

#include "ZarnButtonCtl.h"
#include "ZarnButtonLogic.h"

COleControl::AccessibleInfo CZarnButtonCtrl::GetAccessibleInfo() const {
    AccessibleInfo info;
    info.role = AccessibleInfo::Role::ToggleButton;
    // Held down on its way off, it is still on.
    info.checked = m_nState == zarn::UpOn || m_nState == zarn::DownToOff;
    return info;
}
