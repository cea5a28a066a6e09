#include "ole/propexchange.h"

#include <gtest/gtest.h>

namespace {

// A control's worth of fields, exchanged the way a control's DoPropExchange does.
struct Fields {
    DWORD version = 0;
    int16_t mode = 1;
    int32_t count = 0;
    BOOL enabled = TRUE;
    OLE_COLOR back = 0x8000000F;
    std::string caption;
    std::string align = "TA_CENTER";
    ole::ComPtr<IFontDisp> font;
    ole::ComPtr<IPictureDisp> picture;

    void Exchange(CPropExchange* px) {
        px->ExchangeVersion(version, 0x00010000);
        PX_Short(px, "ControlSizeMode", mode);
        PX_Long(px, "Count", count, 7);
        PX_Bool(px, "Enabled", enabled, TRUE);
        PX_Color(px, "BackColor", back, 0x8000000F);
        PX_String(px, "Caption", caption, "");
        PX_String(px, "TextAllignmentHorizontal", align);
        const FONTDESC def{.face = "MS Sans Serif"};
        PX_Font(px, "Font", font, &def);
        PX_Picture(px, "ButtonBitMap", picture);
    }
    std::vector<uint8_t> Save() {
        ole::PropStreamWriter w;
        auto px = CPropExchange::ForSave(w);
        Exchange(&px);
        return w.Bytes();
    }
    HRESULT Load(std::span<const uint8_t> bytes) {
        HRESULT hr = S_OK;
        auto values = ole::ParsePropStream(bytes, &hr);
        if (!values)
            return hr;
        auto px = CPropExchange::ForLoad(*values);
        Exchange(&px);
        return S_OK;
    }
};

Fields Sample() {
    Fields f;
    f.mode = -2;
    f.count = -123456;
    f.enabled = FALSE;
    f.back = 0x00C0C0C0;
    f.caption = "ZarnButtonCtrl1";
    f.align = "TA_RIGHT";
    f.font = OleCreateFont(FONTDESC{.face = "新細明體",
                                    .points = 8.25,
                                    .weight = 700,
                                    .charset = 136,
                                    .italic = true,
                                    .strikethrough = true});
    PICTDATA p{.type = PICTYPE_BITMAP, .width = 2, .height = 3, .bitsPerPixel = 24};
    p.pixels = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006};
    f.picture = OleCreatePicture(p);
    return f;
}

TEST(PropStream, RoundTripsEveryKind) {
    Fields a = Sample();
    const auto bytes = a.Save();
    Fields b;
    ASSERT_EQ(b.Load(bytes), S_OK);
    EXPECT_EQ(b.version, 0x00010000u);
    EXPECT_EQ(b.mode, -2);
    EXPECT_EQ(b.count, -123456);
    EXPECT_EQ(b.enabled, FALSE);
    EXPECT_EQ(b.back, 0x00C0C0C0u);
    EXPECT_EQ(b.caption, "ZarnButtonCtrl1");
    EXPECT_EQ(b.align, "TA_RIGHT");
    ASSERT_TRUE(b.font);
    EXPECT_EQ(b.font->Desc(), a.font->Desc());
    ASSERT_TRUE(b.picture && b.picture->Data());
    EXPECT_EQ(b.picture->GetType(), PICTYPE_BITMAP);
    EXPECT_EQ(b.picture->Data()->bitsPerPixel, 24);
    EXPECT_EQ(b.picture->Data()->pixels, a.picture->Data()->pixels);
    EXPECT_EQ(b.Save(), bytes) << "saving what was loaded gives the same bytes";
}

TEST(PropStream, MissingValuesTakeDefaultsOrStayAsTheyWere) {
    ole::PropStreamWriter w;
    w.Add("Caption", VARIANT::Str("only this"));
    const auto bytes = w.Bytes();
    Fields f = Sample();
    ASSERT_EQ(f.Load(bytes), S_OK);
    EXPECT_EQ(f.caption, "only this");
    EXPECT_EQ(f.count, 7) << "a default applies when the value is missing";
    EXPECT_EQ(f.back, 0x8000000Fu);
    EXPECT_EQ(f.mode, -2) << "no default: the field keeps its value";
    EXPECT_EQ(f.align, "TA_RIGHT");
    EXPECT_TRUE(f.picture);

    Fields r = Sample();
    auto px = CPropExchange::ForReset();
    r.Exchange(&px);
    EXPECT_EQ(r.count, 7);
    EXPECT_EQ(r.caption, "");
    EXPECT_EQ(r.mode, -2);
    EXPECT_EQ(r.font->Desc().face, "MS Sans Serif");
    EXPECT_EQ(r.version, 0x00010000u);
}

TEST(PropStream, ConvertsAStoredKindToTheFieldsKind) {
    ole::PropStreamWriter w;
    w.Add("ControlSizeMode", VARIANT::I4(0)); // a template may store any integer kind
    w.Add("Count", VARIANT::Str("not a number"));
    Fields f;
    f.count = 99;
    ASSERT_EQ(f.Load(w.Bytes()), S_OK);
    EXPECT_EQ(f.mode, 0);
    EXPECT_EQ(f.count, 7) << "an unconvertible value counts as missing";
}

void ExpectRefused(std::span<const uint8_t> bytes, HRESULT expected, const std::string& what) {
    Fields f = Sample();
    const std::vector<uint8_t> before = f.Save();
    EXPECT_EQ(f.Load(bytes), expected) << what;
    EXPECT_EQ(f.Save(), before) << what << ": fields must be untouched";
}

TEST(PropStream, RefusesEveryTruncation) {
    const auto bytes = Sample().Save();
    for (size_t n = 0; n < bytes.size(); ++n)
        ExpectRefused(std::span(bytes).first(n), STG_E_READFAULT, "cut at " + std::to_string(n));
}

TEST(PropStream, RefusesMalformedStreams) {
    const auto good = Sample().Save();
    auto patched = [&](size_t at, std::initializer_list<uint8_t> with) {
        auto b = good;
        std::copy(with.begin(), with.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    // Header: "QPRS", u16 format, u32 count; the first record starts at 10 with "_Version".
    const size_t rec = 10, kindAt = rec + 2 + 8;
    auto trailing = good;
    trailing.push_back(0);
    ole::PropStreamWriter dup;
    dup.Add("A", VARIANT::I2(1));
    auto twice = dup.Bytes();
    twice[6] = 2;
    const auto once = std::vector<uint8_t>(twice.begin() + 10, twice.end());
    twice.insert(twice.end(), once.begin(), once.end());

    struct Case {
        std::string what;
        std::vector<uint8_t> bytes;
        HRESULT hr;
    };
    const Case cases[] = {
        {"wrong magic", patched(0, {'Q', 'P', 'R', 'X'}), STG_E_INVALIDHEADER},
        {"format version 2", patched(4, {2, 0}), STG_E_OLDFORMAT},
        {"format version 0", patched(4, {0, 0}), STG_E_OLDFORMAT},
        {"record count past the end", patched(6, {0xFF, 0xFF, 0xFF, 0x7F}), STG_E_READFAULT},
        {"name length past the end", patched(rec, {0xFF, 0xFF}), STG_E_READFAULT},
        {"empty name", patched(rec, {0, 0}), STG_E_INVALIDHEADER},
        {"unknown kind", patched(kindAt, {0x42}), STG_E_INVALIDHEADER},
        {"bytes after the last record", trailing, STG_E_INVALIDHEADER},
        {"a name twice", twice, STG_E_INVALIDHEADER},
    };
    for (const auto& c : cases)
        ExpectRefused(c.bytes, c.hr, c.what);
}

TEST(PropStream, RefusesOversizedObjects) {
    auto record = [](uint8_t kind, std::vector<uint8_t> payload) {
        std::vector<uint8_t> b = {'Q', 'P', 'R', 'S', 1, 0, 1, 0, 0, 0, 1, 0, 'P', kind};
        b.insert(b.end(), payload.begin(), payload.end());
        return b;
    };
    struct Case {
        std::string what;
        std::vector<uint8_t> bytes;
        HRESULT hr;
    };
    const Case cases[] = {
        {"string longer than the stream", record(5, {0xFF, 0xFF, 0xFF, 0xFF, 'a'}), STG_E_READFAULT},
        {"font face longer than the stream", record(6, {0x00, 0x00, 0x00, 0x80}), STG_E_READFAULT},
        // 16384 x 16384 pixels claimed, none present: refused before anything is allocated.
        {"picture larger than the stream", record(7, {1, 0, 0x00, 0x40, 0, 0, 0x00, 0x40, 0, 0, 32, 0}),
         STG_E_READFAULT},
        {"picture side beyond the limit", record(7, {1, 0, 1, 0x40, 0, 0, 1, 0, 0, 0, 32, 0}),
         STG_E_INVALIDHEADER},
        {"picture of unknown type", record(7, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), STG_E_INVALIDHEADER},
        {"boolean neither 0 nor 1", record(4, {2}), STG_E_INVALIDHEADER},
    };
    for (const auto& c : cases)
        ExpectRefused(c.bytes, c.hr, c.what);
}

} // namespace
