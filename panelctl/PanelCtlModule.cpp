// The library's entry points: one factory per control class, registration under our ProgIDs.

#include "PadrixCtrl.h"
#include "panelctl/PanelClassIds.h"
#include "VornButtonCtrl.h"
#include "VorntextCtrl.h"
#include "ZarnSWButtonCtrl.h"
#include "olectl/olecontrol.h"
#include "ole/server.h"
#include "ui/resource.h"

#define PANELCTL_EXPORT extern "C" __attribute__((visibility("default")))

namespace panelctl {
namespace {

const ui::ResourceModule kModule{":/panelctl"};

// OLEMISC_RECOMPOSEONRESIZE | CANTLINKINSIDE | INSIDEOUT | ACTIVATEWHENVISIBLE | SETCLIENTSITEFIRST
// | IGNOREACTIVATEWHENVISIBLE: in-place controls that live in their container's window.
constexpr DWORD kMiscStatus = 0x000A0191;

template <class Ctrl> IUnknown* CreateControl() {
    return static_cast<IOleControlObject*>(new Ctrl);
}

class CPanelControlFactory : public COleObjectFactory {
public:
    CPanelControlFactory(const CLSID& clsid, CreateFn create, const char* progId, UINT typeNameId)
        : COleObjectFactory(clsid, create, progId), m_typeNameId(typeNameId) {}

    BOOL UpdateRegistry(BOOL bRegister) override {
        if (!bRegister)
            return AfxOleUnregisterClass(GetClassID(), GetProgID().c_str());
        // The type name and the toolbox image share the resource id.
        return AfxOleRegisterControlClass(AfxGetInstanceHandle(), GetClassID(), GetProgID().c_str(),
                                          m_typeNameId, m_typeNameId, afxRegApartmentThreading, kMiscStatus,
                                          GUID_NULL, 1, 0);
    }

private:
    UINT m_typeNameId;
};

CPanelControlFactory g_buttonFactory(CLSID_VornButton, &CreateControl<CVornButtonCtrl>,
                                     "PANELCTL.VornButton.1", 1);
CPanelControlFactory g_padFactory(CLSID_Padrix, &CreateControl<CPadrixCtrl>, "PANELCTL.Padrix.1", 2);
CPanelControlFactory g_textFactory(CLSID_Vorntext, &CreateControl<CVorntextCtrl>, "PANELCTL.Vorntext.1", 3);
CPanelControlFactory g_switchFactory(CLSID_ZarnSWButton, &CreateControl<CZarnSWButtonCtrl>,
                                     "PANELCTL.ZarnSWButton.1", 4);

} // namespace
} // namespace panelctl

PANELCTL_EXPORT HRESULT DllCanUnloadNow() {
    ui::ModuleStateGuard guard(panelctl::kModule);
    return AfxDllCanUnloadNow();
}

PANELCTL_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    ui::ModuleStateGuard guard(panelctl::kModule);
    return AfxDllGetClassObject(clsid, riid, ppv);
}

PANELCTL_EXPORT HRESULT DllRegisterServer() {
    ui::ModuleStateGuard guard(panelctl::kModule);
    return COleObjectFactory::UpdateRegistryAll(TRUE) ? S_OK : SELFREG_E_CLASS;
}

PANELCTL_EXPORT HRESULT DllUnregisterServer() {
    ui::ModuleStateGuard guard(panelctl::kModule);
    return COleObjectFactory::UpdateRegistryAll(FALSE) ? S_OK : SELFREG_E_CLASS;
}
