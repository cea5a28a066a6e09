#pragma once
// The registry stand-in: one INI-like store that maps class ids to their libraries and details.
// $XDG_DATA_HOME/quorvel/registry.ini (default ~/.local/share/quorvel/registry.ini), written
// atomically and locked against concurrent writers.

#include "ole/com.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ole {

struct ClassEntry {
    std::string library{};        // absolute path of the shared library
    std::string progId{};         // may be empty (property pages)
    std::string typeName{};       // user type name
    std::string threadingModel{}; // "Apartment"
    std::optional<uint32_t> miscStatus{};
    std::string toolboxBitmap{}; // "<library>,<resource id>"
    std::optional<GUID> typeLib{};
    std::string typeLibVersion{}; // "1.0"
    bool control = false;
    friend bool operator==(const ClassEntry&, const ClassEntry&) = default;
};

struct TypeLibEntry {
    std::string version{}; // "1.0"
    LCID lcid = 0;
    std::string library{}; // the library whose resources hold it
    std::string helpString{};
    friend bool operator==(const TypeLibEntry&, const TypeLibEntry&) = default;
};

class Registry {
public:
    static std::string DefaultPath();
    explicit Registry(std::string path = DefaultPath());

    // Each mutation re-reads the store under the lock, applies itself and replaces the file
    // atomically, so two processes registering at once both land.
    HRESULT RegisterClass(const CLSID& clsid, const ClassEntry& entry);
    HRESULT UnregisterClass(const CLSID& clsid, const std::string& progId);
    HRESULT RegisterTypeLib(const GUID& libid, const TypeLibEntry& entry);
    HRESULT UnregisterTypeLib(const GUID& libid, const std::string& version, LCID lcid);

    std::optional<ClassEntry> FindClass(const CLSID& clsid) const;
    std::optional<CLSID> ClassFromProgId(const std::string& progId) const;
    std::optional<TypeLibEntry> FindTypeLib(const GUID& libid, const std::string& version) const;
    const std::string& Path() const { return m_path; }

private:
    struct Parsed;
    // The store as last read, kept while the file is the same one unchanged.
    std::shared_ptr<const Parsed> Read() const;

    std::string m_path;
    struct Cache;
    std::shared_ptr<Cache> m_cache;
};

// The registry the process uses; tests point XDG_DATA_HOME elsewhere before first use,
// or install their own store.
Registry& CurrentRegistry();
void SetCurrentRegistry(Registry* registry); // nullptr restores the default

} // namespace ole
