// ReadWaveFile over arbitrary bytes: the reader takes a path, so each input becomes the content
// of one in-memory file that is reopened through /proc. The reason a user is given agrees with the
// reader: a refused file always has one, and a file the reader takes is refused only for what the
// sound layer refuses.

#include "check.h"
#include "stage/SoundFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = memfd_create("wave", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    FUZZ_CHECK(fd >= 0 && ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));

    WaveInfo info;
    BYTE* block = stage::ReadWaveFile(path.c_str(), &info);
    using K = WaveRefusal::Kind;
    const K why = DiagnoseWave(path.c_str()).kind;
    if (!block) {
        FUZZ_CHECK(why != K::None);
        return 0;
    }
    FUZZ_CHECK(why == K::None || why == K::ShortFormat || why >= K::FloatSamples);
    // The samples come from the file: never more than it holds, and every byte is readable.
    FUZZ_CHECK(info.dwDataSize <= size);
    volatile BYTE sum = 0;
    for (DWORD i = 0; i < info.dwDataSize; ++i)
        sum = static_cast<BYTE>(sum + block[i]);
    std::free(block);
    return 0;
}
