#include "zarnbutton/ZarnWrappers.h"

CWnd* CZarnButton::CreateObject() {
    return new CZarnButton;
}
void CZarnButton::SetEnabled(bool enabled) {
    SetProperty(DISPID_ENABLED, VARIANT::Bool(enabled));
}
void CZarnButton::SetLong(long value) {
    SetProperty(5, VARIANT::I4(static_cast<int32_t>(value)));
}
CWnd* CZarnStatic::CreateObject() {
    return new CZarnStatic;
}
