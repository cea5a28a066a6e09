// Window handles are tokens for widgets; a handle outlives its widget safely (it then maps to
// nothing), so a stale handle held by a control or the program never reaches freed memory.

#include "ui/wnd.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <unordered_map>

namespace {

std::unordered_map<HWND, QPointer<QWidget>>& Handles() {
    static std::unordered_map<HWND, QPointer<QWidget>> handles;
    return handles;
}

// Headless platforms cannot grab; there Qt's implicit grab of the pressed widget is all there is.
bool CanGrab(QWidget* w) {
    static const bool headless =
        QGuiApplication::platformName() == "offscreen" || QGuiApplication::platformName() == "minimal";
    return w && !headless && w->isVisible();
}

QPointer<QWidget>& CaptureHolder() {
    static QPointer<QWidget> holder;
    return holder;
}

} // namespace

namespace ui {

HWND HwndFromWidget(QWidget* w) {
    if (!w)
        return nullptr;
    HWND h = reinterpret_cast<HWND>(w);
    auto& map = Handles();
    auto it = map.find(h);
    if (it == map.end() || it->second.isNull()) {
        map[h] = w;
        // A later widget at the same address must not inherit this entry.
        QObject::connect(w, &QObject::destroyed, [h] { Handles().erase(h); });
    }
    return h;
}

QWidget* WidgetFromHwnd(HWND h) {
    if (!h)
        return nullptr;
    auto& map = Handles();
    auto it = map.find(h);
    if (it != map.end() && !it->second.isNull())
        return it->second.data();
    // A control library links its own copy of this layer, so a handle minted by the program
    // (or by another library) is not in this copy's table: find the live widget by address.
    for (QWidget* w : QApplication::allWidgets())
        if (reinterpret_cast<HWND>(w) == h)
            return WidgetFromHwnd(HwndFromWidget(w));
    return nullptr;
}

int GetDlgCtrlID(HWND h) {
    QWidget* w = WidgetFromHwnd(h);
    if (!w)
        return 0;
    return w->property(kCtrlIdProperty).toInt();
}

void SetDlgCtrlID(HWND h, int id) {
    if (QWidget* w = WidgetFromHwnd(h))
        w->setProperty(kCtrlIdProperty, id);
}

} // namespace ui

HWND GetCapture() {
    return ui::HwndFromWidget(CaptureHolder().data());
}

HWND SetCapture(HWND h) {
    HWND previous = GetCapture();
    QWidget* w = ui::WidgetFromHwnd(h);
    QPointer<QWidget>& holder = CaptureHolder();
    if (holder != w && CanGrab(holder))
        holder->releaseMouse();
    holder = w;
    // Qt already sends moves and the release to the pressed widget while a button is held; the
    // grab extends that to moves with no button held, as a window holding capture expects.
    if (CanGrab(w))
        w->grabMouse();
    return previous;
}

bool ReleaseCapture() {
    QPointer<QWidget>& holder = CaptureHolder();
    if (CanGrab(holder))
        holder->releaseMouse();
    holder = nullptr;
    return true;
}
