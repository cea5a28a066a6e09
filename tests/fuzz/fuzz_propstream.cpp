// The persisted control stream: parsing arbitrary bytes fails with one of its three errors or
// gives values that print back to a stream that parses to the same print; a control's exchange
// of every kind over whatever was parsed, and saving it again, stay sound.

#include "check.h"
#include "ole/propexchange.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

std::vector<uint8_t> Print(const ole::PropValues& values) {
    ole::PropStreamWriter w;
    for (const auto& [name, value] : values)
        w.Add(name, value);
    return w.Bytes();
}

// Every field kind a control exchanges, under one stored name.
struct Fields {
    DWORD version = 0;
    int16_t s = 0;
    int32_t l = 0;
    BOOL b = FALSE;
    OLE_COLOR c = 0;
    std::string str;
    ole::ComPtr<IFontDisp> font;
    ole::ComPtr<IPictureDisp> picture;

    void Exchange(CPropExchange* px, const std::string& name) {
        px->ExchangeVersion(version, 0x00010000);
        PX_Short(px, name, s);
        PX_Long(px, name, l, 1);
        PX_Bool(px, name, b, TRUE);
        PX_Color(px, name, c, 0x8000000F);
        PX_String(px, name, str);
        const FONTDESC def{.face = "MS Sans Serif"};
        PX_Font(px, name, font, &def);
        PX_Picture(px, name, picture);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HRESULT hr = S_OK;
    const auto values = ole::ParsePropStream(std::span(data, size), &hr);
    if (!values) {
        FUZZ_CHECK(hr == STG_E_INVALIDHEADER || hr == STG_E_OLDFORMAT || hr == STG_E_READFAULT);
        return 0;
    }
    FUZZ_CHECK(hr == S_OK);
    const std::vector<uint8_t> printed = Print(*values);
    const auto again = ole::ParsePropStream(printed);
    FUZZ_CHECK(again && again->size() == values->size() && Print(*again) == printed);

    for (const auto& entry : *values) {
        Fields f;
        auto load = CPropExchange::ForLoad(*values);
        f.Exchange(&load, entry.first);
        ole::PropStreamWriter w;
        auto save = CPropExchange::ForSave(w);
        f.Exchange(&save, entry.first);
        FUZZ_CHECK(ole::ParsePropStream(w.Bytes()).has_value());
    }
    return 0;
}
