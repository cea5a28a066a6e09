#pragma once
// The dialog's window and its private state, shared by the framework's own source files.

#include "ui/template.h"
#include "ui/wnd.h"

#include <QButtonGroup>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class CDialog;

namespace ui::detail {

class DialogWidget;

// Where a hosted control's events enter the dialog.
class ControlSite final : public IControlSite {
public:
    ControlSite(CDialog* dlg, int id) : m_dlg(dlg), m_id(id) {}
    void OnControlEvent(DISPID id, std::span<const VARIANT> params) override;
    void Detach() { m_dlg = nullptr; }

private:
    CDialog* m_dlg;
    int m_id;
};

struct HostedControl {
    int id = 0;
    ole::ComPtr<IOleControlObject> object;
    HWND hwnd = nullptr;
    std::unique_ptr<ControlSite> site;
};

// The control object behind a child window, for the automation calls of its wrapper.
void RegisterControlObject(HWND h, IOleControlObject* object);
void UnregisterControlObject(HWND h);
IOleControlObject* ControlObject(HWND h);

// The CWnd object attached to a handle, if any.
CWnd* PermanentWnd(HWND h);

// A dialog's window menu as it starts (and as a revert leaves it).
void BuildSystemMenu(CMenu& menu);

// Thrown by CDataExchange::Fail and caught by UpdateData: the save is refused.
struct ExchangeFailed {};

// Runs `fn` with the handler's message recorded for Default().
struct MessageScope {
    MessageScope(CDialog* dlg, UINT msg, WPARAM w = 0, LPARAM l = 0);
    ~MessageScope();
    CDialog* dlg;
    UINT savedMsg;
    WPARAM savedW;
    LPARAM savedL;
};

} // namespace ui::detail

struct CDialog::Impl {
    std::optional<ui::DialogTemplate> tmpl;
    ui::ResourceModule module;
    QPointer<ui::detail::DialogWidget> widget;
    SIZE baseUnits{6, 13};
    std::vector<ui::detail::HostedControl> controls;
    std::vector<std::unique_ptr<QButtonGroup>> radioGroups;
    std::map<UINT_PTR, int> timers; // our id -> Qt timer id
    QImage surface;
    QRegion pending;  // invalidated, not yet painted
    QRegion painting; // the region of the paint in progress
    bool inPaint = false;
    int paintCount = 0;
    CMenu sysMenu;
    intptr_t result = 0;
    bool ended = false;
    bool modalRunning = false;
    bool closing = false;
    int defaultId = IDOK;
    UINT msg = 0; // the message being handled, for Default()
    WPARAM msgW = 0;
    LPARAM msgL = 0;
};

// The framework's access to a dialog's handlers, for its window and its sites.
class CDialogHost {
public:
    static CDialog::Impl& D(CDialog* dlg) { return *dlg->d; }
    static void Paint(CDialog* dlg);
    static void Mouse(CDialog* dlg, UINT msg, UINT flags, POINT pt);
    static bool Command(CDialog* dlg, WPARAM w, LPARAM l);
    static void SysCommand(CDialog* dlg, UINT id, LPARAM l);
    static void Timer(CDialog* dlg, UINT_PTR id);
    static void Event(CDialog* dlg, int controlId, DISPID dispid, std::span<const VARIANT> params);
    static void OpenSystemMenu(CDialog* dlg, QPoint screenPos);
    static bool InSystemMenuExclusion(CDialog* dlg, POINT pt);
    static void VScroll(CDialog* dlg, UINT code, UINT pos, CWnd* bar) { dlg->OnVScroll(code, pos, bar); }
};

namespace ui::detail {

class DialogWidget : public QDialog {
public:
    DialogWidget(CDialog* dlg, QWidget* parent, Qt::WindowFlags flags);
    CDialog* Dialog() const { return m_dlg; }
    QImage& Surface() { return CDialogHost::D(m_dlg).surface; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    bool OwnArea(const QPoint& pos) const;
    void DeliverMove(POINT pt, UINT flags);
    void DeliverHeldMove();
    CDialog* m_dlg;
    Qt::MouseButtons m_routed; // buttons whose press went to the dialog's handlers
    // A drag's moves from the pointer reach the handler at most once a screen frame, the latest
    // position each time: a mouse reports more often than the screen can show.
    struct HeldMove {
        POINT pt;
        UINT flags;
    };
    std::optional<HeldMove> m_heldMove;
    QElapsedTimer m_sinceMove;
    QTimer m_moveFrame;
};

DialogWidget* DialogWidgetOf(HWND h);

} // namespace ui::detail
