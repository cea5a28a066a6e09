#include "ole/server.h"

#include "ole/typelib.h"

#include <QFileInfo>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

std::vector<COleObjectFactory*>& Factories() {
    static std::vector<COleObjectFactory*> f;
    return f;
}

std::atomic<int> g_liveObjects{0};
std::atomic<int> g_locks{0};

} // namespace

HINSTANCE AfxGetInstanceHandle() {
    // dladdr names the file that holds this very function: the library's own copy of the layer.
    static const std::string path = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&AfxGetInstanceHandle), &info) && info.dli_fname)
            return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath().toStdString();
        return std::string();
    }();
    return path.c_str();
}

COleObjectFactory::COleObjectFactory(const CLSID& clsid, CreateFn create, const char* progId)
    : m_clsid(clsid), m_create(create), m_progId(progId ? progId : "") {
    Factories().push_back(this);
}

COleObjectFactory::~COleObjectFactory() {
    std::erase(Factories(), this);
}

HRESULT COleObjectFactory::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT COleObjectFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    if (!m_create)
        return E_UNEXPECTED;
    IUnknown* obj = m_create();
    if (!obj)
        return E_OUTOFMEMORY;
    HRESULT hr = obj->QueryInterface(riid, ppv);
    obj->Release();
    return hr;
}

HRESULT COleObjectFactory::LockServer(BOOL lock) {
    if (lock)
        ++g_locks;
    else if (g_locks > 0)
        --g_locks;
    return S_OK;
}

BOOL COleObjectFactory::UpdateRegistry(BOOL bRegister) {
    if (!bRegister)
        return AfxOleUnregisterClass(m_clsid, m_progId.c_str());
    ole::ClassEntry e;
    e.library = AfxGetInstanceHandle();
    e.progId = m_progId;
    e.threadingModel = "Apartment";
    return SUCCEEDED(ole::CurrentRegistry().RegisterClass(m_clsid, e));
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL bRegister) {
    for (auto* f : Factories())
        if (!f->UpdateRegistry(bRegister))
            return FALSE;
    return TRUE;
}

COleObjectFactory* COleObjectFactory::Find(const CLSID& clsid) {
    for (auto* f : Factories())
        if (f->m_clsid == clsid)
            return f;
    return nullptr;
}

HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    COleObjectFactory* f = COleObjectFactory::Find(clsid);
    if (!f)
        return CLASS_E_CLASSNOTAVAILABLE;
    return f->QueryInterface(riid, ppv);
}

HRESULT AfxDllCanUnloadNow() {
    return g_liveObjects == 0 && g_locks == 0 ? S_OK : S_FALSE;
}

void AfxOleLockApp() {
    ++g_liveObjects;
}
void AfxOleUnlockApp() {
    if (g_liveObjects > 0)
        --g_liveObjects;
}

BOOL AfxOleUnregisterClass(REFCLSID clsid, const char* progId) {
    return SUCCEEDED(ole::CurrentRegistry().UnregisterClass(clsid, progId ? progId : ""));
}

BOOL AfxOleRegisterTypeLib(HINSTANCE instance, const GUID& libid, const char*, const char*) {
    const ole::TypeLibDesc* desc = ole::FindTypeLibDesc(libid);
    if (!desc || !instance)
        return FALSE;
    ole::TypeLibEntry e;
    e.version = std::to_string(desc->major) + "." + std::to_string(desc->minor);
    e.lcid = desc->lcid;
    e.library = instance;
    e.helpString = desc->helpString;
    return SUCCEEDED(ole::CurrentRegistry().RegisterTypeLib(libid, e));
}

BOOL AfxOleUnregisterTypeLib(const GUID& libid, WORD major, WORD minor, LCID lcid) {
    const std::string version = std::to_string(major) + "." + std::to_string(minor);
    return SUCCEEDED(ole::CurrentRegistry().UnregisterTypeLib(libid, version, lcid));
}
