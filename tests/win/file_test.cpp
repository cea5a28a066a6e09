#include "readonly.h"
#include "testenv.h"
#include "win/files.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

std::string Dir(const std::string& name) {
    const std::string d = testenv::Root() + "/files-" + name;
    QDir().mkpath(QString::fromStdString(d));
    return d;
}

// Only the named files: a copy leaves no temporary behind.
QStringList Entries(const std::string& dir) {
    return QDir(QString::fromStdString(dir)).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(WindowsDirectory, IsTheStateFolderAndIsCreated) {
    const std::string state = testenv::Root() + "/XDG_STATE_HOME";
    QDir(QString::fromStdString(state + "/quorvel")).removeRecursively();
    EXPECT_EQ(win::GetWindowsDirectory(), state + "/quorvel");
    EXPECT_EQ(GetFileAttributesA((state + "/quorvel").c_str()), FILE_ATTRIBUTE_DIRECTORY);

    const std::string expected = state + "/quorvel";
    char buf[512];
    EXPECT_EQ(GetWindowsDirectoryA(buf, sizeof buf), expected.size());
    EXPECT_EQ(std::string(buf), expected);
    const UINT exact = static_cast<UINT>(expected.size() + 1);
    EXPECT_EQ(GetWindowsDirectoryA(buf, exact), expected.size());
    EXPECT_EQ(GetWindowsDirectoryA(buf, exact - 1), exact); // too small: the size it needs
}

TEST(WindowsDirectory, FallsBackToHomeWithoutState) {
    const std::string saved = std::getenv("XDG_STATE_HOME");
    const std::string home = Dir("home");
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_STATE_HOME", "relative/ignored", 1);
    EXPECT_EQ(win::GetWindowsDirectory(), home + "/.local/state/quorvel");
    EXPECT_EQ(GetFileAttributesA((home + "/.local/state/quorvel").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
}

TEST(FileFunctions, AttributesAndDelete) {
    const std::string d = Dir("attr");
    const std::string f = d + "/f.a3d";
    EXPECT_EQ(GetFileAttributesA(f.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(DeleteFileA(f.c_str()), FALSE);
    testenv::WriteFile(f, "x");
    EXPECT_EQ(GetFileAttributesA(f.c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(DeleteFileA(d.c_str()), FALSE); // never a folder
    EXPECT_EQ(DeleteFileA(f.c_str()), TRUE);
    EXPECT_EQ(GetFileAttributesA(f.c_str()), INVALID_FILE_ATTRIBUTES);
}

struct CopyCase {
    const char* name;
    bool targetExists;
    BOOL failIfExists;
    BOOL result;
    const char* targetAfter;
};

class CopyFileTable : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyFileTable, CopiesWholeOrLeavesTheTarget) {
    const CopyCase& c = GetParam();
    const std::string d = Dir(std::string("copy-") + c.name);
    const std::string from = d + "/a3dsave.tmp", to = d + "/walk.a3d";
    testenv::WriteFile(from, "[PathName]\r\nPN=new\r\n");
    if (c.targetExists)
        testenv::WriteFile(to, "old bytes");
    EXPECT_EQ(CopyFileA(from.c_str(), to.c_str(), c.failIfExists), c.result);
    EXPECT_EQ(testenv::ReadFile(to), c.targetAfter);
    EXPECT_EQ(Entries(d).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CopyFileTable,
    ::testing::Values(CopyCase{"new_target", false, TRUE, TRUE, "[PathName]\r\nPN=new\r\n"},
                      CopyCase{"fail_if_exists", true, TRUE, FALSE, "old bytes"},
                      CopyCase{"replace", true, FALSE, TRUE, "[PathName]\r\nPN=new\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileFunctions, FailedCopiesLeaveNothingBehind) {
    const std::string d = Dir("copyfail");
    const std::string from = d + "/src", to = d + "/dst";
    EXPECT_EQ(CopyFileA(from.c_str(), to.c_str(), FALSE), FALSE); // no source
    testenv::WriteFile(from, "data");
    EXPECT_EQ(CopyFileA(from.c_str(), (d + "/none/dst").c_str(), FALSE), FALSE); // no folder
    EXPECT_EQ(CopyFileA(d.c_str(), to.c_str(), FALSE), FALSE);                   // a folder is no file
    testenv::WriteFile(to, "kept");
    if (wintest::MakeReadOnly(d)) {
        EXPECT_EQ(CopyFileA(from.c_str(), to.c_str(), FALSE), FALSE);
        EXPECT_EQ(testenv::ReadFile(to), "kept");
        wintest::Restore(d);
    }
    EXPECT_EQ(Entries(d), (QStringList{"dst", "src"}));
}

TEST(FileFunctions, CopyKeepsTheReplacedFilesMode) {
    const std::string d = Dir("mode");
    const std::string from = d + "/src", to = d + "/dst";
    testenv::WriteFile(from, "data");
    testenv::WriteFile(to, "old");
    ::chmod(to.c_str(), 0600);
    ASSERT_EQ(CopyFileA(from.c_str(), to.c_str(), FALSE), TRUE);
    struct stat st {};
    ASSERT_EQ(::stat(to.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

} // namespace
