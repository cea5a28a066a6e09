#pragma once
// The head of a WAVE_FORMAT_EXTENSIBLE file: any number of channels with their speaker mask
// (0: none, as for Ambisonics), 16-bit PCM or 32-bit float, up to the samples. Beyond 4 GiB it is
// an RF64 head, whose sizes are 64-bit.

#include <cstdint>
#include <string>

namespace render {

std::string ExtensibleHead(int rate, int channels, uint32_t channelMask, bool floatSamples, int64_t frames);

} // namespace render
