#include "ole/com.h"
#include "ole/dispatch.h"

#include <gtest/gtest.h>

namespace {

TEST(Guid, ParsesAndFormatsTheRegistryForm) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"{C5A31F70-8D04-4B6A-9E15-3B7D02F8E961}", true},
        {"{c5a31f70-8d04-4b6a-9e15-3b7d02f8e961}", true}, // hex case is free
        {"{00000000-0000-0000-0000-000000000000}", true},
        {"C5A31F70-8D04-4B6A-9E15-3B7D02F8E961", false},    // braces required
        {"{C5A31F70-8D04-4B6A-9E15-3B7D02F8E961", false},   // closing brace missing
        {"{C5A31F70-8D04-4B6A-9E15-3B7D02F8E96}", false},   // one digit short
        {"{C5A31F70-8D04-4B6A-9E15-3B7D02F8E9612}", false}, // one digit long
        {"{C5A31F70+8D04-4B6A-9E15-3B7D02F8E961}", false},  // dash misplaced
        {"{G5A31F70-8D04-4B6A-9E15-3B7D02F8E961}", false},  // not hex
        {"{C5A31F70-8D04-4B6A-9E15-3B7D02F8E96 }", false},
        {"{-5A31F70-8D04-4B6A-9E15-3B7D02F8E961}", false}, // a sign is not a digit
        {"", false},
    };
    for (const auto& c : cases) {
        auto g = ole::GuidFromString(c.text);
        EXPECT_EQ(g.has_value(), c.ok) << c.text;
    }
    const GUID g = *ole::GuidFromString("{c5a31f70-8d04-4b6a-9e15-3b7d02f8e961}");
    EXPECT_EQ(g.Data1, 0xC5A31F70u);
    EXPECT_EQ(g.Data2, 0x8D04);
    EXPECT_EQ(g.Data4[0], 0x9E);
    EXPECT_EQ(g.Data4[7], 0x61);
    EXPECT_EQ(ole::GuidToString(g), "{C5A31F70-8D04-4B6A-9E15-3B7D02F8E961}");
    EXPECT_EQ(ole::GuidFromString(ole::GuidToString(g)), g);
}

TEST(Variant, ConvertsBetweenNumbersBooleansAndText) {
    struct Case {
        VARIANT in;
        VARTYPE to;
        HRESULT hr;
        VARIANT expect;
    };
    const Case cases[] = {
        {VARIANT::I4(25), VT_I2, S_OK, VARIANT::I2(25)},
        {VARIANT::I4(40000), VT_I2, DISP_E_OVERFLOW, {}},
        {VARIANT::I4(-1), VT_UI4, DISP_E_OVERFLOW, {}},
        {VARIANT::UI4(0x80000000u), VT_I4, DISP_E_OVERFLOW, {}},
        {VARIANT::I2(-7), VT_I4, S_OK, VARIANT::I4(-7)},
        {VARIANT::Str(" 12 "), VT_I2, S_OK, VARIANT::I2(12)},
        {VARIANT::Str("-60"), VT_I4, S_OK, VARIANT::I4(-60)},
        {VARIANT::Str("12abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {VARIANT::Str(""), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {VARIANT::Str("True"), VT_BOOL, S_OK, VARIANT::Bool(true)},
        {VARIANT::Str("false"), VT_BOOL, S_OK, VARIANT::Bool(false)},
        {VARIANT::Str("Center"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        {VARIANT::I4(5), VT_BOOL, S_OK, VARIANT::Bool(true)},
        {VARIANT::Bool(true), VT_I4, S_OK, VARIANT::I4(-1)},
        {VARIANT::Bool(false), VT_BSTR, S_OK, VARIANT::Str("False")},
        {VARIANT::I2(-3), VT_BSTR, S_OK, VARIANT::Str("-3")},
        {VARIANT::UI4(0x00C0C0C0), VT_BSTR, S_OK, VARIANT::Str("12632256")},
        {VARIANT{}, VT_I4, S_OK, VARIANT::I4(0)},
        {VARIANT{}, VT_BSTR, S_OK, VARIANT::Str("")},
        {VARIANT::I4(1), VT_DISPATCH, DISP_E_TYPEMISMATCH, {}},
    };
    for (const auto& c : cases) {
        VARIANT out = VARIANT::Str("untouched");
        const HRESULT hr = VariantChangeType(out, c.in, c.to);
        EXPECT_EQ(hr, c.hr) << "from " << c.in.vt << " to " << c.to;
        if (FAILED(hr)) {
            EXPECT_EQ(out.bstrVal, "untouched") << "a failed conversion leaves the target alone";
            continue;
        }
        EXPECT_EQ(out.vt, c.to);
        EXPECT_EQ(out.iVal, c.expect.iVal);
        EXPECT_EQ(out.lVal, c.expect.lVal);
        EXPECT_EQ(out.boolVal, c.expect.boolVal);
        EXPECT_EQ(out.bstrVal, c.expect.bstrVal);
    }
}

TEST(Variant, ObjectsKeepTheirReference) {
    auto font = OleCreateFont(FONTDESC{.face = "DejaVu Sans"});
    VARIANT v = VARIANT::Object(VT_DISPATCH, font.get());
    VARIANT u;
    ASSERT_EQ(VariantChangeType(u, v, VT_UNKNOWN), S_OK);
    EXPECT_EQ(u.punkVal.get(), font.get());
    ole::ComPtr<IFontDisp> back;
    ASSERT_EQ(u.punkVal->QueryInterface(IID_IFontDisp, back.put_void()), S_OK);
    EXPECT_EQ(back->Desc().face, "DejaVu Sans");
}

TEST(Picture, SharedPicturesReferToTheOwnersPixels) {
    PICTDATA strip{.type = PICTYPE_BITMAP, .width = 2, .height = 8, .bitsPerPixel = 8};
    strip.pixels.assign(16, 0xFF102030);
    auto a = OleCreatePictureShared(&strip);
    auto b = OleCreatePictureShared(&strip);
    EXPECT_EQ(a->Data(), &strip);
    EXPECT_EQ(b->Data(), &strip);
    a.reset(); // one holder letting go leaves the other's picture intact
    EXPECT_EQ(b->Data()->pixels.size(), 16u);
    auto own = OleCreatePicture(strip);
    EXPECT_NE(own->Data(), &strip);
    EXPECT_EQ(own->GetType(), PICTYPE_BITMAP);
}

} // namespace
