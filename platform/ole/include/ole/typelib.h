#pragma once
// Type-library descriptions: plain data a control library compiles in and registers by id.
//
// Where a description comes from when it is loaded back: the process's own table first (a
// library adds its descriptions when it is loaded, see TypeLibRegistration), otherwise the
// registered library is loaded and asked through its exported DllGetTypeLib (ole/create.h).

#include "ole/com.h"

#include <string>
#include <string_view>
#include <vector>

namespace ole {

constexpr uint32_t LIBFLAG_FCONTROL = 0x2;
constexpr uint32_t TYPEFLAG_FCANCREATE = 0x2, TYPEFLAG_FHIDDEN = 0x10, TYPEFLAG_FCONTROL = 0x20;
constexpr uint32_t FUNCFLAG_FBINDABLE = 0x4, FUNCFLAG_FREQUESTEDIT = 0x8, FUNCFLAG_FHIDDEN = 0x40;

struct ParamDesc {
    std::string name{};
    std::string type{}; // "long", "short", "BSTR", "OLE_COLOR", "IFontDisp*", "IPictureDisp*", "VARIANT_BOOL"
};

struct MemberDesc {
    std::string name{};
    DISPID dispid = 0;
    std::string type{}; // property type or method result ("void")
    uint32_t flags = 0; // FUNCFLAG_*
    std::vector<ParamDesc> params{};
};

struct InterfaceDesc {
    std::string name{};
    IID iid{};
    std::string helpString{};
    uint32_t flags = 0; // TYPEFLAG_*
    std::vector<MemberDesc> properties{};
    std::vector<MemberDesc> methods{};
};

struct CoClassDesc {
    std::string name{};
    CLSID clsid{};
    std::string helpString{};
    uint32_t flags = 0;             // TYPEFLAG_*
    std::string defaultInterface{}; // interface names of this library
    std::string defaultSource{};
};

struct TypeLibDesc {
    std::string name{};
    GUID libid{};
    WORD major = 1;
    WORD minor = 0;
    LCID lcid = 0;
    std::string helpString{};
    std::string helpFile{};
    DWORD helpContext = 0;
    uint32_t flags = 0; // LIBFLAG_*
    std::vector<std::string> imports{};
    std::vector<InterfaceDesc> interfaces{};
    std::vector<CoClassDesc> coclasses{};

    const InterfaceDesc* FindInterface(const IID& iid) const;
    const InterfaceDesc* FindInterface(std::string_view name) const;
    const CoClassDesc* FindCoClass(const CLSID& clsid) const;
    // Automation names are case-insensitive. GUID_NULL searches every interface.
    HRESULT GetIDOfName(const IID& iid, std::string_view name, DISPID* pid) const;
};

// The process's table of compiled-in descriptions (not owned; they outlive their entries).
void AddTypeLibDesc(const TypeLibDesc* desc);
void RemoveTypeLibDesc(const TypeLibDesc* desc);
const TypeLibDesc* FindTypeLibDesc(const GUID& libid);
// A static object of a library: its description is in the table while the library is loaded.
class TypeLibRegistration {
public:
    explicit TypeLibRegistration(const TypeLibDesc& desc) : m_desc(&desc) { AddTypeLibDesc(m_desc); }
    ~TypeLibRegistration() { RemoveTypeLibDesc(m_desc); }
    TypeLibRegistration(const TypeLibRegistration&) = delete;
    TypeLibRegistration& operator=(const TypeLibRegistration&) = delete;

private:
    const TypeLibDesc* m_desc;
};

constexpr IID IID_ITypeLib = ole::Guid("{00020402-0000-0000-C000-000000000046}");
struct ITypeLib : IUnknown {
    virtual const TypeLibDesc& Desc() const = 0;
    virtual HRESULT GetIDsOfNames(REFIID iid, std::string_view name, DISPID* pid) const = 0;
};

} // namespace ole

// A registered type library by id and version; the locale matches the registered one or the
// registration's neutral locale 0. TYPE_E_LIBNOTREGISTERED when not registered,
// TYPE_E_CANTLOADLIBRARY when its library is gone or does not describe it.
HRESULT LoadRegTypeLib(const GUID& libid, WORD major, WORD minor, LCID lcid, ole::ITypeLib** pptlib);

// What a library exports as DllGetTypeLib: the description from this module's table.
const ole::TypeLibDesc* AfxDllGetTypeLib(const GUID* libid);
