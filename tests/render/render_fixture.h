#pragma once
// Sounds, paths and the measures taken on a bounced file.

#include "recording/WorkFile.h"

#include <string>
#include <vector>

namespace renderfixture {

// A mono 16-bit sound of one second at 48 kHz: a 1 kHz tone (whole periods in every millisecond,
// so short windows measure the same whatever their phase), or white noise.
std::string ToneWav(const std::string& name);
std::string NoiseWav(const std::string& name);

// A path file naming `sound` with one REC key per sample.
std::string PathFile(const std::string& name, const std::string& sound,
                     const std::vector<PathSample>& samples);

struct Bounced {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    int tag = 0;
    std::vector<float> left, right;
};
// Reads a bounced file back with the program's WAV reader; false when it cannot.
bool ReadBounced(const std::string& file, Bounced& out);

// Mean-square level of a stretch, in dB (full scale 0 dB).
double LevelDb(const std::vector<float>& s, size_t from, size_t count);
// The share of the stretch's energy above `hz`, in dB.
double HighBandDb(const std::vector<float>& s, size_t from, size_t count, int rate, double hz);

} // namespace renderfixture
