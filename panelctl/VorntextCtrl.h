#pragma once
// The numeric read-out: shows the last number the host set, in decimal, in its stock Font.

#include "olectl/olecontrol.h"

#include <unordered_map>

namespace panelctl {

constexpr DISPID DISPID_VORNTEXT_SETNUMBER = 1;

class CVorntextCtrl : public COleControl {
public:
    CVorntextCtrl();
    AccessibleInfo GetAccessibleInfo() const override;

protected:
    void OnDraw(CDC* pdc, const RECT& rcBounds, const RECT& rcInvalid) override;
    void DoPropExchange(CPropExchange* pPX) override;
    void OnFontChanged() override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    CLSID GetClassID() const override;

private:
    int16_t m_nNumber = 0;
    bool m_bFocus = false;
    // The stock font's line height and the widths of the numbers shown so far, measured once
    // per font: the number is centred by the one and right-aligned by the others.
    int m_nTextHeight = -1;
    std::unordered_map<int16_t, LONG> m_widths;
};

} // namespace panelctl
