#pragma once
// The bounce: a recorded path's sound rendered moving along the path, offline, through a loopback
// device of the sound layer, into a WAV file. No window and no sound card are needed.

#include "recording/WorkFile.h"
#include "render/Layout.h"
#include "sound/output.h"
#include "stage/Space.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace render {

// The sample rates a bounce writes at, the default first.
inline constexpr int BOUNCE_RATES[] = {48000, 44100};
inline bool IsBounceRate(int rate) {
    return std::ranges::count(BOUNCE_RATES, rate) > 0;
}

struct BounceSettings {
    sound::OutputMode output = sound::OutputMode::Configured;
    float maxDistance = DISTANCE_SMALL; // one of DISTANCE_PRESETS
    int rate = BOUNCE_RATES[0];
    // Keep the position for each whole 50 ms sample, as PLAY does, instead of gliding.
    bool step = false;
    // Stereo follows `output`; the other layouts mix for their speakers or encode Ambisonics.
    Layout layout = Layout::Stereo;
    // A SOFA head-related data set for headphones; empty: OpenAL Soft's built-in data.
    std::string hrtf;
};

// Reads a path file (.a3d or the work file) with the window's reader. False with a one-line
// reason when the file cannot be read, has no "PN" entry under [PathName], or has no samples (in
// that order); `problem` says which. The samples are read even when the sound is not named.
bool ReadBouncePath(const std::string& file, PathFile& path, std::string& error,
                    PathProblem* problem = nullptr);

// Frames of one path sample at `rate`, and of the whole bounce.
int64_t FramesPerSample(int rate);
int64_t BounceFrames(const PathFile& path, int rate);

// Called now and then with the frames done so far; returning false stops the bounce.
using Progress = std::function<bool(int64_t done, int64_t total)>;

// Renders the path into interleaved float frames of the layout's channels (what the file holds,
// before any conversion). False with a reason when the sound cannot be read or is refused, or the output
// cannot be had; false with an empty reason when stopped through `progress`.
bool MixPath(const PathFile& path, const BounceSettings& settings, std::vector<float>& frames,
             std::string& error, const Progress& progress = {});

struct BounceRequest {
    std::string pathFile;
    // The sound to move along the path; empty: the one the path names (which must then be named).
    std::string sound;
    std::string output;
    BounceSettings settings;
    // 32-bit float samples instead of 16-bit PCM.
    bool floatSamples = false;
    // The path played once at half (0.5), normal (1) or double (2) speed.
    double speed = 1.0;
};

struct BounceResult {
    bool ok = false;
    bool cancelled = false;
    std::string error; // one line, when neither ok nor cancelled
};

// Reads, renders and writes the file atomically: the output name holds either nothing new or the
// whole file, never a part of one, and a failed or cancelled bounce leaves nothing behind.
BounceResult Bounce(const BounceRequest& request, const Progress& progress = {});

} // namespace render
