// Long paths at the speed of short ones, measured in process on the real dialogs and controls:
// - the write-back after an insert at the top of the list (target at 72,000 samples: < 300 ms,
//   and growing no faster than the path);
// - opening the list dialog until it has painted its entries (72,000: < 100 ms);
// - one playback tick: the timer handler with every repaint it causes (< 0.5 ms).

#include "wavfixture.h"
#include "app/ControlWrappers.h"
#include "hosted_controls.h"
#include "app/QuorvelDlg.h"
#include "ole/create.h"
#include "EventListDlg.h"
#include "recording/WorkFile.h"
#include "sound/testing.h"
#include "ui/prompt.h"
#include "ui/testing.h"
#include "win/files.h"
#include "win/profile.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// A recorded path of `samples` samples as the record timer writes it.
std::string PathBytes(int samples) {
    std::string bytes = "[PathName]\r\nPN=/snd/walk.wav\r\n[A3dRecPos]\r\n";
    bytes.reserve(bytes.size() + size_t(samples) * 21);
    for (int i = 0; i < samples; ++i)
        bytes += SampleKey(i) + "=" + FormatSample(i % 121 - 60, i % 61 - 30, -(i % 13)) + "\r\n";
    return bytes;
}

std::string WorkFile() {
    return win::GetWindowsDirectory() + "/" + A3D_WORK_FILE;
}

void BM_WriteBackAfterInsertAtTop(benchmark::State& state) {
    const int samples = static_cast<int>(state.range(0));
    const std::string work = WorkFile();
    const std::string bytes = PathBytes(samples);
    ui::ScriptedPrompts prompts;
    ui::SetPromptService(&prompts);
    for (auto _ : state) {
        state.PauseTiming();
        win::WriteFileAtomically(work, bytes);
        CEventListDlg dlg(work);
        if (!dlg.Create() || dlg.m_listEntries.GetCount() != samples) {
            state.SkipWithError("the list did not open with the path");
            break;
        }
        // "+" on the first entry, as the value dialog's OK leaves it.
        dlg.m_listEntries.InsertString(0, FormatSample(5, -7, 60));
        dlg.m_listEntries.SetCurSel(0);
        state.ResumeTiming();
        dlg.OnWriteBack();
        state.PauseTiming();
        if (ReadSample(work, samples).empty() || ReadSample(work, 0) != FormatSample(5, -7, 60))
            state.SkipWithError("the write-back did not land");
        dlg.DestroyWindow();
        state.ResumeTiming();
    }
    ui::SetPromptService(nullptr);
}
BENCHMARK(BM_WriteBackAfterInsertAtTop)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(72000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// From the EVENT LIST click (the dialog is made and filled) to the list painted on its surface.
void BM_OpenList(benchmark::State& state) {
    const int samples = static_cast<int>(state.range(0));
    const std::string work = WorkFile();
    win::WriteFileAtomically(work, PathBytes(samples));
    ReadSample(work, 0);
    ui::ScriptedPrompts prompts;
    ui::SetPromptService(&prompts);
    for (auto _ : state) {
        CEventListDlg dlg(work);
        if (!dlg.Create()) {
            state.SkipWithError("the list did not open");
            break;
        }
        const QPixmap shown = dlg.Widget()->grab();
        benchmark::DoNotOptimize(shown.cacheKey());
        state.PauseTiming();
        if (dlg.m_listEntries.GetCount() != samples)
            state.SkipWithError("the list does not hold the path");
        dlg.DestroyWindow();
        state.ResumeTiming();
    }
    ui::SetPromptService(nullptr);
}
BENCHMARK(BM_OpenList)->Arg(100)->Arg(72000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The main dialog as the user has it while a long path plays: scene set up, a sound looping.
struct PlayingDialog {
    ui::ScriptedPrompts prompts;
    CQuorvelDlg dlg;
    bool ok = false;

    explicit PlayingDialog(const std::string& wav) {
        ui::SetPromptService(&prompts);
        // A path left by the benchmark before would be kept as an earlier session's, with a message.
        win::DeleteFile(WorkFile());
        if (!maindialog::Open(dlg))
            return;
        dlg.Invalidate(false);
        dlg.UpdateWindow();
        dlg.CreateMarker();
        dlg.LoadSound(wav.c_str());
        dlg.SetSourcePosition(0, 0, 0);
        QApplication::processEvents();
        for (const ui::MessageBoxRequest& m : prompts.messages)
            std::fprintf(stderr, "message: %s\n", m.text.c_str());
        ok = prompts.messages.empty() && dlg.m_pViewport && dlg.m_pSource;
    }
    ~PlayingDialog() {
        dlg.KillTimer(TIMER_PLAY);
        maindialog::Close(dlg);
        win::DeleteFile(WorkFile());
        ui::SetPromptService(nullptr);
    }
};

// One tick of timer 2: the sample read, the position applied, and every repaint that follows
// (the view at once, the controls when the event loop paints them).
void BM_PlayTick(benchmark::State& state) {
    const int samples = static_cast<int>(state.range(0));
    const std::string wav = wavfixture::Write("tick.wav", wavfixture::ToneFile(48000, 1));
    PlayingDialog playing(wav);
    if (!playing.ok) {
        state.SkipWithError("the dialog could not be set up");
        return;
    }
    CQuorvelDlg& dlg = playing.dlg;
    win::WriteFileAtomically(dlg.WorkFilePath(), PathBytes(samples));
    dlg.OnClickPlay();
    dlg.KillTimer(TIMER_PLAY); // the benchmark is the timer
    // The shown path is drawn over the first paints; the ticks after it are what is measured.
    while (!dlg.PathDrawnWhole())
        QApplication::processEvents();
    for (auto _ : state) {
        if (dlg.m_nRecIndex >= samples - 1)
            dlg.m_nRecIndex = 0;
        dlg.OnTimer(TIMER_PLAY);
        QApplication::processEvents();
    }
    if (!dlg.m_bPlaying)
        state.SkipWithError("the playback stopped");
}
BENCHMARK(BM_PlayTick)->Arg(72000)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    return benchsupport::RunWithTheRealControls(argc, argv);
}
