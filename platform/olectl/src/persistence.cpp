// Persistence: the control's properties loaded from, saved to and reset through the exchange.

#include "control_p.h"

using namespace olectl::detail;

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
    if (m_strText != oldText)
        OnTextChanged();
    if (m_bEnabled != oldEnabled)
        OnEnabledChanged();
    if (!m_font || !(m_font->Desc() == oldFont))
        OnFontChanged();
}
