// The profile reader and writer: a file of arbitrary bytes, one read, one write and the file
// read back. Parsing and printing are stable, a write lands exactly where it says and changes
// no other entry, and the functions over the file agree with the document they stand on.

#include "check.h"
#include "scratch.h"
#include "win/files.h"
#include "win/profile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace {

std::string Name(FuzzedDataProvider& in, size_t max) {
    std::string s = in.ConsumeRandomLengthString(max);
    return s.substr(0, s.find('\0')); // the functions take C strings
}

std::string Folded(std::string s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.back()))
        s.pop_back();
    s.erase(0, std::min(s.size(), s.find_first_not_of(" \t")));
    for (char& c : s)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return s;
}

std::optional<std::string> Owned(std::optional<std::string_view> v) {
    return v ? std::optional<std::string>(*v) : std::nullopt;
}

const std::string& FilePath() {
    static const std::string path = ScratchFolder() + "/work.ini";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string section = Name(in, 40), key = Name(in, 40), value = Name(in, 300);
    const std::string otherSection = Name(in, 40), otherKey = Name(in, 40);
    const DWORD bufferSize = in.ConsumeIntegralInRange<DWORD>(1, 400);
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    // Parsing what was printed prints the same bytes and reads the same values.
    win::ProfileDocument doc = win::ProfileDocument::Parse(bytes);
    const std::string printed = doc.Serialize();
    const win::ProfileDocument reparsed = win::ProfileDocument::Parse(printed);
    FUZZ_CHECK(reparsed.Serialize() == printed);
    FUZZ_CHECK(reparsed.Get(section, key) == doc.Get(section, key));

    // The read through the file: the value, or "", cut to the buffer less its terminator.
    const std::string& path = FilePath();
    FUZZ_CHECK(win::WriteFileAtomically(path, bytes));
    std::string buffer(bufferSize, '\x7f');
    const std::string expected = std::string(doc.Get(section, key).value_or("")).substr(0, bufferSize - 1);
    const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), nullptr, buffer.data(), bufferSize,
                                             path.c_str());
    FUZZ_CHECK(n == expected.size() && buffer.compare(0, n, expected) == 0 && buffer[n] == '\0');

    // The write: a refused one leaves the file as it was; an accepted one is read back.
    const std::optional<std::string> otherBefore = Owned(doc.Get(otherSection, otherKey));
    const BOOL wrote = WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str());
    std::string after;
    FUZZ_CHECK(win::ReadWholeFile(path, after));
    if (!wrote) {
        FUZZ_CHECK(after == bytes);
        return 0;
    }
    const win::ProfileDocument written = win::ProfileDocument::Parse(after);
    FUZZ_CHECK(written.Get(section, key) == value);
    const bool same = Folded(section) == Folded(otherSection) && Folded(key) == Folded(otherKey);
    if (!same)
        FUZZ_CHECK(Owned(written.Get(otherSection, otherKey)) == otherBefore);
    // The in-memory edit and the file agree byte for byte.
    if (doc.Set(section, key, value) != win::ProfileDocument::Change::None)
        FUZZ_CHECK(doc.Serialize() == after);
    else
        FUZZ_CHECK(after == bytes);
    // And the cached read sees the write.
    const std::string cut = value.substr(0, bufferSize - 1);
    FUZZ_CHECK(GetPrivateProfileStringA(section.c_str(), key.c_str(), nullptr, buffer.data(), bufferSize,
                                        path.c_str()) == cut.size() &&
               buffer.compare(0, cut.size(), cut) == 0);
    return 0;
}
