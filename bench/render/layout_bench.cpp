// The bounce of a 60-second path (1,200 samples) in 7.1 and in third-order AmbiX, written to a
// file as the command line writes it: how many times faster than real time. The file goes to a
// memory file system where there is one, so the figure is the bounce's and not the disk's (the
// commit's flush of 46 or 92 MB to a shared virtual disk alone takes longer than the mixing); one
// more bounce to the disk is reported beside it.

#include "render/Bounce.h"
#include "testenv.h"
#include "wavfixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kSamples = 1200;
constexpr double kPathMs = kSamples * 50.0;

render::BounceRequest CirclingPath() {
    std::vector<int16_t> tone(kRate);
    for (int i = 0; i < kRate; ++i)
        tone[size_t(i)] = int16_t(12000 * std::sin(2 * M_PI * 440.0 * i / kRate));
    const std::string samples(reinterpret_cast<const char*>(tone.data()), tone.size() * 2);
    const std::string wav = wavfixture::Write(
        "layout-bench-tone.wav", wavfixture::PcmHead(1, kRate, 16, uint32_t(samples.size())) + samples);
    std::string text = "[PathName]\r\nPN=" + wav + "\r\n[A3dRecPos]\r\n";
    for (int i = 0; i < kSamples; ++i) {
        const double t = 2 * M_PI * i / kSamples;
        text +=
            SampleKey(i) + "=" +
            FormatSample(int(std::lrint(40 * std::sin(t))), i % 20 - 10, int(std::lrint(40 * std::cos(t)))) +
            "\r\n";
    }
    render::BounceRequest r;
    r.pathFile = testenv::Root() + "/layout-bench-path.a3d";
    testenv::WriteFile(r.pathFile, text);
    r.output = testenv::Root() + "/layout-bench-out.wav";
    return r;
}

// A folder on /dev/shm, removed with the process; the test folder where there is none.
std::string MemoryFolder() {
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/quorvel-bench-XXXXXX")
                                 : QString::fromStdString(testenv::Root() + "/m-XXXXXX"));
    return dir.path().toStdString();
}

double BounceMs(const render::BounceRequest& r, std::string& error) {
    const auto t0 = std::chrono::steady_clock::now();
    const render::BounceResult result = render::Bounce(r);
    error = result.ok ? "" : result.error;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BounceIn(benchmark::State& state, render::Layout layout) {
    render::BounceRequest r = CirclingPath();
    r.settings.layout = layout;
    const std::string onDisk = r.output;
    r.output = MemoryFolder() + "/out.wav";
    std::vector<double> took;
    std::string error;
    for (auto _ : state) {
        const double ms = BounceMs(r, error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(ms / 1000);
        took.push_back(ms);
    }
    QFile::remove(QString::fromStdString(r.output));
    r.output = onDisk;
    const double diskMs = BounceMs(r, error);
    QFile::remove(QString::fromStdString(onDisk));
    std::sort(took.begin(), took.end());
    const double median = took[took.size() / 2];
    state.counters["bounce_ms"] = median;
    state.counters["realtime_x"] = kPathMs / median;
    state.counters["disk_ms"] = diskMs;
    std::fprintf(stderr, "%s: %.1f ms for 60 s, %.0fx real time (median of %zu); %.1f ms to the disk\n",
                 render::InfoOf(layout).name, median, kPathMs / median, took.size(), diskMs);
}

void BM_Bounce60s71(benchmark::State& state) {
    BounceIn(state, render::Layout::Surround71);
}
BENCHMARK(BM_Bounce60s71)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Bounce60sAmbiX3(benchmark::State& state) {
    BounceIn(state, render::Layout::AmbiX3);
}
BENCHMARK(BM_Bounce60sAmbiX3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
