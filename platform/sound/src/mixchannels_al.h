#pragma once
// The loopback channel format of a layout.

#include "sound/mixchannels.h"

#include <AL/alc.h>
#include <AL/alext.h>

namespace sound::detail {

ALCint LoopbackChannels(MixChannels channels);

} // namespace sound::detail
