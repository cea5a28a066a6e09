// The record toggle's persisted state, damaged: a stream cut at any byte or of another format is
// refused and leaves every property as it was; a control version other than ours still loads
// what it holds, and the next save writes our version again.

#include "ZarnButton.h"
#include "ZarnButtonCtl.h"

#include "ole/propexchange.h"

#include <gtest/gtest.h>

namespace {

class ToggleState : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.InitInstance());
        ctl = new CZarnButtonCtrl;
        ASSERT_EQ(ctl->InitNew(), S_OK);
    }
    void TearDown() override {
        ctl->Release();
        app.ExitInstance();
    }
    std::vector<uint8_t> Saved() {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(ctl->Save(bytes), S_OK);
        return bytes;
    }
    // The state the program stores for its record toggle, with every kind of record in it.
    static std::vector<uint8_t> Stored(uint32_t version, uint16_t format = ole::kPropStreamFormat) {
        ole::PropStreamWriter w;
        w.Add(ole::kPropVersion, VARIANT::UI4(version));
        w.Add(ole::kPropExtentX, VARIANT::I4(17));
        w.Add(ole::kPropExtentY, VARIANT::I4(17));
        w.Add("Caption", VARIANT::Str("REC"));
        w.Add("Enabled", VARIANT::Bool(false));
        w.Add("ForeColor", VARIANT::UI4(0x000000FF));
        auto font = OleCreateFont(FONTDESC{.face = "MS Sans Serif", .points = 8.25, .weight = 700});
        w.Add("Font", VARIANT::Object(VT_DISPATCH, font.get()));
        w.Add("TextAllignmentHorizontal", VARIANT::Str("TA_LEFT"));
        w.Add("ControlSizeMode", VARIANT::I2(0));
        w.Add("ButtonStyle", VARIANT::Str("CHECKBOX"));
        std::vector<uint8_t> b = w.Bytes();
        b[4] = static_cast<uint8_t>(format);
        b[5] = static_cast<uint8_t>(format >> 8);
        return b;
    }

    CZarnButtonApp app;
    CZarnButtonCtrl* ctl = nullptr;
};

TEST_F(ToggleState, AStreamCutAtAnyByteIsRefusedAndChangesNothing) {
    const std::vector<uint8_t> before = Saved();
    const std::vector<uint8_t> stream = Stored(0x00010000);
    for (size_t cut = 0; cut < stream.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        EXPECT_EQ(ctl->Load(std::span(stream).first(cut)), STG_E_READFAULT);
    }
    EXPECT_EQ(Saved(), before);
}

TEST_F(ToggleState, AnotherStreamFormatIsRefusedAndChangesNothing) {
    const std::vector<uint8_t> before = Saved();
    for (uint16_t format : {0, 2, 0xFFFF}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(ctl->Load(Stored(0x00010000, format)), STG_E_OLDFORMAT);
    }
    EXPECT_EQ(Saved(), before);
}

TEST_F(ToggleState, AnotherControlVersionLoadsWhatItHoldsAndSavesOurs) {
    for (uint32_t version : {0x00000000u, 0x00020000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(version);
        ASSERT_EQ(ctl->InitNew(), S_OK);
        ASSERT_EQ(ctl->Load(Stored(version)), S_OK);
        EXPECT_EQ(ctl->InternalGetText(), "REC");
        EXPECT_FALSE(ctl->GetEnabled());
        VARIANT v;
        ctl->Invoke(CZarnButtonCtrl::dispidButtonStyle, DISPATCH_PROPERTYGET, {}, &v);
        EXPECT_EQ(v.bstrVal, "CHECKBOX");
        const auto saved = ole::ParsePropStream(Saved());
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->at(std::string(ole::kPropVersion)).ulVal, 0x00010000u);
    }
}

} // namespace
