// ReadSoundFile over arbitrary bytes: the WAV reader for what it takes, libsndfile for the rest.
// Whatever libsndfile makes of the bytes, what reaches the buffer is 16-bit PCM, mono or stereo,
// at a rate and of a size the file's head gave, and every byte of it is readable.

#include "check.h"
#include "SndfileRead.h"
#include "stage/SoundFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = memfd_create("sound", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    FUZZ_CHECK(fd >= 0 && ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));

    // A small buffer limit keeps a head that claims hours from being decoded: it is refused first.
    constexpr size_t kLimit = 16u << 20;
    WaveInfo info;
    BYTE* block = ReadSoundFile(path.c_str(), &info, kLimit);
    const WaveRefusal why = DiagnoseSound(path.c_str());
    if (!block) {
        FUZZ_CHECK(info.dwDataSize == 0 || info.dwDataSize > kLimit || why.kind != WaveRefusal::Kind::None);
        return 0;
    }
    FUZZ_CHECK(info.dwDataSize <= kLimit);
    if (DecoderMayRead(DiagnoseWave(path.c_str()))) {
        FUZZ_CHECK(info.wFormatTag == WAVE_FORMAT_PCM && info.wBitsPerSample == 16);
        FUZZ_CHECK(info.nChannels == 1 || info.nChannels == 2);
        FUZZ_CHECK(info.nBlockAlign == info.nChannels * 2 && info.dwDataSize % info.nBlockAlign == 0);
    }
    volatile BYTE sum = 0;
    for (DWORD i = 0; i < info.dwDataSize; ++i)
        sum = static_cast<BYTE>(sum + block[i]);
    std::free(block);
    return 0;
}
