#pragma once
// The sounds the WAV reader refuses for their layout or sample format, read through libsndfile.

#include "stage/SoundFile.h"

#include <cstddef>
#include <optional>

// Whether the WAV reader refused the file for its layout or sample format (which libsndfile may
// read), rather than for what no reader can change: no file, no samples, a rate or a size the
// sound layer cannot take.
bool DecoderMayRead(const WaveRefusal& why);

// What the sound layer would make of the decoded sound: Kind::None when it takes it, NoSamples,
// SampleRate or TooLarge (the decoded size) when not; nullopt when libsndfile cannot read the
// file. Reads the head only.
std::optional<WaveRefusal> DiagnoseDecoded(const char* path);

// The decoded samples as 16-bit PCM; null when libsndfile cannot read the file or it holds no
// samples. A decoded size above maxBytes is refused from the head: null, with that size in
// info->dwDataSize.
BYTE* DecodeSoundFile(const char* path, WaveInfo* info, size_t maxBytes);
