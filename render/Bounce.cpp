// The bounce: the path's sound on a loopback device of its own, placed as the program places it,
// moved sample by sample (gliding in short steps unless asked to keep PLAY's 50 ms steps).

#include "render/Bounce.h"
#include "recording/PathPlayback.h"

#include "AmbiX.h"
#include "WaveExtensible.h"

#include "recording/FileChecks.h"
#include "stage/Glide.h"
#include "stage/SoundFile.h"
#include "stage/Stage.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

namespace render {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Position updates per path sample: a few milliseconds apart (3.3 ms at both rates), so a glide
// has no audible steps; a whole number of frames at 44.1 and 48 kHz.
constexpr int kUpdatesPerSample = 15;

// The sound, its device and the listener, released in the program's order.
class Mixer {
public:
    ~Mixer() {
        if (m_buffer3D)
            m_buffer3D->Release();
        if (m_buffer) {
            m_buffer->Stop();
            m_buffer->Release();
        }
        if (m_listener)
            m_listener->Release();
        if (m_primary)
            m_primary->Release();
    }

    bool Open(const std::string& soundFile, const BounceSettings& s, std::string& error) {
        if (!IsBounceRate(s.rate)) {
            // The rates in rising order.
            static_assert(std::size(BOUNCE_RATES) == 2);
            error = QCoreApplication::translate("Bounce", "The rate must be %1 or %2, not %3")
                        .arg(QString::number(BOUNCE_RATES[1]), QString::number(BOUNCE_RATES[0]),
                             QString::number(s.rate))
                        .toStdString();
            return false;
        }
        sound::OutputState state;
        // Headphones and the configured choice concern stereo; other layouts pan for their speakers.
        const sound::OutputMode mode = s.layout == Layout::Stereo ? s.output : sound::OutputMode::Speakers;
        HRESULT hr = sound::OfflineDevice::Open(s.rate, mode, m_device, &state, InfoOf(s.layout).mix, s.hrtf);
        if (hr == DSERR_UNSUPPORTED && !state.dataSetError.empty()) {
            error = state.dataSetError;
            return false;
        }
        if (hr == DSERR_UNSUPPORTED && state.refused) {
            error = QCoreApplication::translate("Bounce", "Headphones (HRTF) are not available at %1 Hz: %2")
                        .arg(s.rate)
                        .arg(Q(state.status))
                        .toStdString();
            return false;
        }
        if (FAILED(hr)) {
            error = QCoreApplication::translate("Bounce", "No offline sound device: %1")
                        .arg(GetErrorName(hr))
                        .toStdString();
            return false;
        }
        IDirectSound* ds = m_device->DirectSound();
        DSBUFFERDESC primary{20, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr};
        hr = ds->CreateSoundBuffer(&primary, &m_primary, nullptr);
        if (hr == DS_OK)
            hr = m_primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&m_listener));
        if (hr != DS_OK) {
            error = QCoreApplication::translate("Bounce", "The sound layer refused the listener: %1")
                        .arg(GetErrorName(hr))
                        .toStdString();
            return false;
        }
        // As the program's listener is made, then placed.
        m_listener->SetDopplerFactor(1.0f, DS3D_IMMEDIATE);
        m_listener->SetDistanceFactor(1.0f, DS3D_IMMEDIATE);
        m_listener->SetRolloffFactor(1.0f, DS3D_IMMEDIATE);
        PlaceListener(m_listener);

        WaveInfo info;
        // Too long for one buffer is refused from its head, as the window refuses it: its samples
        // are never read (nor decoded).
        BYTE* samples = ReadSoundFile(soundFile.c_str(), &info, WAVE_MAX_DATA_BYTES);
        if (!samples) {
            error = Refused(soundFile);
            return false;
        }
        WAVEFORMATEX format = WaveFormatOf(info);
        DSBUFFERDESC desc{20, SOURCE_BUFFER_FLAGS, info.dwDataSize, 0, &format};
        hr = ds->CreateSoundBuffer(&desc, &m_buffer, nullptr);
        if (hr == DS_OK) {
            void *p1 = nullptr, *p2 = nullptr;
            DWORD n1 = 0, n2 = 0;
            hr = m_buffer->Lock(0, info.dwDataSize, &p1, &n1, &p2, &n2, 0);
            if (hr == DS_OK) {
                std::memcpy(p1, samples, n1);
                hr = m_buffer->Unlock(p1, n1, p2, 0);
            }
        }
        std::free(samples);
        if (hr == DS_OK)
            hr = m_buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&m_buffer3D));
        if (hr != DS_OK) {
            // The file shows why, as in the window, when it can; else the layer's code.
            error =
                DiagnoseSound(soundFile.c_str()).kind != WaveRefusal::Kind::None
                    ? Refused(soundFile)
                    : QCoreApplication::translate("Bounce", "The sound %1 is refused by the sound layer: %2")
                          .arg(Q(soundFile))
                          .arg(GetErrorName(hr))
                          .toStdString();
            return false;
        }
        SetUpSource(m_buffer3D);
        ApplyDistanceRange(m_buffer3D, s.maxDistance);
        return true;
    }

    void Place(const stage::Point& p) {
        m_buffer3D->SetPosition(float(p.x), float(p.y), float(p.z), DS3D_IMMEDIATE);
    }
    // Looping from its start, as LoadSound starts it.
    bool Start() { return m_buffer->Play(0, 0, DSBPLAY_LOOPING) == DS_OK; }
    void Render(float* out, int frames) { m_device->Render(out, frames); }

private:
    // "could not be loaded", with the reason the file shows, as the window's box names it.
    static std::string Refused(const std::string& soundFile) {
        const std::string reason = stage::RefusalReason(DiagnoseSound(soundFile.c_str()));
        const QString text =
            QCoreApplication::translate("Bounce", "the sound %1 could not be loaded").arg(Q(soundFile));
        return (reason.empty() ? text : text + ": " + Q(reason)).toStdString();
    }

    std::unique_ptr<sound::OfflineDevice> m_device;
    IDirectSoundBuffer* m_primary = nullptr;
    IDirectSound3DListener* m_listener = nullptr;
    IDirectSoundBuffer* m_buffer = nullptr;
    IDirectSound3DBuffer* m_buffer3D = nullptr;
};

// Renders sample after sample, handing each to `sink`; false when stopped or failed.
bool Run(const PathFile& path, const BounceSettings& s, std::string& error, const Progress& progress,
         const std::function<bool(const float*, int)>& sink) {
    error.clear();
    if (path.samples.empty()) {
        error = QCoreApplication::translate("Bounce", "The path has no samples").toStdString();
        return false;
    }
    Mixer mixer;
    if (!mixer.Open(path.sound, s, error))
        return false;
    const int frames = int(FramesPerSample(s.rate));
    const int chunk = frames / kUpdatesPerSample;
    const int64_t total = BounceFrames(path, s.rate);
    const LayoutInfo& layout = InfoOf(s.layout);
    const int channels = layout.channels;
    std::vector<float> block(size_t(frames) * size_t(channels));
    // Ambisonics: the mixer gives the sound with its distance gain in mono, the encoder its direction.
    std::optional<AmbiXEncoder> ambi;
    std::vector<float> mono;
    if (layout.ambisonicOrder > 0) {
        ambi.emplace(layout.ambisonicOrder);
        mono.resize(size_t(chunk));
    }
    auto place = [&](const stage::Point& p) {
        mixer.Place(p);
        if (ambi)
            ambi->Aim(p.x, p.y, p.z);
    };
    auto render = [&](float* out) {
        if (!ambi)
            return mixer.Render(out, chunk);
        mixer.Render(mono.data(), chunk);
        ambi->Encode(mono.data(), chunk, out);
    };
    place(stage::GlideAt(path.samples, 0.0));
    if (!mixer.Start()) {
        error = QCoreApplication::translate("Bounce", "The sound %1 could not be started")
                    .arg(Q(path.sound))
                    .toStdString();
        return false;
    }
    for (size_t i = 0; i < path.samples.size(); ++i) {
        if (progress && !progress(int64_t(i) * frames, total))
            return false;
        for (int k = 0; k < kUpdatesPerSample; ++k) {
            if (s.step) {
                if (k == 0)
                    place(stage::GlideAt(path.samples, double(i) * stage::SAMPLE_MS));
            } else {
                // Each short step aims where the glide is at its end; the mixer fades across it.
                const double ms = (double(i) + double(k + 1) / kUpdatesPerSample) * stage::SAMPLE_MS;
                place(stage::GlideAt(path.samples, ms));
            }
            render(block.data() + size_t(k) * size_t(chunk) * size_t(channels));
        }
        if (!sink(block.data(), frames))
            return false;
    }
    if (progress)
        progress(total, total);
    return true;
}

std::string Le32(uint32_t v) {
    return {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}
std::string Le16(uint16_t v) {
    return {char(v & 0xFF), char(v >> 8 & 0xFF)};
}

// A float file's "fact" chunk (its frame count) goes after the samples: the chunk order is free,
// and "data" directly after "fmt " keeps the file readable by the program's own reader.
std::string FactChunk(int64_t frames) {
    return "fact" + Le32(4) + Le32(uint32_t(frames));
}

// RIFF/WAVE head for interleaved stereo, PCM 16-bit or IEEE float 32-bit, up to the samples.
std::string WaveHead(int rate, bool floatSamples, int64_t frames) {
    const uint16_t bits = floatSamples ? 32 : 16;
    const uint16_t align = uint16_t(2 * bits / 8);
    const uint32_t data = uint32_t(frames * align);
    std::string fmt = Le16(floatSamples ? 3 : 1) + Le16(2) + Le32(uint32_t(rate)) +
                      Le32(uint32_t(rate) * align) + Le16(align) + Le16(bits);
    if (floatSamples)
        fmt += Le16(0);
    const std::string chunks = "fmt " + Le32(uint32_t(fmt.size())) + fmt + "data" + Le32(data);
    const size_t tail = floatSamples ? FactChunk(frames).size() : 0;
    return "RIFF" + Le32(uint32_t(4 + chunks.size() + data + tail)) + "WAVE" + chunks;
}

// Full scale maps to 32767; beyond it clips. Rounded to nearest (halves away from zero), the same
// on every run: no dither.
void ToPcm16(const float* in, size_t n, std::string& out) {
    out.resize(n * 2);
    char* to = out.data();
    for (size_t i = 0; i < n; ++i) {
        const float v = std::clamp(in[i], -1.0f, 1.0f) * 32767.0f;
        const int16_t s = int16_t(int(v + std::copysign(0.5f, v)));
        // Whole samples at a time where the machine is little-endian: sixteen channels of them add up.
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(to + 2 * i, &s, 2);
        } else {
            to[2 * i] = char(s & 0xFF);
            to[2 * i + 1] = char((s >> 8) & 0xFF);
        }
    }
}

void ToFloat32(const float* in, size_t n, std::string& out) {
    out.resize(n * 4);
    for (size_t i = 0; i < n; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &in[i], 4);
        std::memcpy(&out[4 * i], Le32(bits).data(), 4);
    }
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec))
        return true;
    const auto ca = std::filesystem::weakly_canonical(a, ec);
    if (ec)
        return false;
    const auto cb = std::filesystem::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

} // namespace

int64_t FramesPerSample(int rate) {
    return int64_t(rate) * stage::SAMPLE_MS / 1000;
}

int64_t BounceFrames(const PathFile& path, int rate) {
    return int64_t(path.samples.size()) * FramesPerSample(rate);
}

bool ReadBouncePath(const std::string& file, PathFile& path, std::string& error, PathProblem* problem) {
    PathProblem none;
    PathProblem& why = problem ? *problem : none;
    // Looked at before it is opened: a FIFO would be waited on, a huge file read whole.
    if (error = filecheck::PathFileProblem(file); !error.empty()) {
        path = {};
        why = PathProblem::NotAFile;
        return false;
    }
    int code = 0;
    why = ReadPathFile(file, path, &code);
    switch (why) {
    case PathProblem::None:
        return true;
    case PathProblem::Unreadable:
        error = QCoreApplication::translate("Bounce", "Cannot read %1: %2")
                    .arg(Q(file), QString::fromLocal8Bit(std::strerror(code)))
                    .toStdString();
        break;
    case PathProblem::NotAFile:
        error = QCoreApplication::translate("Bounce",
                                            "Cannot read %1: it is not a file (a folder, a device or a pipe)")
                    .arg(Q(file))
                    .toStdString();
        break;
    case PathProblem::NoSound:
        error = QCoreApplication::translate("Bounce", "%1 names no sound: it has no [PathName] entry PN")
                    .arg(Q(file))
                    .toStdString();
        break;
    case PathProblem::NoSamples:
        error = QCoreApplication::translate("Bounce",
                                            "%1 holds no recorded positions (no REC00 under [A3dRecPos])")
                    .arg(Q(file))
                    .toStdString();
        break;
    }
    return false;
}

bool MixPath(const PathFile& path, const BounceSettings& settings, std::vector<float>& frames,
             std::string& error, const Progress& progress) {
    frames.clear();
    const size_t channels = size_t(InfoOf(settings.layout).channels);
    frames.reserve(size_t(BounceFrames(path, settings.rate)) * channels);
    return Run(path, settings, error, progress, [&](const float* block, int n) {
        frames.insert(frames.end(), block, block + size_t(n) * channels);
        return true;
    });
}

BounceResult Bounce(const BounceRequest& r, const Progress& progress) {
    BounceResult result;
    PathFile path;
    PathProblem problem;
    if (!ReadBouncePath(r.pathFile, path, result.error, &problem) &&
        !(problem == PathProblem::NoSound && !r.sound.empty() && !path.samples.empty()))
        return result;
    result.error.clear();
    if (!r.sound.empty())
        path.sound = r.sound;
    // Another speed is the path retimed to new 50 ms samples, bounced as any path is.
    if (!pathplay::IsSpeed(r.speed)) {
        result.error = QCoreApplication::translate("Bounce", "The speed %1 is none of 0.5, 1 and 2")
                           .arg(r.speed)
                           .toStdString();
        return result;
    }
    path.samples = pathplay::Retime(path.samples, r.speed);
    if (r.output.empty()) {
        result.error = QCoreApplication::translate("Bounce", "No output file was named").toStdString();
        return result;
    }
    if (SameFile(r.output, r.pathFile)) {
        result.error = QCoreApplication::translate("Bounce", "The output %1 is the path file itself")
                           .arg(Q(r.output))
                           .toStdString();
        return result;
    }
    if (SameFile(r.output, path.sound)) {
        result.error = QCoreApplication::translate("Bounce", "The output %1 is the path's sound itself")
                           .arg(Q(r.output))
                           .toStdString();
        return result;
    }
    const int64_t frames = BounceFrames(path, r.settings.rate);
    const LayoutInfo& layout = InfoOf(r.settings.layout);
    // Stereo is a plain WAV and stays under 4 GiB; other layouts go on as RF64, to 2^32 frames.
    const bool tooLong = layout.layout == Layout::Stereo
                             ? frames * (r.floatSamples ? 8 : 4) > int64_t(0xFFFFFFFFu) - 64
                             : frames > int64_t(0xFFFFFFFFu);
    if (tooLong) {
        result.error =
            QCoreApplication::translate("Bounce", "The path is too long for a WAV file").toStdString();
        return result;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(r.output, ec)) {
        result.error = QCoreApplication::translate("Bounce", "Cannot write %1: it is a folder")
                           .arg(Q(r.output))
                           .toStdString();
        return result;
    }
    // Written beside the chosen name and renamed over it only when whole.
    QSaveFile out(Q(r.output));
    if (!out.open(QIODevice::WriteOnly)) {
        result.error = QCoreApplication::translate("Bounce", "Cannot write %1: %2")
                           .arg(Q(r.output), out.errorString())
                           .toStdString();
        return result;
    }
    // Stereo keeps its plain head; every other layout names its channels in an extensible one.
    const std::string head =
        layout.layout == Layout::Stereo
            ? WaveHead(r.settings.rate, r.floatSamples, frames)
            : ExtensibleHead(r.settings.rate, layout.channels, layout.channelMask, r.floatSamples, frames);
    bool written = out.write(head.data(), qint64(head.size())) == qint64(head.size());
    int writeErrno = written ? 0 : errno; // cancelling overwrites the file's own error
    std::string bytes;
    std::string mixError;
    const bool mixed = written && Run(path, r.settings, mixError, progress, [&](const float* block, int n) {
                           const size_t samples = size_t(n) * size_t(layout.channels);
                           if (r.floatSamples)
                               ToFloat32(block, samples, bytes);
                           else
                               ToPcm16(block, samples, bytes);
                           written = out.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
                           writeErrno = written ? 0 : errno;
                           return written;
                       });
    if (!mixed || !written) {
        const std::string reason = out.errorString().toStdString();
        out.cancelWriting();
        if (!written)
            result.error = filecheck::WriteProblem(r.output, writeErrno, reason);
        else
            result.error = mixError;
        result.cancelled = result.error.empty();
        return result;
    }
    if (r.floatSamples) {
        const std::string fact = FactChunk(frames);
        if (out.write(fact.data(), qint64(fact.size())) != qint64(fact.size())) {
            writeErrno = errno;
            const std::string reason = out.errorString().toStdString();
            out.cancelWriting();
            result.error = filecheck::WriteProblem(r.output, writeErrno, reason);
            return result;
        }
    }
    if (!out.commit()) {
        result.error = filecheck::WriteProblem(r.output, errno, out.errorString().toStdString());
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace render
