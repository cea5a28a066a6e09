/*
 * Builds RIFF/WAVE bytes as strings, from little-endian integers up to whole files, and stores
 * them under the test's temporary root. Sizes come from the strings passed in, except where a
 * caller declares one itself.
 */
#include "wavfixture.h"

#include "testenv.h"

#include <cmath>

namespace wavfixture {

std::string Le32(uint32_t v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
}
std::string Le16(uint16_t v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF)};
}

std::string Chunk(const std::string& id, uint32_t declared, const std::string& body) {
    return id + Le32(declared) + body;
}
std::string Chunk(const std::string& id, const std::string& body) {
    return Chunk(id, uint32_t(body.size()), body);
}

std::string Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t size) {
    // Bytes per frame: 2 channels of 16 bits give 4, and at 48000 Hz a byte rate of 192000.
    const uint16_t align = uint16_t(channels * bits / 8);
    std::string body =
        Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits);
    body.resize(size, '\0');
    return body;
}

std::string Riff(const std::string& form, const std::string& chunks, const std::string& id) {
    // The size counts the 4 bytes of the form and the chunks, but not the id or the size field.
    return id + Le32(uint32_t(4 + chunks.size())) + form + chunks;
}

std::string PcmHead(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataBytes) {
    // 36 is 4 for "WAVE", 24 for the format chunk with its header and 8 for the data header.
    return "RIFF" + Le32(36 + dataBytes) + "WAVE" + Chunk("fmt ", Format(1, channels, rate, bits)) + "data" +
           Le32(dataBytes);
}

std::string Tone(int frames, int channels, uint32_t rate) {
    std::string s;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s += Le16(uint16_t(int16_t(16000 * std::sin(2 * M_PI * 440.0 * i / rate))));
    return s;
}

std::string ToneFile(int frames, int channels, uint32_t rate, uint16_t tag) {
    return Riff("WAVE", Chunk("fmt ", Format(tag, uint16_t(channels), rate, 16)) +
                            Chunk("data", Tone(frames, channels, rate)));
}

std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = testenv::Root() + "/wav/" + name;
    testenv::WriteFile(path, bytes);
    return path;
}

} // namespace wavfixture
