// The library as an installer and a container meet it: loaded from the build tree, registered
// into this test's private registry store and unregistered again.

#include "testenv.h"

#include "ole/control.h"
#include "ole/create.h"
#include "ole/registry.h"
#include "ole/typelib.h"

#include <QDir>
#include <QFile>
#include <QLibrary>

#include <gtest/gtest.h>

namespace {

// Written out, not taken from the library's header: these are the ids installers and hosts know.
constexpr CLSID kCtrl = ole::Guid("{C5A31F70-8D04-4B6A-9E15-3B7D02F8E961}");
constexpr CLSID kPage = ole::Guid("{4E6B9D24-07C3-4F58-A2D6-81C5E03B7A94}");
constexpr GUID kLib = ole::Guid("{4E6B9D21-07C3-4F58-A2D6-81C5E03B7A94}");

using EntryFn = HRESULT (*)();

class ZarnButtonRegistration : public ::testing::Test {
protected:
    void SetUp() override {
        m_lib.setFileName(QString::fromStdString(testenv::BuildDir()) + "/lib/libzarnbutton.so");
        ASSERT_TRUE(m_lib.load()) << m_lib.errorString().toStdString();
        m_register = reinterpret_cast<EntryFn>(m_lib.resolve("DllRegisterServer"));
        m_unregister = reinterpret_cast<EntryFn>(m_lib.resolve("DllUnregisterServer"));
        ASSERT_TRUE(m_register && m_unregister);
        ASSERT_TRUE(m_lib.resolve("DllGetClassObject"));
        ASSERT_TRUE(m_lib.resolve("DllCanUnloadNow"));
    }
    ole::Registry Store() const { return ole::Registry(ole::Registry::DefaultPath()); }

    QLibrary m_lib;
    EntryFn m_register = nullptr;
    EntryFn m_unregister = nullptr;
};

TEST_F(ZarnButtonRegistration, RegistersEveryValueAndUnregistersThemAgain) {
    ASSERT_EQ(m_register(), S_OK);
    const ole::Registry store = Store();
    auto ctrl = store.FindClass(kCtrl);
    ASSERT_TRUE(ctrl);
    EXPECT_EQ(ctrl->progId, "ZARNBUTTON.ZarnButtonCtrl.1");
    EXPECT_EQ(ctrl->typeName, "ZarnButton Control");
    EXPECT_EQ(ctrl->threadingModel, "Apartment");
    EXPECT_EQ(ctrl->miscStatus, 0x000A0191u);
    EXPECT_TRUE(ctrl->toolboxBitmap.ends_with(",1"));
    EXPECT_EQ(ctrl->typeLib, kLib);
    EXPECT_EQ(ctrl->typeLibVersion, "1.0");
    EXPECT_TRUE(ctrl->control);
    EXPECT_EQ(ctrl->library, m_lib.fileName().toStdString());
    EXPECT_EQ(store.ClassFromProgId("ZARNBUTTON.ZarnButtonCtrl.1"), kCtrl);
    auto page = store.FindClass(kPage);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->typeName, "ZarnButton Property Page");
    auto lib = store.FindTypeLib(kLib, "1.0");
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->lcid, 0u);

    // The registered type library loads back by id, in any caller's locale.
    ole::ComPtr<ole::ITypeLib> tlib;
    ASSERT_EQ(LoadRegTypeLib(kLib, 1, 0, 0x0409, tlib.put()), S_OK);
    const ole::TypeLibDesc& desc = tlib->Desc();
    EXPECT_EQ(desc.name, "ZARNBUTTONLib");
    const ole::InterfaceDesc* dispatch = desc.FindInterface("_DZarnButton");
    ASSERT_TRUE(dispatch);
    std::vector<std::pair<std::string, DISPID>> props;
    for (const ole::MemberDesc& m : dispatch->properties)
        props.emplace_back(m.name, m.dispid);
    EXPECT_EQ(props, (std::vector<std::pair<std::string, DISPID>>{{"BackColor", -501},
                                                                  {"Font", -512},
                                                                  {"Caption", -518},
                                                                  {"ForeColor", -513},
                                                                  {"TextAllignmentHorizontal", 1},
                                                                  {"ButtonBitMap", 4},
                                                                  {"ControlSizeMode", 2},
                                                                  {"ButtonStyle", 3},
                                                                  {"Enabled", -514},
                                                                  {"Long", 5}}));
    const ole::InterfaceDesc* events = desc.FindInterface("_DZarnButtonEvents");
    ASSERT_TRUE(events);
    ASSERT_EQ(events->methods.size(), 1u);
    EXPECT_EQ(events->methods[0].name, "LongChanged");
    EXPECT_EQ(events->methods[0].params.size(), 2u);
    const ole::CoClassDesc* coclass = desc.FindCoClass(kCtrl);
    ASSERT_TRUE(coclass);
    EXPECT_EQ(coclass->defaultInterface, "_DZarnButton");
    EXPECT_EQ(coclass->defaultSource, "_DZarnButtonEvents");

    ASSERT_EQ(m_unregister(), S_OK);
    const ole::Registry after = Store();
    EXPECT_FALSE(after.FindClass(kCtrl));
    EXPECT_FALSE(after.FindClass(kPage));
    EXPECT_FALSE(after.FindTypeLib(kLib, "1.0"));
    EXPECT_FALSE(after.ClassFromProgId("ZARNBUTTON.ZarnButtonCtrl.1"));
    ole::ComPtr<ole::ITypeLib> gone;
    EXPECT_EQ(LoadRegTypeLib(kLib, 1, 0, 0, gone.put()), TYPE_E_LIBNOTREGISTERED);
}

TEST_F(ZarnButtonRegistration, ServesItsTwoClassesAndCountsItsObjects) {
    auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(m_lib.resolve("DllGetClassObject"));
    auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(m_lib.resolve("DllCanUnloadNow"));
    ole::ComPtr<IClassFactory> page;
    EXPECT_EQ(getClassObject(kPage, IID_IClassFactory, page.put_void()), S_OK);
    void* none = &none;
    EXPECT_EQ(getClassObject(ole::Guid("{8A2C7E5F-B316-4D09-87F4-6C1E9A3B2D58}"), IID_IClassFactory, &none),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(none, nullptr);

    ole::ComPtr<IClassFactory> factory;
    ASSERT_EQ(getClassObject(kCtrl, IID_IClassFactory, factory.put_void()), S_OK);
    EXPECT_EQ(canUnload(), S_OK);
    ole::ComPtr<IOleControlObject> ctl;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IOleControlObject, ctl.put_void()), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE) << "a control lives";
    ctl.reset();
    EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(ZarnButtonRegistration, AStoreThatCannotTakeTheTypeLibraryGetsNoClasses) {
    // A folder where the store's file should be: nothing can be written there.
    const QString path = QString::fromStdString(ole::Registry::DefaultPath());
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(m_register(), MakeHResult(0x80040200));
    EXPECT_FALSE(Store().FindClass(kCtrl));
    QDir(path).removeRecursively();
}

TEST_F(ZarnButtonRegistration, VersionBlockIsReadableFromTheLoadedLibrary) {
    QFile f(":/zarnbutton/version.json");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray json = f.readAll();
    for (const char* expected : {"\"FileVersion\": \"1, 0, 0, 1\"", "\"InternalName\": \"ZARNBUTTON\"",
                                 "\"OriginalFilename\": \"ZARNBUTTON.OCX\"", "\"OLESelfRegister\": \"\""})
        EXPECT_TRUE(json.contains(expected)) << expected;
}

} // namespace
