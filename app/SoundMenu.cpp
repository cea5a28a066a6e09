// The window menu's sound commands: how the sound reaches the ear (Output), and the bounce of the
// work file's path to a WAV file (Export sound…) on a thread of its own behind a progress box.

#include "app/LayoutChoice.h"
#include "app/OutputChoice.h"
#include "app/QuorvelDlg.h"
#include "render/Bounce.h"
#include "sound/headdata.h"

#include "ui/prompt.h"
#include "win/files.h"

#include <QCoreApplication>

#include <atomic>
#include <iterator>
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

// Export layout's items, in the order of render::LAYOUTS.
const char* const kLayoutTexts[] = {
    QT_TRANSLATE_NOOP("CQuorvelDlg", "Stereo"),
    QT_TRANSLATE_NOOP("CQuorvelDlg", "Quad"),
    QT_TRANSLATE_NOOP("CQuorvelDlg", "5.1 surround"),
    QT_TRANSLATE_NOOP("CQuorvelDlg", "7.1 surround"),
    QT_TRANSLATE_NOOP("CQuorvelDlg", "AmbiX, first order (4 channels)"),
    QT_TRANSLATE_NOOP("CQuorvelDlg", "AmbiX, second order (9 channels)"),
    QT_TRANSLATE_NOOP("CQuorvelDlg", "AmbiX, third order (16 channels)"),
};
static_assert(std::size(kLayoutTexts) == std::size(render::LAYOUTS));
static_assert(IDM_LAYOUT_FIRST + IDM_LAYOUT_STEP * (std::size(render::LAYOUTS) - 1) == IDM_LAYOUT_LAST);

UINT LayoutCommand(size_t index) {
    return IDM_LAYOUT_FIRST + UINT(index) * IDM_LAYOUT_STEP;
}

} // namespace

void CQuorvelDlg::OnLayoutChoice(UINT id) {
    for (size_t i = 0; i < std::size(render::LAYOUTS); ++i) {
        const bool chosen = LayoutCommand(i) == id;
        m_menuLayout.CheckMenuItem(LayoutCommand(i), MF_BYCOMMAND | (chosen ? MF_CHECKED : MF_UNCHECKED));
        if (chosen)
            SaveLayoutChoice(render::LAYOUTS[i].layout);
    }
}

void CQuorvelDlg::AddSoundMenu(CMenu* sysMenu) {
    m_menuOutput.CreatePopupMenu();
    for (const OutputItem& item : kOutputItems)
        m_menuOutput.AppendMenu(MF_STRING, item.command, Tr(item.text));
    m_menuOutput.AppendMenu(MF_SEPARATOR);
    m_menuOutput.AppendMenu(MF_STRING, IDM_OUTPUT_HEAD_DATA,
                            Tr(QT_TRANSLATE_NOOP("CQuorvelDlg", "Headphones data set…")));
    m_menuOutput.AppendMenu(MF_STRING, IDM_OUTPUT_BUILT_IN, Tr(QT_TRANSLATE_NOOP("CQuorvelDlg", "Built-in")));
    sysMenu->AppendMenu(MF_SEPARATOR);
    sysMenu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(&m_menuOutput),
                        Tr(QT_TRANSLATE_NOOP("CQuorvelDlg", "Output")));
    sysMenu->AppendMenu(MF_STRING, IDM_GLIDE,
                        QCoreApplication::translate("CQuorvelDlg", "Glide between samples").toStdString());
    m_menuLayout.CreatePopupMenu();
    const render::Layout layout = LoadLayoutChoice();
    for (size_t i = 0; i < std::size(render::LAYOUTS); ++i)
        m_menuLayout.AppendMenu(MF_STRING | (render::LAYOUTS[i].layout == layout ? MF_CHECKED : 0),
                                LayoutCommand(i), Tr(kLayoutTexts[i]));
    sysMenu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(&m_menuLayout),
                        Tr(QT_TRANSLATE_NOOP("CQuorvelDlg", "Export layout")));
    sysMenu->AppendMenu(MF_STRING, IDM_EXPORT_SOUND, Tr(QT_TRANSLATE_NOOP("CQuorvelDlg", "Export sound…")));
    OnGlideChoice(LoadGlideChoice(), false);
    // The remembered choice applies from the start; it is already the one remembered.
    const sound::OutputMode remembered = LoadOutputChoice();
    for (const OutputItem& item : kOutputItems)
        if (item.mode == remembered)
            OnOutputChoice(item.command, false);
    // A remembered data set that cannot be used now is said, and stays remembered for when it can.
    if (const QString file = LoadHeadDataChoice(); !file.isEmpty())
        UseHeadData(file.toStdString(), false);
    ShowHeadData();
}

void CQuorvelDlg::OnHeadDataChoice(UINT id) {
    if (id == IDM_OUTPUT_BUILT_IN) {
        UseHeadData({}, true);
        return;
    }
    CFileDialog dlg(true, "sofa", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                    "SOFA head data sets (*.sofa) |*.sofa|All files (*) |*|", this);
    if (dlg.DoModal() != IDOK)
        return;
    // A data set is for headphones: choosing one asks for them.
    if (UseHeadData(dlg.GetPathName(), true) && sound::GetOutputMode() != sound::OutputMode::Headphones)
        OnOutputChoice(IDM_OUTPUT_HEADPHONES, true);
}

bool CQuorvelDlg::UseHeadData(const std::string& sofaFile, bool remember) {
    const sound::HeadDataChoice choice = sound::SetHeadData(sofaFile);
    if (!choice.ok) {
        AfxMessageBox(QCoreApplication::translate("CQuorvelDlg", "%1. The data set in force stays.")
                          .arg(QString::fromStdString(choice.error))
                          .toStdString(),
                      MB_OK | MB_ICONEXCLAMATION);
        ShowHeadData();
        return false;
    }
    if (remember)
        SaveHeadDataChoice(QString::fromStdString(sofaFile));
    ShowHeadData();
    return true;
}

// The Headphones item names the data set in force; "Built-in" is checked without one.
void CQuorvelDlg::ShowHeadData() {
    const std::string file = sound::GetHeadData();
    const std::string text = file.empty()
                                 ? Tr(QT_TRANSLATE_NOOP("CQuorvelDlg", "Headphones (HRTF)"))
                                 : QCoreApplication::translate("CQuorvelDlg", "Headphones (HRTF): %1")
                                       .arg(QString::fromStdString(sound::HeadDataName(file)))
                                       .toStdString();
    const UINT checked = m_menuOutput.GetMenuState(IDM_OUTPUT_HEADPHONES, MF_BYCOMMAND) & MF_CHECKED;
    m_menuOutput.ModifyMenu(IDM_OUTPUT_HEADPHONES, MF_BYCOMMAND | MF_STRING | checked, IDM_OUTPUT_HEADPHONES,
                            text);
    m_menuOutput.CheckMenuItem(IDM_OUTPUT_BUILT_IN,
                               MF_BYCOMMAND | (file.empty() ? MF_CHECKED : MF_UNCHECKED));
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
    // The device was reset: the sound keeps the checked range.
    ApplyCheckedDistance();
    if (state.refused)
        AfxMessageBox(
            QCoreApplication::translate(
                "CQuorvelDlg", "Headphones (HRTF) are not available (%1): the sound stays on speakers.")
                .arg(QString::fromStdString(state.status))
                .toStdString(),
            MB_OK | MB_ICONEXCLAMATION);
}

void CQuorvelDlg::OnGlideChoice(bool glide, bool remember) {
    m_bGlide = glide;
    if (remember)
        SaveGlideChoice(glide);
    if (CMenu* sysMenu = GetSystemMenu(false))
        sysMenu->CheckMenuItem(IDM_GLIDE, MF_BYCOMMAND | (glide ? MF_CHECKED : MF_UNCHECKED));
    // A path playing now goes on as chosen.
    if (m_bPlaying && m_pSource) {
        if (glide)
            ResumeGlide();
        else
            StopGlide();
    }
}

void CQuorvelDlg::OnExportSound() {
    render::BounceRequest request;
    request.pathFile = WorkFilePath();
    request.sound = m_strSoundPath;
    PathFile path;
    std::string error;
    PathProblem problem = PathProblem::Unreadable;
    if (!win::FileExists(request.pathFile) ||
        !render::ReadBouncePath(request.pathFile, path, error, &problem)) {
        if (path.samples.empty()) {
            AfxMessageBox(Tr(QT_TRANSLATE_NOOP(
                              "CQuorvelDlg", "There is nothing to export: record a path or load one first.")),
                          MB_OK | MB_ICONINFORMATION);
            return;
        }
        // A path without its sound's name still goes with the sound playing now.
        if (problem != PathProblem::NoSound || request.sound.empty()) {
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
    if (request.settings.output != sound::OutputMode::Speakers)
        request.settings.hrtf = sound::GetHeadData();
    request.settings.maxDistance = CheckedDistance();
    request.settings.step = !m_bGlide;
    // What the menu shows checked, even where the settings file could not keep it.
    for (size_t i = 0; i < std::size(render::LAYOUTS); ++i)
        if (Checked(m_menuLayout, LayoutCommand(i)))
            request.settings.layout = render::LAYOUTS[i].layout;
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
    box.caption = Tr(QT_TRANSLATE_NOOP("CQuorvelDlg", "Export sound"));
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
