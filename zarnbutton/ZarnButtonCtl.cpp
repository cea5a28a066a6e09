#include "ZarnButtonCtl.h"

#include "ZarnButton.h"
#include "ZarnButtonLogic.h"

#include "ui/resource.h"
#include "ui/wnd.h"

#include <QImage>

#include <utility>

namespace {

constexpr DWORD kVersion = (static_cast<DWORD>(ZARNBUTTON_VER_MAJOR) << 16) | ZARNBUTTON_VER_MINOR;

// The strip as a bitmap that a memory device can hold; the pixels stay the picture's.
CBitmap BitmapOver(const PICTDATA& pic) {
    return CBitmap(QImage(reinterpret_cast<const uchar*>(pic.pixels.data()), pic.width, pic.height,
                          pic.width * 4, QImage::Format_ARGB32));
}

bool UsableBitmap(const CPictureHolder& holder) {
    const PICTDATA* pic = holder.GetData();
    return holder.GetType() == PICTYPE_BITMAP && pic && pic->valid() &&
           pic->pixels.size() >= static_cast<size_t>(pic->width) * pic->height;
}

std::optional<zarn::PixelSize> FrameSizeOf(const CPictureHolder& holder) {
    const PICTDATA* pic = holder.GetData();
    return zarn::FrameSize(holder.GetType(), UsableBitmap(holder), pic ? pic->width : 0,
                           pic ? pic->height : 0);
}

HRESULT ToType(const VARIANT& in, VARTYPE vt, VARIANT& out) {
    return VariantChangeType(out, in, vt);
}

} // namespace

CZarnButtonCtrl::CZarnButtonCtrl() {
    InitializeIIDs(&IID_DZarnButton, &IID_DZarnButtonEvents);
    m_textAllignmentHorizontal = "TA_CENTER";
    m_controlSizeMode = 1;
    m_buttonStyle = "BUTTON";
    m_nState = zarn::UpOff;
    m_nFocus = 0;
    AddProperties();
}

CZarnButtonCtrl::~CZarnButtonCtrl() = default;

void CZarnButtonCtrl::AddProperties() {
    auto stringProp = [this](const char* name, DISPID id, CString& field) {
        AddDispEntry({name, id, VT_BSTR, [&field] { return VARIANT::Str(field); },
                      [this, &field](const VARIANT& v) {
                          VARIANT s;
                          if (HRESULT hr = ToType(v, VT_BSTR, s); FAILED(hr))
                              return hr;
                          field = s.bstrVal;
                          Repaint();
                          SetModifiedFlag(true);
                          return S_OK;
                      },
                      nullptr});
    };
    stringProp("TextAllignmentHorizontal", dispidTextAllignmentHorizontal, m_textAllignmentHorizontal);
    AddDispEntry({"ControlSizeMode", dispidControlSizeMode, VT_I2,
                  [this] { return VARIANT::I2(m_controlSizeMode); },
                  [this](const VARIANT& v) {
                      VARIANT s;
                      if (HRESULT hr = ToType(v, VT_I2, s); FAILED(hr))
                          return hr;
                      m_controlSizeMode = s.iVal;
                      RecreateControlWindow();
                      return S_OK;
                  },
                  nullptr});
    stringProp("ButtonStyle", dispidButtonStyle, m_buttonStyle);
    AddDispEntry({"ButtonBitMap", dispidButtonBitMap, VT_DISPATCH,
                  [this] { return VARIANT::Object(VT_DISPATCH, GetButtonBitMap()); },
                  [this](const VARIANT& v) {
                      ole::ComPtr<IPictureDisp> pict;
                      if (v.punkVal && FAILED(v.punkVal->QueryInterface(IID_IPictureDisp, pict.put_void())))
                          return DISP_E_TYPEMISMATCH;
                      if (!v.punkVal && v.vt != VT_EMPTY && v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN)
                          return DISP_E_TYPEMISMATCH;
                      SetButtonBitMap(pict.get());
                      return S_OK;
                  },
                  nullptr});
    AddDispEntry({"Long", dispidLong, VT_I4, [this] { return VARIANT::I4(GetLong()); },
                  [this](const VARIANT& v) {
                      VARIANT s;
                      if (HRESULT hr = ToType(v, VT_I4, s); FAILED(hr))
                          return hr;
                      SetLong(s.lVal);
                      return S_OK;
                  },
                  nullptr});
}

HRESULT CZarnButtonCtrl::GetTypeLib(LCID lcid, ole::ITypeLib** pptlib) const {
    ui::ModuleStateGuard state(ZarnButtonResources());
    return LoadRegTypeLib(LIBID_ZARNBUTTONLib, ZARNBUTTON_VER_MAJOR, ZARNBUTTON_VER_MINOR, lcid, pptlib);
}

DWORD CZarnButtonCtrl::GetControlFlags() {
    return COleControl::GetControlFlags() | pointerInactive | noFlickerActivate | canOptimizeDraw;
}

std::vector<CLSID> CZarnButtonCtrl::GetPropPageIDs() const {
    return {CLSID_ZarnButtonPropPage, CLSID_CColorPropPage, CLSID_CFontPropPage, CLSID_CPicturePropPage};
}

IPictureDisp* CZarnButtonCtrl::GetButtonBitMap() const {
    return m_picButtonBitMap.GetPictureDispatch();
}

void CZarnButtonCtrl::SetButtonBitMap(IPictureDisp* picture) {
    m_picButtonBitMap.SetPictureDispatch(picture);
    RecreateControlWindow();
}

LONG CZarnButtonCtrl::GetLong() {
    // Reading the value forgets it: the next paint shows the off frame.
    m_nState = zarn::UpOff;
    return 0;
}

void CZarnButtonCtrl::SetLong(LONG value) {
    m_nState = value != 0 ? zarn::UpOn : zarn::UpOff;
    Repaint();
}

void CZarnButtonCtrl::OnDraw(CDC* pdc, const RECT& rcBounds, const RECT& /*rcInvalid*/) {
    if (!pdc)
        return;

    if (UsableBitmap(m_picButtonBitMap)) {
        const PICTDATA& pic = *m_picButtonBitMap.GetData();
        const CBitmap strip = BitmapOver(pic);
        std::unique_ptr<CDC> mem = CDC::CreateCompatibleDC(pdc);
        const CBitmap* previous = mem->SelectObject(&strip);
        const zarn::FrameRect src =
            zarn::FrameSource(GetEnabled() != FALSE, m_nState, m_nFocus, pic.width, pic.height);
        // The frame always lands at the device origin, whatever the bounds' corner.
        if (m_controlSizeMode == 1)
            pdc->StretchBlt(0, 0, rcBounds.Width(), rcBounds.Height(), mem.get(), src.x, src.y, src.width,
                            src.height, SRCCOPY);
        else
            pdc->BitBlt(0, 0, rcBounds.Width(), rcBounds.Height(), mem.get(), src.x, src.y, SRCCOPY);
        mem->SelectObject(previous);
    }

    const CString& caption = InternalGetText();
    if (caption.IsEmpty())
        return;
    pdc->SetTextColor(TranslateColor(GetForeColor()));
    pdc->SetBkMode(TRANSPARENT);
    const CFont* previousFont = SelectStockFont(pdc);
    pdc->SetTextAlign(TA_LEFT | TA_TOP);
    const SIZE extent = pdc->GetTextExtent(caption);
    const zarn::CaptionAlign align = zarn::AlignmentFor(m_textAllignmentHorizontal);
    if (align == zarn::CaptionAlign::Right)
        pdc->SetTextAlign(TA_RIGHT | TA_TOP);
    else if (align == zarn::CaptionAlign::Center)
        pdc->SetTextAlign(TA_CENTER | TA_TOP);
    const int x = zarn::CaptionX(align, rcBounds.left, rcBounds.right);
    const int y = zarn::CaptionY(rcBounds.top, rcBounds.bottom, extent.cy);
    pdc->ExtTextOut(x, y, ETO_CLIPPED, &rcBounds, caption);
    if (!IsOptimizedDraw())
        pdc->SelectObject(previousFont);
}

void CZarnButtonCtrl::DoPropExchange(CPropExchange* pPX) {
    ExchangeVersion(pPX, kVersion);
    COleControl::DoPropExchange(pPX);
    // No defaults: a value missing from the store leaves the field as it is.
    PX_Picture(pPX, "ButtonBitMap", m_picButtonBitMap.Ptr());
    PX_String(pPX, "TextAllignmentHorizontal", m_textAllignmentHorizontal);
    PX_Short(pPX, "ControlSizeMode", m_controlSizeMode);
    PX_String(pPX, "ButtonStyle", m_buttonStyle);
}

void CZarnButtonCtrl::OnResetState() {
    COleControl::OnResetState();
    // Every control shares the module's one default strip; the module deletes it at unload.
    if (CZarnButtonApp* app = CZarnButtonApp::Current())
        m_picButtonBitMap.CreateFromBitmap(&app->m_bmpDefault, false);
    else
        m_picButtonBitMap.CreateEmpty();
}

bool CZarnButtonCtrl::PreCreateWindow(CREATESTRUCT& cs) {
    if (auto size = zarn::InitialSize(m_controlSizeMode, FrameSizeOf(m_picButtonBitMap)))
        SetInitialSize(size->cx, size->cy);
    return COleControl::PreCreateWindow(cs);
}

void CZarnButtonCtrl::Press() {
    const int16_t next = zarn::StateAfterButtonDown(m_nState);
    if (next != m_nState) {
        m_nState = next;
        Repaint();
    }
}

void CZarnButtonCtrl::CompletePress() {
    const zarn::ButtonUp up = zarn::StateAfterButtonUp(m_nState);
    if (up.state != m_nState) {
        m_nState = up.state;
        Repaint();
    }
    if (GetEnabled())
        FireLongChanged(static_cast<LONG>(reinterpret_cast<uintptr_t>(GetHwnd())), up.newValue);
}

void CZarnButtonCtrl::OnLButtonDown(UINT flags, POINT pt) {
    if (!GetCapture())
        SetCapture(GetHwnd());
    Press();
    COleControl::OnLButtonDown(flags, pt);
}

void CZarnButtonCtrl::OnLButtonUp(UINT flags, POINT pt) {
    // No hit test: a press that leaves the control before the release still completes the click.
    if (GetCapture()) {
        ReleaseCapture();
        CompletePress();
    }
    COleControl::OnLButtonUp(flags, pt);
}

// As a focused push button: Space shows the toggle held and toggles it when let go, Enter
// toggles it at once; a focused toggle keeps Enter from the dialog.
void CZarnButtonCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    const bool held = repeat > 1;
    if (GetEnabled() && !held && !GetCapture()) {
        if (key == Qt::Key_Space && !m_keyPressFrom) {
            m_keyPressFrom = m_nState;
            Press();
        } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_keyPressFrom) {
            Press();
            CompletePress();
        }
    }
    COleControl::OnKeyDown(key, repeat, flags);
}

void CZarnButtonCtrl::OnKeyUp(UINT key, UINT repeat, UINT flags) {
    if (key == Qt::Key_Space && repeat <= 1 && m_keyPressFrom) {
        const int16_t from = *std::exchange(m_keyPressFrom, std::nullopt);
        if (GetEnabled()) {
            CompletePress();
        } else {
            m_nState = from;
            Repaint();
        }
    }
    COleControl::OnKeyUp(key, repeat, flags);
}

UINT CZarnButtonCtrl::OnGetDlgCode() {
    return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
}

void CZarnButtonCtrl::OnSetFocus() {
    m_nFocus = 1;
    COleControl::OnSetFocus();
    Repaint();
}

void CZarnButtonCtrl::OnKillFocus() {
    m_nFocus = 0;
    // Losing the focus mid-press (a box opened elsewhere) leaves the toggle as it was.
    if (m_keyPressFrom)
        m_nState = *std::exchange(m_keyPressFrom, std::nullopt);
    COleControl::OnKillFocus();
    Repaint();
}

void CZarnButtonCtrl::FireLongChanged(LONG hWnd, LONG newValue) {
    FireEvent(eventidLongChanged, {VARIANT::I4(hWnd), VARIANT::I4(newValue)});
}
