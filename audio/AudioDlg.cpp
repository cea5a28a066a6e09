// The main dialog's audio: opening the device and the listener, loading the chosen sound, the
// distance presets of the size menu, and moving, muting and stopping the sound for the others.

#include "app/QuorvelDlg.h"
#include "AudioListener.h"
#include "audio/AudioSource.h"
#include "stage/Stage.h"

#include "ui/prompt.h"

namespace {

struct SizePreset {
    UINT command;
    float maxDistance;
};
constexpr SizePreset kSizePresets[] = {
    {ID_SIZE_LARGE, DISTANCE_LARGE}, {ID_SIZE_MIDDLE, DISTANCE_MIDDLE}, {ID_SIZE_SMALL, DISTANCE_SMALL}};

bool HasSound(const CAudioSource* source) {
    return source && source->m_pBuffer3D;
}

} // namespace

int CQuorvelDlg::CreateAudio() {
    m_pAudio = new CAudioDevice;
    if (!m_pSource)
        m_pSource = new CAudioSource;
    if (FAILED(m_pAudio->CreateDevice(m_hWnd, AUDIO_A3D, FALSE))) {
        m_pAudio->ReleaseDevice();
        delete m_pAudio;
        m_pAudio = nullptr;
        return -1;
    }
    m_pListener = new CAudioListener;
    if (m_pListener->CreateListener(m_pAudio->m_pDirectSound) != DS_OK) {
        m_pListener->ReleaseListener();
        m_pAudio->ReleaseDevice();
        delete m_pListener;
        delete m_pAudio;
        m_pListener = nullptr;
        m_pAudio = nullptr;
        return -1;
    }
    if (m_pListener && m_pListener->m_pListener3D)
        PlaceListener(m_pListener->m_pListener3D);
    return 0;
}

void CQuorvelDlg::ReleaseAudio() {
    if (m_pSource)
        m_pSource->ReleaseSource();
    if (m_pListener)
        m_pListener->ReleaseListener();
    if (m_pAudio)
        m_pAudio->ReleaseDevice();
    delete m_pSource;
    delete m_pListener;
    delete m_pAudio;
    m_pSource = nullptr;
    m_pListener = nullptr;
    m_pAudio = nullptr;
}

void CQuorvelDlg::LoadSound(const char* path) {
    // After a failed load took the sound system down, the next sound brings it back.
    if (!m_pAudio && CreateAudio() != 0) {
        delete m_pSource;
        m_pSource = nullptr;
        return;
    }
    if (!m_pSource)
        m_pSource = new CAudioSource;
    HRESULT hr = m_pSource->CreateSource(m_pAudio->m_pDirectSound, path, LOC_DEFAULT, TRUE, TRUE, TRUE);
    if (hr != DS_OK) {
        // -1 is an unreadable file, which has had its own message. A format or size the sound
        // layer refuses is told as the file's fault when the file shows why.
        const bool refusedFile = (hr == DSERR_BADFORMAT || hr == DSERR_INVALIDPARAM) &&
                                 CAudioSource::ReportRefusedWave(path, false);
        if (hr != -1 && !refusedFile)
            CAudioDevice::ReportError(hr);
        m_pSource->ReleaseSource();
        if (m_pListener)
            m_pListener->ReleaseListener();
        m_pAudio->ReleaseDevice();
        delete m_pSource;
        delete m_pListener;
        delete m_pAudio;
        m_pSource = nullptr;
        m_pListener = nullptr;
        m_pAudio = nullptr;
    }
    // What is playing now is what an export moves along the path.
    m_strSoundPath = HasSound(m_pSource) && path ? path : "";
    if (HasSound(m_pSource)) {
        SetUpSource(m_pSource->m_pBuffer3D);
        // Heard with the checked range from its first sample, as the bounce renders it.
        ApplyCheckedDistance();
    }
    SoundChanged(HasSound(m_pSource) ? std::string(path) : std::string());
}

void CQuorvelDlg::OnClickWave() {
    CFileDialog dlg(
        true, nullptr, nullptr, OFN_HIDEREADONLY,
        tr("Sounds (*.wav *.flac *.ogg *.opus *.aif *.aiff) |*.wav;*.flac;*.ogg;*.opus;*.aif;*.aiff|")
            .toStdString()
            .c_str(),
        this);
    if (dlg.DoModal() != IDOK)
        return;
    OpenWave(dlg.GetPathName());
}

void CQuorvelDlg::OpenWave(const std::string& path) {
    // The path file stores the name on one line: a name with a line break could not be recorded.
    if (path.find_first_of("\r\n") != std::string::npos) {
        AfxMessageBox(
            tr("%1 cannot be opened: its name holds a line break, which a recorded path cannot store.")
                .arg(QString::fromStdString(path))
                .toStdString(),
            MB_OK | MB_ICONERROR);
        return;
    }
    // No to the question changes nothing, not even the sound the next recording names.
    if (HasSound(m_pSource) &&
        AfxMessageBox(tr("Warning!! are you sure you want to change sound?").toStdString(), MB_YESNO) !=
            IDYES)
        return;
    m_ctlRecord.SetEnabled(true);
    m_szWavePath = path;
    if (HasSound(m_pSource)) {
        m_pSource->ReleaseSource();
        delete m_pSource;
        m_pSource = new CAudioSource;
        LoadSound(m_szWavePath.c_str());
        SetSourcePosition(0.0f, 0.0f, 0.0f);
    } else if (m_pMarkerFrame && !m_pSource) {
        // An earlier load failed and took the sound down: this file starts it again.
        LoadSound(m_szWavePath.c_str());
        SetSourcePosition(0.0f, 0.0f, 0.0f);
    }
    if (!m_pMarkerFrame) {
        CreateMarker();
        LoadSound(m_szWavePath.c_str());
        SetSourcePosition(0.0f, 0.0f, 0.0f);
    }
}

float CQuorvelDlg::CheckedDistance() const {
    for (const SizePreset& p : kSizePresets) {
        const UINT state = m_menuSize.GetMenuState(p.command, MF_BYCOMMAND);
        if (state != 0xFFFFFFFF && (state & MF_CHECKED))
            return p.maxDistance;
    }
    // None checked is the SMALL start.
    return DISTANCE_SMALL;
}

void CQuorvelDlg::ApplyCheckedDistance() {
    if (HasSound(m_pSource))
        ApplyDistanceRange(m_pSource->m_pBuffer3D, CheckedDistance());
}

void CQuorvelDlg::OnClickSize() {
    // Whatever is checked, the sound has the SMALL range while the menu is open.
    if (HasSound(m_pSource))
        ApplyDistanceRange(m_pSource->m_pBuffer3D, DISTANCE_SMALL);
    POINT pt{455, 145};
    ClientToScreen(&pt);
    m_menuSize.TrackPopupMenu(TPM_CENTERALIGN, pt.x, pt.y, this);
    // Closed with or without a choice: the checked range is the one heard.
    ApplyCheckedDistance();
}

bool CQuorvelDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    for (const SizePreset& p : kSizePresets)
        m_menuSize.CheckMenuItem(p.command, MF_BYCOMMAND | MF_UNCHECKED);
    for (const SizePreset& p : kSizePresets) {
        if (p.command != id)
            continue;
        m_menuSize.CheckMenuItem(id, MF_BYCOMMAND | MF_CHECKED);
        ApplyCheckedDistance();
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CQuorvelDlg::MoveSound(int x, int y, int z) {
    // A playing path's ticks move the marker; the glide carries the sound between the samples.
    // Every other move (a drag, a pad, a switch, the renderer) is heard at once.
    const bool glided = m_bPlayTick && m_pSource && m_pSource->m_glide.Gliding();
    if (m_pSource && m_pSource->m_pBuffer3D && !glided)
        m_pSource->m_glide.Place(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    // Every way of moving the source ends here, so the renderer hears of each one.
    SourceMoved(x, y, z);
}

void CQuorvelDlg::MuteLocalSound(bool mute) {
    if (!m_pSource || !m_pSource->m_pBuffer || mute == m_bLocalMuted)
        return;
    // Stopping keeps the buffer's place, so unmuting carries on from there.
    if (mute)
        m_pSource->m_pBuffer->Stop();
    else if (m_pSource->m_nState == SOURCE_PLAYING)
        m_pSource->m_pBuffer->Play(0, 0, m_pSource->m_bLoop ? DSBPLAY_LOOPING : 0);
    m_bLocalMuted = mute;
}

bool CQuorvelDlg::SoundLoaded() const {
    return HasSound(m_pSource);
}

void CQuorvelDlg::StopGlide() {
    if (m_pSource)
        m_pSource->m_glide.Stop();
}
