// The control window's lifetime: created, destroyed and re-created inside its container.

#include "control_p.h"

#include "ui/wnd.h"

bool COleControl::PreCreateWindow(CREATESTRUCT&) {
    return true;
}

HRESULT COleControl::CreateControlWindow(HWND parent, const RECT& rc, int id, HWND* phwnd) {
    if (phwnd)
        *phwnd = nullptr;
    QWidget* parentWidget = ui::WidgetFromHwnd(parent);
    if (parent && !parentWidget)
        return E_INVALIDARG;
    DestroyControlWindow();
    m_parent = parent;
    m_rect = rc;
    m_id = id;
    CREATESTRUCT cs{rc.left, rc.top, rc.Width(), rc.Height(), 0};
    m_initialSize = {};
    if (!PreCreateWindow(cs))
        return E_FAIL;
    // The size the control asked for wins over the one it was offered.
    if (m_initialSize.cx > 0 && m_initialSize.cy > 0) {
        cs.cx = m_initialSize.cx;
        cs.cy = m_initialSize.cy;
    }
    auto* w = new COleControlWidget(this, parentWidget);
    // A windowed control erases its whole rectangle before it draws (Paint): its container need
    // not paint what lies under it each time it changes.
    if (!(GetControlFlags() & windowlessActivate))
        w->setAttribute(Qt::WA_OpaquePaintEvent);
    w->setGeometry(cs.x, cs.y, cs.cx, cs.cy);
    m_rect = {cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    m_extent = {cs.cx, cs.cy};
    d->widget = w;
    const HWND h = ui::HwndFromWidget(w);
    ui::SetDlgCtrlID(h, id);
    if (parentWidget)
        w->show();
    if (phwnd)
        *phwnd = h;
    return S_OK;
}

HRESULT COleControl::DestroyControlWindow() {
    QWidget* window = d->widget;
    d->widget = nullptr;
    if (auto* w = dynamic_cast<COleControlWidget*>(window)) {
        w->Detach();
        w->hide();
        // The window may be on the call stack (a click that changed a property): delete it later.
        w->deleteLater();
    }
    return S_OK;
}

void COleControl::RecreateControlWindow() {
    if (!d->widget) {
        // No window yet: the size the control asks for is still brought up to date.
        CREATESTRUCT cs{m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), 0};
        m_initialSize = {};
        PreCreateWindow(cs);
        return;
    }
    const QRect g = d->widget->geometry();
    const bool hadFocus = d->widget->hasFocus();
    HWND h = nullptr;
    if (FAILED(
            CreateControlWindow(m_parent, RECT{g.left(), g.top(), g.right() + 1, g.bottom() + 1}, m_id, &h)))
        return;
    if (hadFocus && d->widget)
        d->widget->setFocus();
    if (m_site)
        m_site->OnControlWindowRecreated(h);
}
