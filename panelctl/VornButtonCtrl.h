#pragma once
// The panel's push button: its label is in the panel picture behind it, so it draws only what
// tells the user it is a button (a bevel while the pointer is over it or holds it, a focus
// mark) and raises Click once per completed click.

#include "olectl/olecontrol.h"

namespace panelctl {

class CVornButtonCtrl : public COleControl {
public:
    CVornButtonCtrl() = default;
    AccessibleInfo GetAccessibleInfo() const override;

protected:
    void OnDraw(CDC* pdc, const RECT& rcBounds, const RECT& rcInvalid) override;
    // Windowless: drawn over the container's picture, which holds the button's label.
    DWORD GetControlFlags() override { return COleControl::GetControlFlags() | windowlessActivate; }
    void DoPropExchange(CPropExchange* pPX) override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    void OnLButtonDblClk(UINT flags, POINT pt) override;
    void OnMouseMove(UINT flags, POINT pt) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    UINT OnGetDlgCode() override;
    void OnMouseEnterLeave(bool inside) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnEnabledChanged() override;
    CLSID GetClassID() const override;

private:
    bool Contains(POINT pt) const;
    void FireClick();

    bool m_bPressed = false; // the left button went down on the control and is still held
    bool m_bInside = false;  // the pointer is over the control
    bool m_bKeyDown = false; // Space is held on the focused control
    bool m_bFocus = false;
};

} // namespace panelctl
