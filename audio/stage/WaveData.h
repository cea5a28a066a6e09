#pragma once
// Where the WAV reader finds a file's samples, for the readers that take them from there: the
// whole-file read and the read into memory of the caller's.

#include "stage/SoundFile.h"

#include <cstddef>
#include <optional>
#include <sys/types.h>

namespace stage::detail {

// The pair the reader takes: its format fields, the size of its data (dwDataSize) and where the
// data begins.
struct WaveData {
    WaveInfo info;
    off_t offset = 0;
};

// Walks the open regular file's heads from its start: the last "fmt "/"data" pair of its WAVE
// forms, each form's "fmt " directly followed by "data". Data of more than maxBytes is measured,
// not taken: nullopt then, with its size in *tooLong (0 when nothing was too long).
std::optional<WaveData> FindWaveData(int fd, off_t fileSize, size_t maxBytes, size_t* tooLong);

} // namespace stage::detail
