// Position-to-ear latency on the loopback device, and reading a 100 MB WAV file with the
// program's reader beside libsndfile.

#include "testenv.h"
#include "wavfixture.h"
#include "audio/AudioSource.h"
#include "sound/dsound.h"
#include "sound/testing.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
// The mixing period the layer asks of an output device.
constexpr int kPeriod = 256;

struct LoopbackScene {
    sound::testing::Loopback loop{kRate};
    IDirectSound* ds = nullptr;
    IDirectSoundBuffer* buffer = nullptr;
    IDirectSound3DBuffer* buffer3D = nullptr;

    LoopbackScene() {
        A3dCreate(nullptr, &ds, nullptr);
        WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
        std::vector<int16_t> tone(kRate);
        for (int i = 0; i < kRate; ++i)
            tone[i] = int16_t(12000 * std::sin(2 * M_PI * 440.0 * i / kRate));
        DSBUFFERDESC d{20, 0xF2, DWORD(tone.size() * 2), 0, &f};
        ds->CreateSoundBuffer(&d, &buffer, nullptr);
        void *p1, *p2;
        DWORD n1, n2;
        buffer->Lock(0, d.dwBufferBytes, &p1, &n1, &p2, &n2, 0);
        std::memcpy(p1, tone.data(), n1);
        buffer->Unlock(p1, n1, p2, 0);
        buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&buffer3D));
        buffer->Play(0, 0, DSBPLAY_LOOPING);
    }
    ~LoopbackScene() {
        buffer3D->Release();
        buffer->Release();
        ds->Release();
    }
    // Left minus right energy of one period, normalised.
    double Balance() {
        std::vector<float> s = loop.Render(kPeriod);
        double l = 0, r = 0;
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            l += s[i] * s[i];
            r += s[i + 1] * s[i + 1];
        }
        return (l - r) / (l + r + 1e-12);
    }
};

// Audio time from SetPosition to the first period whose balance has swung to the other side.
void BM_PositionToEarLatency(benchmark::State& state) {
    LoopbackScene scene;
    double worstMs = 0, sumMs = 0;
    int n = 0;
    float x = 30;
    scene.buffer3D->SetPosition(x, 0, 0, DS3D_IMMEDIATE);
    for (int i = 0; i < 8; ++i)
        scene.Balance();
    for (auto _ : state) {
        x = -x;
        const auto t0 = std::chrono::steady_clock::now();
        scene.buffer3D->SetPosition(x, 0, 0, DS3D_IMMEDIATE);
        int periods = 0;
        while (true) {
            ++periods;
            const double b = scene.Balance();
            if ((x < 0 && b > 0.5) || (x > 0 && b < -0.5) || periods > 100)
                break;
        }
        const double wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // The change is heard at the latest by the end of the period that carries it.
        const double ms = 1000.0 * periods * kPeriod / kRate;
        worstMs = std::max(worstMs, ms);
        sumMs += ms;
        ++n;
        benchmark::DoNotOptimize(wallMs);
        for (int i = 0; i < 4; ++i)
            scene.Balance();
    }
    state.counters["period_ms"] = 1000.0 * kPeriod / kRate;
    state.counters["mean_latency_ms"] = n ? sumMs / n : 0;
    state.counters["worst_latency_ms"] = worstMs;
    // An output device adds the periods queued ahead of the one being mixed.
    state.counters["device_worst_ms"] = worstMs + 1000.0 * 2 * kPeriod / kRate;
}
BENCHMARK(BM_PositionToEarLatency)->Iterations(200);

const std::string& BigWav() {
    static const std::string path = [] {
        // In the run's own folder, which goes when the process ends.
        std::string p = testenv::Root() + "/big.wav";
        const uint32_t data = 100u * 1000 * 1000;
        std::ofstream f(p, std::ios::binary);
        f << wavfixture::PcmHead(2, 44100, 16, data);
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = char(i * 31);
        for (uint32_t left = data; left > 0;) {
            const uint32_t n = std::min<uint32_t>(left, uint32_t(block.size()));
            f.write(block.data(), n);
            left -= n;
        }
        return p;
    }();
    return path;
}

void BM_ReadWaveFile100MB(benchmark::State& state) {
    const std::string& path = BigWav();
    for (auto _ : state) {
        WaveInfo info;
        BYTE* block = CAudioSource::ReadWaveFile(path.c_str(), &info);
        benchmark::DoNotOptimize(block);
        if (!block || info.dwDataSize != 100u * 1000 * 1000)
            state.SkipWithError("read failed");
        std::free(block);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 100 * 1000 * 1000);
}
BENCHMARK(BM_ReadWaveFile100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// libsndfile reading the same samples as raw 16-bit frames into one block.
void BM_LibsndfileRead100MB(benchmark::State& state) {
    const std::string& path = BigWav();
    for (auto _ : state) {
        SF_INFO info{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        if (!f) {
            state.SkipWithError("sf_open failed");
            break;
        }
        const size_t samples = size_t(info.frames) * info.channels;
        auto* block = static_cast<short*>(std::malloc(samples * sizeof(short)));
        const sf_count_t got = sf_read_short(f, block, sf_count_t(samples));
        benchmark::DoNotOptimize(block);
        if (got != sf_count_t(samples))
            state.SkipWithError("short read");
        std::free(block);
        sf_close(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 100 * 1000 * 1000);
}
BENCHMARK(BM_LibsndfileRead100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
