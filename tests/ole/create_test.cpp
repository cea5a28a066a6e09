#include "ole/create.h"
#include "ole/dispatch.h"
#include "ole/registry.h"
#include "ole/typelib.h"

#include "testenv.h"
#include "testlib_ids.h"

#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

std::string TestLib() {
    return testenv::BuildDir() + "/lib/libole_testlib.so";
}

// Each test gets a store of its own, installed as the process's registry.
class Creation : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        reg = std::make_unique<ole::Registry>(testenv::Root() + "/create/" + name + "/registry.ini");
        ole::SetCurrentRegistry(reg.get());
    }
    void TearDown() override { ole::SetCurrentRegistry(nullptr); }
    void RegisterCounter(const std::string& library) {
        ASSERT_EQ(reg->RegisterClass(testlib::CLSID_Counter, ole::ClassEntry{.library = library}), S_OK);
    }
    std::unique_ptr<ole::Registry> reg;
};

TEST_F(Creation, CreatesARegisteredClassFromItsLibrary) {
    RegisterCounter(TestLib());
    ole::ComPtr<IDispatch> obj;
    ASSERT_EQ(CoCreateInstance(testlib::CLSID_Counter, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               obj.put_void()),
              S_OK);
    DISPID id = 0;
    ASSERT_EQ(obj->GetIDsOfNames("value", &id), S_OK) << "names are looked up without regard to case";
    EXPECT_EQ(id, 1);
    VARIANT r;
    ASSERT_EQ(obj->Invoke(1, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.lVal, 41);
    const VARIANT put[] = {VARIANT::Str("7")};
    ASSERT_EQ(obj->Invoke(1, DISPATCH_PROPERTYPUT, put, nullptr), S_OK);
    ASSERT_EQ(obj->Invoke(1, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.lVal, 7);
}

TEST_F(Creation, ReportsWhyAClassCannotBeCreated) {
    const std::string noExport = testenv::BuildDir() + "/lib/libole_noexport.so";
    struct Case {
        std::string what;
        std::optional<std::string> library; // nullopt: not registered
        HRESULT hr;
    };
    const Case cases[] = {
        {"not registered", std::nullopt, REGDB_E_CLASSNOTREG},
        {"entry without a library", "", REGDB_E_CLASSNOTREG},
        {"library missing", "/nonexistent/libgone.so", CO_E_DLLNOTFOUND},
        {"library by bare name", "libole_testlib.so", CO_E_DLLNOTFOUND},
        {"no DllGetClassObject", noExport, CO_E_ERRORINDLL},
    };
    for (const auto& c : cases) {
        reg->UnregisterClass(testlib::CLSID_Counter, "");
        if (c.library)
            RegisterCounter(*c.library);
        IDispatch* raw = reinterpret_cast<IDispatch*>(0x1);
        EXPECT_EQ(CoCreateInstance(testlib::CLSID_Counter, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&raw)),
                  c.hr)
            << c.what;
        EXPECT_EQ(raw, nullptr) << c.what;
    }
    // A class the library does not serve is the library's answer.
    RegisterCounter(TestLib());
    ASSERT_EQ(reg->RegisterClass(testlib::IID_DCounter, ole::ClassEntry{.library = TestLib()}), S_OK);
    ole::ComPtr<IUnknown> obj;
    EXPECT_EQ(
        CoCreateInstance(testlib::IID_DCounter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, obj.put_void()),
        CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(Creation, LibraryCountsItsObjectsAndLocks) {
    RegisterCounter(TestLib());
    ole::ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(testlib::CLSID_Counter, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               factory.put_void()),
              S_OK);
    QLibrary lib(QString::fromStdString(TestLib()));
    auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(lib.resolve("DllCanUnloadNow"));
    ASSERT_TRUE(canUnload);
    EXPECT_EQ(canUnload(), S_OK);
    ole::ComPtr<IUnknown> obj;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, obj.put_void()), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE) << "an object lives";
    obj.reset();
    EXPECT_EQ(canUnload(), S_OK);
    factory->LockServer(TRUE);
    EXPECT_EQ(canUnload(), S_FALSE) << "a lock is held";
    factory->LockServer(FALSE);
    EXPECT_EQ(canUnload(), S_OK);
    EXPECT_EQ(factory->CreateInstance(factory.get(), IID_IUnknown, obj.put_void()), CLASS_E_NOAGGREGATION);
}

TEST_F(Creation, BuiltinClassesNeedNoRegistryEntry) {
    static const CLSID kBuiltin = ole::Guid("{0F0E0D0C-0B0A-0908-0706-050403020100}");
    static int calls = 0;
    ole::RegisterBuiltinClass(kBuiltin, [](REFCLSID, REFIID, void** ppv) {
        ++calls;
        *ppv = nullptr;
        return E_NOINTERFACE;
    });
    ole::ComPtr<IUnknown> obj;
    EXPECT_EQ(CoCreateInstance(kBuiltin, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, obj.put_void()),
              E_NOINTERFACE);
    EXPECT_EQ(calls, 1);
    ole::RegisterBuiltinClass(kBuiltin, nullptr);
    EXPECT_EQ(CoCreateInstance(kBuiltin, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, obj.put_void()),
              REGDB_E_CLASSNOTREG);
}

TEST(ComInit, CountsUnmatchedInitialisations) {
    const int before = ole::ComInitCount();
    EXPECT_EQ(CoInitialize(nullptr), before == 0 ? S_OK : S_FALSE);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(ole::ComInitCount(), before + 2);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(ole::ComInitCount(), before);
    if (before == 0) {
        CoUninitialize(); // an extra call does not go below zero
        EXPECT_EQ(ole::ComInitCount(), 0);
    }
}

// The installer's way: regctl loads the library, which registers its type library and classes.
class Regctl : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(QString::fromStdString(testenv::BuildDir() + "/bin/regctl")))
            GTEST_SKIP() << "regctl is not part of this build";
    }
    int Run(const QStringList& args, const std::string& dataHome, std::string* out = nullptr) {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", QString::fromStdString(dataHome));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QString::fromStdString(testenv::BuildDir() + "/bin/regctl"), args);
        if (!p.waitForFinished(30000))
            return -1;
        if (out)
            *out = p.readAllStandardOutput().toStdString();
        return p.exitCode();
    }
};

TEST_F(Regctl, RegistersAndUnregistersALibraryThroughItsEntryPoints) {
    const std::string home = testenv::Root() + "/regctl-home";
    ole::Registry reg(home + "/quorvel/registry.ini");
    ole::SetCurrentRegistry(&reg);
    std::string out;
    ASSERT_EQ(Run({QString::fromStdString(TestLib())}, home, &out), 0) << out;
    EXPECT_EQ(out, "registered " + TestLib() + "\n");

    auto e = reg.FindClass(testlib::CLSID_Counter);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->library, TestLib());
    EXPECT_EQ(e->progId, "TESTLIB.Counter.1");
    EXPECT_EQ(e->threadingModel, "Apartment");

    // The type library comes back by id from the registered library, through its DllGetTypeLib.
    ole::ComPtr<ole::ITypeLib> tl;
    ASSERT_EQ(LoadRegTypeLib(testlib::LIBID, 1, 0, 0x0409, tl.put()), S_OK);
    EXPECT_EQ(tl->Desc().name, "TESTLIBLib");
    DISPID id = 0;
    EXPECT_EQ(tl->GetIDsOfNames(testlib::IID_DCounter, "VALUE", &id), S_OK);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(tl->GetIDsOfNames(testlib::IID_DCounter, "Missing", &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(LoadRegTypeLib(testlib::LIBID, 2, 0, 0, tl.put()), TYPE_E_LIBNOTREGISTERED);

    ASSERT_EQ(Run({"-u", QString::fromStdString(TestLib())}, home, &out), 0) << out;
    EXPECT_EQ(out, "unregistered " + TestLib() + "\n");
    EXPECT_FALSE(reg.FindClass(testlib::CLSID_Counter));
    EXPECT_EQ(LoadRegTypeLib(testlib::LIBID, 1, 0, 0, tl.put()), TYPE_E_LIBNOTREGISTERED);
    ole::SetCurrentRegistry(nullptr);
}

TEST_F(Regctl, FailsWhenTheLibraryCannotRegister) {
    std::string out;
    EXPECT_NE(Run({"/nonexistent/libgone.so"}, testenv::Root() + "/regctl-none", &out), 0);
    EXPECT_EQ(
        out.rfind("regctl: could not register /nonexistent/libgone.so: the library cannot be loaded (", 0),
        0u)
        << out;
    EXPECT_NE(out.find("(0x800401F8)\n"), std::string::npos) << out;

    // A store that cannot be written: the type library step fails first and nothing else is written.
    testenv::WriteFile(testenv::Root() + "/regctl-file", "x");
    EXPECT_NE(Run({QString::fromStdString(TestLib())}, testenv::Root() + "/regctl-file", &out), 0);
    EXPECT_NE(out.find("could not register " + TestLib() +
                       ": its type library could not be written to the registry " + testenv::Root() +
                       "/regctl-file/quorvel/registry.ini (0x80040200)"),
              std::string::npos)
        << out;

    EXPECT_EQ(Run({}, testenv::Root(), &out), 2) << "no library given";
    EXPECT_EQ(out.rfind("usage: regctl", 0), 0u) << out;
    EXPECT_EQ(Run({"--help"}, testenv::Root(), &out), 0);
    EXPECT_NE(out.find("-u          unregister"), std::string::npos) << out;
    EXPECT_EQ(Run({"--bogus"}, testenv::Root(), &out), 2);
}

} // namespace
