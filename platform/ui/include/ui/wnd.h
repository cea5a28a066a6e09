#pragma once
// The dialog framework: windows, modal dialogs from templates, message handlers, timers,
// hosted controls with their event sink tables, data exchange.

#include "ole/control.h"
#include "ui/cstring.h"

#include <QImage>
#include <QRegion>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class QWidget;
class CDialog;
class CMenu;

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using UINT_PTR = uintptr_t;
using HICON = const QImage*;

constexpr UINT WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_PAINT = 0x000F, WM_SETICON = 0x0080,
               WM_ICONERASEBKGND = 0x0027, WM_QUERYDRAGICON = 0x0037, WM_COMMAND = 0x0111,
               WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113, WM_VSCROLL = 0x0115, WM_MOUSEMOVE = 0x0200,
               WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205;
constexpr UINT MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT ICON_SMALL = 0, ICON_BIG = 1;
constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;
constexpr UINT LBN_DBLCLK = 2, BN_CLICKED = 0, EN_CHANGE = 0x0300;
constexpr int LB_ERR = -1;
constexpr UINT SM_CXICON = 11, SM_CYICON = 12;
int GetSystemMetrics(int index);

inline UINT LOWORD(WPARAM w) {
    return static_cast<UINT>(w & 0xFFFF);
}
inline UINT HIWORD(WPARAM w) {
    return static_cast<UINT>((w >> 16) & 0xFFFF);
}
inline WPARAM MAKEWPARAM(UINT lo, UINT hi) {
    return (lo & 0xFFFF) | ((hi & 0xFFFF) << 16);
}

namespace ui {
// A handle maps to nothing once its widget is gone.
QWidget* WidgetFromHwnd(HWND h);
HWND HwndFromWidget(QWidget* w);
// The control id of a child window (a widget property, so any layer's widgets can carry one).
inline constexpr const char* kCtrlIdProperty = "ui_ctrlId";
int GetDlgCtrlID(HWND h);
void SetDlgCtrlID(HWND h, int id);
// The client-area surface of a dialog: paints and the 3-D device draw into it, and it is shown
// on screen when the paint ends.
QImage* WindowSurface(HWND h);
// While a paint of h is in progress, the bounds of what it repaints; else the whole surface.
QRect WindowPaintBounds(HWND h);
// The MK_ flags of a mouse message, as the dialogs and the controls both report them.
inline UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    UINT f = 0;
    if (buttons & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        f |= MK_RBUTTON;
    if (mods & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}
} // namespace ui

// Pointer capture across the thread's windows (as the controls and the list dialog use it).
HWND GetCapture();
HWND SetCapture(HWND h);
bool ReleaseCapture();

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    bool Attach(HWND h);
    HWND Detach();

    int GetDlgCtrlID() const;
    // A child window by control id (temporary wrapper owned by the framework), nullptr if none.
    CWnd* GetDlgItem(int id) const;
    void GetClientRect(RECT* rc) const;
    void ClientToScreen(POINT* pt) const;
    bool IsIconic() const;
    bool IsWindowVisible() const;
    bool EnableWindow(bool enable = true);
    void SetFocus();
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;

    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void* callback = nullptr);
    bool KillTimer(UINT_PTR id);
    // Adds rc (or the whole client) to the update region; no erase is ever needed on our surface.
    void InvalidateRect(const RECT* rc, bool erase = true);
    void Invalidate(bool erase = true) { InvalidateRect(nullptr, erase); }
    // Paints the pending update region synchronously before returning.
    void UpdateWindow();
    LRESULT SendMessage(UINT msg, WPARAM w = 0, LPARAM l = 0);
    HICON SetIcon(HICON icon, bool big);
    CMenu* GetSystemMenu(bool revert);

    // Automation calls into the hosted control this window is (wrapper classes use these).
    // Failures are reported the framework's way (a message box) and returned.
    HRESULT InvokeHelper(DISPID id, WORD flags, VARTYPE vtRet, VARIANT* ret,
                         std::initializer_list<VARIANT> args);
    HRESULT SetProperty(DISPID id, const VARIANT& value);
    IOleControlObject* GetControlUnknown() const;

    // Creation of a control window by class id (the wrapper classes' Create).
    bool CreateControl(REFCLSID clsid, const std::string& text, DWORD style, const RECT& rc, CWnd* parent,
                       int id);
};

// Data exchange between dialog members and items. Fail() refuses the save and keeps the dialog.
class CDataExchange {
public:
    CDataExchange(CDialog* dlg, bool save) : m_bSaveAndValidate(save), m_pDlgWnd(dlg) {}
    bool m_bSaveAndValidate;
    CDialog* m_pDlgWnd;
    HWND PrepareEditCtrl(int id);
    HWND PrepareCtrl(int id);
    [[noreturn]] void Fail(); // focus on the last prepared item
    int m_lastCtrl = 0;
};
void DDX_Control(CDataExchange* pDX, int id, CWnd& wnd);
void DDX_Text(CDataExchange* pDX, int id, CString& value);
void DDX_Text(CDataExchange* pDX, int id, int& value); // "Please enter an integer."
void DDV_MinMaxInt(CDataExchange* pDX, int value, int min,
                   int max); // "Please enter an integer between %d and %d."
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int count);
void DDX_CBString(CDataExchange* pDX, int id, CString& value);
void DDX_Radio(CDataExchange* pDX, int firstId, int& value);
void DDX_Check(CDataExchange* pDX, int id, int& value); // 1 checked, 0 not

// One row of a container's event sink table; params are converted to the row's types first.
struct EventSinkRow {
    int controlId;
    DISPID dispid;
    std::vector<VARTYPE> params;
    void (*invoke)(CDialog* dlg, std::span<const VARIANT> converted);
};

namespace ui::detail {
template <class T> struct VtOf;
template <> struct VtOf<short> {
    static constexpr VARTYPE vt = VT_I2;
    static short Get(const VARIANT& v) { return v.iVal; }
};
template <> struct VtOf<long> {
    static constexpr VARTYPE vt = VT_I4;
    static long Get(const VARIANT& v) { return v.lVal; }
};
template <> struct VtOf<int> {
    static constexpr VARTYPE vt = VT_I4;
    static int Get(const VARIANT& v) { return v.lVal; }
};
template <class C, class... A, size_t... I>
void Call(C* c, void (C::*fn)(A...), [[maybe_unused]] std::span<const VARIANT> p, std::index_sequence<I...>) {
    (c->*fn)(VtOf<std::decay_t<A>>::Get(p[I])...);
}
template <auto Fn> struct Row;
template <class C, class... A, void (C::*Fn)(A...)> struct Row<Fn> {
    static EventSinkRow Make(int id, DISPID dispid) {
        return {id, dispid, {VtOf<std::decay_t<A>>::vt...}, [](CDialog* d, std::span<const VARIANT> p) {
                    Call(static_cast<C*>(d), Fn, p, std::index_sequence_for<A...>{});
                }};
    }
};
} // namespace ui::detail
// ON_EVENT(CQuorvelDlg, 1008, 1, OnPad1008Event): the parameter types come from the handler.
#define ON_EVENT(cls, id, dispid, fn) ::ui::detail::Row<&cls::fn>::Make(id, dispid)

class CMenu {
public:
    CMenu() = default;
    ~CMenu();
    bool CreatePopupMenu();
    // With MF_POPUP, `id` is the submenu (a CMenu*, not owned, outliving this menu).
    bool AppendMenu(UINT flags, UINT_PTR id = 0, const std::string& text = {});
    UINT CheckMenuItem(UINT id, UINT check); // returns the previous state, or 0xFFFFFFFF
    // Replaces an item (by command, or MF_BYPOSITION) with the new flags, command and text.
    bool ModifyMenu(UINT position, UINT flags, UINT_PTR newId, const std::string& text);
    UINT GetMenuState(UINT id, UINT flags) const;
    int GetMenuItemCount() const;
    std::string GetMenuString(int pos) const; // by position
    UINT GetMenuItemID(int pos) const;
    // Runs the menu (through the prompt service); the chosen command is sent to owner's OnCommand.
    bool TrackPopupMenu(UINT flags, int x, int y, CWnd* owner);
    bool DestroyMenu();
    struct Item {
        UINT flags;
        UINT_PTR id;
        std::string text;
    };
    const std::vector<Item>& Items() const { return m_items; }
    // The submenu of an MF_POPUP item, else null.
    static const CMenu* Popup(const Item& item);
    bool IsCreated() const { return m_created; }

private:
    bool m_created = false;
    std::vector<Item> m_items;
};
constexpr UINT MF_STRING = 0, MF_SEPARATOR = 0x800, MF_UNCHECKED = 0, MF_CHECKED = 8, MF_BYCOMMAND = 0,
               MF_BYPOSITION = 0x400, MF_POPUP = 0x10;
constexpr UINT TPM_LEFTALIGN = 0, TPM_CENTERALIGN = 4;

class CListBox : public CWnd {
public:
    int ResetContent();
    int AddString(const std::string& s);
    // Adds them all at the end in one step (a long list is laid out once, not once per entry);
    // the index of the last, or LB_ERR.
    int AddStrings(const std::vector<std::string>& items);
    int InsertString(int index, const std::string& s);
    int DeleteString(int index);
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetCount() const;
    int GetText(int index, CString& out) const;
};

// A modal dialog from template `id` (res/ templates, loaded by ui/template.h).
class CDialog : public CWnd {
public:
    explicit CDialog(int templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Creates the window, OnCreate (-1 ends with -1 before showing, after OnDestroy), the
    // template's items and hosted controls in template order (a control that cannot be created
    // ends with -1 after OnDestroy), OnInitDialog, then runs modally until EndDialog.
    virtual intptr_t DoModal();
    // The same steps without the modal run: the window is created (as a child of parent when
    // given: property pages) and shown; false after OnDestroy when a step fails. Tests use it.
    bool Create(CWnd* parent = nullptr);
    void DestroyWindow();
    // The dialog's window widget (tests send it real mouse and key events).
    QWidget* Widget() const;
    void EndDialog(int result);
    bool UpdateData(bool save = true);
    int TemplateId() const { return m_templateId; }
    bool IsModalRunning() const;

protected:
    virtual int OnCreate();
    virtual void OnDestroy();
    virtual bool OnInitDialog(); // default: UpdateData(false)
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();     // UpdateData(true), then EndDialog(IDOK)
    virtual void OnCancel(); // EndDialog(IDCANCEL)
    virtual void OnPaint();  // default: nothing to draw
    virtual void OnLButtonDown(UINT flags, POINT pt);
    virtual void OnLButtonUp(UINT flags, POINT pt);
    virtual void OnRButtonDown(UINT flags, POINT pt);
    virtual void OnRButtonUp(UINT flags, POINT pt);
    virtual void OnMouseMove(UINT flags, POINT pt);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnSysCommand(UINT id, LPARAM lParam); // default: SC_CLOSE closes as Cancel
    virtual void OnVScroll(UINT code, UINT pos, CWnd* bar);
    virtual HICON OnQueryDragIcon();
    // Commands from items, menus and accelerators; default routes IDOK/IDCANCEL and OnCmdMsg.
    virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
    // The derived dialog's command map: true when it handled (id, notification code).
    virtual bool OnCmdMsg(UINT id, UINT code);
    // The event sink table; events without a row reach nothing.
    virtual std::span<const EventSinkRow> GetEventSinkMap() const { return {}; }
    // Default handling of the message being handled (WM_CREATE: 0; WM_SYSCOMMAND: close etc.).
    LRESULT Default();
    // A right-click inside this client rectangle does not open the system menu (the 3-D view).
    void SetSystemMenuExclusion(const RECT& rc) { m_sysMenuExclusion = rc; }

private:
    friend class CDialogHost;
    friend class CDataExchange;
    bool CreateWindowSteps(CWnd* parent, bool modal);
    bool CreateItems();
    int m_templateId;
    CWnd* m_parent;
    RECT m_sysMenuExclusion{};
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The paint context of a window inside OnPaint: draws into its surface, limited to the region.
class CDC;
class CPaintDC;
std::unique_ptr<CDC> BeginPaintDC(CWnd* wnd); // used by CPaintDC

class CWinApp {
public:
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    virtual bool InitInstance() { return false; }
    virtual int ExitInstance() { return 0; }
    CWnd* m_pMainWnd = nullptr;
    std::string m_pszAppName; // the program file's base name when none was given
    // Runs InitInstance; returns the process exit code.
    int Run(int argc, char** argv);
};
CWinApp* AfxGetApp();
void AfxEnableControlContainer();
void Enable3dControls();
