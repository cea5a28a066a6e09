#pragma once
// One window class per hosted control kind; each talks to its control by DISPID only. The class
// ids come from the control libraries' own id headers.

#include "panelctl/PanelClassIds.h"
#include "ui/wnd.h"
#include "zarnbutton/ZarnWrappers.h"

class CVornButton : public CWnd {
public:
    bool Create(const std::string& text, DWORD style, const RECT& rc, CWnd* parent, int id) {
        return CreateControl(panelctl::CLSID_VornButton, text, style, rc, parent, id);
    }
};

class CPadrix : public CWnd {
public:
    bool Create(const std::string& text, DWORD style, const RECT& rc, CWnd* parent, int id) {
        return CreateControl(panelctl::CLSID_Padrix, text, style, rc, parent, id);
    }
    short Activate();
    bool SetPoint(short first, short cellA, short cellB);
    // The source's exact place on the pad's two axes, after SetPoint.
    void SetValues(short valueA, short valueB);
    // The path in the pad's plane: "a,b a,b ..." in sound units along its two axes.
    void SetPath(const std::string& text);
    void AddPath(const std::string& text);
    void SetPathMark(long index); // -1: none
};

class CVorntext : public CWnd {
public:
    bool Create(const std::string& text, DWORD style, const RECT& rc, CWnd* parent, int id) {
        return CreateControl(panelctl::CLSID_Vorntext, text, style, rc, parent, id);
    }
    void SetNumber(short n);
};

class CZarnSWButton : public CWnd {
public:
    bool Create(const std::string& text, DWORD style, const RECT& rc, CWnd* parent, int id) {
        return CreateControl(panelctl::CLSID_ZarnSWButton, text, style, rc, parent, id);
    }
    void SetValue(long value);
};

// CZarnButton, the record toggle, is the control library's own wrapper (zarnbutton/ZarnWrappers.h).
