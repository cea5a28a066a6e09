#pragma once
// The control's own property page: caption alignment, size mode and button style.

#include "zarnbutton/ZarnButtonIds.h"

#include "olectl/olecontrol.h"
#include "ui/cstring.h"

class CZarnButtonPropPage : public COlePropertyPage {
public:
    CZarnButtonPropPage();

    CString m_strTextAllignment;
    int m_nControlSizeMode;
    CString m_strButtonStyle;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    CLSID GetClassID() const override { return CLSID_ZarnButtonPropPage; }
};
