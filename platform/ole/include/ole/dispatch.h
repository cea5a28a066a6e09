#pragma once
// Automation: variants, dispatch by DISPID, fonts and pictures as objects, events to a sink.

#include "ole/com.h"

#include <span>
#include <string>
#include <vector>

enum VARTYPE : uint16_t {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
    VT_UI4 = 19, // colours travel as OLE_COLOR
};

using VARIANT_BOOL = int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr WORD DISPATCH_METHOD = 1;
constexpr WORD DISPATCH_PROPERTYGET = 2;
constexpr WORD DISPATCH_PROPERTYPUT = 4;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_BACKCOLOR = -501;
constexpr DISPID DISPID_FONT = -512;
constexpr DISPID DISPID_FORECOLOR = -513;
constexpr DISPID DISPID_ENABLED = -514;
constexpr DISPID DISPID_CAPTION = -518;
constexpr DISPID DISPID_CLICK = -600;

// A variant holds one value of the types the controls exchange. Strings are UTF-8.
struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    int16_t iVal = 0;
    int32_t lVal = 0;
    uint32_t ulVal = 0;
    VARIANT_BOOL boolVal = VARIANT_FALSE;
    std::string bstrVal{};
    ole::ComPtr<IUnknown> punkVal; // VT_DISPATCH / VT_UNKNOWN: fonts, pictures

    static VARIANT I2(int16_t v) {
        VARIANT r;
        r.vt = VT_I2;
        r.iVal = v;
        return r;
    }
    static VARIANT I4(int32_t v) {
        VARIANT r;
        r.vt = VT_I4;
        r.lVal = v;
        return r;
    }
    static VARIANT UI4(uint32_t v) {
        VARIANT r;
        r.vt = VT_UI4;
        r.ulVal = v;
        return r;
    }
    static VARIANT Bool(bool v) {
        VARIANT r;
        r.vt = VT_BOOL;
        r.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
        return r;
    }
    static VARIANT Str(std::string v) {
        VARIANT r;
        r.vt = VT_BSTR;
        r.bstrVal = std::move(v);
        return r;
    }
    static VARIANT Object(VARTYPE vt, IUnknown* p) { // takes a new reference
        VARIANT r;
        r.vt = vt;
        if (p)
            p->AddRef();
        r.punkVal = ole::ComPtr<IUnknown>(p);
        return r;
    }
};

// Converts between the numeric, boolean and string types; DISP_E_TYPEMISMATCH otherwise.
HRESULT VariantChangeType(VARIANT& out, const VARIANT& in, VARTYPE vt);

// Arguments are passed in their natural order (first argument first).
struct IDispatch : IUnknown {
    virtual HRESULT GetIDsOfNames(std::string_view name, DISPID* pid) = 0;
    virtual HRESULT Invoke(DISPID id, WORD flags, std::span<const VARIANT> args, VARIANT* result) = 0;
};

// A font object as the stock Font property carries it.
struct FONTDESC {
    std::string face{}; // UTF-8
    double points = 8.25;
    int16_t weight = 400;
    int16_t charset = 0;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    friend bool operator==(const FONTDESC&, const FONTDESC&) = default;
};
constexpr IID IID_IFontDisp = ole::Guid("{BEF6E003-A874-101A-8BBA-00AA00300CAB}");
struct IFontDisp : IUnknown {
    virtual const FONTDESC& Desc() const = 0;
};
ole::ComPtr<IFontDisp> OleCreateFont(const FONTDESC& desc);

// A picture: bitmap (type 1), icon (type 3) or none (type 0), as 32-bit ARGB pixels, rows top down.
constexpr short PICTYPE_NONE = 0;
constexpr short PICTYPE_BITMAP = 1;
constexpr short PICTYPE_ICON = 3;
struct PICTDATA {
    short type = PICTYPE_NONE;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;          // as stored: 8 for a 256-colour strip, 24 for a true-colour one
    std::vector<uint32_t> pixels{}; // width * height, 0xAARRGGBB
    bool valid() const { return type != PICTYPE_NONE && width > 0 && height > 0; }
};
constexpr IID IID_IPictureDisp = ole::Guid("{7BF80981-BF32-101A-8BBB-00AA00300CAB}");
struct IPictureDisp : IUnknown {
    virtual short GetType() const = 0;
    // A shared picture (own == false) refers to pixels another object keeps alive and deletes.
    virtual const PICTDATA* Data() const = 0;
};
ole::ComPtr<IPictureDisp> OleCreatePicture(PICTDATA data);
// A picture over pixels owned elsewhere; the owner keeps them alive while any picture uses them.
ole::ComPtr<IPictureDisp> OleCreatePictureShared(const PICTDATA* data);

// The container's side of a control's events: one call per fired event, parameters as fired.
struct IEventSink {
    virtual void OnEvent(DISPID id, std::span<const VARIANT> params) = 0;

protected:
    ~IEventSink() = default;
};
