#pragma once
// The channel layouts a device of the bounce mixes to: OpenAL Soft's loopback formats, in their
// channel order (5.1 with side surrounds; 7.1 back, then side).

namespace sound {

enum class MixChannels { Mono, Stereo, Quad, Surround51, Surround71 };

int ChannelCount(MixChannels channels);

} // namespace sound
