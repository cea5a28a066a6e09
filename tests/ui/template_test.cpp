/*
 * Loads dialog templates, strings and bitmaps through a resource module and checks the parsed
 * result, down to the property stream a control would receive. Well-formed data comes from the
 * shared module kTest; the malformed templates are written to a scratch directory that serves as a
 * module of its own. Calls that take no module use the current one, which a ModuleStateGuard sets
 * for its scope.
 */
#include "ui/cstring.h"
#include "ui/resource.h"
#include "ui/template.h"

#include "ole/propexchange.h"

#include "testenv.h"

#include <gtest/gtest.h>

namespace {

// A path starting with ":/" is read from Qt's resource system and not from the disk.
const ui::ResourceModule kTest{":/uitest"};

} // namespace

TEST(Template, LoadsItemsInOrderWithTheirControlState) {
    std::string error;
    auto t = ui::LoadDialogTemplate(kTest, 200, &error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->caption, "Host");
    EXPECT_EQ(t->fontFace, "MS Sans Serif");
    EXPECT_EQ(t->dlu, (SIZE{200, 150}));
    EXPECT_TRUE(t->HasStyle("sysmenu"));
    // An ASSERT, since the items are indexed below.
    ASSERT_EQ(t->items.size(), 8u);
    std::vector<int> ids;
    for (const auto& item : t->items)
        ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<int>{301, 302, 1, 2, 401, 402, 403, -1}));
    EXPECT_EQ(t->items[0].dlu, (RECT{10, 10, 50, 30}));
    EXPECT_EQ(t->items[6].initStrings, (std::vector<std::string>{"LARGE", "MIDDLE", "SMALL"}));
    // An item without init data gets an empty stream.
    EXPECT_TRUE(t->items[1].initStream.empty());

    // The control's init data became the stream it loads, framework records first.
    auto values = ole::ParsePropStream(t->items[0].initStream);
    ASSERT_TRUE(values);
    const ole::PropValues& v = *values;
    EXPECT_EQ(v.at(std::string(ole::kPropVersion)).ulVal, 0x10000u);
    // These agree with the item's 40 by 20 dialog units at a base of 6 by 13: 40 * 6 / 4 = 60, and
    // 20 * 13 / 8 = 32.5, rounded to 33.
    EXPECT_EQ(v.at(std::string(ole::kPropExtentX)).lVal, 60);
    EXPECT_EQ(v.at(std::string(ole::kPropExtentY)).lVal, 33);
    EXPECT_EQ(v.at("Caption").bstrVal, "Pad");
    EXPECT_EQ(v.at("Count").vt, VT_I2);
    EXPECT_EQ(v.at("Count").iVal, -3);
    // 70000 doesn't fit in 16 bits, so this value is read from the 32-bit member, unlike Count.
    EXPECT_EQ(v.at("Big").lVal, 70000);
    EXPECT_EQ(v.at("BackColor").vt, VT_UI4);
    EXPECT_EQ(v.at("BackColor").ulVal, 0xC0C0C0u);
    EXPECT_EQ(v.at("Enabled").boolVal, VARIANT_FALSE);
    ole::ComPtr<IFontDisp> font;
    // Fonts and pictures travel as plain IUnknown pointers and must be asked for their own
    // interface.
    ASSERT_TRUE(SUCCEEDED(v.at("Font").punkVal->QueryInterface(IID_IFontDisp, font.put_void())));
    EXPECT_EQ(font->Desc(), (FONTDESC{"Sans", 8.25, 700, 136, true, false, false}));
    ole::ComPtr<IPictureDisp> pict;
    ASSERT_TRUE(SUCCEEDED(v.at("ButtonBitMap").punkVal->QueryInterface(IID_IPictureDisp, pict.put_void())));
    const PICTDATA* data = pict->Data();
    ASSERT_TRUE(data && data->valid());
    EXPECT_EQ(data->width, 4);
    EXPECT_EQ(data->height, 8);
    EXPECT_EQ(data->bitsPerPixel, 24);
    // Row 0 is the top: red 200, green 20*y, blue 10*x as drawn into the file.
    EXPECT_EQ(data->pixels[1 * 4 + 3], 0xFFC8141Eu);
}

TEST(Template, RefusesMalformedTemplatesWithAReason) {
    const std::string dir = testenv::Root() + "/templates";
    const ui::ResourceModule module{dir};
    // Left open after the comma on purpose: each case adds its own fields and the closing
    // brackets.
    const std::string item = R"({"id": 5, "kind": "control", "rect": [0, 0, 10, 10], )";
    struct Case {
        const char* what;
        std::string json;
        // A fragment the error text must contain, so that a template refused for some other reason
        // fails the test.
        const char* reason;
    } cases[] = {
        {"not json", "{\"id\": 1,", "dialogs/"},
        {"no size", R"({"id": 1, "items": []})", "size"},
        {"unknown kind", R"({"size": [10, 10], "items": [{"id": 5, "kind": "slider", "rect": [0,0,1,1]}]})",
         "slider"},
        {"bad rect", R"({"size": [10, 10], "items": [{"id": 5, "kind": "static", "rect": [0, 0]}]})", "rect"},
        {"bad clsid", R"({"size": [10, 10], "items": [)" + item + R"("clsid": "{123}"}]})", "clsid"},
        {"missing bitmap",
         R"({"size": [10, 10], "items": [)" + item +
             R"("clsid": "{0B5E3A10-1C2D-4E5F-8A9B-0C1D2E3F4A51}", "init": {"props": [{"name": "B", "bitmap": "NONE"}]}}]})",
         "NONE"},
        {"value of no kind",
         R"({"size": [10, 10], "items": [)" + item +
             R"("clsid": "{0B5E3A10-1C2D-4E5F-8A9B-0C1D2E3F4A51}", "init": {"props": [{"name": "B", "x": 1}]}}]})",
         "no value"},
    };
    // Each case gets a file of its own, 10.json onwards.
    int id = 10;
    for (const Case& c : cases) {
        testenv::WriteFile(dir + "/dialogs/" + std::to_string(id) + ".json", c.json);
        std::string error;
        EXPECT_FALSE(ui::LoadDialogTemplate(module, id, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        ++id;
    }
    std::string error;
    // No file was written for this id, and the error has to name it.
    EXPECT_FALSE(ui::LoadDialogTemplate(module, 999, &error));
    EXPECT_NE(error.find("999"), std::string::npos);
}

TEST(Template, DialogUnitsMapToPixelsWithTheSystemsRounding) {
    EXPECT_EQ(ui::DialogBaseUnits("MS Sans Serif", 8), (SIZE{6, 13}));
    EXPECT_EQ(ui::DialogBaseUnits("System", 10), (SIZE{8, 16}));
    const SIZE other = ui::DialogBaseUnits("DejaVu Sans", 9);
    // The exact size depends on the installed fonts, so it only has to be positive.
    EXPECT_GT(other.cx, 0);
    EXPECT_GT(other.cy, 0);
    // Horizontal values scale by cx / 4 and vertical ones by cy / 8. In the first case 215 * 6 / 4
    // = 322.5 gives 323, and 42 * 13 / 8 = 68.25 gives 68. Negative halves move away from zero: -3
    // * 6 / 4 = -4.5 gives -5.
    struct Case {
        RECT dlu;
        SIZE base;
        RECT px;
    } cases[] = {
        // The TOP pad of the main dialog: halves round up.
        {{215, 42, 283, 84}, {6, 13}, {323, 68, 425, 137}},
        {{0, 0, 331, 231}, {6, 13}, {0, 0, 497, 375}},
        {{-3, -5, 1, 1}, {6, 13}, {-5, -8, 2, 2}},
        {{10, 10, 14, 18}, {8, 16}, {20, 20, 28, 36}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::MapDialogRect(c.dlu, c.base), c.px) << c.dlu.left << "," << c.dlu.top;
}

TEST(Resources, StringsAndBitmapsOfTheCurrentModule) {
    // LoadString takes no module, so the guard decides where it looks.
    ui::ModuleStateGuard guard(kTest);
    CString s;
    EXPECT_TRUE(s.LoadString(101));
    EXPECT_EQ(s, "&About Test...");
    EXPECT_TRUE(s.LoadString(102));
    EXPECT_EQ(s, "Grüße");
    // A missing id also clears the string, which still held the previous text.
    EXPECT_FALSE(s.LoadString(103));
    EXPECT_TRUE(s.IsEmpty());
    s.Format("%s\\a3dsave.tmp %03d", "/state", 7);
    EXPECT_EQ(s, "/state\\a3dsave.tmp 007");

    const QImage strip = ui::LoadBitmapResource(kTest, "STRIP");
    ASSERT_FALSE(strip.isNull());
    EXPECT_EQ(ui::BitmapBitCount(strip), 24);
    // A missing bitmap comes back as a null image.
    EXPECT_TRUE(ui::LoadBitmapResource(kTest, "NOPE").isNull());
}

TEST(Resources, TheModuleGuardRestoresTheOuterModule) {
    // Read and not assumed, because an earlier test may have left a module set.
    const std::string outer = ui::CurrentResourceModule().prefix;
    {
        ui::ModuleStateGuard guard(kTest);
        EXPECT_EQ(ui::CurrentResourceModule().prefix, ":/uitest");
        {
            // Guards nest: the end of this one must bring back the middle module and not the
            // outermost.
            ui::ModuleStateGuard inner({":/other"});
            EXPECT_EQ(ui::CurrentResourceModule().prefix, ":/other");
        }
        EXPECT_EQ(ui::CurrentResourceModule().prefix, ":/uitest");
    }
    EXPECT_EQ(ui::CurrentResourceModule().prefix, outer);
}
