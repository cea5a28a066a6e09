#include "ole/registry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

// Bytes pass through as UTF-8; the store holds paths and names, nothing needs converting.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <charconv>
#include <cstdlib>
#include <functional>
#include <mutex>

#include <sys/stat.h>

namespace ole {
namespace {

constexpr int kLockTimeoutMs = 10000;

std::string ClassSection(const CLSID& clsid) {
    return "CLSID\\" + GuidToString(clsid);
}
std::string ProgIdSection(const std::string& progId) {
    return "ProgID\\" + progId;
}
std::string TypeLibSection(const GUID& libid, const std::string& version) {
    return "TypeLib\\" + GuidToString(libid) + "\\" + version;
}

// A store that is missing or unreadable parses as empty; SimpleIni takes whatever lines it can.
void ReadStore(const std::string& path, CSimpleIniA& ini) {
    ini.SetUnicode(true);
    ini.SetMultiKey(false);
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    if (ini.LoadData(bytes.constData(), static_cast<size_t>(bytes.size())) < 0)
        ini.Reset();
}

std::string Value(const CSimpleIniA& ini, const std::string& section, const char* key) {
    const char* v = ini.GetValue(section.c_str(), key, nullptr);
    return v ? v : "";
}

std::optional<uint32_t> ParseU32(const std::string& s) {
    uint32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return v;
}

// Values are single lines: a newline in one would forge further keys in the store.
bool IsStorable(const std::string& s) {
    return s.find_first_of("\r\n") == std::string::npos;
}

// Re-reads the store under the lock, lets `change` edit it and replaces the file in one step.
HRESULT Mutate(const std::string& path, const std::function<HRESULT(CSimpleIniA&)>& change) {
    const QString qpath = QString::fromStdString(path);
    if (!QDir().mkpath(QFileInfo(qpath).absolutePath()))
        return REGDB_E_WRITEREGDB;
    QLockFile lock(qpath + ".lock");
    if (!lock.tryLock(kLockTimeoutMs))
        return REGDB_E_WRITEREGDB;
    CSimpleIniA ini;
    ReadStore(path, ini);
    if (HRESULT hr = change(ini); FAILED(hr) || hr == S_FALSE)
        return hr == S_FALSE ? S_OK : hr;
    std::string data;
    if (ini.Save(data) < 0)
        return REGDB_E_WRITEREGDB;
    QSaveFile out(qpath);
    if (!out.open(QIODevice::WriteOnly))
        return REGDB_E_WRITEREGDB;
    out.write(data.data(), static_cast<qint64>(data.size()));
    return out.commit() ? S_OK : REGDB_E_WRITEREGDB;
}

void Set(CSimpleIniA& ini, const std::string& section, const char* key, const std::string& value) {
    if (!value.empty())
        ini.SetValue(section.c_str(), key, value.c_str());
}

} // namespace

std::string Registry::DefaultPath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (data && *data == '/')
        base = data;
    else
        base = QDir::homePath().toStdString() + "/.local/share";
    return base + "/quorvel/registry.ini";
}

struct Registry::Parsed {
    CSimpleIniA ini;
};

// What identifies one version of the file: a write replaces it (a new inode) or changes its
// time or size. A missing file has no version and is read as empty every time.
struct Registry::Cache {
    std::mutex mutex;
    bool valid = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    std::shared_ptr<const Parsed> parsed;
};

Registry::Registry(std::string path) : m_path(std::move(path)), m_cache(std::make_shared<Cache>()) {}

// A dialog asks for each of its controls by class; parsing the store once per version instead of
// once per question keeps the window's creation quick.
std::shared_ptr<const Registry::Parsed> Registry::Read() const {
    struct stat st {};
    const bool exists = ::stat(m_path.c_str(), &st) == 0;
    std::lock_guard<std::mutex> hold(m_cache->mutex);
    Cache& c = *m_cache;
    if (exists && c.valid && c.device == st.st_dev && c.inode == st.st_ino && c.size == st.st_size &&
        c.modified.tv_sec == st.st_mtim.tv_sec && c.modified.tv_nsec == st.st_mtim.tv_nsec)
        return c.parsed;
    auto parsed = std::make_shared<Parsed>();
    ReadStore(m_path, parsed->ini);
    c.valid = exists;
    c.device = st.st_dev;
    c.inode = st.st_ino;
    c.size = st.st_size;
    c.modified = st.st_mtim;
    c.parsed = parsed;
    return parsed;
}

HRESULT Registry::RegisterClass(const CLSID& clsid, const ClassEntry& e) {
    for (const std::string* s :
         {&e.library, &e.progId, &e.typeName, &e.threadingModel, &e.toolboxBitmap, &e.typeLibVersion})
        if (!IsStorable(*s))
            return E_INVALIDARG;
    if (e.progId.find_first_of("[]\\") != std::string::npos)
        return E_INVALIDARG;
    return Mutate(m_path, [&](CSimpleIniA& ini) {
        const std::string sec = ClassSection(clsid);
        // A class that changes its ProgID leaves no stale name behind.
        const std::string oldProgId = Value(ini, sec, "ProgID");
        if (!oldProgId.empty() && oldProgId != e.progId)
            ini.Delete(ProgIdSection(oldProgId).c_str(), nullptr);
        ini.Delete(sec.c_str(), nullptr);
        ini.SetValue(sec.c_str(), "Library", e.library.c_str());
        Set(ini, sec, "ProgID", e.progId);
        Set(ini, sec, "TypeName", e.typeName);
        Set(ini, sec, "ThreadingModel", e.threadingModel);
        if (e.miscStatus)
            ini.SetValue(sec.c_str(), "MiscStatus", std::to_string(*e.miscStatus).c_str());
        Set(ini, sec, "ToolboxBitmap", e.toolboxBitmap);
        if (e.typeLib)
            ini.SetValue(sec.c_str(), "TypeLib", GuidToString(*e.typeLib).c_str());
        Set(ini, sec, "Version", e.typeLibVersion);
        if (e.control)
            ini.SetValue(sec.c_str(), "Control", "1");
        if (!e.progId.empty())
            ini.SetValue(ProgIdSection(e.progId).c_str(), "CLSID", GuidToString(clsid).c_str());
        return S_OK;
    });
}

HRESULT Registry::UnregisterClass(const CLSID& clsid, const std::string& progId) {
    return Mutate(m_path, [&](CSimpleIniA& ini) {
        const std::string sec = ClassSection(clsid);
        bool changed = ini.Delete(sec.c_str(), nullptr);
        // Only a ProgID that still names this class goes with it.
        if (!progId.empty()) {
            const std::string p = ProgIdSection(progId);
            auto named = GuidFromString(Value(ini, p, "CLSID"));
            if (named && *named == clsid)
                changed = ini.Delete(p.c_str(), nullptr) || changed;
        }
        return changed ? S_OK : S_FALSE;
    });
}

HRESULT Registry::RegisterTypeLib(const GUID& libid, const TypeLibEntry& e) {
    if (!IsStorable(e.version) || !IsStorable(e.library) || !IsStorable(e.helpString) ||
        e.version.find_first_of("[]\\") != std::string::npos || e.version.empty())
        return E_INVALIDARG;
    return Mutate(m_path, [&](CSimpleIniA& ini) {
        const std::string sec = TypeLibSection(libid, e.version);
        ini.Delete(sec.c_str(), nullptr);
        ini.SetValue(sec.c_str(), "LCID", std::to_string(e.lcid).c_str());
        ini.SetValue(sec.c_str(), "Library", e.library.c_str());
        Set(ini, sec, "HelpString", e.helpString);
        return S_OK;
    });
}

HRESULT Registry::UnregisterTypeLib(const GUID& libid, const std::string& version, LCID lcid) {
    return Mutate(m_path, [&](CSimpleIniA& ini) {
        const std::string sec = TypeLibSection(libid, version);
        auto stored = ParseU32(Value(ini, sec, "LCID"));
        if (!stored || *stored != lcid)
            return TYPE_E_REGISTRYACCESS;
        ini.Delete(sec.c_str(), nullptr);
        return S_OK;
    });
}

std::optional<ClassEntry> Registry::FindClass(const CLSID& clsid) const {
    const std::shared_ptr<const Parsed> store = Read();
    const CSimpleIniA& ini = store->ini;
    const std::string sec = ClassSection(clsid);
    if (!ini.GetSection(sec.c_str()))
        return std::nullopt;
    ClassEntry e;
    e.library = Value(ini, sec, "Library");
    e.progId = Value(ini, sec, "ProgID");
    e.typeName = Value(ini, sec, "TypeName");
    e.threadingModel = Value(ini, sec, "ThreadingModel");
    e.miscStatus = ParseU32(Value(ini, sec, "MiscStatus"));
    e.toolboxBitmap = Value(ini, sec, "ToolboxBitmap");
    e.typeLib = GuidFromString(Value(ini, sec, "TypeLib"));
    e.typeLibVersion = Value(ini, sec, "Version");
    e.control = Value(ini, sec, "Control") == "1";
    return e;
}

std::optional<CLSID> Registry::ClassFromProgId(const std::string& progId) const {
    const std::shared_ptr<const Parsed> store = Read();
    const CSimpleIniA& ini = store->ini;
    return GuidFromString(Value(ini, ProgIdSection(progId), "CLSID"));
}

std::optional<TypeLibEntry> Registry::FindTypeLib(const GUID& libid, const std::string& version) const {
    const std::shared_ptr<const Parsed> store = Read();
    const CSimpleIniA& ini = store->ini;
    const std::string sec = TypeLibSection(libid, version);
    auto lcid = ParseU32(Value(ini, sec, "LCID"));
    if (!lcid)
        return std::nullopt;
    TypeLibEntry e;
    e.version = version;
    e.lcid = *lcid;
    e.library = Value(ini, sec, "Library");
    e.helpString = Value(ini, sec, "HelpString");
    return e;
}

namespace {
Registry* g_override = nullptr;
}

Registry& CurrentRegistry() {
    if (g_override)
        return *g_override;
    static Registry fallback;
    return fallback;
}

void SetCurrentRegistry(Registry* registry) {
    g_override = registry;
}

} // namespace ole
