// Dialogs from templates: creation steps, the modal run, message routing, the surface paints
// go into, timers and the system menu.

#include "dialog_p.h"
#include "focusreturn.h"
#include "ui/gdi.h"
#include "ui/prompt.h"

#include "ole/create.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>

namespace {

struct DialogFail {};

// Dialog text keeps "&" as the mnemonic marker; a static shows it only as "&&".
QString StaticText(const ui::DialogItem& item) {
    QString s = QString::fromStdString(item.text);
    if (item.HasStyle("noprefix"))
        return s;
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size())
            ++i;
        else if (s[i] == '&')
            continue;
        out += s[i];
    }
    return out;
}

// The window's picture in device pixels, drawn into in the dialog's own units: at 200 % the
// panel and the text are drawn at twice the detail, not enlarged afterwards.
QImage MakeSurface(QSize logical, qreal scale, const QColor& fill) {
    QImage surface(logical * scale, QImage::Format_RGB32);
    surface.setDevicePixelRatio(scale);
    surface.fill(fill);
    return surface;
}

} // namespace

namespace ui::detail {

void ControlSite::OnControlEvent(DISPID id, std::span<const VARIANT> params) {
    if (m_dlg)
        CDialogHost::Event(m_dlg, m_id, id, params);
}

MessageScope::MessageScope(CDialog* d, UINT msg, WPARAM w, LPARAM l) : dlg(d) {
    auto& impl = CDialogHost::D(dlg);
    savedMsg = std::exchange(impl.msg, msg);
    savedW = std::exchange(impl.msgW, w);
    savedL = std::exchange(impl.msgL, l);
}

MessageScope::~MessageScope() {
    auto& impl = CDialogHost::D(dlg);
    impl.msg = savedMsg;
    impl.msgW = savedW;
    impl.msgL = savedL;
}

DialogWidget::DialogWidget(CDialog* dlg, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_dlg(dlg) {
    // The surface covers every pixel, so Qt need not clear behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_moveFrame.setSingleShot(true);
    m_moveFrame.setTimerType(Qt::PreciseTimer);
    connect(&m_moveFrame, &QTimer::timeout, this, [this] { DeliverHeldMove(); });
}

DialogWidget* DialogWidgetOf(HWND h) {
    return dynamic_cast<DialogWidget*>(WidgetFromHwnd(h));
}

void DialogWidget::paintEvent(QPaintEvent* e) {
    auto& d = CDialogHost::D(m_dlg);
    QRegion region = e->region();
    // Moved to a screen of another scale: the surface is remade at the new one and painted whole.
    if (d.surface.devicePixelRatio() != devicePixelRatioF()) {
        SuspendPainters(&d.surface);
        d.surface = MakeSurface(size(), devicePixelRatioF(), palette().color(QPalette::Window));
        region = rect();
    }
    d.painting = region + d.pending;
    d.pending = QRegion();
    CDialogHost::Paint(m_dlg);
    SuspendPainters(&d.surface);
    QPainter p(this);
    const qreal scale = d.surface.devicePixelRatio();
    // One rectangle at a time, each its own clip: under a clip of several rectangles the raster
    // engine composes the copy span by span and hands big ones to its thread pool.
    for (const QRect& r : e->region()) {
        p.setClipRect(r);
        p.drawImage(QRectF(r), d.surface,
                    QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale));
    }
}

// The dialog's own client area: bare background, statics and group boxes (which the system lets
// clicks pass through), never another control.
bool DialogWidget::OwnArea(const QPoint& pos) const {
    QWidget* child = childAt(pos);
    return !child || qobject_cast<QLabel*>(child) || qobject_cast<QGroupBox*>(child);
}

void DialogWidget::mousePressEvent(QMouseEvent* e) {
    DeliverHeldMove();
    const QPoint pos = e->position().toPoint();
    if (!OwnArea(pos))
        return;
    // The first move of a new drag goes through at once.
    m_sinceMove.invalidate();
    m_routed |= e->button();
    const UINT flags = ui::MouseKeyFlags(e->buttons(), e->modifiers());
    if (e->button() == Qt::LeftButton)
        CDialogHost::Mouse(m_dlg, WM_LBUTTONDOWN, flags, POINT{pos.x(), pos.y()});
    else if (e->button() == Qt::RightButton)
        CDialogHost::Mouse(m_dlg, WM_RBUTTONDOWN, flags, POINT{pos.x(), pos.y()});
}

void DialogWidget::mouseReleaseEvent(QMouseEvent* e) {
    DeliverHeldMove();
    if (!(m_routed & e->button()))
        return;
    m_routed &= ~e->button();
    const QPoint pos = e->position().toPoint();
    const POINT pt{pos.x(), pos.y()};
    const UINT flags = ui::MouseKeyFlags(e->buttons(), e->modifiers());
    if (e->button() == Qt::LeftButton) {
        CDialogHost::Mouse(m_dlg, WM_LBUTTONUP, flags, pt);
    } else if (e->button() == Qt::RightButton) {
        QPointer<DialogWidget> self(this);
        CDialogHost::Mouse(m_dlg, WM_RBUTTONUP, flags, pt);
        // A right-click on bare client area (not the excluded view, not a control) asks for the
        // system menu, as a window manager's menu cannot carry the program's entries.
        if (self && rect().contains(pos) && OwnArea(pos) && !CDialogHost::InSystemMenuExclusion(m_dlg, pt))
            CDialogHost::OpenSystemMenu(m_dlg, e->globalPosition().toPoint());
    }
}

void DialogWidget::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    // While a button pressed here is held, moves keep coming, inside the window or not.
    const bool dragging = m_routed & e->buttons();
    if (!dragging && !OwnArea(pos))
        return;
    const POINT pt{pos.x(), pos.y()};
    const UINT flags = ui::MouseKeyFlags(e->buttons(), e->modifiers());
    // Moves sent by the program itself are its own business and go through as they come.
    if (!dragging || !e->spontaneous()) {
        DeliverMove(pt, flags);
        return;
    }
    const qreal hz = screen() ? screen()->refreshRate() : 0.0;
    const qint64 frameNs = static_cast<qint64>(1e9 / (hz >= 30.0 && hz <= 500.0 ? hz : 60.0));
    const qint64 since = m_sinceMove.isValid() ? m_sinceMove.nsecsElapsed() : frameNs;
    if (since >= frameNs) {
        DeliverMove(pt, flags);
        return;
    }
    m_heldMove = HeldMove{pt, flags};
    if (!m_moveFrame.isActive())
        m_moveFrame.start(static_cast<int>((frameNs - since + 999999) / 1000000));
}

void DialogWidget::DeliverMove(POINT pt, UINT flags) {
    m_heldMove.reset();
    m_moveFrame.stop();
    m_sinceMove.start();
    CDialogHost::Mouse(m_dlg, WM_MOUSEMOVE, flags, pt);
}

// A held move is delivered before anything that must come after it (a press, a release).
void DialogWidget::DeliverHeldMove() {
    if (m_heldMove)
        DeliverMove(m_heldMove->pt, m_heldMove->flags);
}

void DialogWidget::keyPressEvent(QKeyEvent* e) {
    auto& d = CDialogHost::D(m_dlg);
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter presses the focused push button, else the default one.
        int id = d.defaultId;
        if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->window() == this)
            id = b->property(kCtrlIdProperty).toInt();
        CDialogHost::Command(m_dlg, MAKEWPARAM(static_cast<UINT>(id), BN_CLICKED), 0);
        return;
    }
    case Qt::Key_Escape:
        CDialogHost::Command(m_dlg, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
    case Qt::Key_Space:
        // Alt+Space that no shortcut took (the window was not the active one): the window menu.
        if (e->modifiers() & Qt::AltModifier) {
            CDialogHost::OpenSystemMenu(m_dlg, mapToGlobal(QPoint(0, 0)));
            return;
        }
        e->ignore();
        return;
    default:
        e->ignore();
    }
}

void DialogWidget::closeEvent(QCloseEvent* e) {
    auto& d = CDialogHost::D(m_dlg);
    if (d.closing) {
        e->accept();
        return;
    }
    // The close box is the system menu's Close: the dialog decides (by default, Cancel).
    e->ignore();
    CDialogHost::SysCommand(m_dlg, SC_CLOSE, 0);
}

void DialogWidget::timerEvent(QTimerEvent* e) {
    auto& d = CDialogHost::D(m_dlg);
    for (const auto& [id, qtId] : d.timers)
        if (qtId == e->timerId()) {
            CDialogHost::Timer(m_dlg, id);
            return;
        }
    QDialog::timerEvent(e);
}

} // namespace ui::detail

using ui::detail::DialogWidget;
using ui::detail::MessageScope;

// ---- host: dispatch into the dialog's handlers ----

void CDialogHost::Paint(CDialog* dlg) {
    auto& d = *dlg->d;
    d.inPaint = true;
    ++d.paintCount;
    {
        MessageScope scope(dlg, WM_PAINT);
        dlg->OnPaint();
    }
    d.inPaint = false;
    d.painting = QRegion();
}

void CDialogHost::Mouse(CDialog* dlg, UINT msg, UINT flags, POINT pt) {
    MessageScope scope(dlg, msg, flags);
    switch (msg) {
    case WM_LBUTTONDOWN:
        dlg->OnLButtonDown(flags, pt);
        break;
    case WM_LBUTTONUP:
        dlg->OnLButtonUp(flags, pt);
        break;
    case WM_RBUTTONDOWN:
        dlg->OnRButtonDown(flags, pt);
        break;
    case WM_RBUTTONUP:
        dlg->OnRButtonUp(flags, pt);
        break;
    case WM_MOUSEMOVE:
        dlg->OnMouseMove(flags, pt);
        break;
    }
}

bool CDialogHost::Command(CDialog* dlg, WPARAM w, LPARAM l) {
    MessageScope scope(dlg, WM_COMMAND, w, l);
    return dlg->OnCommand(w, l);
}

void CDialogHost::SysCommand(CDialog* dlg, UINT id, LPARAM l) {
    MessageScope scope(dlg, WM_SYSCOMMAND, id, l);
    dlg->OnSysCommand(id, l);
}

void CDialogHost::Timer(CDialog* dlg, UINT_PTR id) {
    MessageScope scope(dlg, WM_TIMER, id);
    dlg->OnTimer(id);
}

void CDialogHost::Event(CDialog* dlg, int controlId, DISPID dispid, std::span<const VARIANT> params) {
    for (const EventSinkRow& row : dlg->GetEventSinkMap()) {
        if (row.controlId != controlId || row.dispid != dispid)
            continue;
        // An event that cannot be read as the row's parameters reaches nothing.
        if (params.size() < row.params.size())
            return;
        std::vector<VARIANT> converted(row.params.size());
        for (size_t i = 0; i < row.params.size(); ++i)
            if (FAILED(VariantChangeType(converted[i], params[i], row.params[i])))
                return;
        row.invoke(dlg, converted);
        return;
    }
}

void CDialogHost::OpenSystemMenu(CDialog* dlg, QPoint screenPos) {
    CMenu* menu = dlg->GetSystemMenu(false);
    if (!menu)
        return;
    const UINT id = ui::Prompts().TrackMenu({menu, TPM_LEFTALIGN, screenPos, dlg->GetSafeHwnd()});
    if (id && dlg->d->widget)
        SysCommand(dlg, id, 0);
}

bool CDialogHost::InSystemMenuExclusion(CDialog* dlg, POINT pt) {
    const RECT& r = dlg->m_sysMenuExclusion;
    return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

// ---- CDialog ----

CDialog::CDialog(int templateId, CWnd* parent) : m_templateId(templateId), m_parent(parent), d(new Impl) {}

CDialog::~CDialog() {
    DestroyWindow();
}

QWidget* CDialog::Widget() const {
    return d->widget;
}
bool CDialog::IsModalRunning() const {
    return d->modalRunning;
}

void ui::detail::BuildSystemMenu(CMenu& menu) {
    menu.DestroyMenu();
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, SC_CLOSE, QCoreApplication::translate("CDialog", "Close").toStdString());
}

namespace {} // namespace

bool CDialog::Create(CWnd* parent) {
    if (d->widget)
        return true;
    if (!CreateWindowSteps(parent, false))
        return false;
    if (!d->ended)
        d->widget->show();
    return true;
}

bool CDialog::CreateWindowSteps(CWnd* parent, bool modal) {
    std::string error;
    d->module = ui::CurrentResourceModule();
    d->tmpl = ui::LoadDialogTemplate(d->module, m_templateId, &error);
    if (!d->tmpl) {
        qWarning("dialog %d: %s", m_templateId, error.c_str());
        return false;
    }
    const ui::DialogTemplate& t = *d->tmpl;
    d->result = 0;
    d->ended = false;
    d->closing = false;
    d->defaultId = IDOK;

    // Window: a fixed client size in pixels from the template's dialog units.
    QWidget* parentWidget = parent ? ui::WidgetFromHwnd(parent->GetSafeHwnd()) : nullptr;
    Qt::WindowFlags flags;
    if (parentWidget && !modal) {
        flags = Qt::Widget;
    } else {
        flags = Qt::Dialog | Qt::CustomizeWindowHint;
        if (t.HasStyle("caption"))
            flags |= Qt::WindowTitleHint;
        if (t.HasStyle("sysmenu"))
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (t.HasStyle("minimizebox"))
            flags |= Qt::WindowMinimizeButtonHint;
        if (t.HasStyle("maximizebox"))
            flags |= Qt::WindowMaximizeButtonHint;
    }
    // A window of its own is owned by the main window, as the framework's dialogs are by default.
    if (!parentWidget && AfxGetApp() && AfxGetApp()->m_pMainWnd && AfxGetApp()->m_pMainWnd != this)
        parentWidget = ui::WidgetFromHwnd(AfxGetApp()->m_pMainWnd->GetSafeHwnd());
    auto* w = new DialogWidget(this, parentWidget, flags);
    d->widget = w;
    d->baseUnits = ui::DialogBaseUnits(t.fontFace, t.fontPoints);
    const RECT client = ui::MapDialogRect({0, 0, t.dlu.cx, t.dlu.cy}, d->baseUnits);
    w->setFixedSize(client.right, client.bottom);
    w->setWindowTitle(QString::fromStdString(t.caption));
    w->setFont(
        CFont(FONTDESC{t.fontFace, static_cast<double>(t.fontPoints), 400, 0, false, false, false}).Font());
    d->surface = MakeSurface(QSize(client.right, client.bottom), w->devicePixelRatioF(),
                             w->palette().color(QPalette::Window));
    d->pending = QRegion();
    if (t.HasStyle("sysmenu"))
        ui::detail::BuildSystemMenu(d->sysMenu);
    Attach(ui::HwndFromWidget(w));
    auto* altSpace = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), w);
    QObject::connect(altSpace, &QShortcut::activated, w,
                     [this, w] { CDialogHost::OpenSystemMenu(this, w->mapToGlobal(QPoint(0, 0))); });

    int created;
    {
        MessageScope scope(this, WM_CREATE);
        created = OnCreate();
    }
    if (created == -1 || !CreateItems()) {
        DestroyWindow();
        return false;
    }
    {
        // TRUE leaves the focus to Qt, which gives it to the first item of the tab order when the
        // window shows; FALSE means the dialog placed it, and Qt keeps that.
        MessageScope scope(this, 0);
        OnInitDialog();
    }
    if (!d->widget)
        return false;
    return true;
}

bool CDialog::CreateItems() {
    const ui::DialogTemplate& t = *d->tmpl;
    DialogWidget* w = d->widget;
    QButtonGroup* radios = nullptr;
    for (const ui::DialogItem& item : t.items) {
        const RECT px = ui::MapDialogRect(item.dlu, d->baseUnits);
        const QRect geometry(px.left, px.top, px.right - px.left, px.bottom - px.top);
        const UINT id = static_cast<UINT>(item.id);
        if (item.kind != "radio" || item.HasStyle("group"))
            radios = nullptr;
        if (item.kind == "control") {
            ui::detail::HostedControl hosted;
            hosted.id = item.id;
            hosted.site = std::make_unique<ui::detail::ControlSite>(this, item.id);
            HRESULT hr = CoCreateInstance(*item.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleControlObject,
                                          hosted.object.put_void());
            if (SUCCEEDED(hr) && hosted.object) {
                hosted.object->SetClientSite(hosted.site.get());
                hr =
                    item.initStream.empty() ? hosted.object->InitNew() : hosted.object->Load(item.initStream);
            }
            if (SUCCEEDED(hr) && hosted.object)
                hr = hosted.object->CreateControlWindow(GetSafeHwnd(), px, item.id, &hosted.hwnd);
            QWidget* child = ui::WidgetFromHwnd(hosted.hwnd);
            if (FAILED(hr) || !child) {
                if (hosted.object)
                    hosted.object->SetClientSite(nullptr);
                // The dialog ends without a box of ours; the reason goes to the diagnostic log.
                qWarning("dialog %d: control %d %s could not be created (0x%08X)", m_templateId, item.id,
                         ole::GuidToString(*item.clsid).c_str(), static_cast<unsigned>(hr));
                return false;
            }
            ui::SetDlgCtrlID(hosted.hwnd, item.id);
            ui::detail::RegisterControlObject(hosted.hwnd, hosted.object.get());
            child->setVisible(item.HasStyle("visible"));
            d->controls.push_back(std::move(hosted));
            continue;
        }
        QWidget* child = nullptr;
        if (item.kind == "button" || item.kind == "defbutton") {
            auto* b = new QPushButton(QString::fromStdString(item.text), w);
            // Enter belongs to the dialog, which presses the focused or the default button.
            b->setAutoDefault(false);
            if (item.kind == "defbutton") {
                b->setDefault(true);
                d->defaultId = item.id;
            }
            QObject::connect(b, &QPushButton::clicked, w,
                             [this, id] { CDialogHost::Command(this, MAKEWPARAM(id, BN_CLICKED), 0); });
            child = b;
        } else if (item.kind == "radio") {
            auto* r = new QRadioButton(QString::fromStdString(item.text), w);
            if (!radios) {
                d->radioGroups.push_back(std::make_unique<QButtonGroup>());
                radios = d->radioGroups.back().get();
            }
            radios->addButton(r);
            QObject::connect(r, &QRadioButton::clicked, w,
                             [this, id] { CDialogHost::Command(this, MAKEWPARAM(id, BN_CLICKED), 0); });
            child = r;
        } else if (item.kind == "checkbox") {
            auto* c = new QCheckBox(QString::fromStdString(item.text), w);
            QObject::connect(c, &QCheckBox::clicked, w,
                             [this, id] { CDialogHost::Command(this, MAKEWPARAM(id, BN_CLICKED), 0); });
            child = c;
        } else if (item.kind == "groupbox") {
            auto* g = new QGroupBox(StaticText(item), w);
            g->setAttribute(Qt::WA_TransparentForMouseEvents);
            child = g;
        } else if (item.kind == "static") {
            auto* l = new QLabel(StaticText(item), w);
            l->setAlignment(item.HasStyle("center")  ? Qt::AlignHCenter | Qt::AlignTop
                            : item.HasStyle("right") ? Qt::AlignRight | Qt::AlignTop
                                                     : Qt::AlignLeft | Qt::AlignTop);
            l->setWordWrap(!item.HasStyle("simple") && !item.HasStyle("leftnowordwrap"));
            child = l;
        } else if (item.kind == "icon") {
            auto* l = new QLabel(w);
            l->setPixmap(QPixmap::fromImage(ui::LoadIconResource(d->module, std::stoul("0" + item.text))));
            child = l;
        } else if (item.kind == "edit") {
            auto* e = new QLineEdit(QString::fromStdString(item.text), w);
            QObject::connect(e, &QLineEdit::textChanged, w,
                             [this, id] { CDialogHost::Command(this, MAKEWPARAM(id, EN_CHANGE), 0); });
            child = e;
        } else if (item.kind == "listbox") {
            auto* l = new QListWidget(w);
            l->setSelectionMode(QAbstractItemView::SingleSelection);
            // Rows of one font are one height: the view lays out a long list without measuring
            // every row.
            l->setUniformItemSizes(true);
            l->setSortingEnabled(item.HasStyle("sort"));
            for (const std::string& s : item.initStrings)
                l->addItem(QString::fromStdString(s));
            QObject::connect(l, &QListWidget::itemDoubleClicked, w,
                             [this, id] { CDialogHost::Command(this, MAKEWPARAM(id, LBN_DBLCLK), 0); });
            child = l;
        } else if (item.kind == "combobox") {
            auto* c = new QComboBox(w);
            c->setEditable(!item.HasStyle("dropdownlist"));
            c->setInsertPolicy(QComboBox::NoInsert);
            for (const std::string& s : item.initStrings)
                c->addItem(QString::fromStdString(s));
            if (item.HasStyle("sort"))
                c->model()->sort(0);
            c->setCurrentIndex(-1);
            child = c;
        }
        if (!child)
            continue;
        // An icon keeps its own size at the item's corner, as the system shows icons.
        child->setGeometry(item.kind == "icon" ? QRect(geometry.topLeft(), QSize(32, 32)) : geometry);
        child->setProperty(ui::kCtrlIdProperty, item.id);
        if (!item.HasStyle("tabstop") && item.kind != "edit" && item.kind != "listbox" &&
            item.kind != "combobox")
            child->setFocusPolicy(child->focusPolicy() == Qt::NoFocus ? Qt::NoFocus : Qt::ClickFocus);
        if (item.HasStyle("disabled"))
            child->setEnabled(false);
        child->setVisible(item.HasStyle("visible"));
    }
    return true;
}

intptr_t CDialog::DoModal() {
    if (d->widget || !CreateWindowSteps(m_parent, true))
        return -1;
    DialogWidget* w = d->widget;
    if (!d->ended) {
        ui::detail::FocusReturn back(w->parentWidget());
        d->modalRunning = true;
        w->setWindowModality(Qt::ApplicationModal);
        const intptr_t answer = ui::Prompts().RunModal({m_templateId, GetSafeHwnd()}, [this, w] {
            w->exec();
            return d->result;
        });
        d->modalRunning = false;
        if (!d->ended) {
            // Ended by the prompt service without running.
            d->result = answer;
            d->ended = true;
        }
    }
    const intptr_t result = d->result;
    DestroyWindow();
    return result;
}

void CDialog::EndDialog(int result) {
    d->result = result;
    d->ended = true;
    if (d->widget) {
        d->closing = true;
        d->widget->done(result);
        d->closing = false;
    }
}

void CDialog::DestroyWindow() {
    if (!d->widget)
        return;
    {
        MessageScope scope(this, WM_DESTROY);
        OnDestroy();
    }
    DialogWidget* w = d->widget;
    for (auto& [id, qtId] : d->timers)
        w->killTimer(qtId);
    d->timers.clear();
    if (GetCapture() && ui::WidgetFromHwnd(GetCapture()) &&
        (ui::WidgetFromHwnd(GetCapture()) == w || w->isAncestorOf(ui::WidgetFromHwnd(GetCapture()))))
        ReleaseCapture();
    // Controls go before the window they live in; no event reaches a dialog being destroyed.
    for (auto& c : d->controls) {
        c.site->Detach();
        c.object->SetClientSite(nullptr);
        c.object->DestroyControlWindow();
        ui::detail::UnregisterControlObject(c.hwnd);
    }
    d->controls.clear();
    d->widget = nullptr;
    Detach();
    d->closing = true;
    delete w;
    d->closing = false;
    d->radioGroups.clear();
    d->sysMenu.DestroyMenu();
    d->surface = QImage();
    d->pending = QRegion();
}

bool CDialog::UpdateData(bool save) {
    CDataExchange dx(this, save);
    try {
        DoDataExchange(&dx);
    } catch (const ui::detail::ExchangeFailed&) {
        return false;
    }
    return true;
}

int CDialog::OnCreate() {
    return static_cast<int>(Default());
}
void CDialog::OnDestroy() {}
bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}
void CDialog::DoDataExchange(CDataExchange*) {}
void CDialog::OnOK() {
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}
void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}
void CDialog::OnPaint() {
    // Validates the region; nothing of the framework's own to draw.
    CPaintDC dc(this);
}
void CDialog::OnLButtonDown(UINT, POINT) {}
void CDialog::OnLButtonUp(UINT, POINT) {}
void CDialog::OnRButtonDown(UINT, POINT) {}
void CDialog::OnRButtonUp(UINT, POINT) {}
void CDialog::OnMouseMove(UINT, POINT) {}
void CDialog::OnTimer(UINT_PTR) {}
void CDialog::OnSysCommand(UINT, LPARAM) {
    Default();
}
void CDialog::OnVScroll(UINT, UINT, CWnd*) {
    Default();
}
HICON CDialog::OnQueryDragIcon() {
    return nullptr;
}

bool CDialog::OnCommand(WPARAM wParam, LPARAM) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (OnCmdMsg(id, code))
        return true;
    if (code != BN_CLICKED)
        return false;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

bool CDialog::OnCmdMsg(UINT, UINT) {
    return false;
}

LRESULT CDialog::Default() {
    switch (d->msg) {
    case WM_SYSCOMMAND:
        if ((d->msgW & 0xFFF0) == SC_CLOSE && d->widget)
            CDialogHost::Command(this, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    default:
        return 0;
    }
}

// ---- paint and surface ----

namespace ui {

QImage* WindowSurface(HWND h) {
    DialogWidget* w = detail::DialogWidgetOf(h);
    if (!w)
        return nullptr;
    QImage* surface = &w->Surface();
    SuspendPainters(surface);
    return surface;
}

QRect WindowPaintBounds(HWND h) {
    DialogWidget* w = detail::DialogWidgetOf(h);
    if (!w)
        return {};
    const auto& d = CDialogHost::D(w->Dialog());
    return d.inPaint && !d.painting.isEmpty() ? d.painting.boundingRect() : w->rect();
}

} // namespace ui

namespace {

// The region a paint context of `wnd` may draw into: the paint's region during OnPaint, else
// what is pending (a paint context outside a paint validates it).
QImage* PaintTarget(CWnd* wnd, QRegion& clip) {
    DialogWidget* w = wnd ? ui::detail::DialogWidgetOf(wnd->GetSafeHwnd()) : nullptr;
    if (!w)
        return nullptr;
    auto& d = CDialogHost::D(w->Dialog());
    if (d.inPaint) {
        clip = d.painting;
    } else {
        clip = d.pending.isEmpty() ? QRegion(QRect(QPoint(), d.surface.deviceIndependentSize().toSize()))
                                   : d.pending;
        d.pending = QRegion();
    }
    return &d.surface;
}

} // namespace

CPaintDC::CPaintDC(CWnd* wnd) : CDC(static_cast<QPainter*>(nullptr)) {
    QRegion clip;
    if (QImage* target = PaintTarget(wnd, clip))
        SetTarget(target, clip);
}

std::unique_ptr<CDC> BeginPaintDC(CWnd* wnd) {
    QRegion clip;
    QImage* target = PaintTarget(wnd, clip);
    if (!target)
        return std::make_unique<CDC>(static_cast<QPainter*>(nullptr));
    return std::make_unique<CDC>(target, clip);
}
