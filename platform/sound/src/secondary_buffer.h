#pragma once
// A static secondary buffer over its voice.

#include "device.h"

#include <memory>

namespace sound::detail {

IDirectSoundBuffer* NewSecondaryBuffer(std::shared_ptr<Voice> voice);

} // namespace sound::detail
