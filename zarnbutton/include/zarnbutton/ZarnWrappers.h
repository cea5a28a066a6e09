#pragma once
// Window classes a host may use to create a control by class id; a host compiles them in
// (quorvel::zarnbutton_wrappers) and never links the control library itself.

#include "zarnbutton/ZarnButtonIds.h"

#include "ui/wnd.h"

class CZarnButton : public CWnd {
public:
    static CWnd* CreateObject(); // dynamic creation by class name
    static CLSID GetClsid() { return CLSID_ZarnButtonCtrl; }
    bool Create(const std::string& text, DWORD style, const RECT& rc, CWnd* parent, int id) {
        return CreateControl(GetClsid(), text, style, rc, parent, id);
    }
    void SetEnabled(bool enabled);
    // Shows the toggle on or off without raising its event.
    void SetLong(long value);
};

class CZarnStatic : public CWnd {
public:
    static CWnd* CreateObject();
    static CLSID GetClsid() { return CLSID_ZarnStatic; }
    bool Create(const std::string& text, DWORD style, const RECT& rc, CWnd* parent, int id) {
        return CreateControl(GetClsid(), text, style, rc, parent, id);
    }
};
