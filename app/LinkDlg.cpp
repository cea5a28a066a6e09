#include "app/LinkDlg.h"

#include "rlink/LinkMapping.h"
#include "ui/prompt.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
std::string Trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

[[noreturn]] void Refuse(CDataExchange* pDX, const std::string& text) {
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
}

std::string ScaleText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}
} // namespace

bool CLinkDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CWnd* unlink = GetDlgItem(IDC_UNLINK))
        unlink->EnableWindow(m_bLinked);
    EnableSourceId();
    return true;
}

void CLinkDlg::EnableSourceId() {
    if (CWnd* id = GetDlgItem(IDC_SOURCE_ID)) {
        CDataExchange probe(this, true);
        int drive = 0;
        DDX_Radio(&probe, IDC_DRIVE_NEW, drive);
        id->EnableWindow(drive == 1);
    }
}

void CLinkDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    CString host = m_settings.host;
    DDX_Text(pDX, IDC_HOST, host);
    int port = m_settings.port;
    DDX_Text(pDX, IDC_PORT, port);
    DDV_MinMaxInt(pDX, port, rlink::LINK_PORT_MIN, rlink::LINK_PORT_MAX);
    int drive = m_settings.sourceId > 0 ? 1 : 0;
    DDX_Radio(pDX, IDC_DRIVE_NEW, drive);
    int sourceId = m_settings.sourceId;
    CString idText = sourceId > 0 ? std::to_string(sourceId) : std::string();
    CString scaleText = ScaleText(m_settings.metresPerUnit);
    int mute = m_settings.muteLocal ? 1 : 0;
    if (!pDX->m_bSaveAndValidate) {
        DDX_Text(pDX, IDC_SOURCE_ID, idText);
        DDX_Text(pDX, IDC_SCALE, scaleText);
        DDX_Check(pDX, IDC_MUTE, mute);
        return;
    }
    host = Trimmed(host);
    if (host.IsEmpty()) {
        pDX->PrepareEditCtrl(IDC_HOST);
        Refuse(pDX, QCoreApplication::translate("CLinkDlg", "Enter the host name or address of the renderer.")
                        .toStdString());
    }
    if (drive == 1) {
        DDX_Text(pDX, IDC_SOURCE_ID, sourceId);
        DDV_MinMaxInt(pDX, sourceId, 1, 1000000);
    } else {
        sourceId = 0;
    }
    DDX_Text(pDX, IDC_SCALE, scaleText);
    const std::optional<double> scale = rlink::ParseScale(scaleText);
    if (!scale) {
        pDX->PrepareEditCtrl(IDC_SCALE);
        Refuse(pDX, QCoreApplication::translate(
                        "CLinkDlg", "Enter the metres per sound unit as a number above 0 and at most %1.")
                        .arg(rlink::LINK_SCALE_MAX)
                        .toStdString());
    }
    DDX_Check(pDX, IDC_MUTE, mute);
    m_settings.host = host;
    m_settings.port = port;
    m_settings.sourceId = sourceId;
    m_settings.metresPerUnit = *scale;
    m_settings.muteLocal = mute != 0;
}

bool CLinkDlg::OnCmdMsg(UINT id, UINT code) {
    if (code == BN_CLICKED && (id == IDC_DRIVE_NEW || id == IDC_DRIVE_EXISTING)) {
        EnableSourceId();
        return true;
    }
    if (code == BN_CLICKED && id == IDC_UNLINK) {
        EndDialog(ID_UNLINK);
        return true;
    }
    return CDialog::OnCmdMsg(id, code);
}
