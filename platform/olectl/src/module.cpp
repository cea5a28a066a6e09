// The module object of a control library and the registration of its classes.

#include "control_p.h"

#include "ui/resource.h"

namespace {
COleControlModule* g_module = nullptr;
std::optional<ui::ResourceModule> g_moduleResources;
} // namespace

COleControlModule::COleControlModule() {
    g_module = this;
}
COleControlModule::~COleControlModule() {
    if (g_module == this)
        g_module = nullptr;
}
bool COleControlModule::InitInstance() {
    g_moduleResources = ui::CurrentResourceModule();
    return true;
}
COleControlModule* COleControlModule::Current() {
    return g_module;
}
ui::ResourceModule COleControlModule::Resources() {
    return g_moduleResources ? *g_moduleResources : ui::CurrentResourceModule();
}

namespace {
std::string TypeName(UINT id) {
    return ui::LoadStringResource(COleControlModule::Resources(), id).value_or(std::string());
}
} // namespace

BOOL AfxOleRegisterControlClass(HINSTANCE instance, REFCLSID clsid, const char* progId, UINT idTypeName,
                                UINT idBitmap, int nRegFlags, DWORD dwMiscStatus, const GUID& tlid,
                                WORD wVerMajor, WORD wVerMinor) {
    if (!instance || !*instance)
        return FALSE;
    ole::ClassEntry e;
    e.library = instance;
    e.progId = progId ? progId : "";
    e.typeName = TypeName(idTypeName);
    e.threadingModel = (nRegFlags & afxRegApartmentThreading) ? "Apartment" : "";
    e.miscStatus = dwMiscStatus;
    e.toolboxBitmap = std::string(instance) + "," + std::to_string(idBitmap);
    e.typeLib = tlid;
    e.typeLibVersion = std::to_string(wVerMajor) + "." + std::to_string(wVerMinor);
    e.control = true;
    return SUCCEEDED(ole::CurrentRegistry().RegisterClass(clsid, e));
}

BOOL AfxOleRegisterPropertyPageClass(HINSTANCE instance, REFCLSID clsid, UINT idTypeName, int nRegFlags) {
    if (!instance || !*instance)
        return FALSE;
    ole::ClassEntry e;
    e.library = instance;
    e.typeName = TypeName(idTypeName);
    e.threadingModel = (nRegFlags & afxRegApartmentThreading) || nRegFlags == 0 ? "Apartment" : "";
    return SUCCEEDED(ole::CurrentRegistry().RegisterClass(clsid, e));
}
