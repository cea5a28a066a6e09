#pragma once
// The listener of a device, reached through its primary buffer.

#include "device.h"

#include <memory>

namespace sound::detail {

IDirectSound3DListener* NewListener(std::shared_ptr<Device> dev);

} // namespace sound::detail
