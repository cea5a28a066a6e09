#include "ZarnButtonTypeLib.h"

#include "zarnbutton/ZarnButtonIds.h"

#include "ole/dispatch.h"

const ole::TypeLibDesc& ZarnButtonTypeLib() {
    using namespace ole;
    constexpr uint32_t stockFlags = FUNCFLAG_FBINDABLE | FUNCFLAG_FREQUESTEDIT;
    static const TypeLibDesc desc{
        .name = "ZARNBUTTONLib",
        .libid = LIBID_ZARNBUTTONLib,
        .major = ZARNBUTTON_VER_MAJOR,
        .minor = ZARNBUTTON_VER_MINOR,
        .lcid = 0,
        .helpString = "ZarnButton ActiveX Control module",
        .helpFile = "ZarnButton.hlp",
        .helpContext = 0,
        .flags = LIBFLAG_FCONTROL,
        .imports = {"stdole2.tlb", "olepro32.dll"},
        .interfaces =
            {
                {.name = "_DZarnButton",
                 .iid = IID_DZarnButton,
                 .helpString = "Dispatch interface for ZarnButton Control",
                 .flags = TYPEFLAG_FHIDDEN,
                 .properties =
                     {
                         {"BackColor", DISPID_BACKCOLOR, "OLE_COLOR", stockFlags, {}},
                         {"Font", DISPID_FONT, "IFontDisp*", FUNCFLAG_FBINDABLE, {}},
                         {"Caption", DISPID_CAPTION, "BSTR", stockFlags, {}},
                         {"ForeColor", DISPID_FORECOLOR, "OLE_COLOR", stockFlags, {}},
                         {"TextAllignmentHorizontal", 1, "BSTR", 0, {}},
                         {"ButtonBitMap", 4, "IPictureDisp*", 0, {}},
                         {"ControlSizeMode", 2, "short", 0, {}},
                         {"ButtonStyle", 3, "BSTR", 0, {}},
                         {"Enabled", DISPID_ENABLED, "VARIANT_BOOL", stockFlags, {}},
                         {"Long", 5, "long", 0, {}},
                     },
                 .methods = {}},
                {.name = "_DZarnButtonEvents",
                 .iid = IID_DZarnButtonEvents,
                 .helpString = "Event interface for ZarnButton Control",
                 .flags = 0,
                 .properties = {},
                 .methods = {{"LongChanged", 1, "void", 0, {{"hWnd", "long"}, {"newValue", "long"}}}}},
            },
        .coclasses = {{.name = "ZarnButton",
                       .clsid = CLSID_ZarnButtonCtrl,
                       .helpString = "ZarnButton Control",
                       .flags = TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL,
                       .defaultInterface = "_DZarnButton",
                       .defaultSource = "_DZarnButtonEvents"}},
    };
    return desc;
}
