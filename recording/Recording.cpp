// Recording, playback, saving and loading of paths, and the path list editor's entry point:
// the main dialog's handlers over the work file.

#include "app/QuorvelDlg.h"
#include "audio/AudioSource.h"
#include "EventListDlg.h"
#include "Leftovers.h"
#include "recording/WorkFile.h"
#include "win/files.h"
#include "win/profile.h"

#include "ui/prompt.h"

#include <QCoreApplication>
#include <QString>

namespace {

constexpr UINT TIMER_PERIOD_MS = 50;

bool EndsWithA3d(const std::string& path) {
    const std::string_view ext = A3D_EXTENSION;
    if (path.size() < ext.size())
        return false;
    for (size_t i = 0; i < ext.size(); ++i) {
        const char c = path[path.size() - ext.size() + i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != ext[i])
            return false;
    }
    return true;
}

} // namespace

// The filter of both file dialogs, in the user's language.
static std::string A3dFilter() {
    return CQuorvelDlg::tr("A3D files (*.a3d) |*.a3d|").toStdString();
}

// A recording whose samples no longer reach the disk is stopped at once, and the toggle with it,
// so a running look never hides a path that is silently cut short.
static void StopRecordingAfterFailedWrite(CQuorvelDlg& dlg) {
    dlg.KillTimer(TIMER_RECORD);
    dlg.m_bRecording = 0;
    // The toggle shows off again, so its next click starts a new recording.
    if (dlg.m_ctlRecord.GetSafeHwnd())
        dlg.m_ctlRecord.SetLong(0);
    AfxMessageBox(CQuorvelDlg::tr("Recording stopped: the path could not be written to %1.")
                      .arg(QString::fromStdString(dlg.WorkFilePath()))
                      .toStdString(),
                  MB_OK | MB_ICONERROR);
}

// A path not yet saved is replaced only when the user agrees, as the exit asks.
static bool MayReplaceUnsavedPath(const CQuorvelDlg& dlg) {
    return !dlg.PathIsUnsaved() ||
           AfxMessageBox(
               QCoreApplication::translate("CQuorvelDlg", "The recorded path has not been saved. Replace it?")
                   .toStdString(),
               MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CQuorvelDlg::OnRecordEvent(long /*hWnd*/, long newValue) {
    if (!m_pMarkerFrame)
        return;
    if (newValue && !m_bRecording && !MayReplaceUnsavedPath(*this)) {
        // The toggle goes back to off; the earlier take stays as it was.
        if (m_ctlRecord.GetSafeHwnd())
            m_ctlRecord.SetLong(0);
        return;
    }
    if (newValue) {
        // A loop would never end on its own: it stops before the new take starts.
        if (m_bPlaying && m_nPlaybackOrder != 0)
            OnPathCommand(IDM_PLAY_STOP);
        m_bRecording = 1;
        const std::string work = WorkFilePath();
        win::DeleteFile(work);
        const bool written = WritePrivateProfileStringA(A3D_SECTION_PATHNAME, A3D_KEY_PATHNAME,
                                                        m_szWavePath.c_str(), work.c_str());
        m_nRecIndex = 0;
        m_vPath.clear();
        ++m_nPathVersion;
        PathChanged();
        SetTimer(TIMER_RECORD, TIMER_PERIOD_MS);
        if (!written)
            StopRecordingAfterFailedWrite(*this);
    } else {
        KillTimer(TIMER_RECORD);
        m_bRecording = 0;
    }
}

void CQuorvelDlg::OnClickPlay() {
    if (!m_pMarkerFrame)
        return;
    m_nRecIndex = 0;
    m_bPlaying = 1;
    m_dPlayAt = 0.0;
    ReloadPath();
    m_playSamples.clear();
    for (const auto& s : m_vPath)
        m_playSamples.push_back({s[0], s[1], s[2]});
    // The first tick shows the first sample; from then on sample k is due k x 50 ms later, as in
    // an export of the path.
    StartGlide(0.0, std::chrono::steady_clock::now() + std::chrono::milliseconds(TIMER_PERIOD_MS));
    SetTimer(TIMER_PLAY, TIMER_PERIOD_MS);
}

void CQuorvelDlg::OnTimer(UINT_PTR id) {
    if (id == TIMER_RECORD) {
        const int index = m_nRecIndex++;
        if (!WriteSample(WorkFilePath(), index, FormatSample(m_nPosX, m_nPosY, m_nPosZ))) {
            StopRecordingAfterFailedWrite(*this);
        } else {
            m_vPath.push_back({m_nPosX, m_nPosY, m_nPosZ});
            PathChanged();
        }
    } else if (id == TIMER_PLAY) {
        if (PlaybackTick())
            return;
        const int index = m_nRecIndex++;
        if (index >= 0 && index < static_cast<int>(m_playSamples.size())) {
            const PathSample s = m_playSamples[size_t(index)];
            // A move of the user's took the sound off the path: it glides on from where the path is now.
            if (m_pSource && !m_pSource->m_glide.Gliding() &&
                m_nRecIndex < static_cast<int>(m_playSamples.size()))
                ResumeGlide();
            // Sound (X, Y, Z) goes to the scene as (Y, -X, Z).
            m_bPlayTick = true;
            SetSourcePosition(static_cast<float>(s.y), static_cast<float>(-static_cast<long long>(s.x)),
                              static_cast<float>(s.z));
            m_bPlayTick = false;
        } else {
            KillTimer(TIMER_PLAY);
            m_bPlaying = 0;
            // A glide brings the sound back itself when the last sample's time is up.
            m_bPlayTick = true;
            SetSourcePosition(0.0f, 0.0f, 0.0f);
            m_bPlayTick = false;
        }
    }
}

void CQuorvelDlg::OnClickSaveA3d() {
    const std::string work = WorkFilePath();
    if (!win::FileExists(work))
        return;
    KillTimer(TIMER_RECORD);
    m_bRecording = 0;

    CFileDialog dlg(false, nullptr, nullptr, OFN_OVERWRITEPROMPT, A3dFilter().c_str(), this);
    if (dlg.DoModal() != IDOK)
        return;
    std::string path = dlg.GetPathName();
    // The dialog has already asked about a chosen existing file. A new name gets the extension
    // when it lacks it, and the name that makes must be asked about the same way.
    if (!win::FileExists(path) && !EndsWithA3d(path)) {
        path += A3D_EXTENSION;
        if (win::FileExists(path) && AfxMessageBox(tr("%1 already exists.\nDo you want to replace it?")
                                                       .arg(QString::fromStdString(path))
                                                       .toStdString(),
                                                   MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return;
    }
    // The old file stays whole until the copy is complete.
    leftovers::NoteWriteFolder(static_cast<const std::string&>(m_szWindowsDir), path);
    if (!win::CopyFile(work, path, false))
        AfxMessageBox(
            tr("The path could not be saved to %1.").arg(QString::fromStdString(path)).toStdString(),
            MB_OK | MB_ICONERROR);
    else
        m_strSavedPath = path;
}

// A playing path stops only when the user agrees to the reload.
static bool StopPlayingForReload(CQuorvelDlg& dlg) {
    if (dlg.m_bPlaying == 1) {
        if (AfxMessageBox(
                CQuorvelDlg::tr("Warning!! Are you Sure you want to reload a a3d file?").toStdString(),
                MB_YESNO) == IDYES) {
            dlg.KillTimer(TIMER_PLAY);
            dlg.m_bPlaying = 0;
            if (dlg.m_pSource)
                dlg.m_pSource->m_glide.Stop();
        }
        if (dlg.m_bPlaying)
            return false;
    }
    return true;
}

void CQuorvelDlg::OnClickLoadA3d() {
    if (!StopPlayingForReload(*this))
        return;
    CFileDialog dlg(true, nullptr, nullptr, OFN_HIDEREADONLY, A3dFilter().c_str(), this);
    if (dlg.DoModal() != IDOK || !MayReplaceUnsavedPath(*this))
        return;
    LoadA3d(dlg.GetPathName());
}

void CQuorvelDlg::OpenA3d(const std::string& path) {
    if (!StopPlayingForReload(*this))
        return;
    // A file handed in from outside would replace a path the user has not saved yet.
    if (PathIsUnsaved()) {
        const std::string question =
            QCoreApplication::translate("CQuorvelDlg",
                                        "The recorded path has not been saved. Load %1 anyway?")
                .arg(QString::fromStdString(path))
                .toStdString();
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    LoadA3d(path);
}

void CQuorvelDlg::LoadA3d(const std::string& path) {
    const std::string work = WorkFilePath();
    if (win::FileExists(work))
        win::DeleteFile(work);
    m_strA3dPath = path;
    if (!m_pMarkerFrame)
        CreateMarker();
    if (m_pSource && m_pSource->m_pBuffer3D) {
        m_pSource->ReleaseSource();
        delete m_pSource;
        m_pSource = new CAudioSource();
    }
    // The WAV path is taken whole: a cut path could name some other file.
    PathFile file;
    ReadPathFile(m_strA3dPath, file);
    LoadSound(file.sound.c_str());
    SetSourcePosition(0.0f, 0.0f, 0.0f);
    win::CopyFile(m_strA3dPath, work, true);
    ReloadPath();
}

void CQuorvelDlg::OnClickEventList() {
    ReleaseCapture();
    CEventListDlg dlg(WorkFilePath());
    dlg.m_strA3dFile = m_strA3dPath;
    // The room shows the selected entry's place, and the path as written back.
    dlg.m_onSelectSample = [this](int sample) {
        const int was = m_nPathHighlight;
        m_nPathHighlight = sample;
        PathMarkMoved(was);
    };
    dlg.m_onWrittenBack = [this] { ReloadPath(); };
    dlg.DoModal();
    const int was = m_nPathHighlight;
    m_nPathHighlight = -1;
    PathMarkMoved(was);
}
