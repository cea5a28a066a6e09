#pragma once
// The main dialog's side of the renderer link: it owns the link and hands its events to the
// dialog, so the dialog's header needs nothing of the link.

#include "rlink/RendererLink.h"

class CQuorvelDlg;

class CLinkHost : public rlink::ILinkSink {
public:
    explicit CLinkHost(CQuorvelDlg& dlg) : m_dlg(dlg), m_link(*this) {}

    void OnRendererMoved(int x, int z) override;
    void OnLinkStateChanged(rlink::LinkState state, const std::string& title) override;
    void OnLinkFailed(const std::string& message) override;

    CQuorvelDlg& m_dlg;
    rlink::RendererLink m_link;
};

// The link settings last used, kept under the program's settings ("link/...").
rlink::LinkSettings LoadLinkSettings();
void SaveLinkSettings(const rlink::LinkSettings& settings);
