#pragma once
// The sound file the stage plays: what the reader finds in a WAV file's format chunk, its samples,
// and why a file is refused, in the words the user reads.

#include "sound/dsound.h"
#include "stage/WaveCheck.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// What the reader found in a WAV file's format chunk, and how many sample bytes it read.
struct WaveInfo {
    DWORD nSamplesPerSec = 0;
    WORD wBitsPerSample = 0;
    WORD nBlockAlign = 0;
    WORD nChannels = 0;
    WORD wFormatTag = 0;
    DWORD nAvgBytesPerSec = 0;
    DWORD dwDataSize = 0;
};

// The buffer format for what the reader found: the format chunk's fields, no extra bytes.
inline WAVEFORMATEX WaveFormatOf(const WaveInfo& info) {
    WAVEFORMATEX format{};
    format.wFormatTag = info.wFormatTag;
    format.nChannels = info.nChannels;
    format.nSamplesPerSec = info.nSamplesPerSec;
    format.nAvgBytesPerSec = info.nAvgBytesPerSec;
    format.nBlockAlign = info.nBlockAlign;
    format.wBitsPerSample = info.wBitsPerSample;
    format.cbSize = 0;
    return format;
}

// The largest sample data one sound buffer holds.
inline constexpr size_t WAVE_MAX_DATA_BYTES = DSBSIZE_MAX;

// Reading a sound for the one sound buffer: the WAV reader for the files it takes as they stand,
// libsndfile for those it refuses for their layout or sample format (other chunk orders, 24- and
// 32-bit PCM, float, WAVE_FORMAT_EXTENSIBLE, RF64, BW64, AIFF, FLAC, Ogg), decoded to what the
// buffer takes: 16-bit PCM, mono or stereo, more channels mixed to one, at the file's own rate.
// The samples (malloc, the caller frees) with their format in `info`, or null. A sound whose
// decoded size is above maxBytes is refused before it is decoded: null, with that size in
// info->dwDataSize.
BYTE* ReadSoundFile(const char* path, WaveInfo* info, size_t maxBytes = SIZE_MAX);
// A sound read in two steps by a caller that puts its samples straight into memory of its own (a
// sound buffer being filled), so that no second copy of a long sound is held meanwhile: Open reads
// the head and gives the format and size ReadSoundFile would (false where it gives null, with the
// size of a sound above maxBytes in info->dwDataSize), Read then hands out the samples in order.
class SoundReader {
public:
    SoundReader();
    ~SoundReader();
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    bool Open(const char* path, WaveInfo* info, size_t maxBytes = SIZE_MAX);
    // Up to `bytes` of the samples into `into`, from where the last read ended (whole frames of a
    // decoded sound); the bytes read, fewer only where the file ends early.
    size_t Read(BYTE* into, size_t bytes);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
// Why the sound at `path` cannot be played, as both readers see it: the decoder's reason where
// it reads the file, else the WAV reader's.
WaveRefusal DiagnoseSound(const char* path);

namespace stage {

// The samples of the file's "fmt "/"data" pair, allocated with malloc and owned by the caller
// (free); null when the file cannot be read. Data of more than maxBytes is not read: then null,
// with its size in info->dwDataSize.
BYTE* ReadWaveFile(const char* path, WaveInfo* info, size_t maxBytes = SIZE_MAX);

// The reason a refused file shows, in the user's language ("a LIST chunk before the data");
// empty for WaveRefusal::Kind::None.
std::string RefusalReason(const WaveRefusal& refusal);

} // namespace stage
