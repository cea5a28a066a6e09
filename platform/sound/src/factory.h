#pragma once
// The class object serving the sound classes through CoCreateInstance.

#include "device.h"

#include <memory>

namespace sound::detail {

HRESULT ClassObject(REFCLSID clsid, REFIID riid, void** ppv);

} // namespace sound::detail
