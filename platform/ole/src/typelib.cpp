#include "ole/typelib.h"

#include "libraries.h"
#include "ole/create.h"
#include "ole/dispatch.h"
#include "ole/registry.h"

#include <algorithm>
#include <vector>

namespace ole {
namespace {

std::vector<const TypeLibDesc*>& Table() {
    static std::vector<const TypeLibDesc*> t;
    return t;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

class TypeLib : public RefCounted<ITypeLib> {
public:
    explicit TypeLib(const TypeLibDesc* d) : m_desc(d) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITypeLib) {
            *ppv = static_cast<ITypeLib*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    const TypeLibDesc& Desc() const override { return *m_desc; }
    HRESULT GetIDsOfNames(REFIID iid, std::string_view name, DISPID* pid) const override {
        return m_desc->GetIDOfName(iid, name, pid);
    }

private:
    const TypeLibDesc* m_desc;
};

} // namespace

const InterfaceDesc* TypeLibDesc::FindInterface(const IID& iid) const {
    for (const auto& i : interfaces)
        if (i.iid == iid)
            return &i;
    return nullptr;
}

const InterfaceDesc* TypeLibDesc::FindInterface(std::string_view n) const {
    for (const auto& i : interfaces)
        if (i.name == n)
            return &i;
    return nullptr;
}

const CoClassDesc* TypeLibDesc::FindCoClass(const CLSID& clsid) const {
    for (const auto& c : coclasses)
        if (c.clsid == clsid)
            return &c;
    return nullptr;
}

HRESULT TypeLibDesc::GetIDOfName(const IID& iid, std::string_view n, DISPID* pid) const {
    if (!pid)
        return E_POINTER;
    *pid = DISPID_UNKNOWN;
    for (const auto& i : interfaces) {
        if (iid != GUID_NULL && i.iid != iid)
            continue;
        for (const auto* members : {&i.properties, &i.methods})
            for (const auto& m : *members)
                if (SameName(m.name, n)) {
                    *pid = m.dispid;
                    return S_OK;
                }
    }
    return DISP_E_UNKNOWNNAME;
}

void AddTypeLibDesc(const TypeLibDesc* desc) {
    if (desc && std::find(Table().begin(), Table().end(), desc) == Table().end())
        Table().push_back(desc);
}

void RemoveTypeLibDesc(const TypeLibDesc* desc) {
    std::erase(Table(), desc);
}

const TypeLibDesc* FindTypeLibDesc(const GUID& libid) {
    for (const auto* d : Table())
        if (d->libid == libid)
            return d;
    return nullptr;
}

} // namespace ole

const ole::TypeLibDesc* AfxDllGetTypeLib(const GUID* libid) {
    return libid ? ole::FindTypeLibDesc(*libid) : nullptr;
}

HRESULT LoadRegTypeLib(const GUID& libid, WORD major, WORD minor, LCID lcid, ole::ITypeLib** pptlib) {
    if (!pptlib)
        return E_POINTER;
    *pptlib = nullptr;
    const std::string version = std::to_string(major) + "." + std::to_string(minor);
    auto entry = ole::CurrentRegistry().FindTypeLib(libid, version);
    if (!entry || (entry->lcid != lcid && entry->lcid != 0))
        return TYPE_E_LIBNOTREGISTERED;
    const ole::TypeLibDesc* desc = ole::FindTypeLibDesc(libid);
    if (!desc) {
        HRESULT hr = S_OK;
        auto fn = reinterpret_cast<DllGetTypeLibFn>(
            ole::detail::ResolveInLibrary(entry->library, "DllGetTypeLib", &hr));
        desc = fn ? fn(&libid) : nullptr;
    }
    if (!desc || desc->libid != libid || desc->major != major || desc->minor != minor)
        return TYPE_E_CANTLOADLIBRARY;
    *pptlib = new ole::TypeLib(desc);
    return S_OK;
}
