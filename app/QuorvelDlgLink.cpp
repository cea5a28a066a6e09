// The main dialog's renderer link: the window menu's "Renderer link" dialog, the link it
// opens, each position MoveSound takes out to it and moves made at the renderer back in.

#include "app/LinkDlg.h"
#include "app/LinkHost.h"
#include "app/Preferences.h"
#include "app/QuorvelDlg.h"
#include "rlink/LinkMapping.h"

#include "ui/prompt.h"

#include <QTimer>

void CLinkHost::OnRendererMoved(int x, int z) {
    m_dlg.OnRendererMoved(x, z);
}

void CLinkHost::OnLinkStateChanged(rlink::LinkState, const std::string& title) {
    m_dlg.OnLinkTitle(title);
    m_dlg.ApplyLocalMute();
}

void CLinkHost::OnLinkFailed(const std::string& message) {
    // Shown once the link has returned: the box runs its own loop, in which the link may go.
    QTimer::singleShot(0, [message] { AfxMessageBox(message, MB_OK | MB_ICONERROR); });
}

rlink::LinkSettings LoadLinkSettings() {
    QSettings s = Preferences();
    rlink::LinkSettings d;
    s.beginGroup("link");
    d.host = s.value("host", QString::fromStdString(d.host)).toString().toStdString();
    const int port = s.value("port", d.port).toInt();
    d.port = rlink::IsLinkPort(port) ? port : d.port;
    d.sourceId = std::max(0, s.value("source", 0).toInt());
    const double scale = s.value("metresPerUnit", d.metresPerUnit).toDouble();
    d.metresPerUnit = rlink::IsLinkScale(scale) ? scale : d.metresPerUnit;
    d.muteLocal = s.value("muteLocal", d.muteLocal).toBool();
    if (d.host.empty())
        d.host = rlink::LinkSettings().host;
    return d;
}

void SaveLinkSettings(const rlink::LinkSettings& d) {
    QSettings s = Preferences();
    s.beginGroup("link");
    s.setValue("host", QString::fromStdString(d.host));
    s.setValue("port", d.port);
    s.setValue("source", d.sourceId);
    s.setValue("metresPerUnit", d.metresPerUnit);
    s.setValue("muteLocal", d.muteLocal);
}

void CQuorvelDlg::OnRendererLink() {
    CLinkDlg dlg(this);
    const bool linked = m_pLinkHost && m_pLinkHost->m_link.State() != rlink::LinkState::Closed;
    dlg.m_settings = linked ? m_pLinkHost->m_link.Settings() : LoadLinkSettings();
    dlg.m_bLinked = linked;
    const intptr_t answer = dlg.DoModal();
    if (answer == CLinkDlg::ID_UNLINK) {
        CloseLink();
    } else if (answer == IDOK) {
        SaveLinkSettings(dlg.m_settings);
        OpenLink(dlg.m_settings);
    }
}

void CQuorvelDlg::OpenStartLink() {
    std::string error;
    const std::optional<rlink::HostPort> where = rlink::ParseHostPort(m_strStartLink, &error);
    if (!where) {
        AfxMessageBox(error, MB_OK | MB_ICONERROR);
        return;
    }
    rlink::LinkSettings settings = LoadLinkSettings();
    settings.host = where->host;
    settings.port = where->port;
    settings.sourceId = m_nStartLinkSource;
    SaveLinkSettings(settings);
    OpenLink(settings);
}

void CQuorvelDlg::OpenLink(const rlink::LinkSettings& settings) {
    if (!m_pLinkHost)
        m_pLinkHost = new CLinkHost(*this);
    const bool hasSound = SoundLoaded();
    m_pLinkHost->m_link.Open(settings, hasSound ? std::string(m_strSoundPath) : std::string(), m_nPosX,
                             m_nPosY, m_nPosZ);
}

void CQuorvelDlg::CloseLink() {
    if (!m_pLinkHost)
        return;
    m_pLinkHost->m_link.Close();
    delete m_pLinkHost;
    m_pLinkHost = nullptr;
    ApplyLocalMute();
    OnLinkTitle({});
}

void CQuorvelDlg::SoundChanged(const std::string& path) {
    m_bLocalMuted = false; // a new buffer starts playing
    if (m_pLinkHost)
        m_pLinkHost->m_link.SetSound(path);
    ApplyLocalMute();
}

void CQuorvelDlg::SourceMoved(int x, int y, int z) {
    if (m_pLinkHost)
        m_pLinkHost->m_link.SetSourcePosition(x, y, z);
}

void CQuorvelDlg::OnRendererMoved(int x, int z) {
    if (!m_pMarkerFrame)
        return;
    // The height is not on the renderer's plane: it stays where it is.
    // Sound (X, Y, Z) goes to the scene as (Y, -X, Z).
    SetSourcePosition(static_cast<float>(m_nPosY), static_cast<float>(-x), static_cast<float>(z));
}

void CQuorvelDlg::OnLinkTitle(const std::string& title) {
    if (!m_hWnd)
        return;
    SetWindowText(title.empty() ? std::string(m_strBaseTitle) : m_strBaseTitle + " - " + title);
}

void CQuorvelDlg::ApplyLocalMute() {
    const bool want = m_pLinkHost && m_pLinkHost->m_link.State() != rlink::LinkState::Closed &&
                      m_pLinkHost->m_link.Settings().muteLocal;
    MuteLocalSound(want);
}
