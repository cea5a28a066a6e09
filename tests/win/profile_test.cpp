#include "readonly.h"
#include "testenv.h"
#include "win/files.h"
#include "win/profile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace {

std::string Dir(const std::string& name) {
    const std::string d = testenv::Root() + "/win-" + name;
    testenv::WriteFile(d + "/.keep", "");
    return d;
}

std::string Read(const std::string& file, const char* section, const char* key, const char* def = "<none>",
                 DWORD size = 256) {
    std::vector<char> buf(size + 1, '#');
    const DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, file.c_str());
    EXPECT_EQ(n, std::strlen(buf.data()));
    return std::string(buf.data(), n);
}

struct Write {
    const char* section;
    const char* key;
    const char* value;
};
struct Lookup {
    const char* section;
    const char* key;
    std::string expected;
};
struct ProfileCase {
    const char* name;
    std::optional<std::string> before; // nullopt: no file
    std::vector<Write> writes;
    std::string after;
    std::vector<Lookup> reads;
};

class ProfileSemantics : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileSemantics, WritesTheseBytesAndReadsTheseValues) {
    const ProfileCase& c = GetParam();
    const std::string file = Dir("semantics") + "/" + c.name + ".ini";
    if (c.before)
        testenv::WriteFile(file, *c.before);
    for (const Write& w : c.writes)
        EXPECT_EQ(WritePrivateProfileStringA(w.section, w.key, w.value, file.c_str()), TRUE) << w.key;
    EXPECT_EQ(testenv::ReadFile(file), c.after);
    for (const Lookup& r : c.reads)
        EXPECT_EQ(Read(file, r.section, r.key), r.expected) << r.section << "/" << r.key;
    // What the cache answers is what a fresh parse of the bytes answers.
    win::testing::ResetProfileCache();
    for (const Lookup& r : c.reads)
        EXPECT_EQ(Read(file, r.section, r.key), r.expected) << "after reload " << r.key;
}

// The same writes in one batch: the disk keeps the old bytes until the end, reads see the new
// values meanwhile, and the end leaves exactly the bytes of the writes made one by one.
TEST_P(ProfileSemantics, BatchedWritesGiveTheSameBytesAtTheEnd) {
    const ProfileCase& c = GetParam();
    const std::string file = Dir("batched") + "/" + c.name + ".ini";
    if (c.before)
        testenv::WriteFile(file, *c.before);
    {
        win::ProfileBatch batch(file);
        for (const Write& w : c.writes)
            EXPECT_EQ(WritePrivateProfileStringA(w.section, w.key, w.value, file.c_str()), TRUE) << w.key;
        for (const Lookup& r : c.reads)
            EXPECT_EQ(Read(file, r.section, r.key), r.expected) << "inside " << r.key;
        if (c.before)
            EXPECT_EQ(testenv::ReadFile(file), *c.before);
        else
            EXPECT_FALSE(win::FileExists(file));
    }
    EXPECT_EQ(testenv::ReadFile(file), c.after);
    win::testing::ResetProfileCache();
    for (const Lookup& r : c.reads)
        EXPECT_EQ(Read(file, r.section, r.key), r.expected) << "after reload " << r.key;
}

const std::string kWork =
    "[PathName]\r\nPN=/snd/a.wav\r\n[A3dRecPos]\r\nREC00=-05 012 060 \r\nREC01=000 000 000 \r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, ProfileSemantics,
    ::testing::Values(
        ProfileCase{"create_missing_file",
                    std::nullopt,
                    {{"PathName", "PN", "/snd/a.wav"}, {"A3dRecPos", "REC00", "-05 012 060 "}},
                    "[PathName]\r\nPN=/snd/a.wav\r\n[A3dRecPos]\r\nREC00=-05 012 060 \r\n",
                    {{"A3dRecPos", "REC00", "-05 012 060 "}, {"PathName", "PN", "/snd/a.wav"}}},
        ProfileCase{"new_key_goes_to_end_of_its_section",
                    kWork,
                    {{"PathName", "Extra", "1"}},
                    "[PathName]\r\nPN=/snd/a.wav\r\nExtra=1\r\n[A3dRecPos]\r\nREC00=-05 012 060 \r\n"
                    "REC01=000 000 000 \r\n",
                    {{"pathname", "extra", "1"}, {"A3dRecPos", "REC01", "000 000 000 "}}},
        ProfileCase{
            "replace_in_place_any_case",
            kWork,
            {{"a3drecpos", "rec00", "001 002 003 "}},
            "[PathName]\r\nPN=/snd/a.wav\r\n[A3dRecPos]\r\nREC00=001 002 003 \r\nREC01=000 000 000 \r\n",
            {{"A3DRECPOS", "Rec00", "001 002 003 "}}},
        ProfileCase{"null_value_removes_key",
                    kWork,
                    {{"A3dRecPos", "REC00", nullptr}, {"A3dRecPos", "REC77", nullptr}},
                    "[PathName]\r\nPN=/snd/a.wav\r\n[A3dRecPos]\r\nREC01=000 000 000 \r\n",
                    {{"A3dRecPos", "REC00", "<none>"}, {"A3dRecPos", "REC01", "000 000 000 "}}},
        ProfileCase{"null_key_removes_section",
                    kWork,
                    {{"PathName", nullptr, nullptr}},
                    "[A3dRecPos]\r\nREC00=-05 012 060 \r\nREC01=000 000 000 \r\n",
                    {{"PathName", "PN", "<none>"}}},
        ProfileCase{"lf_lines_read_and_keep_their_ends",
                    "[A]\nx=1\ny=2\n",
                    {{"A", "x", "5"}, {"A", "z", "3"}},
                    "[A]\nx=5\ny=2\nz=3\r\n",
                    {{"A", "y", "2"}, {"A", "z", "3"}}},
        ProfileCase{"first_duplicate_wins",
                    "[A]\r\nk=first\r\nk=second\r\n[a]\r\nk=other\r\nj=hidden\r\n",
                    {{"A", "K", "new"}},
                    "[A]\r\nk=new\r\nk=second\r\n[a]\r\nk=other\r\nj=hidden\r\n",
                    {{"A", "k", "new"}, {"A", "j", "<none>"}}},
        ProfileCase{"blanks_comments_and_text_before_sections",
                    "loose=1\r\n; note=2\r\n[ A ]\r\n key =v \r\n\r\n",
                    {{"A", "w", "x"}},
                    "loose=1\r\n; note=2\r\n[ A ]\r\n key =v \r\nw=x\r\n\r\n",
                    {{"A", "key", "v "}, {"A", "loose", "<none>"}, {"A", "; note", "<none>"}}},
        // A hand-edited file whose last line has no line end: that line is read, and a write
        // gives it its line end before anything is added after it.
        ProfileCase{"unended_last_line_survives_an_append",
                    "[A3dRecPos]\r\nREC00=001 001 001 \r\nREC01=002 002 002 ",
                    {{"A3dRecPos", "REC02", "003 003 003 "}},
                    "[A3dRecPos]\r\nREC00=001 001 001 \r\nREC01=002 002 002 \r\nREC02=003 003 003 \r\n",
                    {{"A3dRecPos", "REC01", "002 002 002 "}, {"A3dRecPos", "REC02", "003 003 003 "}}},
        ProfileCase{"unended_last_line_survives_a_rewrite",
                    "[PathName]\nPN=/snd/a.wav\n[A3dRecPos]\nREC00=001 001 001 ",
                    {{"PathName", "PN", "/snd/b.wav"}},
                    "[PathName]\nPN=/snd/b.wav\n[A3dRecPos]\nREC00=001 001 001 \r\n",
                    {{"A3dRecPos", "REC00", "001 001 001 "}}},
        ProfileCase{"unended_last_line_replaced_in_place",
                    "[A3dRecPos]\r\nREC00=001 001 001 \r\nREC01=00",
                    {{"A3dRecPos", "REC01", "002 002 002 "}},
                    "[A3dRecPos]\r\nREC00=001 001 001 \r\nREC01=002 002 002 \r\n",
                    {{"A3dRecPos", "REC00", "001 001 001 "}}},
        ProfileCase{"unended_last_line_before_a_new_section",
                    "[PathName]\r\nPN=/snd/a.wav",
                    {{"A3dRecPos", "REC00", "001 001 001 "}},
                    "[PathName]\r\nPN=/snd/a.wav\r\n[A3dRecPos]\r\nREC00=001 001 001 \r\n",
                    {{"PathName", "PN", "/snd/a.wav"}}},
        ProfileCase{"unended_last_line_ending_in_cr",
                    "[A3dRecPos]\r\nREC00=001 001 001 \r",
                    {{"A3dRecPos", "REC01", "002 002 002 "}},
                    "[A3dRecPos]\r\nREC00=001 001 001 \r\nREC01=002 002 002 \r\n",
                    {{"A3dRecPos", "REC00", "001 001 001 "}}},
        ProfileCase{"unended_last_line_survives_removing_another_key",
                    "[A3dRecPos]\r\nREC00=001 001 001 \r\nREC01=002 002 002 ",
                    {{"A3dRecPos", "REC00", nullptr}},
                    "[A3dRecPos]\r\nREC01=002 002 002 \r\n",
                    {{"A3dRecPos", "REC01", "002 002 002 "}}},
        ProfileCase{"removing_a_duplicate_uncovers_the_next",
                    "[A]\r\nk=first\r\nk=second\r\n",
                    {{"A", "k", nullptr}},
                    "[A]\r\nk=second\r\n",
                    {{"A", "k", "second"}}},
        ProfileCase{"removed_keys_leave_no_trace_where_keys_are_added",
                    "[A]\r\na=1\r\nb=2\r\nc=3\r\n[B]\r\nx=1\r\n",
                    {{"A", "c", nullptr},
                     {"A", "b", nullptr},
                     {"A", "d", "4"},
                     {"A", "b", "5"},
                     {"B", "x", nullptr},
                     {"B", "y", "6"}},
                    "[A]\r\na=1\r\nd=4\r\nb=5\r\n[B]\r\ny=6\r\n",
                    {{"A", "b", "5"}, {"A", "c", "<none>"}, {"B", "x", "<none>"}}},
        ProfileCase{"removed_unended_last_line_leaves_its_neighbour_ended",
                    "[A3dRecPos]\r\nREC00=001 001 001 \r\nREC01=002 002 002 ",
                    {{"A3dRecPos", "REC01", nullptr}, {"A3dRecPos", "REC02", "003 003 003 "}},
                    "[A3dRecPos]\r\nREC00=001 001 001 \r\nREC02=003 003 003 \r\n",
                    {{"A3dRecPos", "REC01", "<none>"}, {"A3dRecPos", "REC02", "003 003 003 "}}},
        ProfileCase{"empty_value_is_kept",
                    std::nullopt,
                    {{"PathName", "PN", ""}},
                    "[PathName]\r\nPN=\r\n",
                    {{"PathName", "PN", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileRead, UnendedLastLineIsALineAndStaysAsItIsUntilAWrite) {
    const std::string file = Dir("unended") + "/t.ini";
    const std::string bytes = "[A3dRecPos]\r\nREC00=001 001 001 \r\nREC01=002 0";
    testenv::WriteFile(file, bytes);
    EXPECT_EQ(Read(file, "A3dRecPos", "REC00"), "001 001 001 ");
    EXPECT_EQ(Read(file, "A3dRecPos", "REC01", ""), "002 0");
    // A write that changes nothing leaves the file's bytes alone.
    ASSERT_EQ(WritePrivateProfileStringA("A3dRecPos", "REC01", "002 0", file.c_str()), TRUE);
    EXPECT_EQ(testenv::ReadFile(file), bytes);
    EXPECT_EQ(win::ProfileDocument::Parse(bytes).Serialize(), bytes);
    // The document on its own gives the line its end just as the file functions do.
    win::ProfileDocument doc = win::ProfileDocument::Parse(bytes);
    EXPECT_EQ(doc.Set("A3dRecPos", "REC02", "003 003 003 "), win::ProfileDocument::Change::Appended);
    EXPECT_EQ(doc.Serialize(), bytes + "\r\nREC02=003 003 003 \r\n");
}

TEST(ProfileRead, BufferAndDefaults) {
    const std::string file = Dir("buffer") + "/b.ini";
    testenv::WriteFile(file, "[S]\r\nk=abcdef\r\n");
    EXPECT_EQ(Read(file, "S", "k", "", 4), "abc");
    EXPECT_EQ(Read(file, "S", "k", "", 7), "abcdef");
    EXPECT_EQ(Read(file, "S", "k", "", 1), "");
    EXPECT_EQ(Read(file, "S", "missing", "fallback", 5), "fall");
    EXPECT_EQ(Read(file, "S", "missing", nullptr), "");
    EXPECT_EQ(Read(file + ".absent", "S", "k", "dflt"), "dflt");
    char one = 'x';
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", &one, 0, file.c_str()), 0u);
    EXPECT_EQ(one, 'x');
}

TEST(ProfileWrite, RefusesTextThatWouldBreakLines) {
    const std::string file = Dir("inject") + "/i.ini";
    testenv::WriteFile(file, "[PathName]\r\nPN=a\r\n");
    EXPECT_EQ(WritePrivateProfileStringA("PathName", "PN", "/x\r\n[A3dRecPos]\r\nREC00=1", file.c_str()),
              FALSE);
    EXPECT_EQ(WritePrivateProfileStringA("PathName", "P=N", "1", file.c_str()), FALSE);
    EXPECT_EQ(WritePrivateProfileStringA("Path]Name", "PN", "1", file.c_str()), FALSE);
    EXPECT_EQ(testenv::ReadFile(file), "[PathName]\r\nPN=a\r\n");
}

TEST(ProfileCache, UnchangedFileIsParsedOnce) {
    const std::string file = Dir("cache") + "/c.ini";
    testenv::WriteFile(file, kWork);
    const size_t before = win::testing::ProfileParseCount();
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(Read(file, "A3dRecPos", "REC01"), "000 000 000 ");
    EXPECT_EQ(win::testing::ProfileParseCount(), before + 1);

    // Our own writes, appends and rewrites alike, keep the cache current without a re-read.
    char key[16];
    for (int i = 2; i < 200; ++i) {
        std::snprintf(key, sizeof key, "REC%02d", i);
        ASSERT_EQ(WritePrivateProfileStringA("A3dRecPos", key, "001 002 003 ", file.c_str()), TRUE);
    }
    ASSERT_EQ(WritePrivateProfileStringA("A3dRecPos", "REC00", "009 009 009 ", file.c_str()), TRUE);
    EXPECT_EQ(Read(file, "A3dRecPos", "REC199"), "001 002 003 ");
    EXPECT_EQ(Read(file, "A3dRecPos", "REC00"), "009 009 009 ");
    EXPECT_EQ(win::testing::ProfileParseCount(), before + 1);

    // Another writer replacing the file is noticed.
    testenv::WriteFile(file + ".new", "[A3dRecPos]\r\nREC00=007 007 007 \r\n");
    ASSERT_EQ(std::rename((file + ".new").c_str(), file.c_str()), 0);
    EXPECT_EQ(Read(file, "A3dRecPos", "REC00"), "007 007 007 ");
    EXPECT_EQ(Read(file, "A3dRecPos", "REC01"), "<none>");
    EXPECT_EQ(win::testing::ProfileParseCount(), before + 2);

    // And so is one that appends in place behind our back.
    {
        std::FILE* f = std::fopen(file.c_str(), "ab");
        std::fputs("REC01=008 008 008 \r\n", f);
        std::fclose(f);
    }
    EXPECT_EQ(Read(file, "A3dRecPos", "REC01"), "008 008 008 ");
    EXPECT_EQ(win::testing::ProfileParseCount(), before + 3);
}

// A reader that opens the file at any moment sees a whole earlier or later state, never a mix.
TEST(ProfileAtomicity, ReaderNeverSeesATornFile) {
    const std::string file = Dir("atomic") + "/a.ini";
    std::string big(4000, 'x');
    std::string other(9000, 'y');
    ASSERT_EQ(WritePrivateProfileStringA("S", "k", big.c_str(), file.c_str()), TRUE);
    const std::string stateA = "[S]\r\nk=" + big + "\r\n";
    const std::string stateB = "[S]\r\nk=" + other + "\r\n";

    std::atomic<bool> done{false};
    std::atomic<int> bad{0}, seen{0};
    std::thread reader([&] {
        while (!done) {
            const std::string bytes = testenv::ReadFile(file);
            if (bytes != stateA && bytes != stateB)
                ++bad;
            ++seen;
        }
    });
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(WritePrivateProfileStringA("S", "k", (i % 2 ? big : other).c_str(), file.c_str()), TRUE);
    done = true;
    reader.join();
    EXPECT_EQ(bad, 0);
    EXPECT_GT(seen, 0);
}

// A reader that opens the file while lines are appended sees a prefix of the final file whose
// every earlier line is intact.
TEST(ProfileAtomicity, AppendsKeepEveryEarlierLineWhole) {
    const std::string file = Dir("append") + "/a.ini";
    ASSERT_EQ(WritePrivateProfileStringA("PathName", "PN", "/snd/a.wav", file.c_str()), TRUE);
    std::string final = "[PathName]\r\nPN=/snd/a.wav\r\n[A3dRecPos]\r\n";
    char key[16], value[16];
    for (int i = 0; i < 2000; ++i) {
        std::snprintf(key, sizeof key, "REC%02d", i);
        std::snprintf(value, sizeof value, "%03d %03d %03d ", i % 60, -(i % 60), i % 7);
        final += std::string(key) + "=" + value + "\r\n";
    }
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!done) {
            const std::string bytes = testenv::ReadFile(file);
            if (final.compare(0, bytes.size(), bytes) != 0 ||
                win::ProfileDocument::Parse(bytes).Serialize() != bytes)
                ++bad;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        std::snprintf(key, sizeof key, "REC%02d", i);
        std::snprintf(value, sizeof value, "%03d %03d %03d ", i % 60, -(i % 60), i % 7);
        ASSERT_EQ(WritePrivateProfileStringA("A3dRecPos", key, value, file.c_str()), TRUE);
    }
    done = true;
    reader.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(testenv::ReadFile(file), final);
}

// Only the outermost batch writes, once; a write between batches goes to disk at once again.
TEST(ProfileBatch, NestedBatchesWriteOnceAtTheOutermostEnd) {
    const std::string file = Dir("nested") + "/n.ini";
    testenv::WriteFile(file, "[A]\r\nk=0\r\n");
    win::ProfileBatch outer(file);
    {
        win::ProfileBatch inner(file);
        EXPECT_EQ(WritePrivateProfileStringA("A", "k", "1", file.c_str()), TRUE);
        EXPECT_TRUE(inner.Commit());
    }
    EXPECT_EQ(testenv::ReadFile(file), "[A]\r\nk=0\r\n");
    EXPECT_EQ(Read(file, "A", "k"), "1");
    EXPECT_TRUE(outer.Commit());
    EXPECT_EQ(testenv::ReadFile(file), "[A]\r\nk=1\r\n");
    EXPECT_TRUE(outer.Commit()); // a second end writes nothing
    EXPECT_EQ(WritePrivateProfileStringA("A", "j", "2", file.c_str()), TRUE);
    EXPECT_EQ(testenv::ReadFile(file), "[A]\r\nk=1\r\nj=2\r\n");
}

// A batch that cannot be written says so, keeps the old file, and forgets its writes.
TEST(ProfileBatch, FailedEndKeepsTheOldFileAndForgetsTheWrites) {
    const std::string dir = Dir("batch-fail");
    const std::string file = dir + "/w.ini";
    testenv::WriteFile(file, "[A3dRecPos]\r\nREC00=001 001 001 \r\n");
    win::ProfileBatch batch(file);
    if (!wintest::MakeReadOnly(dir))
        GTEST_SKIP() << "this system cannot make a folder read-only";
    EXPECT_EQ(WritePrivateProfileStringA("A3dRecPos", "REC00", "002 002 002 ", file.c_str()), TRUE);
    EXPECT_EQ(WritePrivateProfileStringA("A3dRecPos", "REC01", "003 003 003 ", file.c_str()), TRUE);
    EXPECT_FALSE(batch.Commit());
    EXPECT_EQ(testenv::ReadFile(file), "[A3dRecPos]\r\nREC00=001 001 001 \r\n");
    EXPECT_EQ(Read(file, "A3dRecPos", "REC00"), "001 001 001 ");
    EXPECT_EQ(Read(file, "A3dRecPos", "REC01"), "<none>");
    wintest::Restore(dir);
}

struct FailCase {
    const char* name;
    std::string (*setup)(const std::string& dir); // returns the file to write; "" skips
};

class ProfileWriteFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(ProfileWriteFailure, ReportsFalseAndKeepsWhatWasThere) {
    const std::string dir = Dir(std::string("fail-") + GetParam().name);
    const std::string file = GetParam().setup(dir);
    if (file.empty())
        GTEST_SKIP() << "this system cannot make a folder read-only";
    const std::string before = testenv::ReadFile(file);
    EXPECT_EQ(WritePrivateProfileStringA("A3dRecPos", "REC05", "001 001 001 ", file.c_str()), FALSE);
    EXPECT_EQ(WritePrivateProfileStringA("PathName", "PN", "/other.wav", file.c_str()), FALSE);
    EXPECT_EQ(testenv::ReadFile(file), before);
    // A failed write is not remembered as if it had happened.
    EXPECT_EQ(Read(file, "A3dRecPos", "REC05", ""), "");
    wintest::Restore(dir);
    wintest::Restore(file);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProfileWriteFailure,
    ::testing::Values(FailCase{"missing_folder", [](const std::string& d) { return d + "/gone/w.ini"; }},
                      FailCase{"folder_is_a_file",
                               [](const std::string& d) {
                                   testenv::WriteFile(d + "/plain", "x");
                                   return d + "/plain/w.ini";
                               }},
                      FailCase{"read_only_folder_new_file",
                               [](const std::string& d) -> std::string {
                                   return wintest::MakeReadOnly(d) ? d + "/w.ini" : "";
                               }},
                      FailCase{"read_only_folder_and_file",
                               [](const std::string& d) -> std::string {
                                   const std::string f = d + "/w.ini";
                                   testenv::WriteFile(f, "[PathName]\r\nPN=/a.wav\r\n[A3dRecPos]\r\n");
                                   Read(f, "A3dRecPos", "REC00"); // cached before it turns read-only
                                   return wintest::MakeReadOnly(f) && wintest::MakeReadOnly(d) ? f : "";
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
