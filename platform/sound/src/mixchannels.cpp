// The bounce's channel layouts and the loopback format each is opened with.

#include "mixchannels_al.h"

namespace sound {

int ChannelCount(MixChannels channels) {
    switch (channels) {
    case MixChannels::Mono:
        return 1;
    case MixChannels::Stereo:
        return 2;
    case MixChannels::Quad:
        return 4;
    case MixChannels::Surround51:
        return 6;
    case MixChannels::Surround71:
        return 8;
    }
    return 2;
}

namespace detail {

ALCint LoopbackChannels(MixChannels channels) {
    switch (channels) {
    case MixChannels::Mono:
        return ALC_MONO_SOFT;
    case MixChannels::Stereo:
        return ALC_STEREO_SOFT;
    case MixChannels::Quad:
        return ALC_QUAD_SOFT;
    case MixChannels::Surround51:
        return ALC_5POINT1_SOFT;
    case MixChannels::Surround71:
        return ALC_7POINT1_SOFT;
    }
    return ALC_STEREO_SOFT;
}

} // namespace detail
} // namespace sound
