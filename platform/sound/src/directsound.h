#pragma once
// The device object, not yet opened (the class factory opens it through Initialize).

#include "device.h"

#include <memory>

namespace sound::detail {

IDirectSound* NewDirectSound();
// A device object on a device already opened (the bounce's own).
IDirectSound* NewDirectSound(std::shared_ptr<Device> dev);
// Opens a new device object for `op` (A3dCreate or DirectSoundCreate).
HRESULT Create(const char* op, const GUID* device, IDirectSound** ds, IUnknown* outer);

} // namespace sound::detail
