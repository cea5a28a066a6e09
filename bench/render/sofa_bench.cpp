// A listener's own SOFA data set: its first conversion, a second choice of the same file (found in
// the cache, the live device reset onto it), and a 60-second bounce for headphones with it.

#include "render/Bounce.h"
#include "sound/dsound.h"
#include "sound/headdata.h"
#include "sound/testing.h"
#include "testenv.h"
#include "wavfixture.h"

#include <QDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr const char* kKemar = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";
constexpr int kRate = 48000;

// The cache in the run's private folder, not the user's.
void PrivateCache() {
    setenv("XDG_CACHE_HOME", (testenv::Root() + "/cache").c_str(), 1);
}

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Read, checked, split and written at 48 kHz, from an empty cache each time.
void BM_SofaConversion(benchmark::State& state) {
    PrivateCache();
    for (auto _ : state) {
        QDir(QString::fromStdString(sound::HeadDataCacheDir())).removeRecursively();
        sound::PreparedHeadData prepared;
        std::string error;
        const auto t0 = std::chrono::steady_clock::now();
        if (!sound::PrepareHeadData(kKemar, kRate, prepared, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(Ms(t0) / 1000);
    }
}
BENCHMARK(BM_SofaConversion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same file chosen again for a playing device: found in the cache and the device reset.
void BM_SofaSecondChoice(benchmark::State& state) {
    PrivateCache();
    sound::testing::Loopback loop(kRate);
    IDirectSound* ds = nullptr;
    if (A3dCreate(nullptr, &ds, nullptr) != DS_OK) {
        state.SkipWithError("no loopback device");
        return;
    }
    sound::SetOutputMode(sound::OutputMode::Headphones);
    sound::SetHeadData(kKemar);
    for (auto _ : state) {
        sound::SetHeadData({});
        const auto t0 = std::chrono::steady_clock::now();
        const sound::HeadDataChoice chosen = sound::SetHeadData(kKemar);
        state.SetIterationTime(Ms(t0) / 1000);
        if (!chosen.ok) {
            state.SkipWithError(chosen.error.c_str());
            break;
        }
    }
    sound::SetHeadData({});
    ds->Release();
}
BENCHMARK(BM_SofaSecondChoice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A 60-second path around the listener bounced for headphones with the data set (converted
// before, as a second bounce finds it); with the argument 0, with the built-in data beside it.
void BM_Bounce60sSofa(benchmark::State& state) {
    PrivateCache();
    std::vector<int16_t> tone(kRate);
    for (int i = 0; i < kRate; ++i)
        tone[size_t(i)] = int16_t(12000 * std::sin(2 * M_PI * 440.0 * i / kRate));
    std::string samples(reinterpret_cast<const char*>(tone.data()), tone.size() * 2);
    const std::string wav = wavfixture::Write(
        "bench-sofa-tone.wav", wavfixture::PcmHead(1, kRate, 16, uint32_t(samples.size())) + samples);
    std::string text = "[PathName]\r\nPN=" + wav + "\r\n[A3dRecPos]\r\n";
    constexpr int kSamples = 1200;
    for (int i = 0; i < kSamples; ++i) {
        const double t = 2 * M_PI * i / kSamples;
        text +=
            SampleKey(i) + "=" +
            FormatSample(int(std::lrint(40 * std::sin(t))), i % 20 - 10, int(std::lrint(40 * std::cos(t)))) +
            "\r\n";
    }
    render::BounceRequest r;
    r.pathFile = testenv::Root() + "/bench-sofa-path.a3d";
    testenv::WriteFile(r.pathFile, text);
    r.output = testenv::Root() + "/bench-sofa-out.wav";
    r.settings.output = sound::OutputMode::Headphones;
    r.settings.hrtf = state.range(0) ? kKemar : "";
    sound::PreparedHeadData prepared;
    std::string error;
    sound::PrepareHeadData(kKemar, kRate, prepared, error);
    double worst = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const render::BounceResult result = render::Bounce(r);
        const double ms = Ms(t0);
        if (!result.ok) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        state.SetIterationTime(ms / 1000);
        worst = std::max(worst, ms);
    }
    state.counters["realtime_x_worst"] = 60000.0 / worst;
}
BENCHMARK(BM_Bounce60sSofa)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
