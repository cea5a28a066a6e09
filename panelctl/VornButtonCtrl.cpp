#include "VornButtonCtrl.h"

#include "FocusMark.h"
#include "panelctl/PanelClassIds.h"
#include "PanelKeys.h"

#include <QPainter>

namespace panelctl {

void CVornButtonCtrl::DoPropExchange(CPropExchange* pPX) {
    ExchangeVersion(pPX, kPropVersion);
    COleControl::DoPropExchange(pPX);
}

CLSID CVornButtonCtrl::GetClassID() const {
    return CLSID_VornButton;
}

void CVornButtonCtrl::OnDraw(CDC* pdc, const RECT& rcBounds, const RECT&) {
    QPainter* p = pdc->Painter();
    const QRect r(rcBounds.left, rcBounds.top, rcBounds.Width(), rcBounds.Height());
    if (r.width() < 2 || r.height() < 2)
        return;
    const bool down = (m_bPressed && m_bInside) || m_bKeyDown;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    // Half-transparent light and shade, so the label painted behind stays readable.
    const QColor light(255, 255, 255, 150);
    const QColor shade(0, 0, 0, 150);
    if (down) {
        p->fillRect(r.adjusted(1, 1, -1, -1), QColor(0, 0, 0, 40));
    }
    if (down || (m_bInside && GetEnabled())) {
        const QColor topLeft = down ? shade : light;
        const QColor bottomRight = down ? light : shade;
        p->fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
        p->fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 1), topLeft);
        p->fillRect(QRect(r.left() + 1, r.bottom(), r.width() - 1, 1), bottomRight);
        p->fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), bottomRight);
    }
    if (m_bFocus)
        DrawFocusMark(p, r);
    p->restore();
}

bool CVornButtonCtrl::Contains(POINT pt) const {
    RECT rc;
    GetClientRect(&rc);
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

void CVornButtonCtrl::OnLButtonDown(UINT, POINT pt) {
    if (!GetEnabled())
        return;
    m_bPressed = true;
    m_bInside = Contains(pt);
    InvalidateControl(nullptr, false);
}

// A double click is a second click for a push button, not something else.
void CVornButtonCtrl::OnLButtonDblClk(UINT flags, POINT pt) {
    OnLButtonDown(flags, pt);
}

void CVornButtonCtrl::OnMouseMove(UINT, POINT pt) {
    const bool inside = Contains(pt);
    if (inside != m_bInside) {
        m_bInside = inside;
        InvalidateControl(nullptr, false);
    }
}

void CVornButtonCtrl::OnLButtonUp(UINT, POINT pt) {
    if (!m_bPressed)
        return;
    m_bPressed = false;
    m_bInside = Contains(pt);
    InvalidateControl(nullptr, false);
    // A press dragged off the button and released elsewhere is the user changing their mind.
    if (m_bInside && GetEnabled())
        FireClick();
}

// As the system's buttons: Space shows the key held and clicks when it is let go, Enter clicks
// at once; a focused button takes Enter from the dialog.
void CVornButtonCtrl::OnKeyDown(UINT key, UINT repeat, UINT) {
    if (!GetEnabled() || IsAutoRepeat(repeat))
        return;
    if (key == kKeySpace) {
        m_bKeyDown = true;
        InvalidateControl(nullptr, false);
    } else if (key == kKeyReturn || key == kKeyEnter) {
        FireClick();
    }
}

void CVornButtonCtrl::OnKeyUp(UINT key, UINT repeat, UINT) {
    if (key != kKeySpace || IsAutoRepeat(repeat) || !m_bKeyDown)
        return;
    m_bKeyDown = false;
    InvalidateControl(nullptr, false);
    if (GetEnabled())
        FireClick();
}

UINT CVornButtonCtrl::OnGetDlgCode() {
    return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
}

void CVornButtonCtrl::OnMouseEnterLeave(bool inside) {
    m_bInside = inside;
    InvalidateControl(nullptr, false);
}

void CVornButtonCtrl::OnSetFocus() {
    m_bFocus = true;
    InvalidateControl(nullptr, false);
}

void CVornButtonCtrl::OnKillFocus() {
    m_bFocus = false;
    // Losing focus mid-press (a box opened elsewhere) must not leave the button held.
    m_bPressed = false;
    m_bKeyDown = false;
    InvalidateControl(nullptr, false);
}

void CVornButtonCtrl::OnEnabledChanged() {
    m_bPressed = false;
    m_bKeyDown = false;
    InvalidateControl(nullptr, false);
}

void CVornButtonCtrl::FireClick() {
    // The handler may run a modal box or end the dialog; keep this object alive until it returns.
    AddRef();
    FireEvent(DISPID_CLICK, {});
    Release();
}

} // namespace panelctl
