#pragma once
// Small WAV files built byte by byte, so each test shows the layout it is about.

#include <cstdint>
#include <string>
#include <vector>

namespace wavfixture {

std::string Le32(uint32_t v);
std::string Le16(uint16_t v);
std::string Chunk(const std::string& id, const std::string& body);
std::string Chunk(const std::string& id, uint32_t declared, const std::string& body);
// A PCM format chunk body of `size` bytes (16 plus zero padding).
std::string Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t size = 16);
std::string Riff(const std::string& form, const std::string& chunks, const std::string& id = "RIFF");
// The 44 bytes before the samples of a plain PCM file whose data chunk holds `dataBytes`: for
// files too large to build in memory, written head first, then the samples.
std::string PcmHead(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataBytes);
// A 440 Hz 16-bit tone as sample bytes, `channels` interleaved copies.
std::string Tone(int frames, int channels, uint32_t rate = 48000);
// A whole file: "fmt " then "data" with the tone.
std::string ToneFile(int frames, int channels, uint32_t rate = 48000, uint16_t tag = 1);
// Writes into the test's private folder and returns the path.
std::string Write(const std::string& name, const std::string& bytes);

} // namespace wavfixture
