#pragma once
// The class ids this library serves; hosts create the controls by these.

#include "ole/com.h"

namespace panelctl {

constexpr CLSID CLSID_VornButton = ole::Guid("{9E06D3A8-41B7-4C25-B8E9-0F7A2C61D543}");
constexpr CLSID CLSID_Padrix = ole::Guid("{7C41E2B5-3A90-4D6E-A1F3-5E28B9C04D17}");
constexpr CLSID CLSID_Vorntext = ole::Guid("{2B8F5C14-6E3D-4A91-9C07-D4E1B8A26F30}");
constexpr CLSID CLSID_ZarnSWButton = ole::Guid("{C5A31F72-8D04-4B6A-9E15-3B7D02F8E961}");

// Version 1.0 of every control's persisted property set.
constexpr DWORD kPropVersion = 0x00010000;

} // namespace panelctl
