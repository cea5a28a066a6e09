/*
 * Finds out why a WAV file is refused, reading only its heads and never its samples. DiagnoseWave
 * opens the file and hands the descriptor to Walk, which moves through the forms and chunks by
 * file position and remembers the last format and data pair. Judge then tests that pair, and the
 * first test that fails names the reason. The walk has to step as FindWaveData does in
 * WaveFile.cpp: if one changes alone, the reason shown may no longer fit what the reader met.
 */
#include "stage/WaveCheck.h"

#include "RiffRead.h"
#include "sound/dsound.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint16_t kTagFloat = 3, kTagExtensible = 0xFFFE;

using riff::Le16;
using riff::Le32;
using riff::ReadFull;

// A chunk id as a message may show it: four characters, none of them a control character.
std::string Printable(const unsigned char* id) {
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += id[i] >= 0x20 && id[i] < 0x7F ? char(id[i]) : '?';
    // Padding spaces are dropped, so "abc " shows as "abc"; an id of four spaces ends up empty and
    // shows as "unnamed".
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s.empty() ? "unnamed" : s;
}

WaveRefusal Refusal(WaveRefusal::Kind kind, unsigned number = 0, std::string chunk = {}) {
    WaveRefusal r;
    r.kind = kind;
    r.number = number;
    r.chunk = std::move(chunk);
    return r;
}

struct Pair {
    unsigned char format[16];
    uint32_t formatBytes;
    uint32_t dataBytes;
};

// The pair the sound layer would get, judged as it judges a buffer's format and size.
WaveRefusal Judge(const Pair& p) {
    using K = WaveRefusal::Kind;
    const uint16_t tag = Le16(p.format), channels = Le16(p.format + 2), align = Le16(p.format + 12),
                   bits = Le16(p.format + 14);
    const uint32_t rate = Le32(p.format + 4);
    // A short format chunk lends the data head's bytes to the format: they mean nothing.
    if (p.formatBytes < 16)
        return Refusal(K::ShortFormat, p.formatBytes);
    // Float and extensible are picked out before the general tag test, which would otherwise
    // report both as Compressed.
    if (tag == kTagFloat)
        return Refusal(K::FloatSamples, bits);
    if (tag == kTagExtensible)
        return Refusal(K::Extensible);
    if (tag != WAVE_FORMAT_PCM)
        return Refusal(K::Compressed, tag);
    if (bits != 8 && bits != 16)
        return Refusal(K::BitsPerSample, bits);
    if (channels != 1 && channels != 2)
        return Refusal(K::Channels, channels);
    if (rate < DSBFREQUENCY_MIN || rate > DSBFREQUENCY_MAX)
        return Refusal(K::SampleRate, rate);
    // Bits and channels are already known to be in range here: 16-bit stereo must give 2 * 16 / 8
    // = 4.
    if (align != channels * bits / 8)
        return Refusal(K::BlockAlign, align);
    // At least one whole frame is needed: 3 bytes of 16-bit stereo, with an align of 4, count as
    // no samples.
    if (p.dataBytes < std::max<uint32_t>(DSBSIZE_MIN, align))
        return Refusal(K::NoSamples, p.dataBytes);
    if (p.dataBytes > DSBSIZE_MAX)
        return Refusal(K::TooLarge, p.dataBytes);
    return {};
}

WaveRefusal Walk(int fd, off_t fileSize) {
    using K = WaveRefusal::Kind;
    if (fileSize == 0)
        return Refusal(K::Empty);
    bool sawWave = false, havePair = false;
    Pair pair{};
    WaveRefusal stop = Refusal(K::NotRiffWave);
    unsigned char head[12];
    size_t got = ReadFull(fd, head, sizeof head);
    while (got == sizeof head) {
        if (std::memcmp(head + 8, "WAVE", 4) != 0) {
            lseek(fd, off_t(Le32(head + 4)), SEEK_CUR);
            got = ReadFull(fd, head, sizeof head);
            continue;
        }
        sawWave = true;
        unsigned char chunk[8];
        if (ReadFull(fd, chunk, 8) != 8) {
            stop = Refusal(K::Truncated);
            break;
        }
        if (std::memcmp(chunk, "fmt ", 4) != 0) {
            stop = Refusal(K::ChunkBeforeFormat, 0, Printable(chunk));
            break;
        }
        const uint32_t formatSize = Le32(chunk + 4);
        const off_t formatStart = lseek(fd, 0, SEEK_CUR);
        unsigned char format[16];
        if (ReadFull(fd, format, 16) != 16) {
            stop = Refusal(K::Truncated);
            break;
        }
        // The seek is absolute, from the start of the format data: a size of 18 skips 2 bytes past
        // the 16 read, a size of 14 steps 2 back.
        lseek(fd, formatStart + off_t(formatSize), SEEK_SET);
        if (ReadFull(fd, chunk, 8) != 8) {
            stop = formatSize < 16 ? Refusal(K::ShortFormat, formatSize) : Refusal(K::Truncated);
            break;
        }
        if (std::memcmp(chunk, "data", 4) != 0) {
            // A short or odd size puts the next head at the wrong place, so the size is blamed
            // before the id found there.
            stop = formatSize < 16  ? Refusal(K::ShortFormat, formatSize)
                   : formatSize % 2 ? Refusal(K::OddFormat, formatSize)
                                    : Refusal(K::ChunkBeforeData, 0, Printable(chunk));
            break;
        }
        // As the reader: the bytes the file still holds of what the chunk declares.
        const off_t here = lseek(fd, 0, SEEK_CUR);
        const uint64_t left = fileSize > here ? uint64_t(fileSize - here) : 0;
        // A chunk declaring 1000 bytes with 600 left counts as 600. The result never exceeds the
        // declared 32-bit size, so the narrowing below loses nothing.
        const uint64_t bytes = std::min<uint64_t>(Le32(chunk + 4), left);
        std::memcpy(pair.format, format, sizeof format);
        pair.formatBytes = formatSize;
        pair.dataBytes = uint32_t(bytes);
        havePair = true;
        // The head still holds "WAVE", so the next round expects another "fmt " right after these
        // samples; a later pair replaces this one.
        lseek(fd, off_t(bytes), SEEK_CUR);
    }
    // A complete pair outranks whatever stopped the walk after it, including the plain end of the
    // file.
    if (havePair)
        return Judge(pair);
    return sawWave ? stop : Refusal(K::NotRiffWave);
}

} // namespace

WaveRefusal DiagnoseWave(const char* path) {
    using K = WaveRefusal::Kind;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before the file type could be
    // tested.
    int fd = path ? open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    if (fd < 0) {
        WaveRefusal r = Refusal(K::CannotOpen);
        // A null path never reaches open, so errno would hold an unrelated value; ENOENT stands in
        // for it.
        r.error = path ? errno : ENOENT;
        return r;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return Refusal(K::NotAFile);
    }
    WaveRefusal r = Walk(fd, st.st_size);
    close(fd);
    return r;
}
