// The WAV reader: a RIFF/WAVE head, then a "fmt " chunk directly followed by "data". Chunks are
// walked in that fixed order; nothing is searched for.

#include "stage/SoundFile.h"

#include "RiffRead.h"
#include "WaveData.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using riff::Le16;
using riff::Le32;
using riff::ReadFull;

namespace {
// A long sound is read into memory first touched by the read itself: in large pages it takes a
// five-hundredth of the page faults.
void AskForLargePages(void* block, size_t bytes) {
    constexpr uintptr_t kLarge = 2u << 20;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kLarge - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}
} // namespace

std::optional<stage::detail::WaveData> stage::detail::FindWaveData(int fd, off_t fileSize, size_t maxBytes,
                                                                   size_t* tooLong) {
    std::optional<WaveData> found;
    *tooLong = 0; // the size of the last data too large to read, when it is the last pair
    BYTE head[12];
    size_t got = ReadFull(fd, head, sizeof head);
    while (got == sizeof head) {
        if (std::memcmp(head + 8, "WAVE", 4) != 0) {
            // Another form type: skip it whole and look at what follows.
            lseek(fd, off_t(Le32(head + 4)), SEEK_CUR);
            got = ReadFull(fd, head, sizeof head);
            continue;
        }
        BYTE chunk[8];
        if (ReadFull(fd, chunk, 8) != 8 || std::memcmp(chunk, "fmt ", 4) != 0)
            break;
        const off_t formatStart = lseek(fd, 0, SEEK_CUR);
        BYTE format[16];
        if (ReadFull(fd, format, 16) != 16)
            break;
        // Bytes past the first 16 are skipped; an odd size gets no pad byte.
        lseek(fd, formatStart + off_t(Le32(chunk + 4)), SEEK_SET);
        if (ReadFull(fd, chunk, 8) != 8 || std::memcmp(chunk, "data", 4) != 0)
            break;
        // The declared size is only a claim: never ask for more than the file still holds.
        const off_t here = lseek(fd, 0, SEEK_CUR);
        const size_t left = fileSize > here ? size_t(fileSize - here) : 0;
        const size_t want = std::min<size_t>(Le32(chunk + 4), left);
        // Passed over here, read by the caller: a further pair may follow it.
        lseek(fd, off_t(want), SEEK_CUR);
        if (want > maxBytes) {
            // Measured, not read: the caller cannot hold it, and reading it would only fill memory.
            found.reset();
            *tooLong = want;
            continue;
        }
        WaveData d;
        d.info.wFormatTag = Le16(format + 0);
        d.info.nChannels = Le16(format + 2);
        d.info.nSamplesPerSec = Le32(format + 4);
        d.info.nAvgBytesPerSec = Le32(format + 8);
        d.info.nBlockAlign = Le16(format + 12);
        d.info.wBitsPerSample = Le16(format + 14);
        d.info.dwDataSize = DWORD(want);
        d.offset = here;
        found = d;
        *tooLong = 0;
    }
    return found;
}

BYTE* stage::ReadWaveFile(const char* path, WaveInfo* info, size_t maxBytes) {
    if (!path || !info)
        return nullptr;
    // Only a regular file has an end: a device or a FIFO would be read forever (and opening a
    // FIFO would wait for a writer), so those are refused before the first read.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    size_t tooLong = 0;
    const std::optional<detail::WaveData> data = detail::FindWaveData(fd, st.st_size, maxBytes, &tooLong);
    BYTE* block = nullptr;
    if (data) {
        const size_t want = data->info.dwDataSize;
        block = static_cast<BYTE*>(std::malloc(std::max<size_t>(want, 1)));
        if (block) {
            AskForLargePages(block, want);
            lseek(fd, data->offset, SEEK_SET);
            *info = data->info;
            info->dwDataSize = DWORD(ReadFull(fd, block, want));
        }
    }
    close(fd);
    if (!block && tooLong)
        info->dwDataSize = DWORD(std::min<size_t>(tooLong, UINT32_MAX));
    return block;
}
