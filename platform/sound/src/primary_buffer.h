#pragma once
// The primary buffer of a device; with ctrl3D it leads to the listener.

#include "device.h"

#include <memory>

namespace sound::detail {

IDirectSoundBuffer* NewPrimaryBuffer(std::shared_ptr<Device> dev, bool ctrl3D);

} // namespace sound::detail
