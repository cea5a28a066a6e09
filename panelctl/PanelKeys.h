#pragma once
// The virtual-key codes the controls react to, as the control base reports key presses.

#include "ole/com.h"

namespace panelctl {

constexpr UINT kKeyReturn = 0x0D;
constexpr UINT kKeySpace = 0x20;
constexpr UINT kKeyPageUp = 0x21;
constexpr UINT kKeyPageDown = 0x22;
constexpr UINT kKeyLeft = 0x25;
constexpr UINT kKeyUp = 0x26;
constexpr UINT kKeyRight = 0x27;
constexpr UINT kKeyDown = 0x28;

// Held keys repeat; the press flags carry the key's previous state.
constexpr bool IsAutoRepeat(UINT flags) {
    return (flags & 0x4000) != 0;
}

} // namespace panelctl
