#pragma once
// CZarnButtonCtrl: an off/on button drawn from a strip of eight frames in two columns, with an
// optional one-line caption, that reports each completed click as LongChanged.

#include "zarnbutton/ZarnButtonIds.h"

#include "olectl/olecontrol.h"
#include "ole/typelib.h"
#include "ui/cstring.h"

#include <optional>
#include <vector>

class CZarnButtonCtrl : public COleControl {
public:
    CZarnButtonCtrl();
    ~CZarnButtonCtrl() override;

    enum {
        dispidTextAllignmentHorizontal = 1,
        dispidControlSizeMode = 2,
        dispidButtonStyle = 3,
        dispidButtonBitMap = 4,
        dispidLong = 5,
    };
    enum { eventidLongChanged = 1 };

    UINT GetTypeInfoCount() const { return 1; }
    // The registered type library, loaded by id and version in the caller's locale.
    HRESULT GetTypeLib(LCID lcid, ole::ITypeLib** pptlib) const;
    UINT GetUserTypeNameID() const { return IDS_ZARNBUTTON; }
    DWORD GetMiscStatus() const { return ZARNBUTTON_MISC_STATUS; }
    DWORD GetControlFlags() override;
    CLSID GetClassID() const override { return CLSID_ZarnButtonCtrl; }
    // A checkable button, checked while on (ZarnButtonAccessible.cpp).
    AccessibleInfo GetAccessibleInfo() const override;
    std::vector<CLSID> GetPropPageIDs() const override;

    // Property access as the dispatch interface offers it.
    IPictureDisp* GetButtonBitMap() const;
    void SetButtonBitMap(IPictureDisp* picture);
    LONG GetLong();
    void SetLong(LONG value);

protected:
    void OnDraw(CDC* pdc, const RECT& rcBounds, const RECT& rcInvalid) override;
    void DoPropExchange(CPropExchange* pPX) override;
    void OnResetState() override;
    bool PreCreateWindow(CREATESTRUCT& cs) override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    UINT OnGetDlgCode() override;

private:
    void Press();
    void CompletePress();
    void FireLongChanged(LONG hWnd, LONG newValue);
    void Repaint() { InvalidateControl(nullptr, true); }
    void AddProperties();

    CPictureHolder m_picButtonBitMap;
    CString m_textAllignmentHorizontal;
    int16_t m_controlSizeMode;
    CString m_buttonStyle;
    int16_t m_nFocus;
    int16_t m_nState;
    // Space held on the focused toggle: the state before it, put back if the focus leaves first.
    std::optional<int16_t> m_keyPressFrom;
};
