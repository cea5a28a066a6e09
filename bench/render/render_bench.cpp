// The bounce of a 60-second path (1,200 samples) for headphones, beside OpenAL Soft alone mixing
// the same 60 s of one static source through its loopback device, measured in the same run.

#include "render/Bounce.h"
#include "testenv.h"
#include "wavfixture.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kSamples = 1200;

std::vector<int16_t> Tone() {
    std::vector<int16_t> s(kRate);
    for (int i = 0; i < kRate; ++i)
        s[i] = int16_t(12000 * std::sin(2 * M_PI * 440.0 * i / kRate));
    return s;
}

// The baseline: one looping source at a fixed place on an HRTF loopback device, nothing else.
double StaticLoopbackMs() {
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ALCdevice* dev = open(nullptr);
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            kRate,
                            ALC_HRTF_SOFT,
                            ALC_TRUE,
                            0};
    ALCcontext* ctx = alcCreateContext(dev, attrs);
    alcMakeContextCurrent(ctx);
    const std::vector<int16_t> tone = Tone();
    ALuint buffer, source;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, tone.data(), ALsizei(tone.size() * 2), kRate);
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    alSourcei(source, AL_LOOPING, AL_TRUE);
    alSource3f(source, AL_POSITION, 10, 0, -10);
    alSourcePlay(source);
    std::vector<float> out(4800 * 2);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 60 * kRate / 4800; ++i)
        render(dev, out.data(), 4800);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(out.data());
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(ctx);
    alcCloseDevice(dev);
    return ms;
}

// The whole bounce as the command line runs it: path and sound read, mixed, written to a file.
void BM_Bounce60sHeadphones(benchmark::State& state) {
    const std::vector<int16_t> tone = Tone();
    std::string samples(reinterpret_cast<const char*>(tone.data()), tone.size() * 2);
    const std::string wav = wavfixture::Write(
        "bench-tone.wav", wavfixture::PcmHead(1, kRate, 16, uint32_t(samples.size())) + samples);
    std::string text = "[PathName]\r\nPN=" + wav + "\r\n[A3dRecPos]\r\n";
    for (int i = 0; i < kSamples; ++i) {
        const double t = 2 * M_PI * i / kSamples;
        text +=
            SampleKey(i) + "=" +
            FormatSample(int(std::lrint(40 * std::sin(t))), i % 20 - 10, int(std::lrint(40 * std::cos(t)))) +
            "\r\n";
    }
    render::BounceRequest r;
    r.pathFile = testenv::Root() + "/bench-path.a3d";
    testenv::WriteFile(r.pathFile, text);
    r.output = testenv::Root() + "/bench-out.wav";
    r.settings.output = sound::OutputMode::Headphones;
    // Bounce and baseline by turns, so a busy machine weighs on both alike; medians of the pairs.
    std::vector<double> bounce, baseline;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const render::BounceResult result = render::Bounce(r);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!result.ok) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        state.SetIterationTime(ms / 1000);
        bounce.push_back(ms);
        baseline.push_back(StaticLoopbackMs());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double b = median(bounce), base = median(baseline);
    state.counters["bounce_ms"] = b;
    state.counters["baseline_ms"] = base;
    state.counters["ratio"] = b / base;
    std::fprintf(stderr, "bounce %.1f ms, static loopback %.1f ms, ratio %.2f (medians of %zu)\n", b, base,
                 b / base, bounce.size());
}
BENCHMARK(BM_Bounce60sHeadphones)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
