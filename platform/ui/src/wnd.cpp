// Windows as wrappers over widgets: the handle map, child lookup, text, the automation calls
// into hosted controls, menus, the list box and the application object.

#include "dialog_p.h"
#include "ui/gdi.h"
#include "ui/prompt.h"

#include "ole/create.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <unordered_map>

namespace {

std::unordered_map<HWND, CWnd*>& Permanent() {
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

// Wrappers handed out by GetDlgItem for windows no CWnd is attached to; each lives as long as
// its widget.
std::unordered_map<HWND, std::unique_ptr<CWnd>>& Temporary() {
    static std::unordered_map<HWND, std::unique_ptr<CWnd>> map;
    return map;
}

std::unordered_map<HWND, IOleControlObject*>& ControlObjects() {
    static std::unordered_map<HWND, IOleControlObject*> map;
    return map;
}

// Objects made by CWnd::CreateControl for a parent that is no dialog of ours: kept with the window.
std::unordered_map<HWND, ole::ComPtr<IOleControlObject>>& LooseControls() {
    static std::unordered_map<HWND, ole::ComPtr<IOleControlObject>> map;
    return map;
}

QWidget* FindChild(QWidget* parent, int id) {
    if (!parent)
        return nullptr;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && w->property(ui::kCtrlIdProperty).isValid() &&
            w->property(ui::kCtrlIdProperty).toInt() == id)
            return w;
    }
    return nullptr;
}

} // namespace

namespace ui::detail {

void RegisterControlObject(HWND h, IOleControlObject* object) {
    if (!h)
        return;
    ControlObjects()[h] = object;
    if (QWidget* w = WidgetFromHwnd(h))
        QObject::connect(w, &QObject::destroyed, [h] { ControlObjects().erase(h); });
}

void UnregisterControlObject(HWND h) {
    ControlObjects().erase(h);
}

IOleControlObject* ControlObject(HWND h) {
    if (!WidgetFromHwnd(h))
        return nullptr;
    auto it = ControlObjects().find(h);
    return it == ControlObjects().end() ? nullptr : it->second;
}

CWnd* PermanentWnd(HWND h) {
    auto it = Permanent().find(h);
    return it == Permanent().end() ? nullptr : it->second;
}

} // namespace ui::detail

namespace ui {

std::string ProgramBaseName() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
    path[n] = '\0';
    return QFileInfo(QString::fromLocal8Bit(path)).completeBaseName().toStdString();
}

} // namespace ui

// ---- CWnd ----

CWnd::~CWnd() {
    if (m_hWnd && ui::detail::PermanentWnd(m_hWnd) == this)
        Permanent().erase(m_hWnd);
}

bool CWnd::Attach(HWND h) {
    if (!h || m_hWnd)
        return false;
    m_hWnd = h;
    Permanent()[h] = this;
    return true;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h && ui::detail::PermanentWnd(h) == this)
        Permanent().erase(h);
    m_hWnd = nullptr;
    return h;
}

int CWnd::GetDlgCtrlID() const {
    return ui::GetDlgCtrlID(m_hWnd);
}

CWnd* CWnd::GetDlgItem(int id) const {
    QWidget* child = FindChild(ui::WidgetFromHwnd(m_hWnd), id);
    if (!child)
        return nullptr;
    HWND h = ui::HwndFromWidget(child);
    if (CWnd* w = ui::detail::PermanentWnd(h))
        return w;
    auto& temp = Temporary();
    auto it = temp.find(h);
    if (it == temp.end()) {
        auto wrapper = std::make_unique<CWnd>();
        wrapper->m_hWnd = h;
        it = temp.emplace(h, std::move(wrapper)).first;
        QObject::connect(child, &QObject::destroyed, [h] {
            auto node = Temporary().extract(h);
            if (!node.empty())
                node.mapped()->m_hWnd = nullptr;
        });
    }
    return it->second.get();
}

void CWnd::GetClientRect(RECT* rc) const {
    QWidget* w = ui::WidgetFromHwnd(m_hWnd);
    *rc = w ? RECT{0, 0, w->width(), w->height()} : RECT{};
}

void CWnd::ClientToScreen(POINT* pt) const {
    if (QWidget* w = ui::WidgetFromHwnd(m_hWnd)) {
        const QPoint g = w->mapToGlobal(QPoint(pt->x, pt->y));
        *pt = {g.x(), g.y()};
    }
}

bool CWnd::IsIconic() const {
    QWidget* w = ui::WidgetFromHwnd(m_hWnd);
    return w && w->isMinimized();
}

bool CWnd::IsWindowVisible() const {
    QWidget* w = ui::WidgetFromHwnd(m_hWnd);
    return w && w->isVisible();
}

bool CWnd::EnableWindow(bool enable) {
    QWidget* w = ui::WidgetFromHwnd(m_hWnd);
    if (!w)
        return false;
    const bool wasDisabled = !w->isEnabled();
    w->setEnabled(enable);
    return wasDisabled;
}

void CWnd::SetFocus() {
    if (QWidget* w = ui::WidgetFromHwnd(m_hWnd))
        w->setFocus(Qt::OtherFocusReason);
}

void CWnd::SetWindowText(const std::string& text) {
    QWidget* w = ui::WidgetFromHwnd(m_hWnd);
    if (!w)
        return;
    const QString s = QString::fromStdString(text);
    if (w->isWindow())
        w->setWindowTitle(s);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(s);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(s);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(s);
    else if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable())
        c->setEditText(s);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(s);
    else
        w->setWindowTitle(s);
}

std::string CWnd::GetWindowText() const {
    QWidget* w = ui::WidgetFromHwnd(m_hWnd);
    if (!w)
        return {};
    QString s;
    if (w->isWindow())
        s = w->windowTitle();
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        s = e->text();
    else if (auto* l = qobject_cast<QLabel*>(w))
        s = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        s = b->text();
    else if (auto* c = qobject_cast<QComboBox*>(w))
        s = c->currentText();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        s = g->title();
    else
        s = w->windowTitle();
    return s.toStdString();
}

HICON CWnd::SetIcon(HICON icon, bool big) {
    QWidget* w = ui::WidgetFromHwnd(m_hWnd);
    if (!w)
        return nullptr;
    const char* key = big ? "ui_bigIcon" : "ui_smallIcon";
    HICON previous = static_cast<HICON>(w->property(key).value<const void*>());
    w->setProperty(key, QVariant::fromValue<const void*>(icon));
    QIcon combined;
    for (const char* k : {"ui_bigIcon", "ui_smallIcon"})
        if (auto* image = static_cast<HICON>(w->property(k).value<const void*>()); image && !image->isNull())
            combined.addPixmap(QPixmap::fromImage(*image));
    w->setWindowIcon(combined);
    return previous;
}

IOleControlObject* CWnd::GetControlUnknown() const {
    return ui::detail::ControlObject(m_hWnd);
}

HRESULT CWnd::InvokeHelper(DISPID id, WORD flags, VARTYPE vtRet, VARIANT* ret,
                           std::initializer_list<VARIANT> args) {
    IOleControlObject* object = GetControlUnknown();
    HRESULT hr = E_UNEXPECTED;
    VARIANT result;
    if (object)
        hr = object->Invoke(id, flags, std::span<const VARIANT>(args.begin(), args.size()), &result);
    if (SUCCEEDED(hr) && ret && vtRet != VT_EMPTY)
        hr = VariantChangeType(*ret, result, vtRet);
    if (FAILED(hr)) {
        char text[64];
        std::snprintf(text, sizeof(text), "Automation call failed: 0x%08X", static_cast<unsigned>(hr));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    return hr;
}

HRESULT CWnd::SetProperty(DISPID id, const VARIANT& value) {
    return InvokeHelper(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, {value});
}

bool CWnd::CreateControl(REFCLSID clsid, const std::string& text, DWORD style, const RECT& rc, CWnd* parent,
                         int id) {
    if (m_hWnd || !parent || !ui::WidgetFromHwnd(parent->GetSafeHwnd()))
        return false;
    auto* dialog = dynamic_cast<CDialog*>(parent);
    ui::detail::HostedControl hosted;
    hosted.id = id;
    if (dialog)
        hosted.site = std::make_unique<ui::detail::ControlSite>(dialog, id);
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleControlObject,
                                  hosted.object.put_void());
    if (SUCCEEDED(hr) && hosted.object) {
        hosted.object->SetClientSite(hosted.site.get());
        hr = hosted.object->InitNew();
    }
    if (SUCCEEDED(hr) && hosted.object)
        hr = hosted.object->CreateControlWindow(parent->GetSafeHwnd(), rc, id, &hosted.hwnd);
    QWidget* child = ui::WidgetFromHwnd(hosted.hwnd);
    if (FAILED(hr) || !child) {
        if (hosted.object)
            hosted.object->SetClientSite(nullptr);
        return false;
    }
    ui::SetDlgCtrlID(hosted.hwnd, id);
    ui::detail::RegisterControlObject(hosted.hwnd, hosted.object.get());
    if (!text.empty()) {
        // A control without a caption refuses it; the window is made all the same.
        VARIANT caption = VARIANT::Str(text);
        hosted.object->Invoke(DISPID_CAPTION, DISPATCH_PROPERTYPUT, std::span<const VARIANT>(&caption, 1),
                              nullptr);
    }
    child->setVisible((style & 0x10000000) != 0 || style == 0); // WS_VISIBLE
    Attach(hosted.hwnd);
    if (dialog) {
        CDialogHost::D(dialog).controls.push_back(std::move(hosted));
    } else {
        HWND h = hosted.hwnd;
        LooseControls()[h] = std::move(hosted.object);
        QObject::connect(child, &QObject::destroyed, [h] { LooseControls().erase(h); });
    }
    return true;
}

int GetSystemMetrics(int index) {
    return index == SM_CXICON || index == SM_CYICON ? 32 : 0;
}

// ---- CMenu ----

CMenu::~CMenu() = default;

bool CMenu::CreatePopupMenu() {
    m_items.clear();
    m_created = true;
    return true;
}

bool CMenu::AppendMenu(UINT flags, UINT_PTR id, const std::string& text) {
    if (!m_created)
        return false;
    m_items.push_back({flags, flags & MF_SEPARATOR ? 0 : id, flags & MF_SEPARATOR ? std::string() : text});
    return true;
}

const CMenu* CMenu::Popup(const Item& item) {
    return (item.flags & MF_POPUP) ? reinterpret_cast<const CMenu*>(item.id) : nullptr;
}

namespace {

// By command, submenus are searched too (their items are the menu's commands as well).
const CMenu::Item* FindItem(const std::vector<CMenu::Item>& items, UINT idOrPos, UINT flags) {
    if (flags & MF_BYPOSITION)
        return idOrPos < items.size() ? &items[idOrPos] : nullptr;
    for (const CMenu::Item& item : items) {
        if (const CMenu* sub = CMenu::Popup(item)) {
            if (const CMenu::Item* found = FindItem(sub->Items(), idOrPos, flags))
                return found;
        } else if (!(item.flags & MF_SEPARATOR) && item.id == idOrPos) {
            return &item;
        }
    }
    return nullptr;
}

} // namespace

UINT CMenu::CheckMenuItem(UINT id, UINT check) {
    // The item may sit in a submenu, which is as writable as this menu.
    Item* item = const_cast<Item*>(FindItem(m_items, id, check));
    if (!item)
        return 0xFFFFFFFF;
    const UINT previous = item->flags & MF_CHECKED;
    item->flags = (item->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

bool CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR newId, const std::string& text) {
    Item* item = const_cast<Item*>(FindItem(m_items, position, flags));
    if (!item)
        return false;
    *item = {flags & ~MF_BYPOSITION, newId, text};
    return true;
}

UINT CMenu::GetMenuState(UINT id, UINT flags) const {
    const Item* item = FindItem(m_items, id, flags);
    return item ? item->flags : 0xFFFFFFFF;
}

int CMenu::GetMenuItemCount() const {
    return m_created ? static_cast<int>(m_items.size()) : -1;
}

std::string CMenu::GetMenuString(int pos) const {
    return pos >= 0 && pos < static_cast<int>(m_items.size()) ? m_items[pos].text : std::string();
}

UINT CMenu::GetMenuItemID(int pos) const {
    if (pos < 0 || pos >= static_cast<int>(m_items.size()) || (m_items[pos].flags & MF_POPUP))
        return 0xFFFFFFFF;
    return static_cast<UINT>(m_items[pos].id);
}

bool CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner) {
    if (!m_created)
        return false;
    const UINT id =
        ui::Prompts().TrackMenu({this, flags, QPoint(x, y), owner ? owner->GetSafeHwnd() : nullptr});
    if (id && owner)
        owner->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return true;
}

bool CMenu::DestroyMenu() {
    const bool was = m_created;
    m_items.clear();
    m_created = false;
    return was;
}

// ---- CListBox ----

namespace {

QListWidget* List(HWND h) {
    return qobject_cast<QListWidget*>(ui::WidgetFromHwnd(h));
}

} // namespace

int CListBox::ResetContent() {
    if (QListWidget* l = List(m_hWnd))
        l->clear();
    return 0;
}

int CListBox::AddString(const std::string& s) {
    QListWidget* l = List(m_hWnd);
    if (!l)
        return LB_ERR;
    auto* item = new QListWidgetItem(QString::fromStdString(s));
    l->addItem(item);
    return l->row(item);
}

int CListBox::AddStrings(const std::vector<std::string>& items) {
    QListWidget* l = List(m_hWnd);
    if (!l)
        return LB_ERR;
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(items.size()));
    for (const std::string& s : items)
        texts.push_back(QString::fromStdString(s));
    l->addItems(texts);
    return l->count() - 1;
}

int CListBox::InsertString(int index, const std::string& s) {
    QListWidget* l = List(m_hWnd);
    if (!l || index < -1 || index > l->count())
        return LB_ERR;
    if (index == -1)
        index = l->count();
    l->insertItem(index, QString::fromStdString(s));
    return index;
}

int CListBox::DeleteString(int index) {
    QListWidget* l = List(m_hWnd);
    if (!l || index < 0 || index >= l->count())
        return LB_ERR;
    delete l->takeItem(index);
    return l->count();
}

int CListBox::GetCurSel() const {
    QListWidget* l = List(m_hWnd);
    if (!l)
        return LB_ERR;
    const auto selected = l->selectedItems();
    return selected.isEmpty() ? LB_ERR : l->row(selected.front());
}

int CListBox::SetCurSel(int index) {
    QListWidget* l = List(m_hWnd);
    if (!l)
        return LB_ERR;
    if (index == -1) {
        l->clearSelection();
        return LB_ERR; // clearing reports LB_ERR, as the list box message does
    }
    if (index < 0 || index >= l->count())
        return LB_ERR;
    l->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return index;
}

int CListBox::GetCount() const {
    QListWidget* l = List(m_hWnd);
    return l ? l->count() : LB_ERR;
}

int CListBox::GetText(int index, CString& out) const {
    QListWidget* l = List(m_hWnd);
    if (!l || index < 0 || index >= l->count())
        return LB_ERR;
    out = l->item(index)->text().toStdString();
    return out.GetLength();
}

// ---- application ----

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(const char* appName) {
    g_app = this;
    m_pszAppName = appName ? appName : ui::ProgramBaseName();
}

CWinApp::~CWinApp() {
    if (g_app == this)
        g_app = nullptr;
}

int CWinApp::Run(int argc, char** argv) {
    std::unique_ptr<QApplication> app;
    if (!QApplication::instance())
        app = std::make_unique<QApplication>(argc, argv);
    if (InitInstance())
        QApplication::exec();
    return ExitInstance();
}

CWinApp* AfxGetApp() {
    return g_app;
}
void AfxEnableControlContainer() {}
// Qt draws its widgets with the desktop's own look already.
void Enable3dControls() {}

// ---- painting, timers, system menu and messages of a dialog window ----

using ui::detail::DialogWidget;

void CWnd::InvalidateRect(const RECT* rc, bool) {
    QWidget* w = ui::WidgetFromHwnd(m_hWnd);
    if (!w)
        return;
    const QRect r = rc ? ToQRect(*rc).intersected(w->rect()) : w->rect();
    if (r.isEmpty())
        return;
    if (DialogWidget* dw = dynamic_cast<DialogWidget*>(w))
        CDialogHost::D(dw->Dialog()).pending += r;
    w->update(r);
}

void CWnd::UpdateWindow() {
    QWidget* w = ui::WidgetFromHwnd(m_hWnd);
    if (!w)
        return;
    DialogWidget* dw = dynamic_cast<DialogWidget*>(w);
    if (!dw) {
        w->repaint();
        return;
    }
    auto& d = CDialogHost::D(dw->Dialog());
    if (d.pending.isEmpty())
        return;
    const QRegion region = d.pending;
    const int before = d.paintCount;
    if (dw->isVisible())
        dw->repaint(region);
    if (d.paintCount == before && !d.pending.isEmpty()) {
        // Not on screen (hidden, or not exposed yet): the surface is still brought up to date,
        // and the screen follows when the window shows.
        d.painting = d.pending;
        d.pending = QRegion();
        CDialogHost::Paint(dw->Dialog());
        ui::SuspendPainters(&d.surface);
    }
}

// ---- timers, system menu, icons, messages ----

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void*) {
    DialogWidget* w = ui::detail::DialogWidgetOf(m_hWnd);
    if (!w)
        return 0;
    auto& d = CDialogHost::D(w->Dialog());
    // Setting a running timer again restarts it with the new period.
    if (auto it = d.timers.find(id); it != d.timers.end())
        w->killTimer(it->second);
    const int qtId = w->startTimer(std::max<UINT>(elapseMs, 1), Qt::PreciseTimer);
    if (!qtId) {
        d.timers.erase(id);
        return 0;
    }
    d.timers[id] = qtId;
    return id;
}

bool CWnd::KillTimer(UINT_PTR id) {
    DialogWidget* w = ui::detail::DialogWidgetOf(m_hWnd);
    if (!w)
        return false;
    auto& d = CDialogHost::D(w->Dialog());
    auto it = d.timers.find(id);
    if (it == d.timers.end())
        return false;
    w->killTimer(it->second);
    d.timers.erase(it);
    return true;
}

CMenu* CWnd::GetSystemMenu(bool revert) {
    DialogWidget* w = ui::detail::DialogWidgetOf(m_hWnd);
    if (!w)
        return nullptr;
    auto& d = CDialogHost::D(w->Dialog());
    if (!d.sysMenu.IsCreated())
        return nullptr;
    if (revert) {
        ui::detail::BuildSystemMenu(d.sysMenu);
        return nullptr;
    }
    return &d.sysMenu;
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM w, LPARAM l) {
    CDialog* dlg = nullptr;
    if (DialogWidget* dw = ui::detail::DialogWidgetOf(m_hWnd))
        dlg = dw->Dialog();
    switch (msg) {
    case WM_SETICON:
        return reinterpret_cast<LRESULT>(SetIcon(reinterpret_cast<HICON>(l), w == ICON_BIG));
    case WM_COMMAND:
        return dlg ? CDialogHost::Command(dlg, w, l) : 0;
    case WM_SYSCOMMAND:
        if (dlg)
            CDialogHost::SysCommand(dlg, static_cast<UINT>(w), l);
        return 0;
    case WM_TIMER:
        if (dlg)
            CDialogHost::Timer(dlg, w);
        return 0;
    case WM_PAINT:
        InvalidateRect(nullptr);
        UpdateWindow();
        return 0;
    case WM_VSCROLL:
        if (dlg)
            CDialogHost::VScroll(dlg, LOWORD(w), HIWORD(w),
                                 ui::detail::PermanentWnd(reinterpret_cast<HWND>(l)));
        return 0;
    default:
        return 0;
    }
}
