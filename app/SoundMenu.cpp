// The window menu's sound commands: how the sound reaches the ear (Output), and the bounce of the
// work file's path to a WAV file (Export sound…) on a thread of its own behind a progress box.

#include "app/OutputChoice.h"
#include "app/QuorvelDlg.h"
#include "render/Bounce.h"

#include "ui/prompt.h"
#include "win/files.h"

#include <QCoreApplication>

#include <atomic>
#include <thread>

namespace {

std::string Tr(const char* text) {
    return QCoreApplication::translate("CQuorvelDlg", text).toStdString();
}

struct OutputItem {
    UINT command;
    sound::OutputMode mode;
    const char* text;
};
const OutputItem kOutputItems[] = {
    {IDM_OUTPUT_CONFIGURED, sound::OutputMode::Configured,
     QT_TRANSLATE_NOOP("CQuorvelDlg", "As the sound system is configured")},
    {IDM_OUTPUT_HEADPHONES, sound::OutputMode::Headphones,
     QT_TRANSLATE_NOOP("CQuorvelDlg", "Headphones (HRTF)")},
    {IDM_OUTPUT_SPEAKERS, sound::OutputMode::Speakers, QT_TRANSLATE_NOOP("CQuorvelDlg", "Speakers")},
};

bool Checked(const CMenu& menu, UINT id) {
    const UINT state = menu.GetMenuState(id, MF_BYCOMMAND);
    return state != 0xFFFFFFFF && (state & MF_CHECKED);
}

// The checked preset of the size menu; none checked is the SMALL start.
float CheckedDistance(const CMenu& sizeMenu) {
    if (Checked(sizeMenu, ID_SIZE_LARGE))
        return 50.0f;
    if (Checked(sizeMenu, ID_SIZE_MIDDLE))
        return 40.0f;
    return 30.0f;
}

} // namespace

void CQuorvelDlg::AddSoundMenu(CMenu* sysMenu) {
    m_menuOutput.CreatePopupMenu();
    for (const OutputItem& item : kOutputItems)
        m_menuOutput.AppendMenu(MF_STRING, item.command, Tr(item.text));
    sysMenu->AppendMenu(MF_SEPARATOR);
    sysMenu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(&m_menuOutput), Tr("Output"));
    sysMenu->AppendMenu(MF_STRING, IDM_EXPORT_SOUND, Tr("Export sound…"));
    // The remembered choice applies from the start; it is already the one remembered.
    const sound::OutputMode remembered = LoadOutputChoice();
    for (const OutputItem& item : kOutputItems)
        if (item.mode == remembered)
            OnOutputChoice(item.command, false);
}

void CQuorvelDlg::OnOutputChoice(UINT id, bool remember) {
    const OutputItem* chosen = nullptr;
    for (const OutputItem& item : kOutputItems)
        if (item.command == id)
            chosen = &item;
    if (!chosen)
        return;
    const sound::OutputState state = sound::SetOutputMode(chosen->mode);
    if (remember)
        SaveOutputChoice(chosen->mode);
    // The check mark shows what is in force: speakers when headphones were refused.
    const UINT inForce = state.refused ? IDM_OUTPUT_SPEAKERS : id;
    for (const OutputItem& item : kOutputItems)
        m_menuOutput.CheckMenuItem(item.command,
                                   MF_BYCOMMAND | (item.command == inForce ? MF_CHECKED : MF_UNCHECKED));
    if (state.refused)
        AfxMessageBox(
            QCoreApplication::translate(
                "CQuorvelDlg", "Headphones (HRTF) are not available (%1): the sound stays on speakers.")
                .arg(QString::fromStdString(state.status))
                .toStdString(),
            MB_OK | MB_ICONEXCLAMATION);
}

void CQuorvelDlg::OnExportSound() {
    render::BounceRequest request;
    request.pathFile = WorkFilePath();
    request.sound = m_strSoundPath;
    render::BouncePath path;
    std::string error;
    render::PathProblem problem = render::PathProblem::Unreadable;
    if (!win::FileExists(request.pathFile) ||
        !render::ReadBouncePath(request.pathFile, path, error, &problem)) {
        if (path.samples.empty()) {
            AfxMessageBox(Tr("There is nothing to export: record a path or load one first."),
                          MB_OK | MB_ICONINFORMATION);
            return;
        }
        // A path without its sound's name still goes with the sound playing now.
        if (problem != render::PathProblem::NoSound || request.sound.empty()) {
            AfxMessageBox(error, MB_OK | MB_ICONERROR);
            return;
        }
    }
    CFileDialog dlg(false, "wav", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                    "WAV files (*.wav) |*.wav|", this);
    if (dlg.DoModal() != IDOK)
        return;
    request.output = dlg.GetPathName();
    const sound::OutputState output = sound::CurrentOutput();
    request.settings.output = output.refused ? sound::OutputMode::Speakers : output.requested;
    request.settings.maxDistance = CheckedDistance(m_menuSize);
    request.speed = m_dPlaybackSpeed;

    // The window goes on serving its timers and paints while the worker renders; the box polls.
    std::atomic<int> percent{0};
    std::atomic<bool> cancel{false}, done{false};
    render::BounceResult result;
    std::thread worker([&] {
        result = render::Bounce(request, [&](int64_t at, int64_t total) {
            percent = total > 0 ? int(at * 100 / total) : 100;
            return !cancel.load();
        });
        done = true;
    });
    ui::ProgressRequest box;
    box.caption = Tr("Export sound");
    box.text = QCoreApplication::translate("CQuorvelDlg", "Rendering %1…")
                   .arg(QString::fromStdString(request.output))
                   .toStdString();
    box.owner = m_hWnd;
    box.poll = [&] { return done ? -1 : percent.load(); };
    if (!ui::Prompts().RunProgress(box))
        cancel = true;
    worker.join();
    if (!result.ok && !result.cancelled)
        AfxMessageBox(QCoreApplication::translate("CQuorvelDlg", "The sound could not be exported: %1")
                          .arg(QString::fromStdString(result.error))
                          .toStdString(),
                      MB_OK | MB_ICONERROR);
}
