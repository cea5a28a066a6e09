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

void COleControlWidget::keyPressEvent(QKeyEvent* e) {
    if (m_ctl)
        m_ctl->OnKeyDown(static_cast<UINT>(e->key()), e->isAutoRepeat() ? 2 : 1, e->nativeModifiers());
    QWidget::keyPressEvent(e);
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
