// The bounce: the path's sound on a loopback device of its own, placed as the program places it,
// moved sample by sample (gliding in short steps unless asked to keep PLAY's 50 ms steps).

#include "render/Bounce.h"
#include "recording/PathPlayback.h"

#include "audio/AudioDevice.h"
#include "audio/AudioSource.h"
#include "audio/Stage.h"
#include "win/profile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace render {

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("Bounce", text);
}
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Position updates per path sample: a few milliseconds apart (3.3 ms at both rates), so a glide
// has no audible steps; a whole number of frames at 44.1 and 48 kHz.
constexpr int kUpdatesPerSample = 15;

bool ReadWhole(const std::string& file, std::string& bytes, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        error = Tr("Cannot read %1: it is a folder").arg(Q(file)).toStdString();
        return false;
    }
    QFile in(Q(file));
    if (!in.open(QIODevice::ReadOnly)) {
        error = Tr("Cannot read %1: %2").arg(Q(file), in.errorString()).toStdString();
        return false;
    }
    const QByteArray all = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        error = Tr("Cannot read %1: %2").arg(Q(file), in.errorString()).toStdString();
        return false;
    }
    bytes.assign(all.constData(), size_t(all.size()));
    return true;
}

void Lerp(const PathSample& a, const PathSample& b, double t, double out[3]) {
    out[0] = a.x + (b.x - a.x) * t;
    out[1] = a.y + (b.y - a.y) * t;
    out[2] = a.z + (b.z - a.z) * t;
}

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
        if (s.rate != 44100 && s.rate != 48000) {
            error = Tr("The rate must be 44100 or 48000, not %1").arg(s.rate).toStdString();
            return false;
        }
        sound::OutputState state;
        HRESULT hr = sound::OfflineDevice::Open(s.rate, s.output, m_device, &state);
        if (hr == DSERR_UNSUPPORTED && state.refused) {
            error = Tr("Headphones (HRTF) are not available at %1 Hz: %2")
                        .arg(s.rate)
                        .arg(Q(state.status))
                        .toStdString();
            return false;
        }
        if (FAILED(hr)) {
            error = Tr("No offline sound device: %1").arg(GetErrorName(hr)).toStdString();
            return false;
        }
        IDirectSound* ds = m_device->DirectSound();
        DSBUFFERDESC primary{20, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr};
        hr = ds->CreateSoundBuffer(&primary, &m_primary, nullptr);
        if (hr == DS_OK)
            hr = m_primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&m_listener));
        if (hr != DS_OK) {
            error = Tr("The sound layer refused the listener: %1").arg(GetErrorName(hr)).toStdString();
            return false;
        }
        // As the program's listener is made, then placed.
        m_listener->SetDopplerFactor(1.0f, DS3D_IMMEDIATE);
        m_listener->SetDistanceFactor(1.0f, DS3D_IMMEDIATE);
        m_listener->SetRolloffFactor(1.0f, DS3D_IMMEDIATE);
        PlaceListener(m_listener);

        WaveInfo info;
        BYTE* samples = CAudioSource::ReadWaveFile(soundFile.c_str(), &info, WAVE_MAX_DATA_BYTES);
        if (!samples && info.dwDataSize > WAVE_MAX_DATA_BYTES) {
            // Refused from its head, as the program refuses it: its samples are never read.
            error = Tr("The sound %1 is too long for one sound buffer").arg(Q(soundFile)).toStdString();
            return false;
        }
        if (!samples) {
            error = Tr("The sound %1 could not be loaded").arg(Q(soundFile)).toStdString();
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
            error = Tr("The sound %1 is refused by the sound layer: %2")
                        .arg(Q(soundFile))
                        .arg(GetErrorName(hr))
                        .toStdString();
            return false;
        }
        m_buffer3D->SetMode(DS3DMODE_NORMAL, DS3D_IMMEDIATE);
        m_buffer3D->SetConeOutsideVolume(1, DS3D_IMMEDIATE);
        m_buffer3D->SetMinDistance(0.0f, DS3D_IMMEDIATE);
        m_buffer3D->SetMaxDistance(s.maxDistance, DS3D_IMMEDIATE);
        return true;
    }

    void Place(double x, double y, double z) {
        m_buffer3D->SetPosition(float(x), float(y), float(z), DS3D_IMMEDIATE);
    }
    // Looping from its start, as LoadSound starts it.
    bool Start() { return m_buffer->Play(0, 0, DSBPLAY_LOOPING) == DS_OK; }
    void Render(float* out, int frames) { m_device->Render(out, frames); }

private:
    std::unique_ptr<sound::OfflineDevice> m_device;
    IDirectSoundBuffer* m_primary = nullptr;
    IDirectSound3DListener* m_listener = nullptr;
    IDirectSoundBuffer* m_buffer = nullptr;
    IDirectSound3DBuffer* m_buffer3D = nullptr;
};

// Renders sample after sample, handing each to `sink`; false when stopped or failed.
bool Run(const BouncePath& path, const BounceSettings& s, std::string& error, const Progress& progress,
         const std::function<bool(const float*, int)>& sink) {
    error.clear();
    if (path.samples.empty()) {
        error = Tr("The path has no samples").toStdString();
        return false;
    }
    Mixer mixer;
    if (!mixer.Open(path.sound, s, error))
        return false;
    const int frames = int(FramesPerSample(s.rate));
    const int chunk = frames / kUpdatesPerSample;
    const int64_t total = BounceFrames(path, s.rate);
    std::vector<float> block(size_t(frames) * 2);
    const PathSample& first = path.samples.front();
    mixer.Place(first.x, first.y, first.z);
    if (!mixer.Start()) {
        error = Tr("The sound %1 could not be started").arg(Q(path.sound)).toStdString();
        return false;
    }
    for (size_t i = 0; i < path.samples.size(); ++i) {
        if (progress && !progress(int64_t(i) * frames, total))
            return false;
        const PathSample& from = path.samples[i];
        const PathSample& to = i + 1 < path.samples.size() ? path.samples[i + 1] : from;
        for (int k = 0; k < kUpdatesPerSample; ++k) {
            if (s.step) {
                if (k == 0)
                    mixer.Place(from.x, from.y, from.z);
            } else {
                // Each short step aims where the glide is at its end; the mixer fades across it.
                double at[3];
                Lerp(from, to, double(k + 1) / kUpdatesPerSample, at);
                mixer.Place(at[0], at[1], at[2]);
            }
            mixer.Render(block.data() + size_t(k) * chunk * 2, chunk);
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
    for (size_t i = 0; i < n; ++i) {
        const float v = std::clamp(in[i], -1.0f, 1.0f) * 32767.0f;
        const int16_t s = int16_t(int(v + (v < 0 ? -0.5f : 0.5f)));
        out[2 * i] = char(s & 0xFF);
        out[2 * i + 1] = char((s >> 8) & 0xFF);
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
    return int64_t(rate) * SAMPLE_MS / 1000;
}

int64_t BounceFrames(const BouncePath& path, int rate) {
    return int64_t(path.samples.size()) * FramesPerSample(rate);
}

bool ReadBouncePath(const std::string& file, BouncePath& path, std::string& error, PathProblem* problem) {
    path = {};
    PathProblem none;
    PathProblem& why = problem ? *problem : none;
    why = PathProblem::Unreadable;
    std::string bytes;
    if (!ReadWhole(file, bytes, error))
        return false;
    const win::ProfileDocument doc = win::ProfileDocument::Parse(bytes);
    // The samples as PLAY reads them: at most 254 characters of a value, to the first missing or
    // empty one.
    for (int i = 0;; ++i) {
        const auto value = doc.Get(A3D_SECTION_POSITIONS, SampleKey(i));
        if (!value || value->empty())
            break;
        path.samples.push_back(ParseSample(value->substr(0, A3D_VALUE_BUFFER - 1)));
    }
    const auto sound = doc.Get(A3D_SECTION_PATHNAME, A3D_KEY_PATHNAME);
    if (!sound) {
        why = PathProblem::NoSound;
        error = Tr("%1 names no sound: it has no [PathName] entry PN").arg(Q(file)).toStdString();
        return false;
    }
    path.sound = std::string(sound->substr(0, A3D_VALUE_BUFFER - 1));
    if (path.samples.empty()) {
        why = PathProblem::NoSamples;
        error = Tr("%1 holds no recorded positions (no REC00 under [A3dRecPos])").arg(Q(file)).toStdString();
        return false;
    }
    why = PathProblem::None;
    return true;
}

bool MixPath(const BouncePath& path, const BounceSettings& settings, std::vector<float>& frames,
             std::string& error, const Progress& progress) {
    frames.clear();
    frames.reserve(size_t(BounceFrames(path, settings.rate)) * 2);
    return Run(path, settings, error, progress, [&](const float* block, int n) {
        frames.insert(frames.end(), block, block + size_t(n) * 2);
        return true;
    });
}

BounceResult Bounce(const BounceRequest& r, const Progress& progress) {
    BounceResult result;
    BouncePath path;
    PathProblem problem;
    if (!ReadBouncePath(r.pathFile, path, result.error, &problem) &&
        !(problem == PathProblem::NoSound && !r.sound.empty() && !path.samples.empty()))
        return result;
    result.error.clear();
    if (!r.sound.empty())
        path.sound = r.sound;
    // Another speed is the path retimed to new 50 ms samples, bounced as any path is.
    if (!pathplay::IsSpeed(r.speed)) {
        result.error = Tr("The speed %1 is none of 0.5, 1 and 2").arg(r.speed).toStdString();
        return result;
    }
    path.samples = pathplay::Retime(path.samples, r.speed);
    if (r.output.empty()) {
        result.error = Tr("No output file was named").toStdString();
        return result;
    }
    if (SameFile(r.output, r.pathFile)) {
        result.error = Tr("The output %1 is the path file itself").arg(Q(r.output)).toStdString();
        return result;
    }
    if (SameFile(r.output, path.sound)) {
        result.error = Tr("The output %1 is the path's sound itself").arg(Q(r.output)).toStdString();
        return result;
    }
    const int64_t frames = BounceFrames(path, r.settings.rate);
    if (frames * (r.floatSamples ? 8 : 4) > int64_t(0xFFFFFFFFu) - 64) {
        result.error = Tr("The path is too long for a WAV file").toStdString();
        return result;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(r.output, ec)) {
        result.error = Tr("Cannot write %1: it is a folder").arg(Q(r.output)).toStdString();
        return result;
    }
    // Written beside the chosen name and renamed over it only when whole.
    QSaveFile out(Q(r.output));
    if (!out.open(QIODevice::WriteOnly)) {
        result.error = Tr("Cannot write %1: %2").arg(Q(r.output), out.errorString()).toStdString();
        return result;
    }
    const std::string head = WaveHead(r.settings.rate, r.floatSamples, frames);
    bool written = out.write(head.data(), qint64(head.size())) == qint64(head.size());
    std::string bytes;
    std::string mixError;
    const bool mixed = written && Run(path, r.settings, mixError, progress, [&](const float* block, int n) {
                           if (r.floatSamples)
                               ToFloat32(block, size_t(n) * 2, bytes);
                           else
                               ToPcm16(block, size_t(n) * 2, bytes);
                           written = out.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
                           return written;
                       });
    if (!mixed || !written) {
        out.cancelWriting();
        if (!written)
            result.error = Tr("Cannot write %1: %2").arg(Q(r.output), out.errorString()).toStdString();
        else
            result.error = mixError;
        result.cancelled = result.error.empty();
        return result;
    }
    if (r.floatSamples) {
        const std::string fact = FactChunk(frames);
        if (out.write(fact.data(), qint64(fact.size())) != qint64(fact.size())) {
            out.cancelWriting();
            result.error = Tr("Cannot write %1: %2").arg(Q(r.output), out.errorString()).toStdString();
            return result;
        }
    }
    if (!out.commit()) {
        result.error = Tr("Cannot write %1: %2").arg(Q(r.output), out.errorString()).toStdString();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace render
