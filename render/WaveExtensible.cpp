#include "WaveExtensible.h"

namespace render {

namespace {

std::string Le32(uint32_t v) {
    return {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}
std::string Le64(uint64_t v) {
    return Le32(uint32_t(v)) + Le32(uint32_t(v >> 32));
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
    const uint64_t data = uint64_t(frames) * align;
    const std::string fmt = Le16(0xFFFE) + Le16(uint16_t(channels)) + Le32(uint32_t(rate)) +
                            Le32(uint32_t(rate) * align) + Le16(align) + Le16(bits) + Le16(22) + Le16(bits) +
                            Le32(channelMask) + SubFormat(floatSamples ? 3 : 1);
    const std::string format = "fmt " + Le32(uint32_t(fmt.size())) + fmt;
    // "data" directly after "fmt "; a float file's 12-byte "fact" follows the samples.
    const uint64_t tail = floatSamples ? 12 : 0;
    const uint64_t riff = 4 + format.size() + 8 + data + tail;
    if (riff <= 0xFFFFFFFFu)
        return "RIFF" + Le32(uint32_t(riff)) + "WAVE" + format + "data" + Le32(uint32_t(data));
    // Too large for 32-bit sizes: RF64, whose "ds64" chunk holds them (RIFF size, data size, frames).
    constexpr uint64_t kDs64 = 8 + 28;
    const std::string ds64 =
        "ds64" + Le32(28) + Le64(riff + kDs64) + Le64(data) + Le64(uint64_t(frames)) + Le32(0);
    return "RF64" + Le32(0xFFFFFFFFu) + "WAVE" + ds64 + format + "data" + Le32(0xFFFFFFFFu);
}

} // namespace render
