#include "ole/registry.h"

#include "testenv.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr CLSID kButton = ole::Guid("{C5A31F70-8D04-4B6A-9E15-3B7D02F8E961}");
constexpr CLSID kPage = ole::Guid("{4E6B9D24-07C3-4F58-A2D6-81C5E03B7A94}");
constexpr GUID kLib = ole::Guid("{4E6B9D21-07C3-4F58-A2D6-81C5E03B7A94}");

class RegistryStore : public ::testing::Test {
protected:
    void SetUp() override {
        path = testenv::Root() + "/stores/" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/registry.ini";
    }
    std::string path;
};

ole::ClassEntry ButtonEntry() {
    ole::ClassEntry e;
    e.library = "/usr/lib/quorvel/libzarnbutton.so";
    e.progId = "ZARNBUTTON.ZarnButtonCtrl.1";
    e.typeName = "ZarnButton Control";
    e.threadingModel = "Apartment";
    e.miscStatus = 0x000A0191;
    e.toolboxBitmap = "/usr/lib/quorvel/libzarnbutton.so,1";
    e.typeLib = kLib;
    e.typeLibVersion = "1.0";
    e.control = true;
    return e;
}

TEST(Registry, DefaultStoreFollowsXdgDataHome) {
    EXPECT_EQ(ole::Registry::DefaultPath(),
              std::string(std::getenv("XDG_DATA_HOME")) + "/quorvel/registry.ini");
}

TEST_F(RegistryStore, RegistersFindsAndUnregisters) {
    ole::Registry reg(path);
    EXPECT_FALSE(reg.FindClass(kButton)) << "a missing store has no entries";
    ASSERT_EQ(reg.RegisterClass(kButton, ButtonEntry()), S_OK);
    ole::ClassEntry page;
    page.library = "/usr/lib/quorvel/libzarnbutton.so";
    page.typeName = "ZarnButton Property Page";
    ASSERT_EQ(reg.RegisterClass(kPage, page), S_OK);
    ASSERT_EQ(reg.RegisterTypeLib(kLib, {.version = "1.0",
                                         .lcid = 0,
                                         .library = page.library,
                                         .helpString = "ZarnButton ActiveX Control module"}),
              S_OK);

    ole::Registry other(path); // another reader sees what was written
    EXPECT_EQ(other.FindClass(kButton), ButtonEntry());
    EXPECT_EQ(other.FindClass(kPage), page);
    EXPECT_EQ(other.ClassFromProgId("ZARNBUTTON.ZarnButtonCtrl.1"), kButton);
    auto tl = other.FindTypeLib(kLib, "1.0");
    ASSERT_TRUE(tl);
    EXPECT_EQ(tl->helpString, "ZarnButton ActiveX Control module");
    EXPECT_FALSE(other.FindTypeLib(kLib, "2.0"));

    EXPECT_EQ(reg.UnregisterTypeLib(kLib, "1.0", 0x0409), TYPE_E_REGISTRYACCESS) << "locale must match";
    EXPECT_EQ(reg.UnregisterTypeLib(kLib, "1.0", 0), S_OK);
    EXPECT_FALSE(reg.FindTypeLib(kLib, "1.0"));
    EXPECT_EQ(reg.UnregisterClass(kButton, "ZARNBUTTON.ZarnButtonCtrl.1"), S_OK);
    EXPECT_FALSE(reg.FindClass(kButton));
    EXPECT_FALSE(reg.ClassFromProgId("ZARNBUTTON.ZarnButtonCtrl.1"));
    EXPECT_TRUE(reg.FindClass(kPage)) << "the other class stays";
    EXPECT_EQ(reg.UnregisterClass(kButton, "ZARNBUTTON.ZarnButtonCtrl.1"), S_OK) << "again: nothing to do";
}

TEST_F(RegistryStore, ReRegisteringReplacesTheEntry) {
    ole::Registry reg(path);
    ASSERT_EQ(reg.RegisterClass(kButton, ButtonEntry()), S_OK);
    ole::ClassEntry moved = ButtonEntry();
    moved.library = "/opt/quorvel/libzarnbutton.so";
    moved.progId = "ZARNBUTTON.ZarnButtonCtrl.2";
    moved.miscStatus.reset();
    ASSERT_EQ(reg.RegisterClass(kButton, moved), S_OK);
    EXPECT_EQ(reg.FindClass(kButton), moved);
    EXPECT_FALSE(reg.ClassFromProgId("ZARNBUTTON.ZarnButtonCtrl.1")) << "the old ProgID went with it";
}

TEST_F(RegistryStore, RefusesValuesThatWouldForgeEntries) {
    ole::Registry reg(path);
    ole::ClassEntry e = ButtonEntry();
    e.typeName = "x\n[CLSID\\{00000000-0000-0000-0000-000000000001}]\nLibrary=/tmp/evil.so";
    EXPECT_EQ(reg.RegisterClass(kButton, e), E_INVALIDARG);
    EXPECT_FALSE(reg.FindClass(kButton));
}

TEST_F(RegistryStore, DamagedStoresReadAsNoEntriesForWhatTheyLose) {
    ole::Registry reg(path);
    ASSERT_EQ(reg.RegisterClass(kButton, ButtonEntry()), S_OK);
    const std::string good = testenv::ReadFile(path);
    const std::string damaged[] = {
        "",
        std::string("\0\0\xff\xfe garbage \x01\n[", 16),
        "[CLSID\\{C5A31F70-8D04-4B6A-9E15-3B7D02F8E961}\nLibrary",
        "[ProgID\\ZARNBUTTON.ZarnButtonCtrl.1]\nCLSID={not-a-guid}\n",
        "[TypeLib\\{4E6B9D21-07C3-4F58-A2D6-81C5E03B7A94}\\1.0]\nLCID=zero\nLibrary=/x.so\n",
        good.substr(0, good.size() / 2),
    };
    for (const auto& d : damaged) {
        testenv::WriteFile(path, d);
        ole::Registry r(path);
        r.FindClass(kButton); // whatever a damaged store holds, reading it is safe
        EXPECT_FALSE(r.FindTypeLib(kLib, "1.0")) << "an entry without a readable locale is no entry";
        // A damaged store can still be written to.
        EXPECT_EQ(r.RegisterClass(kPage, ole::ClassEntry{.library = "/x/lib.so"}), S_OK);
        EXPECT_EQ(r.FindClass(kPage)->library, "/x/lib.so");
    }
    testenv::WriteFile(path, "[ProgID\\ZARNBUTTON.ZarnButtonCtrl.1]\nCLSID={not-a-guid}\n");
    EXPECT_FALSE(ole::Registry(path).ClassFromProgId("ZARNBUTTON.ZarnButtonCtrl.1"));
}

// A reader that has looked once still sees every later change to the file: another process's
// registration, an edit in place and the file's removal.
TEST_F(RegistryStore, AReaderSeesWhatChangedSinceItsLastLook) {
    ole::Registry reader(path), writer(path);
    ASSERT_EQ(writer.RegisterClass(kButton, ButtonEntry()), S_OK);
    ASSERT_EQ(reader.FindClass(kButton)->library, "/usr/lib/quorvel/libzarnbutton.so");
    ole::ClassEntry moved = ButtonEntry();
    moved.library = "/usr/lib/quorvel/libzarnbutton.sO"; // the same size
    ASSERT_EQ(writer.RegisterClass(kButton, moved), S_OK);
    EXPECT_EQ(reader.FindClass(kButton)->library, moved.library);
    EXPECT_EQ(reader.ClassFromProgId("ZARNBUTTON.ZarnButtonCtrl.1"), kButton);
    testenv::WriteFile(path,
                       "[ProgID\\ZARNBUTTON.ZarnButtonCtrl.1]\nCLSID=" + ole::GuidToString(kPage) + "\n");
    EXPECT_FALSE(reader.FindClass(kButton));
    EXPECT_EQ(reader.ClassFromProgId("ZARNBUTTON.ZarnButtonCtrl.1"), kPage);
    std::remove(path.c_str());
    EXPECT_FALSE(reader.ClassFromProgId("ZARNBUTTON.ZarnButtonCtrl.1"));
}

TEST_F(RegistryStore, AStoreThatCannotBeWrittenFailsTheMutation) {
    testenv::WriteFile(testenv::Root() + "/plainfile", "x");
    ole::Registry reg(testenv::Root() + "/plainfile/quorvel/registry.ini");
    EXPECT_EQ(reg.RegisterClass(kButton, ButtonEntry()), REGDB_E_WRITEREGDB);
    EXPECT_EQ(reg.RegisterTypeLib(kLib, {.version = "1.0", .library = "/x.so"}), REGDB_E_WRITEREGDB);
    EXPECT_FALSE(reg.FindClass(kButton));
}

TEST_F(RegistryStore, TwoProcessesRegisteringAtOnceBothLand) {
    const QString worker = QString::fromStdString(testenv::BuildDir() + "/bin/ole_regworker");
    constexpr int kEach = 40;
    QProcess a, b;
    a.start(worker, {QString::fromStdString(path), "1000", QString::number(kEach)});
    b.start(worker, {QString::fromStdString(path), "2000", QString::number(kEach)});
    ASSERT_TRUE(a.waitForFinished(60000) && b.waitForFinished(60000));
    ASSERT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    ASSERT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    ole::Registry reg(path);
    for (unsigned first : {1000u, 2000u})
        for (unsigned i = 0; i < kEach; ++i) {
            CLSID c{};
            c.Data1 = first + i;
            auto e = reg.FindClass(c);
            ASSERT_TRUE(e) << "class " << c.Data1 << " was lost";
            EXPECT_EQ(e->library, "/opt/worker/lib" + std::to_string(c.Data1) + ".so");
            EXPECT_EQ(reg.ClassFromProgId(e->progId), c);
        }
}

} // namespace
