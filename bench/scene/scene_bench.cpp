// One drag step (mouse move -> SetSourcePosition -> synchronous repaint of the view, with the
// real pads, read-outs and switches updated) and one full paint of the main dialog.
// Targets: drag step median under 1 ms, full paint under 2 ms.

#include "hosted_controls.h"
#include "app/QuorvelDlg.h"
#include "app/ControlWrappers.h"
#include "ole/create.h"
#include "rm/d3drm.h"
#include "sound/testing.h"
#include "ui/prompt.h"
#include "ui/testing.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// The dialog as the user has it once a sound is open: scene set up, marker at the origin.
struct OpenDialog {
    ui::ScriptedPrompts prompts;
    CQuorvelDlg dlg;
    bool ok = false;

    OpenDialog() {
        ui::SetPromptService(&prompts);
        if (!maindialog::Open(dlg))
            return;
        dlg.Invalidate(false);
        dlg.UpdateWindow();
        dlg.CreateMarker();
        dlg.SetSourcePosition(0, 0, 0);
        for (const ui::MessageBoxRequest& m : prompts.messages)
            std::fprintf(stderr, "message: %s\n", m.text.c_str());
        ok = prompts.messages.empty() && dlg.m_pViewport && dlg.m_pMarkerMesh;
    }
    ~OpenDialog() {
        maindialog::Close(dlg);
        ui::SetPromptService(nullptr);
    }
    QPoint MarkerPixel() {
        D3DVECTOR p;
        dlg.m_pMarkerFrame->GetPosition(dlg.m_pScene, &p);
        D3DRMVECTOR4D s;
        dlg.m_pViewport->Transform(&s, &p);
        return {qRound(s.x / s.w), qRound(s.y / s.w)};
    }
    void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held) {
        QWidget* w = dlg.Widget();
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

void BM_DragStep(benchmark::State& state) {
    OpenDialog open;
    if (!open.ok) {
        state.SkipWithError("the dialog could not be set up");
        return;
    }
    const QPoint start = open.MarkerPixel();
    open.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, start, Qt::LeftButton);
    if (!open.dlg.m_bLeftDrag) {
        state.SkipWithError("the press did not pick the marker");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        // Back and forth across a few pixels, so every step really moves the marker.
        const int dx = (step++ % 8) < 4 ? 1 : -1;
        const QPoint at(open.dlg.m_nLastX + dx, open.dlg.m_nLastY);
        open.Mouse(QEvent::MouseMove, Qt::NoButton, at, Qt::LeftButton);
    }
    open.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, start, Qt::NoButton);
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FullPaint(benchmark::State& state) {
    OpenDialog open;
    if (!open.ok) {
        state.SkipWithError("the dialog could not be set up");
        return;
    }
    for (auto _ : state) {
        open.dlg.Invalidate(false);
        open.dlg.UpdateWindow();
    }
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    return benchsupport::RunWithTheRealControls(argc, argv);
}
