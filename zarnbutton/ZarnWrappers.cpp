#include "ZarnWrappers.h"

CWnd* CZarnButton::CreateObject() {
    return new CZarnButton;
}
CWnd* CZarnStatic::CreateObject() {
    return new CZarnStatic;
}
