// The path drawn in the view, in process with the real controls, on a path of an hour (72,000
// samples) that sweeps the whole room: drawing it whole, and one playback tick and one drag step
// with it shown and with it hidden (targets: each at most 2 ms more when shown).

#include "hosted_controls.h"
#include "app/QuorvelDlg.h"
#include "recording/WorkFile.h"
#include "rm/d3drm.h"
#include "sound/testing.h"
#include "ui/prompt.h"
#include "ui/testing.h"
#include "win/files.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kSamples = 72000;

// An hour of movement through the whole room: every sample somewhere else.
std::string SweepingPath() {
    std::string bytes = "[PathName]\r\nPN=/snd/walk.wav\r\n[A3dRecPos]\r\n";
    for (int i = 0; i < kSamples; ++i)
        bytes += SampleKey(i) + "=" + FormatSample(i % 121 - 60, i % 61 - 30, -(i % 13)) + "\r\n";
    return bytes;
}

// The dialog with the path loaded as LOAD A3D leaves it, the path shown or hidden.
struct PathDialog {
    ui::ScriptedPrompts prompts;
    CQuorvelDlg dlg;
    bool ok = false;

    explicit PathDialog(bool shown) {
        ui::SetPromptService(&prompts);
        if (!maindialog::Open(dlg))
            return;
        dlg.Invalidate(false);
        dlg.UpdateWindow();
        dlg.CreateMarker();
        dlg.SetSourcePosition(0, 0, 0);
        win::WriteFileAtomically(dlg.WorkFilePath(), SweepingPath());
        if (dlg.m_bShowPath != shown)
            dlg.OnPathCommand(IDM_SHOW_PATH);
        dlg.ReloadPath();
        ok = dlg.m_pViewport && dlg.m_vPath.size() == size_t(kSamples);
    }
    ~PathDialog() {
        dlg.KillTimer(TIMER_PLAY);
        maindialog::Close(dlg);
        ui::SetPromptService(nullptr);
    }
    void WaitUntilDrawn() {
        while (!dlg.PathDrawnWhole())
            QApplication::processEvents();
        QApplication::processEvents();
    }
};

void BM_DrawWholePath(benchmark::State& state) {
    PathDialog open(true);
    if (!open.ok) {
        state.SkipWithError("the dialog could not be set up");
        return;
    }
    int paints = 0;
    for (auto _ : state) {
        // As after a new path: drawn again from its start.
        ++open.dlg.m_nPathVersion;
        open.dlg.PathChanged();
        while (!open.dlg.PathDrawnWhole()) {
            QApplication::processEvents();
            ++paints;
        }
    }
    state.counters["paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawWholePath)->Unit(benchmark::kMillisecond)->Iterations(3);

// One tick of PLAY with every repaint it causes; Arg 1: the path shown, 0: hidden.
void BM_PlayTickOverPath(benchmark::State& state) {
    PathDialog open(state.range(0) != 0);
    if (!open.ok) {
        state.SkipWithError("the dialog could not be set up");
        return;
    }
    CQuorvelDlg& dlg = open.dlg;
    dlg.OnClickPlay();
    dlg.KillTimer(TIMER_PLAY); // the benchmark is the timer
    open.WaitUntilDrawn();
    for (auto _ : state) {
        if (dlg.m_nRecIndex >= kSamples - 1)
            dlg.m_nRecIndex = 0;
        dlg.OnTimer(TIMER_PLAY);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_PlayTickOverPath)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// One drag step over the path; Arg 1: the path shown, 0: hidden.
void BM_DragStepOverPath(benchmark::State& state) {
    PathDialog open(state.range(0) != 0);
    if (!open.ok) {
        state.SkipWithError("the dialog could not be set up");
        return;
    }
    open.WaitUntilDrawn();
    CQuorvelDlg& dlg = open.dlg;
    D3DVECTOR p;
    dlg.m_pMarkerFrame->GetPosition(dlg.m_pScene, &p);
    D3DRMVECTOR4D s;
    dlg.m_pViewport->Transform(&s, &p);
    const QPoint start(qRound(s.x / s.w), qRound(s.y / s.w));
    QWidget* w = dlg.Widget();
    const auto mouse = [&](QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, start, Qt::LeftButton);
    if (!dlg.m_bLeftDrag) {
        state.SkipWithError("the press did not pick the marker");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        const int dx = (step++ % 8) < 4 ? 1 : -1;
        mouse(QEvent::MouseMove, Qt::NoButton, QPoint(dlg.m_nLastX + dx, dlg.m_nLastY), Qt::LeftButton);
    }
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, start, Qt::NoButton);
}
BENCHMARK(BM_DragStepOverPath)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    return benchsupport::RunWithTheRealControls(argc, argv);
}
