/*
 * Finds and deletes temporaries that an interrupted write left beside its target. Folders written
 * to go into a text list in the state folder, one per line with the newest last, and the sweep
 * reads that list back later. A candidate must match by name and then prove unlocked before it is
 * unlinked. NoteWriteFolder has to run before the write it covers, or a write killed midway can
 * leave its temporary in a folder the sweep does not know.
 */
#include "Leftovers.h"

#include "recording/WorkFile.h"
#include "win/files.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace leftovers {

namespace {

namespace fs = std::filesystem;

constexpr size_t kFoldersKept = 32;
constexpr size_t kRandomPart = 6; // the temporary's random end, as mkstemp makes it
constexpr const char* kFolderList = "write-folders";

std::string FolderList(const std::string& stateDir) {
    return stateDir + "/" + kFolderList;
}

std::vector<std::string> ReadFolders(const std::string& stateDir) {
    std::string bytes;
    std::vector<std::string> folders;
    if (!win::ReadWholeFile(FolderList(stateDir), bytes))
        return folders;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '/')
            folders.push_back(line);
    return folders;
}

bool EndsWithA3d(const std::string& name) {
    if (name.size() < 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".a3d";
}

// ".<target>.<six letters or digits>" where `target` passes `isPathFile`.
template <class Pred> bool IsTemporaryOf(const std::string& name, Pred isPathFile) {
    if (name.size() < kRandomPart + 3 || name[0] != '.' || name[name.size() - kRandomPart - 1] != '.')
        return false;
    for (size_t i = name.size() - kRandomPart; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    // For .walk.a3d.Xy12Ab, 16 characters long, this takes 8 from index 1 and tests walk.a3d.
    return isPathFile(name.substr(1, name.size() - kRandomPart - 2));
}

// A writer holds its temporary locked until it is renamed: one nobody holds was left behind.
void RemoveIfAbandoned(const fs::path& file) {
    // O_NONBLOCK keeps the open from waiting on a FIFO, and O_NOFOLLOW makes it fail on a symbolic
    // link.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st {};
    // Type and owner are read from the open descriptor, and the lock is tried last without
    // waiting: while a writer holds it, flock fails and the file stays.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(file.c_str());
    ::close(fd);
}

template <class Pred> void Sweep(const fs::path& folder, Pred isPathFile) {
    std::error_code ec;
    std::vector<fs::path> found;
    // Matches are gathered first, so nothing is deleted while the directory is being iterated. A
    // folder that cannot be opened gives an empty loop.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (IsTemporaryOf(e.path().filename().string(), isPathFile))
            found.push_back(e.path());
    for (const fs::path& f : found)
        RemoveIfAbandoned(f);
}

} // namespace

void NoteWriteFolder(const std::string& stateDir, const std::string& file) {
    std::error_code ec;
    const std::string folder = fs::absolute(fs::path(file).parent_path(), ec).lexically_normal().string();
    if (ec || folder.empty() || folder == stateDir)
        return;
    std::vector<std::string> folders = ReadFolders(stateDir);
    if (!folders.empty() && folders.back() == folder)
        return;
    // A folder already in the list moves to the end, so the cut below drops those unused for
    // longest: a 33rd folder pushes out the first.
    folders.erase(std::remove(folders.begin(), folders.end(), folder), folders.end());
    folders.push_back(folder);
    if (folders.size() > kFoldersKept)
        folders.erase(folders.begin(), folders.end() - kFoldersKept);
    std::string bytes;
    for (const std::string& f : folders)
        bytes += f + "\n";
    win::WriteFileAtomically(FolderList(stateDir), bytes, false);
}

void Remove(const std::string& stateDir) {
    // In the state folder two exact target names count; in the other folders a target ending in
    // .a3d does.
    Sweep(stateDir,
          [](const std::string& target) { return target == A3D_WORK_FILE || target == kFolderList; });
    Sweep(fs::path(stateDir) / RECOVERED_FOLDER, EndsWithA3d);
    for (const std::string& folder : ReadFolders(stateDir))
        Sweep(folder, EndsWithA3d);
}

} // namespace leftovers
