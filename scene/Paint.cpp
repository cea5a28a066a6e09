// Painting the dialog: the panel picture, then the three-dimensional view over it.

#include "app/QuorvelDlg.h"
#include "rm/d3drm.h"
#include "SceneView.h"
#include "ui/gdi.h"
#include "ui/prompt.h"
#include "ui/resource.h"

namespace {
// The panel art never changes while the program runs, so it is read from the resources once for
// each scale: at 200 % the picture drawn at twice the detail.
const CBitmap& PanelPicture(qreal scale) {
    static const CBitmap picture(ui::LoadBitmapResource(QuorvelResources(), "IDB_BACKGND"));
    static const CBitmap sharp(ui::LoadBitmapResource(QuorvelResources(), "IDB_BACKGND", 2.0));
    return scale > 1.0 ? sharp : picture;
}
} // namespace

void CQuorvelDlg::OnPaint() {
    if (s_bFirstPaint) {
        // Cleared first: a message box below runs a nested loop, and a paint inside it must not
        // start the setup a second time.
        s_bFirstPaint = false;
        if (!SetDeviceAndViewport())
            AfxMessageBox("SetDeviceAndViewport() failed!");
        if (m_pDevice)
            SetRenderQuality();
        SetupScene(m_pScene, m_pCamera);
    }

    // While a drag moves the marker only the view is redrawn, so the panel does not flash through.
    if (!m_bLeftMoved && !m_bRightMoved) {
        CPaintDC dc(this);
        std::unique_ptr<CDC> memory = CDC::CreateCompatibleDC(&dc);
        const CBitmap* previous = memory->SelectObject(&PanelPicture(dc.DeviceScale()));
        dc.BitBlt(0, 0, PANEL_COPY_WIDTH, PANEL_COPY_HEIGHT, memory.get(), 0, 0, SRCCOPY);
        memory->SelectObject(previous);
    }

    if (m_pViewport && m_pDevice) {
        if (m_pViewport->Clear() != D3DRM_OK)
            AfxMessageBox("Clear() failed!");
        if (m_pViewport->Render(m_pScene) != D3DRM_OK)
            AfxMessageBox("Render() failed!");
        if (m_pDevice->Update() != D3DRM_OK)
            AfxMessageBox("Update() failed!");
    }

    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0);
        const int cxIcon = GetSystemMetrics(SM_CXICON);
        const int cyIcon = GetSystemMetrics(SM_CYICON);
        RECT rc;
        GetClientRect(&rc);
        const int x = (rc.Width() - cxIcon + 1) / 2;
        const int y = (rc.Height() - cyIcon + 1) / 2;
        if (m_hIcon && dc.Painter())
            dc.Painter()->drawImage(QRect(x, y, cxIcon, cyIcon), *m_hIcon);
    } else {
        CDialog::OnPaint();
    }
}
