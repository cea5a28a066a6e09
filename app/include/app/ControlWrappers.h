#pragma once
// One window class per hosted control kind; each talks to its control by DISPID only.

#include "ui/wnd.h"

constexpr CLSID CLSID_VornButton = ole::Guid("{9E06D3A8-41B7-4C25-B8E9-0F7A2C61D543}");
constexpr CLSID CLSID_Padrix = ole::Guid("{7C41E2B5-3A90-4D6E-A1F3-5E28B9C04D17}");
constexpr CLSID CLSID_Vorntext = ole::Guid("{2B8F5C14-6E3D-4A91-9C07-D4E1B8A26F30}");
constexpr CLSID CLSID_ZarnSWButton = ole::Guid("{C5A31F72-8D04-4B6A-9E15-3B7D02F8E961}");
constexpr CLSID CLSID_ZarnButton = ole::Guid("{C5A31F70-8D04-4B6A-9E15-3B7D02F8E961}");

class CVornButton : public CWnd {
public:
    bool Create(const std::string& text, DWORD style, const RECT& rc, CWnd* parent, int id) {
        return CreateControl(CLSID_VornButton, text, style, rc, parent, id);
    }
};

class CPadrix : public CWnd {
public:
    bool Create(const std::string& text, DWORD style, const RECT& rc, CWnd* parent, int id) {
        return CreateControl(CLSID_Padrix, text, style, rc, parent, id);
    }
    short Activate();
    bool SetPoint(short first, short cellA, short cellB);
};

class CVorntext : public CWnd {
public:
    bool Create(const std::string& text, DWORD style, const RECT& rc, CWnd* parent, int id) {
        return CreateControl(CLSID_Vorntext, text, style, rc, parent, id);
    }
    void SetNumber(short n);
};

class CZarnSWButton : public CWnd {
public:
    bool Create(const std::string& text, DWORD style, const RECT& rc, CWnd* parent, int id) {
        return CreateControl(CLSID_ZarnSWButton, text, style, rc, parent, id);
    }
    void SetValue(long value);
};

class CZarnButton : public CWnd {
public:
    bool Create(const std::string& text, DWORD style, const RECT& rc, CWnd* parent, int id) {
        return CreateControl(CLSID_ZarnButton, text, style, rc, parent, id);
    }
    void SetEnabled(bool enabled);
    // Shows the toggle on or off without raising its event.
    void SetLong(long value);
};
