#include "ole/dispatch.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace {

// Reads a whole decimal integer (optional sign, surrounding blanks allowed); nothing else.
bool ParseInteger(std::string_view s, int64_t& out) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The value of a numeric or boolean variant as a wide integer; false for other types.
bool AsInteger(const VARIANT& v, int64_t& out, HRESULT& hr) {
    switch (v.vt) {
    case VT_EMPTY:
        out = 0;
        return true;
    case VT_I2:
        out = v.iVal;
        return true;
    case VT_I4:
        out = v.lVal;
        return true;
    case VT_UI4:
        out = v.ulVal;
        return true;
    case VT_BOOL:
        out = v.boolVal ? -1 : 0;
        return true;
    case VT_BSTR:
        if (EqualsNoCase(v.bstrVal, "true")) {
            out = -1;
            return true;
        }
        if (EqualsNoCase(v.bstrVal, "false")) {
            out = 0;
            return true;
        }
        if (ParseInteger(v.bstrVal, out))
            return true;
        hr = DISP_E_TYPEMISMATCH;
        return false;
    default:
        hr = DISP_E_TYPEMISMATCH;
        return false;
    }
}

class FontObject : public ole::RefCounted<IFontDisp> {
public:
    explicit FontObject(const FONTDESC& d) : m_desc(d) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IFontDisp) {
            *ppv = static_cast<IFontDisp*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    const FONTDESC& Desc() const override { return m_desc; }

private:
    FONTDESC m_desc;
};

class PictureObject : public ole::RefCounted<IPictureDisp> {
public:
    explicit PictureObject(PICTDATA data) : m_own(std::move(data)), m_data(&m_own) {}
    explicit PictureObject(const PICTDATA* shared) : m_data(shared) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IPictureDisp) {
            *ppv = static_cast<IPictureDisp*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    short GetType() const override { return m_data ? m_data->type : PICTYPE_NONE; }
    const PICTDATA* Data() const override { return m_data; }

private:
    PICTDATA m_own;
    const PICTDATA* m_data;
};

} // namespace

HRESULT VariantChangeType(VARIANT& out, const VARIANT& in, VARTYPE vt) {
    if (in.vt == vt) {
        out = in;
        return S_OK;
    }
    VARIANT r;
    r.vt = vt;
    HRESULT hr = S_OK;
    int64_t n = 0;
    switch (vt) {
    case VT_EMPTY:
        break;
    case VT_I2:
        if (!AsInteger(in, n, hr))
            return hr;
        if (n < std::numeric_limits<int16_t>::min() || n > std::numeric_limits<int16_t>::max())
            return DISP_E_OVERFLOW;
        r.iVal = static_cast<int16_t>(n);
        break;
    case VT_I4:
        if (!AsInteger(in, n, hr))
            return hr;
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
            return DISP_E_OVERFLOW;
        r.lVal = static_cast<int32_t>(n);
        break;
    case VT_UI4:
        if (!AsInteger(in, n, hr))
            return hr;
        if (n < 0 || n > std::numeric_limits<uint32_t>::max())
            return DISP_E_OVERFLOW;
        r.ulVal = static_cast<uint32_t>(n);
        break;
    case VT_BOOL:
        if (!AsInteger(in, n, hr))
            return hr;
        r.boolVal = n ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_BSTR:
        switch (in.vt) {
        case VT_EMPTY:
            break;
        case VT_BOOL:
            r.bstrVal = in.boolVal ? "True" : "False";
            break;
        case VT_I2:
        case VT_I4:
        case VT_UI4:
            AsInteger(in, n, hr);
            r.bstrVal = std::to_string(n);
            break;
        default:
            return DISP_E_TYPEMISMATCH;
        }
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        if (in.vt != VT_DISPATCH && in.vt != VT_UNKNOWN && in.vt != VT_EMPTY)
            return DISP_E_TYPEMISMATCH;
        r.punkVal = in.punkVal;
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    out = std::move(r);
    return S_OK;
}

ole::ComPtr<IFontDisp> OleCreateFont(const FONTDESC& desc) {
    return ole::ComPtr<IFontDisp>(new FontObject(desc));
}

ole::ComPtr<IPictureDisp> OleCreatePicture(PICTDATA data) {
    return ole::ComPtr<IPictureDisp>(new PictureObject(std::move(data)));
}

ole::ComPtr<IPictureDisp> OleCreatePictureShared(const PICTDATA* data) {
    return ole::ComPtr<IPictureDisp>(new PictureObject(data));
}
