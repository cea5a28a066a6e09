#include "VorntextCtrl.h"

#include "FocusMark.h"
#include "PanelArgs.h"
#include "panelctl/PanelClassIds.h"

#include <array>
#include <string>

namespace panelctl {

CVorntextCtrl::CVorntextCtrl() {
    AddDispEntry({"SetNumber",
                  DISPID_VORNTEXT_SETNUMBER,
                  VT_EMPTY,
                  {},
                  {},
                  [this](std::span<const VARIANT> args, VARIANT*) -> HRESULT {
                      std::array<int16_t, 1> n{};
                      if (HRESULT hr = ShortArgs(args, n); FAILED(hr))
                          return hr;
                      if (n[0] != m_nNumber) {
                          m_nNumber = n[0];
                          InvalidateControl(nullptr, false);
                      }
                      return S_OK;
                  }});
}

void CVorntextCtrl::DoPropExchange(CPropExchange* pPX) {
    ExchangeVersion(pPX, kPropVersion);
    COleControl::DoPropExchange(pPX);
}

CLSID CVorntextCtrl::GetClassID() const {
    return CLSID_Vorntext;
}

void CVorntextCtrl::OnFontChanged() {
    m_nTextHeight = -1;
    m_widths.clear();
    InvalidateControl(nullptr, false);
}

void CVorntextCtrl::OnDraw(CDC* pdc, const RECT& rcBounds, const RECT&) {
    pdc->Painter()->fillRect(QRect(rcBounds.left, rcBounds.top, rcBounds.Width(), rcBounds.Height()),
                             ToQColor(TranslateColor(GetBackColor())));
    const CFont* old = SelectStockFont(pdc);
    const std::string text = std::to_string(m_nNumber);
    // Right-aligned like a counter, so the units column stays put as the sign and digits change.
    auto width = m_widths.find(m_nNumber);
    if (width == m_widths.end() || m_nTextHeight < 0) {
        const SIZE extent = pdc->GetTextExtent(text);
        m_nTextHeight = extent.cy;
        width = m_widths.insert_or_assign(m_nNumber, extent.cx).first;
    }
    pdc->SetTextColor(TranslateColor(GetForeColor()));
    pdc->SetBkMode(TRANSPARENT);
    pdc->SetTextAlign(TA_LEFT | TA_TOP);
    pdc->ExtTextOut(rcBounds.right - 1 - kFocusMarkWidth - width->second,
                    rcBounds.top + (rcBounds.Height() - m_nTextHeight) / 2, ETO_CLIPPED, &rcBounds, text);
    pdc->SelectObject(old);
    if (m_bFocus)
        DrawFocusMark(pdc->Painter(),
                      QRect(rcBounds.left, rcBounds.top, rcBounds.Width(), rcBounds.Height()));
}

void CVorntextCtrl::OnSetFocus() {
    m_bFocus = true;
    InvalidateControl(nullptr, false);
}

void CVorntextCtrl::OnKillFocus() {
    m_bFocus = false;
    InvalidateControl(nullptr, false);
}

} // namespace panelctl
