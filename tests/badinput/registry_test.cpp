// The registry store damaged: empty, cut short at any byte, edited by hand into nonsense. Lookups
// answer with whole values or none, and the next registration leaves a store that reads whole.

#include "ole/registry.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

constexpr CLSID kButton = ole::Guid("{C5A31F70-8D04-4B6A-9E15-3B7D02F8E961}");
constexpr CLSID kPage = ole::Guid("{4E6B9D24-07C3-4F58-A2D6-81C5E03B7A94}");
constexpr GUID kLib = ole::Guid("{4E6B9D21-07C3-4F58-A2D6-81C5E03B7A94}");

const ole::ClassEntry kButtonEntry{.library = "/opt/quorvel/lib/libzarnbutton.so",
                                   .progId = "ZARNBUTTON.ZarnButtonCtrl.1",
                                   .typeName = "ZarnButton Control",
                                   .threadingModel = "Apartment",
                                   .miscStatus = 0x000A0191,
                                   .toolboxBitmap = "/opt/quorvel/lib/libzarnbutton.so,1",
                                   .typeLib = kLib,
                                   .typeLibVersion = "1.0",
                                   .control = true};
const ole::ClassEntry kPageEntry{.library = "/opt/quorvel/lib/libzarnbutton.so",
                                 .typeName = "ZarnButton Page"};

class DamagedStore : public ::testing::Test {
protected:
    void Register(ole::Registry& reg) {
        ASSERT_EQ(reg.RegisterTypeLib(kLib, {.version = "1.0", .library = kButtonEntry.library}), S_OK);
        ASSERT_EQ(reg.RegisterClass(kButton, kButtonEntry), S_OK);
        ASSERT_EQ(reg.RegisterClass(kPage, kPageEntry), S_OK);
    }
    void ExpectWhole(const ole::Registry& reg) {
        EXPECT_EQ(reg.FindClass(kButton), kButtonEntry);
        EXPECT_EQ(reg.FindClass(kPage), kPageEntry);
        EXPECT_EQ(reg.ClassFromProgId(kButtonEntry.progId), kButton);
        ASSERT_TRUE(reg.FindTypeLib(kLib, "1.0"));
        EXPECT_EQ(reg.FindTypeLib(kLib, "1.0")->library, kButtonEntry.library);
    }
    const std::string path = testenv::Root() + "/damaged/registry.ini";
};

// Each field of what a cut store still gives is the registered value or nothing at all.
void ExpectFieldsWholeOrMissing(const std::optional<ole::ClassEntry>& got, const ole::ClassEntry& full) {
    if (!got)
        return;
    for (auto [a, b] : {std::pair{&got->library, &full.library},
                        {&got->progId, &full.progId},
                        {&got->typeName, &full.typeName},
                        {&got->threadingModel, &full.threadingModel},
                        {&got->toolboxBitmap, &full.toolboxBitmap},
                        {&got->typeLibVersion, &full.typeLibVersion}})
        EXPECT_TRUE(a->empty() || *a == *b) << *a;
    EXPECT_TRUE(!got->miscStatus || got->miscStatus == full.miscStatus);
    EXPECT_TRUE(!got->typeLib || got->typeLib == full.typeLib);
}

TEST_F(DamagedStore, CutAtEveryLineReadsWholeValuesOrNoneAndHealsOnTheNextRegistration) {
    ole::Registry reg(path);
    Register(reg);
    const std::string good = testenv::ReadFile(path);
    for (size_t cut = 0; cut <= good.size(); ++cut) {
        if (cut != good.size() && good[cut] != '\n')
            continue;
        SCOPED_TRACE("cut after " + good.substr(0, cut));
        testenv::WriteFile(path, good.substr(0, cut));
        ExpectFieldsWholeOrMissing(reg.FindClass(kButton), kButtonEntry);
        ExpectFieldsWholeOrMissing(reg.FindClass(kPage), kPageEntry);
        const auto named = reg.ClassFromProgId(kButtonEntry.progId);
        EXPECT_TRUE(!named || *named == kButton);
        Register(reg);
        ExpectWhole(reg);
    }
}

TEST_F(DamagedStore, CutInsideAnyLineIsSafeAndHeals) {
    ole::Registry reg(path);
    Register(reg);
    const std::string good = testenv::ReadFile(path);
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        SCOPED_TRACE(cut);
        testenv::WriteFile(path, good.substr(0, cut));
        reg.FindClass(kButton);
        reg.FindTypeLib(kLib, "1.0");
        Register(reg);
        ExpectWhole(reg);
    }
}

TEST_F(DamagedStore, HandEditedNonsenseReadsAsTheEntriesItStillSpellsOut) {
    const std::string sec = "[CLSID\\{C5A31F70-8D04-4B6A-9E15-3B7D02F8E961}]\n";
    struct Case {
        const char* what;
        std::string text;
        std::optional<ole::ClassEntry> button;
    };
    const Case cases[] = {
        {"empty", "", std::nullopt},
        {"only blank lines and comments", "\n\n; nothing here\n#\n", std::nullopt},
        {"a header that never closes", "[CLSID\\{C5A31F70-8D04-4B6A-9E15-3B7D02F8E961}\nLibrary=/x.so\n",
         std::nullopt},
        {"a key without '='", sec + "Library\n", ole::ClassEntry{}},
        {"a status written in hex", sec + "Library=/x.so\nMiscStatus=0x000A0191\n",
         ole::ClassEntry{.library = "/x.so"}},
        {"a status past 32 bits", sec + "Library=/x.so\nMiscStatus=4294967296\n",
         ole::ClassEntry{.library = "/x.so"}},
        {"a type library that is no class id", sec + "Library=/x.so\nTypeLib={4E6B9D21}\nControl=yes\n",
         ole::ClassEntry{.library = "/x.so"}},
        {"blanks around names and values",
         "  [ CLSID\\{C5A31F70-8D04-4B6A-9E15-3B7D02F8E961} ]  \n  Library =  /x.so  \n",
         ole::ClassEntry{.library = "/x.so"}},
        {"binary garbage", std::string("\x00\xff\xfe\x01[\n=\n\x7f\x80]\n", 13), std::nullopt},
        {"invalid UTF-8 in a value", sec + "Library=/opt/\xff\xfe.so\n",
         ole::ClassEntry{.library = "/opt/\xff\xfe.so"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testenv::WriteFile(path, c.text);
        ole::Registry reg(path);
        EXPECT_EQ(reg.FindClass(kButton), c.button);
        EXPECT_FALSE(reg.FindTypeLib(kLib, "1.0"));
        Register(reg);
        ExpectWhole(reg);
    }
}

} // namespace
