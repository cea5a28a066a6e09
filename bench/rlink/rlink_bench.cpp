// From a position change handed to the link to the update a second client of the renderer
// reads, over loopback with a real ssr-binaural; and the renderer's own share of it, measured
// as a request written by the watching client straight to the renderer.

#include "rlink/RendererLink.h"
#include "floodfixture.h"
#include "ssrfixture.h"
#include "testenv.h"
#include "wavfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kMoves = 200;

struct QuietSink : rlink::ILinkSink {
    void OnRendererMoved(int, int) override {}
    void OnLinkStateChanged(rlink::LinkState, const std::string&) override {}
    void OnLinkFailed(const std::string& message) override { failure = message; }
    std::string failure;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(q * v.size()))];
}

// The time until the watcher has read a position update for `id` at x, from `since` (ns).
double WaitForMove(ssrtest::Watcher& w, int id, double x, size_t from, qint64 since) {
    double ms = -1;
    ssrtest::WaitUntil(
        [&] {
            for (size_t i = from; i < w.moves.size(); ++i)
                if (w.moves[i].id == id && rlink::SamePlace({w.moves[i].at.x, 0}, {x, 0})) {
                    ms = (w.moves[i].ns - since) / 1e6;
                    return true;
                }
            return false;
        },
        2000);
    return ms;
}

void BM_PositionToRendererUpdate(benchmark::State& state) {
    ssrtest::Renderer renderer;
    std::string why;
    if (!renderer.Start(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    ssrtest::Watcher watcher;
    if (!watcher.Connect(renderer.Port(), &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const std::string wave = wavfixture::Write("bench.wav", wavfixture::ToneFile(44100, 1, 44100));
    QuietSink sink;
    rlink::RendererLink link(sink);
    rlink::LinkSettings settings;
    settings.port = renderer.Port();
    link.Open(settings, wave, 0, 0, 0);
    if (!ssrtest::WaitUntil([&] { return link.SourceId() > 0 || !sink.failure.empty(); }, 5000) ||
        !ssrtest::WaitUntil([&] { return watcher.IdOf(link.SourceName()) == link.SourceId(); }, 2000)) {
        state.SkipWithError(("the link did not come up: " + sink.failure).c_str());
        return;
    }
    // A source of the watcher's own, for the renderer's share.
    watcher.Send(QByteArray("<request><source new=\"true\" name=\"bench-watcher\" file=\"") + wave.c_str() +
                 "\"><position x=\"0\" y=\"1\"/></source></request>");
    ssrtest::WaitUntil([&] { return watcher.IdOf("bench-watcher") > 0; }, 2000);
    const int own = watcher.IdOf("bench-watcher");
    const int id = link.SourceId();

    std::vector<double> total, renderer_only;
    for (auto _ : state) {
        total.clear();
        renderer_only.clear();
        for (int i = 0; i < kMoves; ++i) {
            // Moves are spaced past the coalescing window, so each one is sent at once.
            ssrtest::WaitUntil([] { return false; }, rlink::RendererLink::kCoalesceMs + 2);
            const int x = (i % 2 ? 1 : -1) * (1 + i % 59);
            size_t from = watcher.moves.size();
            qint64 t0 = watcher.clock.nsecsElapsed();
            link.SetSourcePosition(x, 0, 0);
            const double ms =
                WaitForMove(watcher, id, rlink::ToPlane(x, 0, settings.metresPerUnit).x, from, t0);
            if (ms < 0) {
                state.SkipWithError("an update did not arrive");
                return;
            }
            total.push_back(ms);

            const double rx = x * 0.01;
            from = watcher.moves.size();
            t0 = watcher.clock.nsecsElapsed();
            watcher.Send(QByteArray("<request><source id=\"") + QByteArray::number(own) +
                         "\"><position x=\"" + QByteArray::number(rx) + "\" y=\"1\"/></source></request>");
            renderer_only.push_back(WaitForMove(watcher, own, rx, from, t0));
        }
        state.SetIterationTime(Median(total) / 1e3);
    }
    state.counters["median_ms"] = Median(total);
    state.counters["p90_ms"] = Quantile(total, 0.9);
    state.counters["worst_ms"] = *std::max_element(total.begin(), total.end());
    state.counters["renderer_median_ms"] = Median(renderer_only);
    link.Close();
}
BENCHMARK(BM_PositionToRendererUpdate)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The window's answer time while a renderer floods it with 10,000 updates a second: the longest
// gap between the ticks of a 10 ms timer on the link's thread (the window's), against the 50 ms
// a window may take to answer.
void BM_AnswerTimeUnderAFlood(benchmark::State& state) {
    constexpr int kPerSecond = 10000, kMs = 3000;
    qint64 longest = 0;
    int moves = 0;
    for (auto _ : state) {
        ssrtest::FloodingRenderer flood(kPerSecond, kMs);
        struct Counting : QuietSink {
            int* moves;
            void OnRendererMoved(int, int) override { ++*moves; }
        } counting;
        counting.moves = &moves;
        rlink::RendererLink counted(counting);
        rlink::LinkSettings settings;
        settings.host = "127.0.0.1";
        settings.port = flood.Port();
        settings.sourceId = 1;
        counted.Open(settings, {}, 0, 0, 0);
        if (!ssrtest::WaitUntil([&] { return counted.SourceId() == 1; }, 5000)) {
            state.SkipWithError(("the link did not come up: " + counting.failure).c_str());
            return;
        }
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        tick.start(10);
        ssrtest::WaitUntil([&] { return flood.Done(); }, kMs + 10000);
        state.SetIterationTime(clock.elapsed() / 1e3);
        counted.Close();
    }
    state.counters["longest_gap_ms"] = double(longest);
    state.counters["target_ms"] = 50;
    state.counters["moves_delivered"] = moves;
    state.counters["updates_sent"] = double(kPerSecond) * kMs / 1000;
}
BENCHMARK(BM_AnswerTimeUnderAFlood)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
