#include "ole/server.h"

#include "ole/typelib.h"

#include <QFileInfo>

#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<COleObjectFactory*>& Factories() {
    static std::vector<COleObjectFactory*> f;
    return f;
}

std::mutex g_countMutex;
std::map<std::string, int>& LiveObjects() {
    static std::map<std::string, int> m;
    return m;
}
std::map<std::string, int>& Locks() {
    static std::map<std::string, int> m;
    return m;
}
std::string Key(HINSTANCE module) {
    return module ? module : "";
}

} // namespace

HINSTANCE ole::ModuleOf(const void* address) {
    static std::mutex mutex;
    static std::set<std::string> paths; // handles stay valid for the process
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return nullptr;
    const std::string path =
        QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath().toStdString();
    std::lock_guard<std::mutex> lock(mutex);
    return paths.insert(path).first->c_str();
}

COleObjectFactory::COleObjectFactory(const CLSID& clsid, CreateFn create, const char* progId)
    : m_clsid(clsid), m_create(create), m_progId(progId ? progId : ""), m_module(ole::ModuleOf(this)) {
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
    std::lock_guard<std::mutex> guard(g_countMutex);
    int& n = Locks()[Key(m_module)];
    if (lock)
        ++n;
    else if (n > 0)
        --n;
    return S_OK;
}

BOOL COleObjectFactory::UpdateRegistry(BOOL bRegister) {
    if (!bRegister)
        return AfxOleUnregisterClass(m_clsid, m_progId.c_str());
    ole::ClassEntry e;
    e.library = m_module ? m_module : "";
    e.progId = m_progId;
    e.threadingModel = "Apartment";
    return SUCCEEDED(ole::CurrentRegistry().RegisterClass(m_clsid, e));
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL bRegister, HINSTANCE module) {
    for (auto* f : std::vector<COleObjectFactory*>(Factories()))
        if (Key(f->m_module) == Key(module) && !f->UpdateRegistry(bRegister))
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

HRESULT AfxDllCanUnloadNow(HINSTANCE module) {
    std::lock_guard<std::mutex> guard(g_countMutex);
    return LiveObjects()[Key(module)] == 0 && Locks()[Key(module)] == 0 ? S_OK : S_FALSE;
}

void AfxOleLockApp(HINSTANCE module) {
    std::lock_guard<std::mutex> guard(g_countMutex);
    ++LiveObjects()[Key(module)];
}

void AfxOleUnlockApp(HINSTANCE module) {
    std::lock_guard<std::mutex> guard(g_countMutex);
    int& n = LiveObjects()[Key(module)];
    if (n > 0)
        --n;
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
