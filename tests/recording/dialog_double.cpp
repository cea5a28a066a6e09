#include "dialog_double.h"

#include "app/QuorvelDlg.h"
#include "audio/AudioSource.h"
#include "win/files.h"

namespace rectest {
DialogLog& Log() {
    static DialogLog log;
    return log;
}
} // namespace rectest

namespace {
int g_markerFrame; // only its address stands for the marker frame
}

bool CQuorvelDlg::s_bFirstPaint = true;

CQuorvelDlg::CQuorvelDlg(CWnd* parent) : CDialog(901, parent) {}
CQuorvelDlg::~CQuorvelDlg() = default;
std::string CQuorvelDlg::WorkFilePath() const {
    return m_szWindowsDir + "/a3dsave.tmp";
}

int CQuorvelDlg::OnCreate() {
    m_szWindowsDir = win::GetWindowsDirectory();
    win::DeleteFile(WorkFilePath());
    return 0;
}
void CQuorvelDlg::OnDestroy() {}
void CQuorvelDlg::OnOK() {
    CDialog::OnOK();
}
void CQuorvelDlg::OnCancel() {
    CDialog::OnCancel();
}
bool CQuorvelDlg::OnInitDialog() {
    return CDialog::OnInitDialog();
}
void CQuorvelDlg::DoDataExchange(CDataExchange*) {}
void CQuorvelDlg::OnPaint() {}
void CQuorvelDlg::OnLButtonDown(UINT, POINT) {}
void CQuorvelDlg::OnLButtonUp(UINT, POINT) {}
void CQuorvelDlg::OnRButtonDown(UINT, POINT) {}
void CQuorvelDlg::OnRButtonUp(UINT, POINT) {}
void CQuorvelDlg::OnMouseMove(UINT, POINT) {}
void CQuorvelDlg::OnSysCommand(UINT, LPARAM) {}
void CQuorvelDlg::OnVScroll(UINT, UINT, CWnd*) {}
HICON CQuorvelDlg::OnQueryDragIcon() {
    return m_hIcon;
}
bool CQuorvelDlg::OnCommand(WPARAM w, LPARAM l) {
    return CDialog::OnCommand(w, l);
}
std::span<const EventSinkRow> CQuorvelDlg::GetEventSinkMap() const {
    return {};
}

// Stores the position as the real operation does: (u, v, w) = (Y, -X, Z).
void CQuorvelDlg::SetSourcePosition(float u, float v, float w) {
    rectest::Log().positions.push_back({u, v, w});
    m_nPosX = static_cast<int>(-v);
    m_nPosY = static_cast<int>(u);
    m_nPosZ = static_cast<int>(w);
}
void CQuorvelDlg::CreateMarker() {
    ++rectest::Log().markers;
    m_pMarkerFrame = reinterpret_cast<IDirect3DRMFrame*>(&g_markerFrame);
}
// The path's drawing is the scene's; the handlers only say when it changed.
void CQuorvelDlg::PathChanged() {
    ++rectest::Log().pathChanges;
}
void CQuorvelDlg::PathMarkMoved(int) {}
void CQuorvelDlg::PaintPath(QImage*) {}
bool CQuorvelDlg::PathDrawnWhole() const {
    return true;
}
void CPathLayerFree::operator()(CPathLayer*) const {}
void CQuorvelDlg::LoadSound(const char* path) {
    rectest::Log().loads.push_back(path);
}

CAudioDevice::~CAudioDevice() = default;
HRESULT CAudioSource::ReleaseSource() {
    ++rectest::Log().releasedSources;
    m_pBuffer3D = nullptr;
    return S_OK;
}
