// The scene objects: made at window creation, at the first paint and at the first load, and
// given back when the window goes away.

#include "app/QuorvelDlg.h"
#include "rm/d3drm.h"
#include "ProgramDataFile.h"
#include "SceneView.h"
#include "SourceMapping.h"
#include "ui/prompt.h"
#include "ui/wnd.h"

#include <QWidget>

namespace {
constexpr D3DVALUE CAMERA_DISTANCE = 3.0f;
constexpr D3DVALUE BACK_CLIPPING = 5000.0f;
constexpr DWORD SHADES = 256;
} // namespace

int CQuorvelDlg::CreateScene() {
    if (FAILED(Direct3DRMCreate(&m_pD3DRM))) {
        AfxMessageBox(tr("Direct3DRMCreate() failed!").toStdString());
        return -1;
    }
    if (FAILED(m_pD3DRM->CreateFrame(nullptr, &m_pScene))) {
        AfxMessageBox(tr("CreateFrame() failed!").toStdString());
        return -1;
    }
    if (FAILED(m_pD3DRM->CreateFrame(m_pScene, &m_pCamera))) {
        AfxMessageBox(tr("CreateFrame() FAILED!").toStdString());
        return -1;
    }
    if (FAILED(m_pCamera->SetPosition(m_pScene, 0.0f, 0.0f, 0.0f))) {
        AfxMessageBox(tr("SetPosition() failed!").toStdString());
        return -1;
    }
    if (FAILED(DirectDrawCreateClipper(0, &m_pClipper, nullptr))) {
        AfxMessageBox(tr("DirectDrawCreate() failed!").toStdString());
        return -1;
    }
    if (FAILED(m_pClipper->SetHWnd(0, m_hWnd))) {
        AfxMessageBox(tr("SetHWnd() failed!").toStdString());
        return -1;
    }
    if (QWidget* w = ui::WidgetFromHwnd(m_hWnd))
        PreparePanelPicture(w->devicePixelRatioF());
    m_pMarkerFrame = nullptr;
    m_nLastX = 0;
    m_nLastY = 0;
    m_bRightDrag = FALSE;
    m_bLeftDrag = FALSE;
    return 0;
}

bool CQuorvelDlg::SetDeviceAndViewport() {
    if (FAILED(m_pD3DRM->CreateDeviceFromClipper(m_pClipper, nullptr, VIEW_WIDTH, VIEW_HEIGHT, &m_pDevice))) {
        AfxMessageBox(tr("CreateDeviceFromClipper() failed!").toStdString());
        return false;
    }
    const DWORD width = m_pDevice->GetWidth();
    const DWORD height = m_pDevice->GetHeight();
    if (FAILED(m_pD3DRM->CreateViewport(m_pDevice, m_pCamera, 0, 0, width, height, &m_pViewport))) {
        AfxMessageBox(tr("CreateViewport() failed!").toStdString());
        ReleaseRef(m_pDevice);
        return false;
    }
    if (FAILED(m_pViewport->SetBack(BACK_CLIPPING))) {
        AfxMessageBox(tr("SetBack() failed!").toStdString());
        ReleaseRef(m_pViewport);
        ReleaseRef(m_pDevice);
        return false;
    }
    return true;
}

void CQuorvelDlg::SetRenderQuality() {
    if (FAILED(m_pDevice->SetQuality(D3DRMRENDER_GOURAUD))) {
        AfxMessageBox(tr("SetQuality failed!").toStdString());
        return;
    }
    m_pDevice->SetShades(SHADES);
}

bool CQuorvelDlg::SetupScene(IDirect3DRMFrame* scene, IDirect3DRMFrame* camera) {
    IDirect3DRMFrame* lightFrame = nullptr;
    IDirect3DRMLight* directional = nullptr;
    IDirect3DRMLight* ambient = nullptr;
    // A step that fails is named, then the setup as a whole, and what was made is given back.
    auto fail = [&](const QString& message) {
        AfxMessageBox(message.toStdString());
        AfxMessageBox(tr("設定場景物件錯誤會").toStdString());
        ReleaseRef(ambient);
        ReleaseRef(directional);
        ReleaseRef(lightFrame);
        return false;
    };

    if (FAILED(m_pD3DRM->CreateFrame(scene, &lightFrame)))
        return fail(tr("CreateFrame() failed!"));
    if (FAILED(m_pD3DRM->CreateLightRGB(D3DRMLIGHT_DIRECTIONAL, 0.9f, 0.8f, 0.2f, &directional)))
        return fail(tr("CreateLightRGB() failed!"));
    if (FAILED(lightFrame->AddLight(directional)))
        return fail(tr("AddLight() failed!"));
    if (FAILED(m_pD3DRM->CreateLightRGB(D3DRMLIGHT_AMBIENT, 0.3f, 0.3f, 0.3f, &ambient)))
        return fail(tr("CreateLightRGB failed!"));
    if (FAILED(scene->AddLight(ambient)))
        return fail(tr("Addlight() failed!"));

    // Without the room picture the view is still usable, so the setup goes on.
    IDirect3DRMTexture* texture = nullptr;
    const std::string picture = ProgramDataFile("3dbackgnd.bmp");
    if (FAILED(m_pD3DRM->LoadTexture(picture.c_str(), &texture)))
        AfxMessageBox(tr("LoadTexture() failed!").toStdString());
    else if (FAILED(scene->SetSceneBackgroundImage(texture)))
        AfxMessageBox(tr("LoadTexture() failed!").toStdString());
    ReleaseRef(texture);

    if (FAILED(camera->SetPosition(scene, 0.0f, 0.0f, -CAMERA_DISTANCE)))
        return fail(tr("SetPosition() failed!"));
    // A zero up vector leaves the roll to the layer, which puts the scene's +x up.
    if (FAILED(camera->SetOrientation(scene, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f)))
        return fail(tr("SetOrientation() failed!"));

    ReleaseRef(ambient);
    ReleaseRef(directional);
    ReleaseRef(lightFrame);
    return true;
}

void CQuorvelDlg::CreateMarker() {
    // Each step reports its own failure and the rest still run, so a missing mesh file leaves an
    // empty marker and the sound still plays.
    IDirect3DRMMeshBuilder* builder = nullptr;
    if (FAILED(m_pD3DRM->CreateMeshBuilder(&builder)))
        AfxMessageBox(tr("CreateMeshBuilder() failed!").toStdString());
    if (builder) {
        const std::string mesh = ProgramDataFile("light.x");
        if (FAILED(builder->Load(mesh.c_str(), nullptr, D3DRMLOAD_FROMFILE, nullptr, nullptr)))
            AfxMessageBox(tr("Load() failed!").toStdString());
        if (FAILED(builder->SetColorRGB(1.0f, 1.0f, 1.0f)))
            AfxMessageBox(tr("SetColorRGB() failed!").toStdString());
        if (FAILED(builder->SetQuality(D3DRMRENDER_UNLITFLAT)))
            AfxMessageBox(tr("SetQuality() failed!").toStdString());
        if (FAILED(builder->CreateMesh(&m_pMarkerMesh)))
            AfxMessageBox(tr("CreateMesh() failed!").toStdString());
    }
    if (FAILED(m_pD3DRM->CreateFrame(m_pScene, &m_pMarkerFrame)))
        AfxMessageBox(tr("CreateFrame() failed!").toStdString());
    if (m_pMarkerFrame) {
        if (m_pMarkerMesh && FAILED(m_pMarkerFrame->AddVisual(m_pMarkerMesh)))
            AfxMessageBox(tr("AddVisual() failed!").toStdString());
        const ScenePoint start = MarkerStartPoint();
        if (FAILED(m_pMarkerFrame->SetPosition(m_pScene, start.x, start.y, start.z)))
            AfxMessageBox(tr("SetPosition() failed!").toStdString());
    }
    ReleaseRef(builder);

    m_ctlPad1007.Activate();
    m_ctlPad1008.Activate();
    m_ctlPad1009.Activate();
}

void CQuorvelDlg::ReleaseScene() {
    ReleaseRef(m_pScene);
    ReleaseRef(m_pCamera);
    ReleaseRef(m_pViewport);
    ReleaseRef(m_pDevice);
    ReleaseRef(m_pD3DRM);
    ReleaseRef(m_pClipper);
    ReleaseRef(m_pMarkerFrame);
    ReleaseRef(m_pMarkerMesh);
}
