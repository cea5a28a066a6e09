#pragma once
// The keys the controls react to, as the control base reports a key press (Qt key codes).

#include "ole/com.h"

#include <Qt>

namespace panelctl {

constexpr UINT kKeyReturn = Qt::Key_Return;
constexpr UINT kKeyEnter = Qt::Key_Enter; // the keypad's
constexpr UINT kKeySpace = Qt::Key_Space;
constexpr UINT kKeyPageUp = Qt::Key_PageUp;
constexpr UINT kKeyPageDown = Qt::Key_PageDown;
constexpr UINT kKeyLeft = Qt::Key_Left;
constexpr UINT kKeyUp = Qt::Key_Up;
constexpr UINT kKeyRight = Qt::Key_Right;
constexpr UINT kKeyDown = Qt::Key_Down;

// A held key repeats its press; the repeat count says so.
constexpr bool IsAutoRepeat(UINT repeat) {
    return repeat > 1;
}

} // namespace panelctl
