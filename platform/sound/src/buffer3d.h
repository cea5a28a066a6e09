#pragma once
// The 3D interface of a secondary buffer's voice.

#include "device.h"

#include <memory>

namespace sound::detail {

IDirectSound3DBuffer* NewBuffer3D(std::shared_ptr<Voice> voice);

} // namespace sound::detail
