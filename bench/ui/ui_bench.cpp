// A drag repaints the 300 x 300 view many times a second: InvalidateRect + UpdateWindow must paint
// into the surface and show it cheaply. The dialog is the main dialog's size, with one copy of a
// 300 x 300 picture per paint, as the view's paint does.

#include "ui/gdi.h"
#include "ui/resource.h"
#include "ui/wnd.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

class ViewDlg : public CDialog {
public:
    ViewDlg() : CDialog(1) {
        QImage view(300, 300, QImage::Format_RGB32);
        view.fill(Qt::darkCyan);
        m_view = CBitmap(view);
    }

protected:
    void OnPaint() override {
        CPaintDC dc(this);
        auto memory = CDC::CreateCompatibleDC(&dc);
        memory->SelectObject(static_cast<const CBitmap*>(&m_view));
        dc.BitBlt(0, 0, 300, 300, memory.get(), 0, 0, SRCCOPY);
    }

private:
    CBitmap m_view;
};

// Counts paint events reaching the window, to show the paint went to the screen path.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<ViewDlg> dlg;
    Fixture() {
        QDir().mkpath(dir.path() + "/dialogs");
        QFile f(dir.path() + "/dialogs/1.json");
        f.open(QIODevice::WriteOnly);
        f.write(R"({"caption": "bench", "font": {"face": "MS Sans Serif", "points": 8},
                    "size": [331, 231], "style": ["popup", "caption", "sysmenu"], "items": []})");
        f.close();
        ui::SetCurrentResourceModule({dir.path().toStdString()});
        dlg = std::make_unique<ViewDlg>();
        dlg->Create();
        QWindow* window = dlg->Widget()->windowHandle();
        for (int i = 0; i < 100 && !(window && window->isExposed()); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

void BM_ViewRepaint(benchmark::State& state) {
    Fixture fx;
    PaintCounter counter;
    fx.dlg->Widget()->installEventFilter(&counter);
    const RECT view{0, 0, 300, 300};
    for (auto _ : state) {
        fx.dlg->InvalidateRect(&view);
        fx.dlg->UpdateWindow();
    }
    state.counters["window paints per step"] =
        benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
    fx.dlg->DestroyWindow();
}
BENCHMARK(BM_ViewRepaint)->Unit(benchmark::kMicrosecond);

void BM_WholeWindowRepaint(benchmark::State& state) {
    Fixture fx;
    for (auto _ : state) {
        fx.dlg->Invalidate();
        fx.dlg->UpdateWindow();
    }
    fx.dlg->DestroyWindow();
}
BENCHMARK(BM_WholeWindowRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
