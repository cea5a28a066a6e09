// The library's entry points and the objects that live while it is loaded: the module object,
// the two class factories and the type library description.

#include "ZarnButton.h"
#include "ZarnButtonCtl.h"
#include "zarnbutton/ZarnButtonIds.h"
#include "ZarnButtonPpg.h"
#include "ZarnButtonTypeLib.h"

#include "ole/create.h"
#include "ole/server.h"
#include "ole/typelib.h"

#include <QtGlobal>

#define ZARN_EXPORT extern "C" __attribute__((visibility("default")))

// Outside any namespace, as the resource initialiser must be.
static void InitResources() {
    Q_INIT_RESOURCE(zarnbutton);
}

namespace {

constexpr const char* kCtrlProgId = "ZARNBUTTON.ZarnButtonCtrl.1";
constexpr const char* kPageProgId = "ZARNBUTTON.ZarnButtonPropPage.1";

IUnknown* CreateCtrl() {
    return static_cast<IOleControlObject*>(new CZarnButtonCtrl);
}
IUnknown* CreatePage() {
    return static_cast<IUnknown*>(new CZarnButtonPropPage);
}

class CZarnButtonCtrlFactory : public COleObjectFactory {
public:
    CZarnButtonCtrlFactory() : COleObjectFactory(CLSID_ZarnButtonCtrl, CreateCtrl, kCtrlProgId) {}
    BOOL UpdateRegistry(BOOL bRegister) override {
        if (!bRegister)
            return AfxOleUnregisterClass(CLSID_ZarnButtonCtrl, kCtrlProgId);
        return AfxOleRegisterControlClass(AfxGetInstanceHandle(), CLSID_ZarnButtonCtrl, kCtrlProgId,
                                          IDS_ZARNBUTTON, IDB_ZARNBUTTON, afxRegApartmentThreading,
                                          ZARNBUTTON_MISC_STATUS, LIBID_ZARNBUTTONLib, ZARNBUTTON_VER_MAJOR,
                                          ZARNBUTTON_VER_MINOR);
    }
};

class CZarnButtonPropPageFactory : public COleObjectFactory {
public:
    CZarnButtonPropPageFactory() : COleObjectFactory(CLSID_ZarnButtonPropPage, CreatePage, kPageProgId) {}
    BOOL UpdateRegistry(BOOL bRegister) override {
        if (!bRegister)
            return AfxOleUnregisterClass(CLSID_ZarnButtonPropPage, nullptr);
        return AfxOleRegisterPropertyPageClass(AfxGetInstanceHandle(), CLSID_ZarnButtonPropPage,
                                               IDS_ZARNBUTTON_PPG);
    }
};

// Construction order is the order of definition: module, factories, type library, then the
// module's start, which needs the resources and the module object.
CZarnButtonApp theApp;
CZarnButtonCtrlFactory ctrlFactory;
CZarnButtonPropPageFactory pageFactory;
ole::TypeLibRegistration typeLibRegistration(ZarnButtonTypeLib());

class ModuleLifetime {
public:
    ModuleLifetime() {
        InitResources();
        ui::ModuleStateGuard state(ZarnButtonResources());
        m_started = theApp.InitInstance();
        if (!m_started)
            theApp.ExitInstance();
    }
    ~ModuleLifetime() {
        if (m_started) {
            ui::ModuleStateGuard state(ZarnButtonResources());
            theApp.ExitInstance();
        }
    }
    bool Started() const { return m_started; }

private:
    bool m_started = false;
};
ModuleLifetime lifetime;

} // namespace

ZARN_EXPORT HRESULT DllCanUnloadNow() {
    ui::ModuleStateGuard state(ZarnButtonResources());
    return AfxDllCanUnloadNow();
}

ZARN_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    ui::ModuleStateGuard state(ZarnButtonResources());
    if (!lifetime.Started()) {
        if (ppv)
            *ppv = nullptr;
        return CO_E_ERRORINDLL;
    }
    return AfxDllGetClassObject(clsid, riid, ppv);
}

ZARN_EXPORT HRESULT DllRegisterServer() {
    ui::ModuleStateGuard state(ZarnButtonResources());
    if (!AfxOleRegisterTypeLib(AfxGetInstanceHandle(), LIBID_ZARNBUTTONLib))
        return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(TRUE))
        return SELFREG_E_CLASS;
    return S_OK;
}

ZARN_EXPORT HRESULT DllUnregisterServer() {
    ui::ModuleStateGuard state(ZarnButtonResources());
    if (!AfxOleUnregisterTypeLib(LIBID_ZARNBUTTONLib, ZARNBUTTON_VER_MAJOR, ZARNBUTTON_VER_MINOR, 0))
        return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(FALSE))
        return SELFREG_E_CLASS;
    return S_OK;
}

ZARN_EXPORT const ole::TypeLibDesc* DllGetTypeLib(const GUID* libid) {
    ui::ModuleStateGuard state(ZarnButtonResources());
    return AfxDllGetTypeLib(libid);
}
