// Decoding through libsndfile what the WAV reader refuses: any chunk order, any PCM width, float,
// extensible formats, RF64 and BW64, AIFF, FLAC, Ogg. The result is what the sound buffer takes: 16-bit
// PCM; mono and stereo stay as they are, more channels are mixed to one.

#include "SndfileRead.h"
#include "RiffRead.h"
#include "WaveData.h"

#include "sound/dsound.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// libsndfile, with the codec libraries it brings (FLAC, Vorbis, Opus, MPEG), is opened when a
// sound first needs decoding rather than at start: a plain WAV never needs it, and loading it
// costs every start time and memory. It stays open for the rest of the process.
constexpr const char* SNDFILE_LIBRARY = "libsndfile.so.1"; // the soname the header belongs to

struct SndfileCalls {
    decltype(&sf_open_fd) openFd = nullptr;
    decltype(&sf_open_virtual) openVirtual = nullptr;
    decltype(&sf_readf_float) readFloat = nullptr;
    decltype(&sf_close) close = nullptr;
};

const SndfileCalls& Sndfile() {
    static const SndfileCalls calls = [] {
        SndfileCalls c;
        void* lib = dlopen(SNDFILE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return c;
        c.openFd = reinterpret_cast<decltype(c.openFd)>(dlsym(lib, "sf_open_fd"));
        c.openVirtual = reinterpret_cast<decltype(c.openVirtual)>(dlsym(lib, "sf_open_virtual"));
        c.readFloat = reinterpret_cast<decltype(c.readFloat)>(dlsym(lib, "sf_readf_float"));
        c.close = reinterpret_cast<decltype(c.close)>(dlsym(lib, "sf_close"));
        if (!c.openFd || !c.openVirtual || !c.readFloat || !c.close)
            c = {};
        return c;
    }();
    return calls;
}

// A file read through libsndfile's virtual I/O with its first four bytes replaced: a BW64 file
// is an RF64 file under another name, which this libsndfile does not know.
struct Renamed {
    int fd;
    sf_count_t size;
    sf_count_t at = 0;
    char id[4];

    static sf_count_t Length(void* self) { return static_cast<Renamed*>(self)->size; }
    static sf_count_t Seek(sf_count_t offset, int whence, void* self) {
        Renamed& r = *static_cast<Renamed*>(self);
        const sf_count_t from = whence == SEEK_CUR ? r.at : whence == SEEK_END ? r.size : 0;
        r.at = std::max<sf_count_t>(0, from + offset);
        return r.at;
    }
    static sf_count_t Read(void* into, sf_count_t bytes, void* self) {
        Renamed& r = *static_cast<Renamed*>(self);
        const ssize_t got = pread(r.fd, into, size_t(bytes), off_t(r.at));
        if (got <= 0)
            return 0;
        for (sf_count_t i = r.at; i < 4 && i < r.at + got; ++i)
            static_cast<char*>(into)[i - r.at] = r.id[i];
        r.at += got;
        return got;
    }
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* self) { return static_cast<Renamed*>(self)->at; }
};

bool IsBw64(int fd) {
    char id[4];
    return pread(fd, id, 4, 0) == 4 && std::memcmp(id, "BW64", 4) == 0;
}

// An open libsndfile handle on a regular file (a FIFO or a device would be read forever), closed
// with its descriptor.
class Decoder {
public:
    explicit Decoder(const char* path) {
        if (!path)
            return;
        m_fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat st {};
        if (m_fd < 0 || fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || !Sndfile().openFd)
            return;
        if (IsBw64(m_fd)) {
            m_renamed = {m_fd, sf_count_t(st.st_size), 0, {'R', 'F', '6', '4'}};
            static SF_VIRTUAL_IO io{Renamed::Length, Renamed::Seek, Renamed::Read, Renamed::Write,
                                    Renamed::Tell};
            m_file = Sndfile().openVirtual(&io, SFM_READ, &m_info, &m_renamed);
        } else {
            m_file = Sndfile().openFd(m_fd, SFM_READ, &m_info, SF_FALSE);
        }
    }
    ~Decoder() {
        if (m_file)
            Sndfile().close(m_file);
        if (m_fd >= 0)
            close(m_fd);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    SNDFILE* File() const { return m_file; }
    const SF_INFO& Info() const { return m_info; }
    // What the buffer gets: stereo stays stereo, everything else becomes mono.
    int OutChannels() const { return m_info.channels == 2 ? 2 : 1; }
    uint64_t DecodedBytes() const {
        return m_info.frames > 0 ? uint64_t(m_info.frames) * uint64_t(OutChannels()) * 2 : 0;
    }

private:
    int m_fd = -1;
    Renamed m_renamed{};
    SNDFILE* m_file = nullptr;
    SF_INFO m_info{};
};

WaveRefusal Refused(WaveRefusal::Kind kind, uint64_t number = 0) {
    WaveRefusal r;
    r.kind = kind;
    r.number = unsigned(std::min<uint64_t>(number, UINT32_MAX));
    return r;
}

// Full scale as libsndfile normalises it (1.0 = 32768), rounded to nearest, halves away from
// zero; beyond it clips.
int16_t ToPcm16(double v) {
    return int16_t(std::clamp<long>(std::lround(v * 32768.0), -32768, 32767));
}

// Frames read into `out` as interleaved 16-bit samples: `channels` of them as they are when the
// buffer takes them, else mixed into their mean. libsndfile hands out floats, whatever the file
// holds, so every width and float file converts alike.
sf_count_t ReadConverted(SNDFILE* file, int channels, int outChannels, sf_count_t frames, int16_t* out) {
    constexpr sf_count_t kBlock = 4096;
    std::vector<float> block(size_t(kBlock) * size_t(channels));
    sf_count_t done = 0;
    while (done < frames) {
        const sf_count_t got = Sndfile().readFloat(file, block.data(), std::min(kBlock, frames - done));
        if (got <= 0)
            break;
        int16_t* to = out + size_t(done) * size_t(outChannels);
        if (channels == outChannels) {
            for (size_t i = 0; i < size_t(got) * size_t(channels); ++i)
                to[i] = ToPcm16(block[i]);
        } else {
            for (sf_count_t f = 0; f < got; ++f) {
                const float* frame = block.data() + size_t(f) * size_t(channels);
                double sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += frame[c];
                to[f] = ToPcm16(sum / channels);
            }
        }
        done += got;
    }
    return done;
}

} // namespace

bool DecoderMayRead(const WaveRefusal& why) {
    using K = WaveRefusal::Kind;
    switch (why.kind) {
    case K::None:
    case K::CannotOpen:
    case K::NotAFile:
    case K::Empty:
    case K::SampleRate:
    case K::NoSamples:
    case K::TooLarge:
        return false;
    default:
        return true;
    }
}

std::optional<WaveRefusal> DiagnoseDecoded(const char* path) {
    using K = WaveRefusal::Kind;
    Decoder d(path);
    if (!d.File())
        return std::nullopt;
    const uint64_t bytes = d.DecodedBytes();
    if (bytes < std::max<uint64_t>(DSBSIZE_MIN, uint64_t(d.OutChannels()) * 2))
        return Refused(K::NoSamples, bytes);
    const int rate = d.Info().samplerate;
    if (rate < int(DSBFREQUENCY_MIN) || rate > int(DSBFREQUENCY_MAX))
        return Refused(K::SampleRate, unsigned(std::max(rate, 0)));
    if (bytes > DSBSIZE_MAX)
        return Refused(K::TooLarge, bytes);
    return WaveRefusal{};
}

namespace {
// Where a sound's samples come from: the WAV reader's file, read on from the start of its data,
// or libsndfile's decoder.
struct Source {
    int fd = -1;
    std::unique_ptr<Decoder> decoder;
    WORD align = 0;

    Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    ~Source() {
        if (fd >= 0)
            close(fd);
    }

    bool OpenWave(const char* path, WaveInfo* info, size_t maxBytes) {
        // Only a regular file has an end: a device or a FIFO would be read forever.
        fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        size_t tooLong = 0;
        const std::optional<stage::detail::WaveData> data =
            stage::detail::FindWaveData(fd, st.st_size, maxBytes, &tooLong);
        if (!data) {
            if (tooLong)
                info->dwDataSize = DWORD(std::min<size_t>(tooLong, UINT32_MAX));
            return false;
        }
        *info = data->info;
        return lseek(fd, data->offset, SEEK_SET) == data->offset;
    }

    bool OpenDecoded(const char* path, WaveInfo* info, size_t maxBytes) {
        *info = WaveInfo{};
        decoder = std::make_unique<Decoder>(path);
        const Decoder& d = *decoder;
        if (!d.File() || d.Info().channels <= 0)
            return false;
        const uint64_t bytes = d.DecodedBytes();
        if (bytes == 0)
            return false;
        if (bytes > maxBytes) {
            // Measured from the head, not decoded: the caller cannot hold it.
            info->dwDataSize = DWORD(std::min<uint64_t>(bytes, UINT32_MAX));
            return false;
        }
        align = WORD(d.OutChannels() * 2);
        info->wFormatTag = WAVE_FORMAT_PCM;
        info->nChannels = WORD(d.OutChannels());
        info->nSamplesPerSec = DWORD(d.Info().samplerate);
        info->wBitsPerSample = 16;
        info->nBlockAlign = align;
        info->nAvgBytesPerSec = info->nSamplesPerSec * align;
        info->dwDataSize = DWORD(bytes);
        return true;
    }

    size_t Read(BYTE* into, size_t bytes) {
        if (fd >= 0)
            return riff::ReadFull(fd, into, bytes);
        if (!decoder || !decoder->File() || align == 0)
            return 0;
        const sf_count_t got =
            ReadConverted(decoder->File(), decoder->Info().channels, decoder->OutChannels(),
                          sf_count_t(bytes / align), reinterpret_cast<int16_t*>(into));
        return got > 0 ? size_t(got) * align : 0;
    }
};
} // namespace

struct SoundReader::State {
    Source source;
};

SoundReader::SoundReader() = default;
SoundReader::~SoundReader() = default;

bool SoundReader::Open(const char* path, WaveInfo* info, size_t maxBytes) {
    m_state = std::make_unique<State>();
    if (!path || !info)
        return false;
    if (!DecoderMayRead(DiagnoseWave(path)))
        return m_state->source.OpenWave(path, info, maxBytes);
    return m_state->source.OpenDecoded(path, info, maxBytes);
}

size_t SoundReader::Read(BYTE* into, size_t bytes) {
    return m_state ? m_state->source.Read(into, bytes) : 0;
}

BYTE* DecodeSoundFile(const char* path, WaveInfo* info, size_t maxBytes) {
    if (!info)
        return nullptr;
    Source reader;
    if (!reader.OpenDecoded(path, info, maxBytes))
        return nullptr;
    BYTE* block = static_cast<BYTE*>(std::malloc(info->dwDataSize));
    if (!block)
        return nullptr;
    const size_t got = reader.Read(block, info->dwDataSize);
    // A stream cut short keeps the frames that were there.
    if (got == 0) {
        std::free(block);
        *info = WaveInfo{};
        return nullptr;
    }
    info->dwDataSize = DWORD(got);
    return block;
}

WaveRefusal DiagnoseSound(const char* path) {
    const WaveRefusal wave = DiagnoseWave(path);
    if (!DecoderMayRead(wave))
        return wave;
    const std::optional<WaveRefusal> decoded = DiagnoseDecoded(path);
    // A file cut before its data is better told by where it ends.
    if (!decoded ||
        (decoded->kind == WaveRefusal::Kind::NoSamples && wave.kind == WaveRefusal::Kind::Truncated))
        return wave;
    return *decoded;
}

BYTE* ReadSoundFile(const char* path, WaveInfo* info, size_t maxBytes) {
    if (!path || !info)
        return nullptr;
    if (!DecoderMayRead(DiagnoseWave(path)))
        return stage::ReadWaveFile(path, info, maxBytes);
    return DecodeSoundFile(path, info, maxBytes);
}
