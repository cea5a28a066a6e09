// Memory while a sound that libsndfile decodes is read: the peak above what the process held
// before, against the decoded size the sound buffer gets. Each read runs in a child process of its
// own, whose peak starts where its memory stands.

#include "stage/SoundFile.h"
#include "testenv.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    return -1;
}

// 60 s of a tone through libsndfile in `format`.
std::string Sound(const std::string& name, int format, int channels) {
    const std::string path = testenv::Root() + "/" + name;
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return {};
    std::vector<float> block(4800 * size_t(channels));
    for (int part = 0; part < 600; ++part) {
        for (size_t i = 0; i < 4800; ++i)
            for (int c = 0; c < channels; ++c)
                block[i * size_t(channels) + size_t(c)] =
                    float(0.5 * std::sin(2 * M_PI * 440 * double(part * 4800 + int(i)) / 48000));
        sf_writef_float(f, block.data(), 4800);
    }
    sf_close(f);
    return path;
}

// The child's peak above its memory before the read, in kB, and the decoded size; -1 on failure.
bool PeakOfRead(const std::string& path, long& peakKb, long& decodedKb) {
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The peak starts again from what the process holds now.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = StatusKb("VmHWM");
        WaveInfo info;
        BYTE* block = ReadSoundFile(path.c_str(), &info);
        const long after = StatusKb("VmHWM");
        const long result[2] = {block ? after - before : -1, long(info.dwDataSize / 1024)};
        std::free(block);
        const bool ok = write(fds[1], result, sizeof result) == ssize_t(sizeof result);
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    long result[2] = {-1, 0};
    const bool got = read(fds[0], result, sizeof result) == ssize_t(sizeof result);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    peakKb = result[0];
    decodedKb = result[1];
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0 && peakKb >= 0 && decodedKb > 0;
}

void DecodePeak(benchmark::State& state, const std::string& path) {
    double worst = 0;
    for (auto _ : state) {
        long peakKb = 0, decodedKb = 0;
        if (path.empty() || !PeakOfRead(path, peakKb, decodedKb)) {
            state.SkipWithError("the sound could not be read");
            return;
        }
        worst = std::max(worst, double(peakKb) / double(decodedKb));
        state.counters["decoded_MB"] = double(decodedKb) / 1024;
    }
    state.counters["peak_per_decoded"] = worst;
}

// Stereo 24-bit FLAC: 11 MB decoded.
void BM_DecodePeakFlac60s(benchmark::State& state) {
    static const std::string path = Sound("decode-bench.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2);
    DecodePeak(state, path);
}
BENCHMARK(BM_DecodePeakFlac60s)->Iterations(3)->Unit(benchmark::kMillisecond);

// Six channels of 32-bit float, mixed to one: a 69 MB file, 5.5 MB decoded.
void BM_DecodePeakSixChannelFloat60s(benchmark::State& state) {
    static const std::string path = Sound("decode-bench.wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 6);
    DecodePeak(state, path);
}
BENCHMARK(BM_DecodePeakSixChannelFloat60s)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
