// The one operation that puts the source somewhere, and the pad and switch handlers that lead to it.

#include "app/QuorvelDlg.h"
#include "rm/d3drm.h"
#include "SceneView.h"
#include "SourceMapping.h"

#include <algorithm>

namespace {
// The marker position as SetSourcePosition arguments, unrounded beyond the float it is held in.
SourceArgs ReadBack(IDirect3DRMFrame* marker, IDirect3DRMFrame* scene) {
    D3DVECTOR p;
    marker->GetPosition(scene, &p);
    return SceneToArgs({p.x, p.y, p.z});
}

// A pad's place in its own units: whole sound units held in a short, whatever a path file holds.
short PadValue(long long v) {
    return static_cast<short>(std::clamp<long long>(v, -32767, 32767));
}
} // namespace

void CQuorvelDlg::SetSourcePosition(float u, float v, float w) {
    const SourceArgs args{u, v, w};

    // The marker takes the unrounded arguments so it glides while the sound moves in whole units.
    const RECT was = MarkerPictureRect(m_pViewport, m_pMarkerFrame, m_pScene);
    if (m_pMarkerFrame) {
        const ScenePoint p = ArgsToScene(args);
        m_pMarkerFrame->SetPosition(m_pScene, p.x, p.y, p.z);
    }

    const PadCells cells = PadCellsOf(args);
    m_ctlPad1007.SetPoint(1, static_cast<short>(cells.cX), static_cast<short>(cells.cZ));
    m_ctlPad1008.SetPoint(1, static_cast<short>(cells.cX), static_cast<short>(cells.cYr));
    m_ctlPad1009.SetPoint(1, static_cast<short>(cells.cY), static_cast<short>(cells.cZ));

    const SoundPosition s = ArgsToSound(args);
    // The pads' axes: TOP X across and Z down, FRONT X across and Y up, LEFT Y across and Z down.
    m_ctlPad1007.SetValues(PadValue(s.x), PadValue(s.z));
    m_ctlPad1008.SetValues(PadValue(s.x), PadValue(-static_cast<long long>(s.y)));
    m_ctlPad1009.SetValues(PadValue(s.y), PadValue(s.z));
    m_ctlText1011.SetNumber(static_cast<short>(s.x));
    m_ctlText1012.SetNumber(static_cast<short>(s.y));
    m_ctlText1013.SetNumber(static_cast<short>(s.z));

    m_ctlSwitch1022.SetValue(s.x);
    m_ctlSwitch1023.SetValue(s.y);
    m_ctlSwitch1024.SetValue(s.z);

    m_nPosX = s.x;
    m_nPosY = s.y;
    m_nPosZ = s.z;

    MoveSound(m_nPosX, m_nPosY, m_nPosZ);

    // The view shows the new place before we return: the marker's picture goes where it was and
    // comes where it is, the rest of the room stays as it is.
    const RECT is = MarkerPictureRect(m_pViewport, m_pMarkerFrame, m_pScene);
    InvalidateRect(&was, false);
    InvalidateRect(&is, false);
    UpdateWindow();
}

// Each pad sets the two axes of its plane; the third comes back from the marker. An axis the pad
// reports as the whole unit it was given (an arrow moved the other one) keeps the marker's finer
// place.
namespace {
float Reported(int value, int now, float kept, float reported) {
    return value == now ? kept : reported;
}
} // namespace

void CQuorvelDlg::OnPad1007Event(short, short p2, short p3) {
    if (!m_pMarkerFrame)
        return;
    const SourceArgs kept = ReadBack(m_pMarkerFrame, m_pScene);
    SetSourcePosition(kept.u, Reported(p2, m_nPosX, kept.v, -static_cast<float>(p2)),
                      Reported(p3, m_nPosZ, kept.w, p3));
}

void CQuorvelDlg::OnPad1008Event(short, short p2, short p3) {
    if (!m_pMarkerFrame)
        return;
    const SourceArgs kept = ReadBack(m_pMarkerFrame, m_pScene);
    SetSourcePosition(Reported(-p3, m_nPosY, kept.u, -static_cast<float>(p3)),
                      Reported(p2, m_nPosX, kept.v, -static_cast<float>(p2)), kept.w);
}

void CQuorvelDlg::OnPad1009Event(short, short p2, short p3) {
    if (!m_pMarkerFrame)
        return;
    const SourceArgs kept = ReadBack(m_pMarkerFrame, m_pScene);
    SetSourcePosition(Reported(p2, m_nPosY, kept.u, p2), kept.v, Reported(p3, m_nPosZ, kept.w, p3));
}

// Each switch sets its own axis.
void CQuorvelDlg::OnSwitch1022Event(long, long q2) {
    if (!m_pMarkerFrame)
        return;
    const SourceArgs kept = ReadBack(m_pMarkerFrame, m_pScene);
    SetSourcePosition(kept.u, -static_cast<float>(q2), kept.w);
}

void CQuorvelDlg::OnSwitch1023Event(long, long q2) {
    if (!m_pMarkerFrame)
        return;
    const SourceArgs kept = ReadBack(m_pMarkerFrame, m_pScene);
    SetSourcePosition(static_cast<float>(q2), kept.v, kept.w);
}

void CQuorvelDlg::OnSwitch1024Event(long, long q2) {
    if (!m_pMarkerFrame)
        return;
    const SourceArgs kept = ReadBack(m_pMarkerFrame, m_pScene);
    SetSourcePosition(kept.u, kept.v, static_cast<float>(q2));
}
