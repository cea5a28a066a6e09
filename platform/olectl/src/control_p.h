#pragma once
// What the sections of the control base share: the control's window, its private state and the
// stock property defaults.

#include "controlaccessible.h"
#include "olectl/olecontrol.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace olectl::detail {
constexpr DWORD STOCK_BACKCOLOR = 0x01, STOCK_CAPTION = 0x02, STOCK_FONT = 0x04, STOCK_FORECOLOR = 0x08,
                STOCK_ENABLED = 0x40, STOCK_ALL = 0x4F;
constexpr OLE_COLOR kDefaultBack = 0x80000000 | 15, kDefaultFore = 0x80000000 | 18;
inline const FONTDESC& DefaultFont() {
    static const FONTDESC f{"MS Sans Serif", 8.25, 400, 0, false, false, false};
    return f;
}
} // namespace olectl::detail

// The control's window: a child widget of the container that hands paint and input to the control.
class COleControlWidget : public QWidget {
public:
    COleControlWidget(COleControl* ctl, QWidget* parent) : QWidget(parent), m_ctl(ctl) {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
        setProperty(olectl::detail::kControlProperty, QVariant::fromValue<void*>(ctl));
        olectl::detail::EnsureAccessibleFactory();
    }
    void Detach() {
        m_ctl = nullptr;
        setProperty(olectl::detail::kControlProperty, QVariant());
    }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // Hands a key press or release to the control; what it does not keep goes on to the dialog.
    void Key(QKeyEvent* e, bool down);
    // Whether the control keeps a key from the dialog (its OnGetDlgCode).
    bool Wants(int key) const;
    COleControl* m_ctl;
};

struct COleControl::Impl {
    // As a QWidget: a window that its parent is destroying has already stopped being our own.
    QPointer<QWidget> widget;
    IID dispatchIid = GUID_NULL;
    IID eventsIid = GUID_NULL;
    std::unique_ptr<CFont> stockFont;
};
