#include "win/files.h"
#include "win/profile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What makes a file on disk the one we parsed: a replaced file has a new inode, an appended or
// rewritten one a new size or time of change.
struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
    bool operator==(const FileIdentity& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

FileIdentity IdentityOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

struct CachedFile {
    bool exists = false;
    FileIdentity identity;
    win::ProfileDocument doc;
    int batches = 0;    // open batches: the document is the truth, the disk waits for the end
    bool dirty = false; // written inside the batches
};

// A playback tick reads the same file every 50 ms: it is parsed once and then only stat()ed.
class ProfileCache {
public:
    // The parsed file, re-read only when its identity changed. Null when the path cannot be read.
    CachedFile* Load(const std::string& path) {
        if (const auto it = m_files.find(path); it != m_files.end() && it->second.batches > 0)
            return &it->second;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                return nullptr;
            CachedFile& entry = Slot(path);
            if (entry.exists)
                entry = CachedFile{};
            return &entry;
        }
        CachedFile& entry = Slot(path);
        if (entry.exists && entry.identity == IdentityOf(st))
            return &entry;
        std::string bytes;
        if (!win::ReadWholeFile(path, bytes)) {
            m_files.erase(path);
            return nullptr;
        }
        ++m_parses;
        entry.doc = win::ProfileDocument::Parse(bytes);
        entry.identity = IdentityOf(st);
        entry.exists = true;
        return &entry;
    }
    void Forget(const std::string& path) { m_files.erase(path); }
    void Clear() { m_files.clear(); }
    size_t Parses() const { return m_parses; }
    std::mutex mutex;

private:
    CachedFile& Slot(const std::string& path) {
        // A handful of files are in use at once (the work file, an .a3d file being loaded).
        if (m_files.size() > 16 && !m_files.count(path))
            std::erase_if(m_files, [](const auto& f) { return f.second.batches == 0; });
        return m_files[path];
    }
    std::unordered_map<std::string, CachedFile> m_files;
    size_t m_parses = 0;
};

ProfileCache& Cache() {
    static ProfileCache cache;
    return cache;
}

// One complete line added at the end with a single write() (after the line end a hand-edited
// last line lacked): a kill leaves either the old file or the old file plus the line. A failed
// write is cut back off.
bool AppendInPlace(const std::string& path, const FileIdentity& expected, std::string_view bytes,
                   FileIdentity& after) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && IdentityOf(st) == expected;
    if (ok) {
        ssize_t n;
        do {
            n = ::write(fd, bytes.data(), bytes.size());
        } while (n < 0 && errno == EINTR);
        ok = n == static_cast<ssize_t>(bytes.size());
        if (!ok && n > 0 && ::ftruncate(fd, expected.size) != 0)
            ok = false;
    }
    ok = ok && ::fstat(fd, &st) == 0;
    if (ok)
        after = IdentityOf(st);
    return ::close(fd) == 0 && ok;
}

bool OneLine(const char* s) {
    return !std::strpbrk(s, "\r\n");
}

// A key line reads back as a key only when its name is not blank and does not begin the way a
// comment or a section header does; otherwise the value would be lost, or would move the keys
// after it into another section.
bool ReadsBackAsKey(const char* key) {
    const char* first = key + std::strspn(key, " \t");
    return *first && *first != ';' && *first != '[';
}

} // namespace

namespace win::testing {
size_t ProfileParseCount() {
    std::lock_guard lock(Cache().mutex);
    return Cache().Parses();
}
void ResetProfileCache() {
    std::lock_guard lock(Cache().mutex);
    Cache().Clear();
}
} // namespace win::testing

namespace win {

ProfileBatch::ProfileBatch(std::string fileName) : m_file(std::move(fileName)) {
    ProfileCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    // A file that cannot be read gets no batch: its calls fail one by one as they would.
    if (CachedFile* file = cache.Load(m_file)) {
        ++file->batches;
        m_open = true;
    }
}

ProfileBatch::~ProfileBatch() {
    Commit();
}

bool ProfileBatch::Commit() {
    if (!m_open)
        return true;
    m_open = false;
    ProfileCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    CachedFile* file = cache.Load(m_file);
    // batches is 0 when the cache was emptied meanwhile (tests): there is nothing left to write.
    if (!file || file->batches == 0 || --file->batches > 0 || !file->dirty)
        return true;
    file->dirty = false;
    struct stat st {};
    if (!win::WriteFileAtomically(m_file, file->doc.Serialize()) || ::stat(m_file.c_str(), &st) != 0) {
        cache.Forget(m_file);
        return false;
    }
    file->identity = IdentityOf(st);
    file->exists = true;
    return true;
}

} // namespace win

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                               DWORD size, const char* fileName) {
    if (!buffer || size == 0)
        return 0;
    std::string_view result = defaultValue ? defaultValue : "";
    ProfileCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    if (section && key && fileName) {
        if (const CachedFile* file = cache.Load(fileName)) {
            if (const auto value = file->doc.Get(section, key))
                result = *value;
        }
    }
    const size_t n = std::min<size_t>(result.size(), size - 1);
    std::memcpy(buffer, result.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName) {
    if (!fileName)
        return FALSE;
    if (!section)
        return TRUE; // nothing is buffered: there is nothing to flush
    if (!OneLine(section) || std::strchr(section, ']') || (key && (!OneLine(key) || std::strchr(key, '='))) ||
        (value && !OneLine(value)))
        return FALSE;
    if (key && !ReadsBackAsKey(key))
        return FALSE;

    ProfileCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    const std::string path = fileName;
    CachedFile* file = cache.Load(path);
    if (!file)
        return FALSE;
    using Change = win::ProfileDocument::Change;
    std::string appended;
    Change change;
    if (!key)
        change = file->doc.RemoveSection(section);
    else if (!value)
        change = file->doc.Remove(section, key);
    else
        change = file->doc.Set(section, key, value, &appended);
    if (change == Change::None)
        return TRUE;
    if (file->batches > 0) {
        file->dirty = true;
        return TRUE;
    }

    bool ok;
    FileIdentity after;
    if (change == Change::Appended && file->exists) {
        ok = AppendInPlace(path, file->identity, appended, after);
    } else {
        ok = win::WriteFileAtomically(path, file->doc.Serialize());
        struct stat st {};
        ok = ok && ::stat(path.c_str(), &st) == 0;
        if (ok)
            after = IdentityOf(st);
    }
    if (!ok) {
        // The edit is only in memory: the next call reads what the disk really holds.
        cache.Forget(path);
        return FALSE;
    }
    file->identity = after;
    file->exists = true;
    return TRUE;
}
