#include "WaveExtensible.h"

namespace render {

namespace {

std::string Le32(uint32_t v) {
    return {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}
std::string Le16(uint16_t v) {
    return {char(v & 0xFF), char(v >> 8 & 0xFF)};
}

// KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT: the format tag, then the fixed tail of the GUID.
std::string SubFormat(uint16_t tag) {
    return Le16(tag) + std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
}

} // namespace

std::string ExtensibleHead(int rate, int channels, uint32_t channelMask, bool floatSamples, int64_t frames) {
    const uint16_t bits = floatSamples ? 32 : 16;
    const uint16_t align = uint16_t(channels * bits / 8);
    const uint32_t data = uint32_t(frames * align);
    const std::string fmt = Le16(0xFFFE) + Le16(uint16_t(channels)) + Le32(uint32_t(rate)) +
                            Le32(uint32_t(rate) * align) + Le16(align) + Le16(bits) + Le16(22) + Le16(bits) +
                            Le32(channelMask) + SubFormat(floatSamples ? 3 : 1);
    // "data" directly after "fmt "; a float file's 12-byte "fact" follows the samples.
    const std::string chunks = "fmt " + Le32(uint32_t(fmt.size())) + fmt + "data" + Le32(data);
    const size_t tail = floatSamples ? 12 : 0;
    return "RIFF" + Le32(uint32_t(4 + chunks.size() + data + tail)) + "WAVE" + chunks;
}

} // namespace render
