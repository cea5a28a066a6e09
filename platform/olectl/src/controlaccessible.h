#pragma once
// The control base's side of assistive technology (controlaccessible.cpp).

class QWidget;

namespace olectl::detail {

// The control's window carries its control here, as a pointer; cleared when the two part.
inline constexpr const char* kControlProperty = "ole_control";
// Makes Qt ask this library for the interfaces of its controls' windows.
void EnsureAccessibleFactory();
// What the control shows may have changed (a call from the container, the user's input).
void AccessibleValueChanged(QWidget* w);

} // namespace olectl::detail
