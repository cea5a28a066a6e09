// One recording tick and one playback tick against work files of a short and a long path: the
// long path must cost about the same per tick (target: less than twice the short one).

#include "testenv.h"
#include "recording/WorkFile.h"
#include "win/files.h"
#include "win/profile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

std::string PathBytes(int samples) {
    std::string bytes = "[PathName]\r\nPN=/snd/walk.wav\r\n[A3dRecPos]\r\n";
    for (int i = 0; i < samples; ++i)
        bytes += SampleKey(i) + "=" + FormatSample(i % 121 - 60, i % 61, -(i % 13)) + "\r\n";
    return bytes;
}

// A work file of `samples` samples, parsed once so the ticks measure the steady state.
std::string FreshWorkFile(int samples) {
    const std::string file = testenv::Root() + "/a3dsave-" + std::to_string(samples) + ".tmp";
    win::WriteFileAtomically(file, PathBytes(samples));
    ReadSample(file, 0);
    return file;
}

void BM_RecordTick(benchmark::State& state) {
    const int samples = static_cast<int>(state.range(0));
    std::string file = FreshWorkFile(samples);
    int index = samples;
    for (auto _ : state) {
        if (index == samples + 500) { // keep the path at its nominal length
            state.PauseTiming();
            file = FreshWorkFile(samples);
            index = samples;
            state.ResumeTiming();
        }
        if (!WriteSample(file, index, FormatSample(index % 121 - 60, 12, 60)))
            state.SkipWithError("write failed");
        ++index;
    }
}

void BM_PlayTick(benchmark::State& state) {
    const int samples = static_cast<int>(state.range(0));
    const std::string file = FreshWorkFile(samples);
    int index = 0;
    int sum = 0;
    for (auto _ : state) {
        const PathSample s = ParseSample(ReadSample(file, index));
        sum += s.x + s.y + s.z;
        index = (index + 1) % samples;
    }
    benchmark::DoNotOptimize(sum);
}

} // namespace

BENCHMARK(BM_RecordTick)->Arg(100)->Arg(100000);
BENCHMARK(BM_PlayTick)->Arg(100)->Arg(100000);
BENCHMARK_MAIN();
