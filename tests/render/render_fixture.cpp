#include "render_fixture.h"

#include "stage/SoundFile.h"
#include "testenv.h"
#include "wavfixture.h"

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>

namespace renderfixture {

namespace {

std::string MonoWav(const std::string& name, const std::vector<int16_t>& s) {
    std::string bytes(s.size() * 2, '\0');
    std::memcpy(bytes.data(), s.data(), bytes.size());
    return wavfixture::Write(
        name, wavfixture::Riff("WAVE", wavfixture::Chunk("fmt ", wavfixture::Format(1, 1, 48000, 16)) +
                                           wavfixture::Chunk("data", bytes)));
}

void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

} // namespace

std::string ToneWav(const std::string& name) {
    std::vector<int16_t> s(48000);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(std::lrint(16000 * std::sin(2 * M_PI * 1000.0 * double(i) / 48000)));
    return MonoWav(name, s);
}

std::string NoiseWav(const std::string& name) {
    // Falling with frequency (one pole near 600 Hz), so the band above 4 kHz holds a minority
    // of the energy and a change in it shows in the ratio.
    std::vector<int16_t> s(48000);
    uint32_t x = 12345;
    double y = 0;
    for (auto& v : s) {
        x = x * 1664525u + 1013904223u;
        y += 0.07 * (double(int((x >> 16) & 0x7FFF) - 0x4000) - y);
        v = int16_t(std::lrint(y));
    }
    return MonoWav(name, s);
}

std::string PathFile(const std::string& name, const std::string& sound,
                     const std::vector<PathSample>& samples) {
    std::string text = "[PathName]\r\nPN=" + sound + "\r\n[A3dRecPos]\r\n";
    for (size_t i = 0; i < samples.size(); ++i)
        text += SampleKey(int(i)) + "=" + FormatSample(samples[i].x, samples[i].y, samples[i].z) + "\r\n";
    const std::string path = testenv::Root() + "/render/" + name;
    testenv::WriteFile(path, text);
    return path;
}

bool ReadBounced(const std::string& file, Bounced& out) {
    WaveInfo info;
    BYTE* data = stage::ReadWaveFile(file.c_str(), &info);
    if (!data)
        return false;
    out = {};
    out.rate = int(info.nSamplesPerSec);
    out.channels = info.nChannels;
    out.bits = info.wBitsPerSample;
    out.tag = info.wFormatTag;
    const size_t frames = info.nBlockAlign ? info.dwDataSize / info.nBlockAlign : 0;
    for (size_t i = 0; i < frames && out.channels == 2; ++i) {
        for (int c = 0; c < 2; ++c) {
            float v = 0;
            if (out.bits == 16) {
                int16_t s;
                std::memcpy(&s, data + i * 4 + size_t(c) * 2, 2);
                v = float(s) / 32767.0f;
            } else if (out.bits == 32) {
                std::memcpy(&v, data + i * 8 + size_t(c) * 4, 4);
            }
            (c == 0 ? out.left : out.right).push_back(v);
        }
    }
    std::free(data);
    return true;
}

double LevelDb(const std::vector<float>& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count && i < s.size(); ++i)
        sum += double(s[i]) * s[i];
    return 10 * std::log10(sum / double(count) + 1e-30);
}

double HighBandDb(const std::vector<float>& s, size_t from, size_t count, int rate, double hz) {
    constexpr size_t kBlock = 4096;
    double high = 0, all = 0;
    for (size_t at = from; at + kBlock <= from + count && at + kBlock <= s.size(); at += kBlock) {
        std::vector<std::complex<double>> a(kBlock);
        for (size_t i = 0; i < kBlock; ++i)
            a[i] = s[at + i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / kBlock));
        Fft(a);
        for (size_t k = 1; k < kBlock / 2; ++k) {
            const double e = std::norm(a[k]);
            all += e;
            if (double(k) * rate / kBlock >= hz)
                high += e;
        }
    }
    return 10 * std::log10(high / all);
}

} // namespace renderfixture
