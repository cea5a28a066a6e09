/*
 * Reads and writes the samples of a path file, one key per sample. ReadSample, WriteSample and
 * RemoveSample each handle a single key through the profile calls, while ReadPathFile loads the
 * file once and parses it in memory. Both ways build keys with SampleKey, so they agree on where a
 * sample is. The path ends at the first missing or empty key, so samples must be numbered without
 * gaps.
 */
#include "recording/WorkFile.h"

#include "win/profile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string SampleKey(int index) {
    // "REC%02d", without the formatter: a long path asks for tens of thousands of keys at once.
    if (index >= 0 && index < 10)
        return std::string("REC0") + char('0' + index);
    return "REC" + std::to_string(index);
}

std::string FormatSample(int x, int y, int z) {
    // Room enough for any ints: three of at most 11 characters, three blanks and the terminator
    // make 37.
    char value[48];
    std::snprintf(value, sizeof value, "%03d %03d %03d ", x, y, z);
    return value;
}

namespace {

// Like atoi, but a number too large for an int stops at the int's limit instead of wrapping.
int LeadingInteger(std::string_view field) {
    size_t i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        negative = field[i++] == '-';
    long long value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10 + (field[i] - '0');
        // Held at 2147483648, one above INT_MAX, so that INT_MIN can still be reached after
        // negation and more digits cannot overflow the long long.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    value = negative ? -value : value;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

} // namespace

PathSample ParseSample(std::string_view text) {
    // A field without digits still takes its place: "7 x 9" gives 7, 0, 9.
    int fields[3] = {0, 0, 0};
    int n = 0;
    size_t pos = 0;
    while (n < 3) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        if (pos >= text.size())
            break;
        size_t end = text.find(' ', pos);
        if (end == std::string_view::npos)
            end = text.size();
        fields[n++] = LeadingInteger(text.substr(pos, end - pos));
        pos = end;
    }
    return {fields[0], fields[1], fields[2]};
}

std::string ReadSample(const std::string& file, int index) {
    char value[A3D_VALUE_BUFFER];
    const DWORD n = GetPrivateProfileStringA(A3D_SECTION_POSITIONS, SampleKey(index).c_str(), "", value,
                                             sizeof value, file.c_str());
    return std::string(value, n);
}

bool WriteSample(const std::string& file, int index, std::string_view value) {
    return WritePrivateProfileStringA(A3D_SECTION_POSITIONS, SampleKey(index).c_str(),
                                      std::string(value).c_str(), file.c_str()) != FALSE;
}

bool RemoveSample(const std::string& file, int index) {
    // A null value deletes the key. Later keys are not renumbered, so removing one from the middle
    // ends the path there for ReadPathFile.
    return WritePrivateProfileStringA(A3D_SECTION_POSITIONS, SampleKey(index).c_str(), nullptr,
                                      file.c_str()) != FALSE;
}

namespace {

// The file whole, or the reason it cannot be had. Only a regular file: a FIFO or a device has no
// end, and opening a FIFO would wait for a writer.
PathProblem ReadRegularFile(const std::string& file, std::string& bytes, int* error) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (error)
            *error = errno;
        return PathProblem::Unreadable;
    }
    struct stat st {};
    // Checked on the open descriptor, so the file tested is the one read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return PathProblem::NotAFile;
    }
    bytes.assign(size_t(st.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (error)
                *error = errno;
            close(fd);
            return PathProblem::Unreadable;
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    // If the file shrank after fstat, the unread zero bytes are cut off; bytes added since then
    // are not read.
    bytes.resize(done);
    close(fd);
    return PathProblem::None;
}

} // namespace

PathProblem ReadPathFile(const std::string& file, PathFile& path, int* error) {
    path = {};
    std::string bytes;
    if (const PathProblem p = ReadRegularFile(file, bytes, error); p != PathProblem::None)
        return p;
    const win::ProfileDocument doc = win::ProfileDocument::Parse(bytes);
    for (int i = 0;; ++i) {
        const auto value = doc.Get(A3D_SECTION_POSITIONS, SampleKey(i));
        if (!value || value->empty())
            break;
        // Cut to 254 characters, the most ReadSample's buffer can return, and parsed only after
        // the cut, so text and numbers match.
        path.values.emplace_back(value->substr(0, A3D_VALUE_BUFFER - 1));
        path.samples.push_back(ParseSample(path.values.back()));
    }
    const auto sound = doc.Get(A3D_SECTION_PATHNAME, A3D_KEY_PATHNAME);
    // The samples are already in place here, so a caller that brings its own sound can still use
    // them.
    if (!sound)
        return PathProblem::NoSound;
    path.namesSound = true;
    path.sound = std::string(sound->substr(0, A3D_PATH_BUFFER - 1));
    return path.samples.empty() ? PathProblem::NoSamples : PathProblem::None;
}
