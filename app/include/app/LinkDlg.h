#pragma once
// "Renderer link": where the renderer is, which of its sources to drive, the scale between
// sound units and metres, and whether the local sound is muted while linked.

#include "rlink/RendererLink.h"
#include "ui/wnd.h"

class CLinkDlg : public CDialog {
public:
    static constexpr int IDD = 150;
    static constexpr int IDC_HOST = 1040, IDC_PORT = 1041, IDC_DRIVE_NEW = 1042, IDC_DRIVE_EXISTING = 1043,
                         IDC_SOURCE_ID = 1044, IDC_SCALE = 1045, IDC_MUTE = 1046, IDC_UNLINK = 1047;
    // DoModal's result when the user ends the link.
    static constexpr int ID_UNLINK = IDC_UNLINK;

    explicit CLinkDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}

    rlink::LinkSettings m_settings;
    bool m_bLinked = false; // "Unlink" is offered only then

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnCmdMsg(UINT id, UINT code) override;

private:
    void EnableSourceId();
};
