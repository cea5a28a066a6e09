// Nothing recorded is lost: the unsaved-path check every way out asks, and the work file an
// earlier session left with samples, kept under recovered/ before the start clears it.

#include "app/QuorvelDlg.h"
#include "Leftovers.h"
#include "recording/WorkFile.h"
#include "win/files.h"

#include "ui/prompt.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <sys/stat.h>
#include <tuple>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr size_t kRecoveredKept = 20;
constexpr size_t kStampLength = 19; // "2026-12-20_11-39-04"

// "<date-time>.a3d", or "<date-time>-<n>.a3d" when that second already has one: the stamp and
// the number, so that names order as they were made; nullopt for any other file.
std::optional<std::pair<std::string, long>> RecoveredOrder(const std::string& name) {
    if (name.size() < kStampLength + 4 || name.compare(name.size() - 4, 4, ".a3d") != 0)
        return std::nullopt;
    const std::string stem = name.substr(0, name.size() - 4);
    const std::string stamp = stem.substr(0, kStampLength);
    for (size_t i = 0; i < stamp.size(); ++i) {
        const bool digit = stamp[i] >= '0' && stamp[i] <= '9';
        const bool sep = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (sep ? digit : !digit)
            return std::nullopt;
    }
    long n = 0;
    if (stem.size() > kStampLength) {
        if (stem[kStampLength] != '-' || stem.size() == kStampLength + 1 || stem.size() > kStampLength + 7)
            return std::nullopt;
        for (size_t i = kStampLength + 1; i < stem.size(); ++i) {
            if (stem[i] < '0' || stem[i] > '9')
                return std::nullopt;
            n = n * 10 + (stem[i] - '0');
        }
    }
    return std::make_pair(stamp, n);
}

std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
    return text;
}

// Only the newest are kept; files of any other name are the user's and stay. Newest by when
// they were written (to the second, then by name): a stamp says only what the clock said, and
// after a clock or zone change an older file can carry a later one. The file just kept is
// never pruned.
void PruneRecovered(const fs::path& folder, const fs::path& justKept) {
    using Order = std::tuple<std::int64_t, std::string, long>;
    std::vector<std::pair<Order, fs::path>> found;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const auto order = RecoveredOrder(e.path().filename().string());
        struct stat st {};
        if (order && e.path() != justKept && ::lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
            found.emplace_back(Order{st.st_mtime, order->first, order->second}, e.path());
    }
    if (found.size() + 1 <= kRecoveredKept)
        return;
    std::sort(found.begin(), found.end());
    const size_t surplus = found.size() + 1 - kRecoveredKept;
    for (size_t i = 0; i < surplus; ++i)
        fs::remove(found[i].second, ec);
}

} // namespace

bool CQuorvelDlg::PathIsUnsaved() const {
    const std::string work = WorkFilePath();
    if (ReadSample(work, 0).empty())
        return false;
    std::string bytes;
    if (!win::ReadWholeFile(work, bytes))
        return false;
    for (const std::string& kept : {m_strSavedPath, static_cast<const std::string&>(m_strA3dPath)}) {
        std::string other;
        if (!kept.empty() && win::ReadWholeFile(kept, other) && other == bytes)
            return false;
    }
    return true;
}

bool CQuorvelDlg::KeepRecoveredPath() {
    // The start's clean-up comes first: what a save or write-back killed mid-way left behind.
    leftovers::Remove(static_cast<const std::string&>(m_szWindowsDir));
    const std::string work = WorkFilePath();
    if (ReadSample(work, 0).empty())
        return true;
    const fs::path folder =
        fs::path(static_cast<const std::string&>(m_szWindowsDir)) / leftovers::RECOVERED_FOLDER;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string stamp = Stamp();
    std::string target = (folder / (stamp + ".a3d")).string();
    bool kept = false;
    // Never over an earlier one: a second start within the same second gets a number.
    for (int n = 2; n < 100 && !kept; ++n) {
        kept = win::CopyFile(work, target, true);
        if (!kept && win::FileExists(target))
            target = (folder / (stamp + "-" + std::to_string(n) + ".a3d")).string();
        else if (!kept)
            break;
    }
    if (!kept) {
        AfxMessageBox(
            tr("The path of an earlier session could not be kept in %1; it stays in %2 until the next "
               "recording.")
                .arg(QString::fromStdString(folder.string()), QString::fromStdString(work))
                .toStdString(),
            MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    PruneRecovered(folder, target);
    AfxMessageBox(tr("The path of an earlier session was not saved. It has been kept as %1.")
                      .arg(QString::fromStdString(target))
                      .toStdString(),
                  MB_OK | MB_ICONINFORMATION);
    return true;
}
