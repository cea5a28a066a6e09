#pragma once
// Profile (INI) files: sections in brackets and key=value lines under them.
//
// The bytes are the format of the work file and of .a3d files, so they are kept stable: a
// rewrite changes only the lines that were edited, every line we write ends in "\r\n", and
// reading accepts "\r\n" and "\n". Section and key names compare without regard to ASCII case;
// values are kept exactly as they stand after '=' (a trailing blank is part of the value).
// The first of duplicate sections or keys is the one read and written.
//
// A last line without a line end (a hand-edited file) is a line like any other; the next write
// adds its missing "\r\n" first, so an appended line stays a line of its own.

#include "ole/com.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace win {

class ProfileDocument {
public:
    // Never fails: lines that are neither a section nor a key are kept and ignored.
    static ProfileDocument Parse(std::string_view bytes);

    std::optional<std::string_view> Get(std::string_view section, std::string_view key) const;

    // What an edit did to the bytes: nothing, only added text at the very end, or anything else.
    enum class Change { None, Appended, Rewritten };
    // Replaces the first such key in place, or adds it at the end of its section (a new section
    // goes at the end of the file). On Appended, *appended receives the added bytes.
    Change Set(std::string_view section, std::string_view key, std::string_view value,
               std::string* appended = nullptr);
    Change Remove(std::string_view section, std::string_view key);
    Change RemoveSection(std::string_view section);

    std::string Serialize() const;

private:
    struct Line {
        std::string text;              // without its line end
        size_t eq = std::string::npos; // position of '=' for a key line
        bool crlf = true;
        bool ended = true;    // false only for a last line without its line end
        bool removed = false; // a removed key waiting for the next reindex (not written out)
    };
    struct Section {
        size_t header = 0;                            // line of "[name]"
        size_t last = 0;                              // last key line, or the header when it has none
        std::unordered_map<std::string, size_t> keys; // lower-case key -> first line
    };
    // Drops removed lines and rebuilds the index.
    void Reindex();
    // Gives an unterminated last line its line end; returns the bytes that adds ("" if none).
    std::string EndLastLine();
    const Section* Find(std::string_view section) const;

    std::vector<Line> m_lines;
    std::vector<Section> m_sections;
    std::unordered_map<std::string, size_t> m_sectionIndex; // lower-case name -> first section
    bool m_duplicateKeys = false; // a removed key may uncover a later one of the same name
    // The line of the last key read: a path is read in order, so the next key is usually on
    // the next line, and is found there without a look-up.
    mutable size_t m_lastRead = std::string::npos;
};

// The profile calls made on one file while a batch is open change only the cached document, and
// the file is replaced once, atomically, when the outermost batch ends: a long run of writes
// costs one rewrite, and a kill before that leaves the old file whole. Reads see the batch's
// writes, and so does any other writer of the file meanwhile. Batches of one file may nest.
class ProfileBatch {
public:
    explicit ProfileBatch(std::string fileName);
    ~ProfileBatch(); // commits what is still open
    ProfileBatch(const ProfileBatch&) = delete;
    ProfileBatch& operator=(const ProfileBatch&) = delete;

    // Writes the batch out (only the outermost batch writes); false when the file could not be
    // written, and then the next read takes the file as the disk holds it.
    bool Commit();

private:
    std::string m_file;
    bool m_open = false;
};

namespace testing {
// How many times a profile file has been read from disk and parsed (the cache's misses).
size_t ProfileParseCount();
// Forgets every cached file.
void ResetProfileCache();
} // namespace testing

} // namespace win

// The profile functions as the system calls them. Names and values travel as UTF-8.
//
// Copies at most size - 1 characters of the value (or of the default, "" when null) and a
// terminating zero into buffer; returns the number of characters copied.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                               DWORD size, const char* fileName);
// key null removes the section, value null removes the key. Creates a missing file. FALSE when
// the file cannot be written, or when a name or value would not stay one line (a line break,
// '=' in a key, ']' in a section name), or a key that is blank or begins with ';' or '[' (it
// would read back as a comment or a section): such text would change other entries of the file.
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);

inline DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                     char* buffer, DWORD size, const char* fileName) {
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, fileName);
}
inline BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                                      const char* fileName) {
    return WritePrivateProfileStringA(section, key, value, fileName);
}
