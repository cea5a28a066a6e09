#pragma once
// A box or nested dialog that closes gives the keyboard back to the window under it, on the
// control that had it, as on every desktop; without a window manager nothing else would.

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace ui::detail {

class FocusReturn {
public:
    explicit FocusReturn(QWidget* window)
        : m_window(window ? window->window() : QApplication::activeWindow()),
          m_focus(QApplication::focusWidget()) {}
    ~FocusReturn() {
        // Another box still up keeps the keyboard; the window itself may be the modal one.
        const QWidget* modal = QApplication::activeModalWidget();
        if (!m_window || !m_window->isVisible() || (modal && modal != m_window))
            return;
        // Asked of the window system even where Qt still counts the window as active: the box's
        // going left the keyboard with nobody.
        if (QWindow* handle = m_window->windowHandle())
            handle->requestActivate();
        if (m_focus && m_focus->window() == m_window && m_focus->isEnabled() && m_focus->isVisible())
            m_focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};

} // namespace ui::detail
