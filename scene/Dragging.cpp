// Grabbing the marker with the mouse: the left button moves it across the view at its depth, the
// right button moves it along the line of sight.

#include "app/QuorvelDlg.h"
#include "rm/d3drm.h"
#include "SceneView.h"
#include "SourceMapping.h"

namespace {
// Whether the nearest visual under the pixel is the marker mesh.
bool PicksMarker(IDirect3DRMViewport* viewport, IDirect3DRMMesh* marker, POINT pt) {
    if (!viewport)
        return false;
    IDirect3DRMPickedArray* picked = nullptr;
    if (FAILED(viewport->Pick(pt.x, pt.y, &picked)) || !picked)
        return false;
    bool hit = false;
    if (picked->GetSize() > 0 && marker) {
        IDirect3DRMVisual* visual = nullptr;
        IDirect3DRMFrameArray* frames = nullptr;
        D3DRMPICKDESC desc;
        if (SUCCEEDED(picked->GetPick(0, &visual, &frames, &desc)))
            hit = visual == static_cast<IDirect3DRMVisual*>(marker);
        ReleaseRef(visual);
        ReleaseRef(frames);
    }
    picked->Release();
    return hit;
}

ProjectedPoint Project(IDirect3DRMViewport* viewport, const D3DVECTOR& p) {
    D3DVECTOR in = p;
    D3DRMVECTOR4D out;
    viewport->Transform(&out, &in);
    return {out.x, out.y, out.z, out.w};
}

ScenePoint Unproject(IDirect3DRMViewport* viewport, const ProjectedPoint& s) {
    D3DRMVECTOR4D in{s.x, s.y, s.z, s.w};
    D3DVECTOR out;
    viewport->InverseTransform(&out, &in);
    return {out.x, out.y, out.z};
}
} // namespace

void CQuorvelDlg::OnLButtonDown(UINT flags, POINT pt) {
    if (PicksMarker(m_pViewport, m_pMarkerMesh, pt)) {
        m_nLastX = pt.x;
        m_nLastY = pt.y;
        m_bLeftDrag = TRUE;
    }
    CDialog::OnLButtonDown(flags, pt);
}

void CQuorvelDlg::OnRButtonDown(UINT flags, POINT pt) {
    if (PicksMarker(m_pViewport, m_pMarkerMesh, pt)) {
        m_nLastX = pt.x;
        m_nLastY = pt.y;
        m_bRightDrag = TRUE;
    }
    CDialog::OnRButtonDown(flags, pt);
}

void CQuorvelDlg::OnMouseMove(UINT flags, POINT pt) {
    // An armed drag implies a picked marker; the checks of the objects only keep a torn-down
    // scene from being touched.
    const bool canDrag = m_pViewport && m_pMarkerFrame;

    if ((flags & MK_LBUTTON) && m_bLeftDrag && canDrag) {
        m_bLeftMoved = TRUE;
        D3DVECTOR p;
        m_pMarkerFrame->GetPosition(m_pScene, &p);
        const ProjectedPoint s = MovePixel(Project(m_pViewport, p), pt.x - m_nLastX, pt.y - m_nLastY);
        const ScenePoint r = LimitDrag(Unproject(m_pViewport, s), DragKind::Left);
        // The depth is the marker's own before the step.
        SetSourcePosition(SceneXToU(r.x), SceneYToV(r.y), SceneZToW(p.z));
        m_nLastX = pt.x;
        m_nLastY = pt.y;
    } else {
        m_bLeftMoved = FALSE;
    }

    if ((flags & MK_RBUTTON) && m_bRightDrag && canDrag) {
        m_bRightMoved = TRUE;
        D3DVECTOR p;
        m_pMarkerFrame->GetPosition(m_pScene, &p);
        const ProjectedPoint s = MoveDepth(Project(m_pViewport, p), pt.y - m_nLastY);
        const ScenePoint r = LimitDrag(Unproject(m_pViewport, s), DragKind::Right);
        SetSourcePosition(SceneXToU(r.x), SceneYToV(r.y), SceneZToW(r.z));
        m_nLastX = pt.x;
        m_nLastY = pt.y;
    } else {
        m_bRightMoved = FALSE;
    }

    CDialog::OnMouseMove(flags, pt);
}

void CQuorvelDlg::OnLButtonUp(UINT flags, POINT pt) {
    m_nLastX = 0;
    m_nLastY = 0;
    m_bLeftDrag = FALSE;
    CDialog::OnLButtonUp(flags, pt);
}

void CQuorvelDlg::OnRButtonUp(UINT flags, POINT pt) {
    m_nLastX = 0;
    m_nLastY = 0;
    m_bRightDrag = FALSE;
    CDialog::OnRButtonUp(flags, pt);
}
