#pragma once
// Reading a RIFF file's heads: whole reads from a descriptor and little-endian fields. Shared by
// the WAV reader and the check that explains its refusals, so both see the same bytes.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace riff {

// read() may deliver less than asked (signals, very large requests): keep going to the end.
inline size_t ReadFull(int fd, void* into, size_t bytes) {
    size_t done = 0;
    while (done < bytes) {
        ssize_t n = read(fd, static_cast<char*>(into) + done, bytes - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    return done;
}

inline uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t Le16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace riff
