#pragma once
// Reading a sound for the one sound buffer: the WAV reader for the files it takes as they stand,
// libsndfile for those it refuses for their layout or sample format (other chunk orders, 24- and
// 32-bit PCM, float, WAVE_FORMAT_EXTENSIBLE, RF64, BW64, AIFF, FLAC, Ogg), decoded to what the buffer
// takes: 16-bit PCM, mono or stereo, more channels mixed to one, at the file's own rate.

#include "audio/AudioSource.h"

#include <cstddef>
#include <cstdint>

// As CAudioSource::ReadWaveFile: the samples (malloc, the caller frees) with their format in
// `info`, or null. A sound whose decoded size is above maxBytes is refused before it is decoded:
// null, with that size in info->dwDataSize.
BYTE* ReadSoundFile(const char* path, WaveInfo* info, size_t maxBytes = SIZE_MAX);
