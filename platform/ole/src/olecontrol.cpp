#include "ole/olecontrol.h"

#include "ui/wnd.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

#include <map>

// ---- module ----

namespace {
COleControlModule* g_module = nullptr;
std::optional<ui::ResourceModule> g_moduleResources;
} // namespace

COleControlModule::COleControlModule() {
    g_module = this;
}
COleControlModule::~COleControlModule() {
    if (g_module == this)
        g_module = nullptr;
}
bool COleControlModule::InitInstance() {
    g_moduleResources = ui::CurrentResourceModule();
    return true;
}
COleControlModule* COleControlModule::Current() {
    return g_module;
}
ui::ResourceModule COleControlModule::Resources() {
    return g_moduleResources ? *g_moduleResources : ui::CurrentResourceModule();
}

namespace {
std::string TypeName(UINT id) {
    return ui::LoadStringResource(COleControlModule::Resources(), id).value_or(std::string());
}
} // namespace

BOOL AfxOleRegisterControlClass(HINSTANCE instance, REFCLSID clsid, const char* progId, UINT idTypeName,
                                UINT idBitmap, int nRegFlags, DWORD dwMiscStatus, const GUID& tlid,
                                WORD wVerMajor, WORD wVerMinor) {
    if (!instance || !*instance)
        return FALSE;
    ole::ClassEntry e;
    e.library = instance;
    e.progId = progId ? progId : "";
    e.typeName = TypeName(idTypeName);
    e.threadingModel = (nRegFlags & afxRegApartmentThreading) ? "Apartment" : "";
    e.miscStatus = dwMiscStatus;
    e.toolboxBitmap = std::string(instance) + "," + std::to_string(idBitmap);
    e.typeLib = tlid;
    e.typeLibVersion = std::to_string(wVerMajor) + "." + std::to_string(wVerMinor);
    e.control = true;
    return SUCCEEDED(ole::CurrentRegistry().RegisterClass(clsid, e));
}

BOOL AfxOleRegisterPropertyPageClass(HINSTANCE instance, REFCLSID clsid, UINT idTypeName, int nRegFlags) {
    if (!instance || !*instance)
        return FALSE;
    ole::ClassEntry e;
    e.library = instance;
    e.typeName = TypeName(idTypeName);
    e.threadingModel = (nRegFlags & afxRegApartmentThreading) || nRegFlags == 0 ? "Apartment" : "";
    return SUCCEEDED(ole::CurrentRegistry().RegisterClass(clsid, e));
}

// ---- picture holder ----

namespace {
// The pixels of a bitmap as a picture shows them, made once per bitmap image so that every
// holder sharing the bitmap shares one copy (the bitmap's owner decides when it goes).
const PICTDATA* SharedPixels(const QImage& image, int depth) {
    static std::map<qint64, std::unique_ptr<PICTDATA>> cache;
    auto& entry = cache[image.cacheKey()];
    if (!entry) {
        entry = std::make_unique<PICTDATA>();
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        entry->type = PICTYPE_BITMAP;
        entry->width = argb.width();
        entry->height = argb.height();
        entry->bitsPerPixel = depth;
        entry->pixels.resize(static_cast<size_t>(argb.width()) * argb.height());
        for (int y = 0; y < argb.height(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
            std::copy(row, row + argb.width(), entry->pixels.begin() + static_cast<long>(y) * argb.width());
        }
    }
    return entry.get();
}

PICTDATA PictureFromImage(const QImage& image, short type) {
    PICTDATA p = *SharedPixels(image, image.depth());
    p.type = type;
    return p;
}
} // namespace

bool CPictureHolder::CreateEmpty() {
    m_pict = OleCreatePicture(PICTDATA{});
    return true;
}

bool CPictureHolder::CreateFromBitmap(const CBitmap* bitmap, bool transferOwnership) {
    if (!bitmap || bitmap->IsNull())
        return CreateEmpty();
    if (transferOwnership)
        m_pict = OleCreatePicture(PictureFromImage(bitmap->Image(), PICTYPE_BITMAP));
    else
        m_pict = OleCreatePictureShared(SharedPixels(bitmap->Image(), bitmap->Image().depth()));
    return true;
}

bool CPictureHolder::CreateFromIcon(const QImage& icon) {
    if (icon.isNull())
        return CreateEmpty();
    m_pict = OleCreatePicture(PictureFromImage(icon, PICTYPE_ICON));
    return true;
}

short CPictureHolder::GetType() const {
    return m_pict ? m_pict->GetType() : PICTYPE_NONE;
}
const PICTDATA* CPictureHolder::GetData() const {
    const PICTDATA* d = m_pict ? m_pict->Data() : nullptr;
    return d && d->type != PICTYPE_NONE ? d : nullptr;
}
IPictureDisp* CPictureHolder::GetPictureDispatch() const {
    return m_pict.get();
}
void CPictureHolder::SetPictureDispatch(IPictureDisp* pict) {
    if (pict)
        pict->AddRef();
    m_pict = ole::ComPtr<IPictureDisp>(pict);
}

// ---- the control's window ----

namespace {
POINT Pt(const QPointF& p) {
    return {static_cast<LONG>(p.x()), static_cast<LONG>(p.y())};
}
UINT Flags(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
    UINT f = 0;
    if (b & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (b & Qt::RightButton)
        f |= MK_RBUTTON;
    if (m & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (m & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}
} // namespace

class COleControlWidget : public QWidget {
public:
    COleControlWidget(COleControl* ctl, QWidget* parent) : QWidget(parent), m_ctl(ctl) {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
    }
    void Detach() { m_ctl = nullptr; }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (!m_ctl)
            return;
        QPainter p(this);
        const QRect r = e->rect();
        m_ctl->Paint(p, RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (!m_ctl)
            return;
        if (e->button() == Qt::LeftButton)
            m_ctl->OnLButtonDown(Flags(e->buttons(), e->modifiers()), Pt(e->position()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (m_ctl && e->button() == Qt::LeftButton)
            m_ctl->OnLButtonUp(Flags(e->buttons(), e->modifiers()), Pt(e->position()));
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (m_ctl && e->button() == Qt::LeftButton)
            m_ctl->OnLButtonDblClk(Flags(e->buttons(), e->modifiers()), Pt(e->position()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (m_ctl)
            m_ctl->OnMouseMove(Flags(e->buttons(), e->modifiers()), Pt(e->position()));
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (m_ctl)
            m_ctl->OnKeyDown(static_cast<UINT>(e->key()), e->isAutoRepeat() ? 2 : 1, e->nativeModifiers());
        QWidget::keyPressEvent(e);
    }
    void wheelEvent(QWheelEvent* e) override {
        if (m_ctl)
            m_ctl->OnMouseWheel(e->angleDelta().y());
    }
    void enterEvent(QEnterEvent*) override {
        if (m_ctl)
            m_ctl->OnMouseEnterLeave(true);
    }
    void leaveEvent(QEvent*) override {
        if (m_ctl)
            m_ctl->OnMouseEnterLeave(false);
    }
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        if (m_ctl)
            m_ctl->OnSetFocus();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        if (m_ctl)
            m_ctl->OnKillFocus();
    }

private:
    COleControl* m_ctl;
};

struct COleControl::Impl {
    // As a QWidget: a window that its parent is destroying has already stopped being our own.
    QPointer<QWidget> widget;
    IID dispatchIid = GUID_NULL;
    IID eventsIid = GUID_NULL;
    std::unique_ptr<CFont> stockFont;
};

// ---- the control ----

namespace {
constexpr DWORD STOCK_BACKCOLOR = 0x01, STOCK_CAPTION = 0x02, STOCK_FONT = 0x04, STOCK_FORECOLOR = 0x08,
                STOCK_ENABLED = 0x40, STOCK_ALL = 0x4F;
constexpr OLE_COLOR kDefaultBack = 0x80000000 | 15, kDefaultFore = 0x80000000 | 18;
const FONTDESC& DefaultFont() {
    static const FONTDESC f{"MS Sans Serif", 8.25, 400, 0, false, false, false};
    return f;
}

// Colours arrive as OLE_COLOR (VT_UI4) but callers often pass the same bits as a long.
HRESULT ToColor(const VARIANT& v, OLE_COLOR& out) {
    if (v.vt == VT_I4) {
        out = static_cast<OLE_COLOR>(v.lVal);
        return S_OK;
    }
    VARIANT c;
    HRESULT hr = VariantChangeType(c, v, VT_UI4);
    if (SUCCEEDED(hr))
        out = c.ulVal;
    return hr;
}
} // namespace

COleControl::COleControl() : d(std::make_unique<Impl>()) {
    AfxOleLockApp();
    m_font = OleCreateFont(DefaultFont());
    AddDispEntry({"BackColor", DISPID_BACKCOLOR, VT_UI4, [this] { return VARIANT::UI4(m_clrBackColor); },
                  [this](const VARIANT& v) {
                      OLE_COLOR c;
                      HRESULT hr = ToColor(v, c);
                      if (SUCCEEDED(hr))
                          SetBackColor(c);
                      return hr;
                  },
                  nullptr});
    AddDispEntry({"Font", DISPID_FONT, VT_DISPATCH,
                  [this] { return VARIANT::Object(VT_DISPATCH, m_font.get()); },
                  [this](const VARIANT& v) {
                      ole::ComPtr<IFontDisp> f;
                      if (!v.punkVal || FAILED(v.punkVal->QueryInterface(IID_IFontDisp, f.put_void())))
                          return DISP_E_TYPEMISMATCH;
                      SetFont(f.get());
                      return S_OK;
                  },
                  nullptr});
    AddDispEntry({"Caption", DISPID_CAPTION, VT_BSTR, [this] { return VARIANT::Str(m_strText); },
                  [this](const VARIANT& v) {
                      VARIANT s;
                      HRESULT hr = VariantChangeType(s, v, VT_BSTR);
                      if (SUCCEEDED(hr))
                          SetText(s.bstrVal);
                      return hr;
                  },
                  nullptr});
    AddDispEntry({"ForeColor", DISPID_FORECOLOR, VT_UI4, [this] { return VARIANT::UI4(m_clrForeColor); },
                  [this](const VARIANT& v) {
                      OLE_COLOR c;
                      HRESULT hr = ToColor(v, c);
                      if (SUCCEEDED(hr))
                          SetForeColor(c);
                      return hr;
                  },
                  nullptr});
    AddDispEntry({"Enabled", DISPID_ENABLED, VT_BOOL, [this] { return VARIANT::Bool(m_bEnabled != FALSE); },
                  [this](const VARIANT& v) {
                      VARIANT b;
                      HRESULT hr = VariantChangeType(b, v, VT_BOOL);
                      if (SUCCEEDED(hr))
                          SetEnabled(b.boolVal ? TRUE : FALSE);
                      return hr;
                  },
                  nullptr});
}

COleControl::~COleControl() {
    DestroyControlWindow();
    AfxOleUnlockApp();
}

void COleControl::InitializeIIDs(const IID* dispatch, const IID* events) {
    d->dispatchIid = dispatch ? *dispatch : GUID_NULL;
    d->eventsIid = events ? *events : GUID_NULL;
}

HRESULT COleControl::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IOleControlObject ||
        (riid == d->dispatchIid && riid != GUID_NULL)) {
        *ppv = static_cast<IOleControlObject*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

void COleControl::AddDispEntry(DispEntry e) {
    for (auto& existing : m_dispMap)
        if (existing.id == e.id) {
            existing = std::move(e);
            return;
        }
    m_dispMap.push_back(std::move(e));
}

HRESULT COleControl::GetIDsOfNames(std::string_view name, DISPID* pid) {
    if (!pid)
        return E_POINTER;
    *pid = DISPID_UNKNOWN;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const auto& e : m_dispMap)
        if (e.name.size() == name.size() &&
            std::equal(e.name.begin(), e.name.end(), name.begin(),
                       [&](char a, char b) { return lower(a) == lower(b); })) {
            *pid = e.id;
            return S_OK;
        }
    return DISP_E_UNKNOWNNAME;
}

HRESULT COleControl::Invoke(DISPID id, WORD flags, std::span<const VARIANT> args, VARIANT* result) {
    const DispEntry* e = nullptr;
    for (const auto& x : m_dispMap)
        if (x.id == id)
            e = &x;
    if (!e)
        return DISP_E_MEMBERNOTFOUND;
    if (flags & DISPATCH_PROPERTYPUT) {
        if (!e->put)
            return DISP_E_MEMBERNOTFOUND;
        if (args.size() != 1)
            return DISP_E_BADPARAMCOUNT;
        return e->put(args[0]);
    }
    if ((flags & DISPATCH_METHOD) && e->method) {
        VARIANT ignored;
        return e->method(args, result ? result : &ignored);
    }
    if ((flags & DISPATCH_PROPERTYGET) && e->get) {
        if (!args.empty())
            return DISP_E_BADPARAMCOUNT;
        VARIANT v = e->get();
        if (result)
            *result = std::move(v);
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT COleControl::SetClientSite(IControlSite* site) {
    m_site = site;
    return S_OK;
}

void COleControl::SetBackColor(OLE_COLOR c) {
    m_clrBackColor = c;
    SetModifiedFlag();
    InvalidateControl();
}
void COleControl::SetForeColor(OLE_COLOR c) {
    m_clrForeColor = c;
    SetModifiedFlag();
    InvalidateControl();
}
void COleControl::SetEnabled(BOOL b) {
    m_bEnabled = b ? TRUE : FALSE;
    SetModifiedFlag();
    OnEnabledChanged();
    InvalidateControl();
}
void COleControl::SetText(const std::string& s) {
    m_strText = s;
    if (d->widget)
        d->widget->setAccessibleName(QString::fromStdString(s));
    SetModifiedFlag();
    OnTextChanged();
    InvalidateControl();
}
void COleControl::SetFont(IFontDisp* font) {
    m_font = OleCreateFont(font ? font->Desc() : DefaultFont());
    SetModifiedFlag();
    OnFontChanged();
    InvalidateControl();
}

COLORREF COleControl::TranslateColor(OLE_COLOR c) const {
    if ((c & 0xFF000000) != 0x80000000)
        return c & 0x00FFFFFF;
    // System colours follow the desktop's palette.
    QPalette::ColorRole role;
    switch (c & 0xFF) {
    case 5:
        role = QPalette::Base;
        break; // window
    case 6:
        role = QPalette::Shadow;
        break; // window frame
    case 7:
        role = QPalette::WindowText;
        break; // menu text
    case 8:
        role = QPalette::Text;
        break; // window text
    case 9:
        role = QPalette::HighlightedText;
        break; // caption text
    case 2:
        role = QPalette::Highlight;
        break; // active caption
    case 13:
        role = QPalette::Highlight;
        break;
    case 14:
        role = QPalette::HighlightedText;
        break;
    case 15:
        role = QPalette::Button;
        break; // button face
    case 16:
        role = QPalette::Dark;
        break; // button shadow
    case 17:
        role = QPalette::PlaceholderText;
        break; // grey text
    case 18:
        role = QPalette::ButtonText;
        break;
    case 20:
        role = QPalette::Light;
        break; // button highlight
    case 21:
        role = QPalette::Shadow;
        break; // 3-D dark shadow
    case 22:
        role = QPalette::Midlight;
        break; // 3-D light
    case 23:
        role = QPalette::ToolTipText;
        break;
    case 24:
        role = QPalette::ToolTipBase;
        break;
    default:
        role = QPalette::Window;
        break;
    }
    const QColor q = QApplication::palette().color(QPalette::Active, role);
    return RGB(q.red(), q.green(), q.blue());
}

const CFont* COleControl::SelectStockFont(CDC* dc) {
    if (!dc)
        return nullptr;
    const FONTDESC& desc = m_font ? m_font->Desc() : DefaultFont();
    if (!d->stockFont || !(d->stockFont->Desc() == desc))
        d->stockFont = std::make_unique<CFont>(desc);
    return dc->SelectObject(d->stockFont.get());
}

void COleControl::InvalidateControl(const RECT* rc, bool) {
    if (!d->widget)
        return;
    if (rc)
        d->widget->update(QRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top));
    else
        d->widget->update();
}

bool COleControl::SetInitialSize(int cx, int cy) {
    if (cx <= 0 || cy <= 0)
        return false;
    m_initialSize = {cx, cy};
    return true;
}

void COleControl::FireEvent(DISPID id, std::initializer_list<VARIANT> params) {
    if (m_site)
        m_site->OnControlEvent(id, std::span<const VARIANT>(params.begin(), params.size()));
}

HWND COleControl::GetHwnd() const {
    return d->widget ? ui::HwndFromWidget(d->widget) : nullptr;
}
HWND COleControl::GetControlWindow() const {
    return GetHwnd();
}
QWidget* COleControl::GetWidget() const {
    return d->widget;
}

void COleControl::GetClientRect(RECT* rc) const {
    if (!rc)
        return;
    if (d->widget)
        *rc = {0, 0, d->widget->width(), d->widget->height()};
    else
        *rc = {0, 0, m_rect.Width(), m_rect.Height()};
}

bool COleControl::IsOptimizedDraw() const {
    return (const_cast<COleControl*>(this)->GetControlFlags() & canOptimizeDraw) && m_site &&
           m_site->SupportsOptimizedDrawing();
}

void COleControl::Paint(QPainter& p, const RECT& invalid) const {
    RECT bounds;
    GetClientRect(&bounds);
    // The background is erased with BackColor first; the control draws over it. A windowless
    // control is drawn over its container's picture instead (labels painted behind it stay visible).
    if (!(const_cast<COleControl*>(this)->GetControlFlags() & windowlessActivate))
        p.fillRect(QRect(0, 0, bounds.right, bounds.bottom), ToQColor(TranslateColor(m_clrBackColor)));
    CDC dc(&p);
    const_cast<COleControl*>(this)->OnDraw(&dc, bounds, invalid);
}

QImage COleControl::Render() const {
    RECT bounds;
    GetClientRect(&bounds);
    QImage img(std::max<LONG>(bounds.right, 1), std::max<LONG>(bounds.bottom, 1), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    Paint(p, bounds);
    p.end();
    return img;
}

// ---- window lifetime ----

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
    w->setGeometry(cs.x, cs.y, cs.cx, cs.cy);
    w->setAccessibleName(QString::fromStdString(m_strText));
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

// ---- persistence ----

HRESULT COleControl::Load(std::span<const uint8_t> stream) {
    HRESULT hr = S_OK;
    auto values = ole::ParsePropStream(stream, &hr);
    if (!values)
        return hr;
    auto px = CPropExchange::ForLoad(*values);
    DoPropExchange(&px);
    SetModifiedFlag(false);
    InvalidateControl();
    return S_OK;
}

HRESULT COleControl::InitNew() {
    OnResetState();
    SetModifiedFlag(false);
    return S_OK;
}

HRESULT COleControl::Save(std::vector<uint8_t>& stream) {
    ole::PropStreamWriter w;
    auto px = CPropExchange::ForSave(w);
    DoPropExchange(&px);
    stream = w.Bytes();
    SetModifiedFlag(false);
    return S_OK;
}

void COleControl::DoPropExchange(CPropExchange* pPX) {
    ExchangeExtent(pPX);
    ExchangeStockProps(pPX);
}

void COleControl::OnResetState() {
    auto px = CPropExchange::ForReset();
    DoPropExchange(&px);
    InvalidateControl();
}

bool COleControl::ExchangeVersion(CPropExchange* pPX, DWORD defVersion) {
    DWORD v = defVersion;
    return pPX && pPX->ExchangeVersion(v, defVersion);
}

void COleControl::ExchangeExtent(CPropExchange* pPX) {
    if (d->widget && pPX->GetMode() == CPropExchange::Mode::Save)
        m_extent = {d->widget->width(), d->widget->height()};
    PX_Long(pPX, ole::kPropExtentX, m_extent.cx, m_extent.cx);
    PX_Long(pPX, ole::kPropExtentY, m_extent.cy, m_extent.cy);
}

void COleControl::ExchangeStockProps(CPropExchange* pPX) {
    int32_t mask = STOCK_ALL;
    PX_Long(pPX, ole::kPropStockProps, mask, STOCK_ALL);
    const bool load = pPX->IsLoading();
    auto has = [&](DWORD bit) { return (static_cast<DWORD>(mask) & bit) != 0; };
    const std::string oldText = m_strText;
    const BOOL oldEnabled = m_bEnabled;
    const FONTDESC oldFont = m_font ? m_font->Desc() : DefaultFont();
    // A stock property the store does not list takes its default on load.
    if (has(STOCK_BACKCOLOR))
        PX_Color(pPX, "BackColor", m_clrBackColor, kDefaultBack);
    else if (load)
        m_clrBackColor = kDefaultBack;
    if (has(STOCK_CAPTION)) {
        std::string text = m_strText;
        PX_String(pPX, "Caption", text, std::string());
        m_strText = text;
    } else if (load) {
        m_strText.clear();
    }
    if (has(STOCK_FONT))
        PX_Font(pPX, "Font", m_font, &DefaultFont());
    else if (load)
        m_font = OleCreateFont(DefaultFont());
    if (has(STOCK_FORECOLOR))
        PX_Color(pPX, "ForeColor", m_clrForeColor, kDefaultFore);
    else if (load)
        m_clrForeColor = kDefaultFore;
    if (has(STOCK_ENABLED))
        PX_Bool(pPX, "Enabled", m_bEnabled, TRUE);
    else if (load)
        m_bEnabled = TRUE;
    if (!load)
        return;
    if (m_strText != oldText) {
        if (d->widget)
            d->widget->setAccessibleName(QString::fromStdString(m_strText));
        OnTextChanged();
    }
    if (m_bEnabled != oldEnabled)
        OnEnabledChanged();
    if (!m_font || !(m_font->Desc() == oldFont))
        OnFontChanged();
}

// ---- default message handlers ----

void COleControl::OnLButtonDown(UINT, POINT) {}
void COleControl::OnLButtonUp(UINT, POINT) {}
void COleControl::OnLButtonDblClk(UINT, POINT) {}
void COleControl::OnMouseMove(UINT, POINT) {}
void COleControl::OnKeyDown(UINT, UINT, UINT) {}
void COleControl::OnMouseWheel(int) {}
void COleControl::OnMouseEnterLeave(bool) {}
void COleControl::OnSetFocus() {}
void COleControl::OnKillFocus() {}

HRESULT COleControl::DoVerb(LONG verb, HWND parent) {
    if (verb != OLEIVERB_PROPERTIES)
        return E_NOTIMPL;
    const std::vector<CLSID> pages = GetPropPageIDs();
    IDispatch* self = this;
    const std::string caption =
        (m_strText.empty() ? std::string("Control") : std::string(m_strText)) + " Properties";
    return OleCreatePropertyFrame(parent ? parent : m_parent, caption, std::span<IDispatch* const>(&self, 1),
                                  pages);
}
