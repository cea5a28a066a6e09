#include "ZarnButtonPpg.h"

CZarnButtonPropPage::CZarnButtonPropPage()
    : COlePropertyPage(IDD_PROPPAGE_ZARNBUTTON, IDS_ZARNBUTTON_PPG_CAPTION) {
    m_strTextAllignment = "TA_CENTER";
    m_nControlSizeMode = 1;
    m_strButtonStyle = "BUTTON";
}

void CZarnButtonPropPage::DoDataExchange(CDataExchange* pDX) {
    // The combo boxes pass their edit text, so whatever the user typed reaches the control as is.
    DDP_Text(pDX, IDC_TEXT_ALLIGNMENT, m_strTextAllignment, "TextAllignmentHorizontal");
    DDX_CBString(pDX, IDC_TEXT_ALLIGNMENT, m_strTextAllignment);
    DDP_Radio(pDX, IDC_SIZE_TO_BITMAP, m_nControlSizeMode, "ControlSizeMode");
    DDX_Radio(pDX, IDC_SIZE_TO_BITMAP, m_nControlSizeMode);
    DDP_Text(pDX, IDC_BUTTON_STYLE, m_strButtonStyle, "ButtonStyle");
    DDX_CBString(pDX, IDC_BUTTON_STYLE, m_strButtonStyle);
    DDP_PostProcessing(pDX);
}
