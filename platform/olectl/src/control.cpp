// The control: stock properties, dispatch, events, drawing and the properties verb.

#include "control_p.h"

#include "ui/wnd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QPalette>

using namespace olectl::detail;

namespace {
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
        const HRESULT hr = e->put(args[0]);
        if (SUCCEEDED(hr))
            olectl::detail::AccessibleValueChanged(d->widget);
        return hr;
    }
    if ((flags & DISPATCH_METHOD) && e->method) {
        VARIANT ignored;
        const HRESULT hr = e->method(args, result ? result : &ignored);
        if (SUCCEEDED(hr))
            olectl::detail::AccessibleValueChanged(d->widget);
        return hr;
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
    // The user's input behind the event changed what the control shows.
    olectl::detail::AccessibleValueChanged(d->widget);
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

void COleControl::OnLButtonDown(UINT, POINT) {}
void COleControl::OnLButtonUp(UINT, POINT) {}
void COleControl::OnLButtonDblClk(UINT, POINT) {}
void COleControl::OnMouseMove(UINT, POINT) {}
void COleControl::OnKeyDown(UINT, UINT, UINT) {}
void COleControl::OnKeyUp(UINT, UINT, UINT) {}
void COleControl::OnMouseWheel(int) {}
void COleControl::OnMouseEnterLeave(bool) {}
void COleControl::OnSetFocus() {}
void COleControl::OnKillFocus() {}

HRESULT COleControl::DoVerb(LONG verb, HWND parent) {
    if (verb != OLEIVERB_PROPERTIES)
        return E_NOTIMPL;
    const std::vector<CLSID> pages = GetPropPageIDs();
    IDispatch* self = this;
    const QString name = m_strText.empty() ? QCoreApplication::translate("COleControl", "Control")
                                           : QString::fromStdString(m_strText);
    const std::string caption =
        QCoreApplication::translate("COleControl", "%1 Properties").arg(name).toStdString();
    return OleCreatePropertyFrame(parent ? parent : m_parent, caption, std::span<IDispatch* const>(&self, 1),
                                  pages);
}
