// The control's window: paint and input handed to the control.

#include "control_p.h"

#include "ui/wnd.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {
POINT Pt(const QPointF& p) {
    return {static_cast<LONG>(p.x()), static_cast<LONG>(p.y())};
}
} // namespace

void COleControlWidget::paintEvent(QPaintEvent* e) {
    if (!m_ctl)
        return;
    QPainter p(this);
    const QRect r = e->rect();
    m_ctl->Paint(p, RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
}

void COleControlWidget::mousePressEvent(QMouseEvent* e) {
    if (!m_ctl)
        return;
    if (e->button() == Qt::LeftButton)
        m_ctl->OnLButtonDown(ui::MouseKeyFlags(e->buttons(), e->modifiers()), Pt(e->position()));
}

void COleControlWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (m_ctl && e->button() == Qt::LeftButton)
        m_ctl->OnLButtonUp(ui::MouseKeyFlags(e->buttons(), e->modifiers()), Pt(e->position()));
}

void COleControlWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (m_ctl && e->button() == Qt::LeftButton)
        m_ctl->OnLButtonDblClk(ui::MouseKeyFlags(e->buttons(), e->modifiers()), Pt(e->position()));
}

void COleControlWidget::mouseMoveEvent(QMouseEvent* e) {
    if (m_ctl)
        m_ctl->OnMouseMove(ui::MouseKeyFlags(e->buttons(), e->modifiers()), Pt(e->position()));
}

bool COleControlWidget::event(QEvent* e) {
    const bool done = QWidget::event(e);
    // A style sheet gives every widget its background; a windowless control has none of its own,
    // so the container's picture (the labels painted in it) must stay visible through it.
    if ((e->type() == QEvent::Polish || e->type() == QEvent::StyleChange) && m_ctl &&
        (m_ctl->GetControlFlags() & windowlessActivate))
        setAttribute(Qt::WA_StyledBackground, false);
    return done;
}

void COleControlWidget::keyPressEvent(QKeyEvent* e) {
    Key(e, true);
}

void COleControlWidget::keyReleaseEvent(QKeyEvent* e) {
    Key(e, false);
}

void COleControlWidget::Key(QKeyEvent* e, bool down) {
    // A key with Alt held is the window's (its menu, Alt+Space the window menu), never the
    // control's: the system sends those to the window, not as a key to the focused control.
    if (!m_ctl || (e->modifiers() & Qt::AltModifier)) {
        e->ignore();
        return;
    }
    const UINT key = static_cast<UINT>(e->key()), repeat = e->isAutoRepeat() ? 2 : 1;
    if (down)
        m_ctl->OnKeyDown(key, repeat, e->nativeModifiers());
    else
        m_ctl->OnKeyUp(key, repeat, e->nativeModifiers());
    // A key the control takes goes no further; others reach the dialog (Enter, Escape).
    if (m_ctl && Wants(e->key()))
        e->accept();
    else
        e->ignore();
}

bool COleControlWidget::Wants(int key) const {
    const UINT code = m_ctl->OnGetDlgCode();
    if (code & DLGC_WANTALLKEYS)
        return true;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return code & DLGC_WANTARROWS;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return code & DLGC_DEFPUSHBUTTON;
    case Qt::Key_Space:
        return code & (DLGC_BUTTON | DLGC_WANTCHARS);
    default:
        return false;
    }
}

void COleControlWidget::wheelEvent(QWheelEvent* e) {
    if (m_ctl)
        m_ctl->OnMouseWheel(e->angleDelta().y());
}

void COleControlWidget::enterEvent(QEnterEvent*) {
    if (m_ctl)
        m_ctl->OnMouseEnterLeave(true);
}

void COleControlWidget::leaveEvent(QEvent*) {
    if (m_ctl)
        m_ctl->OnMouseEnterLeave(false);
}

void COleControlWidget::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (m_ctl)
        m_ctl->OnSetFocus();
}

void COleControlWidget::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    if (m_ctl)
        m_ctl->OnKillFocus();
}
