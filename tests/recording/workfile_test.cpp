#include "recording/WorkFile.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>

namespace {

TEST(WorkFileFormat, KeysWidenAndValuesKeepTheirWidth) {
    const std::pair<int, const char*> keys[] = {
        {0, "REC00"}, {5, "REC05"}, {99, "REC99"}, {100, "REC100"}, {101, "REC101"}};
    for (const auto& [index, key] : keys)
        EXPECT_EQ(SampleKey(index), key);
    EXPECT_EQ(FormatSample(-5, 12, 60), "-05 012 060 ");
    EXPECT_EQ(FormatSample(100, -60, 0), "100 -60 000 ");
}

struct ParseCase {
    const char* name;
    const char* text;
    PathSample expected;
};

class SampleParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SampleParsing, MissingOrUnreadableNumbersAreZero) {
    EXPECT_EQ(ParseSample(GetParam().text), GetParam().expected) << "\"" << GetParam().text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SampleParsing,
    ::testing::Values(ParseCase{"as_written", "-05 012 060 ", {-5, 12, 60}},
                      ParseCase{"signs", "+7 -0 -60", {7, 0, -60}},
                      ParseCase{"extra_blanks", "  3   4  5  ", {3, 4, 5}},
                      ParseCase{"two_numbers", "1 2", {1, 2, 0}}, ParseCase{"empty", "", {0, 0, 0}},
                      ParseCase{"letters_first", "abc 5 6", {0, 5, 6}},
                      ParseCase{"letters_after_digits", "12abc x9 - 8", {12, 0, 0}},
                      ParseCase{"four_numbers", "1 2 3 4", {1, 2, 3}},
                      ParseCase{"out_of_range", "99999999999 -99999999999 0", {INT_MAX, INT_MIN, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A path longer than 100 samples, written and read the way the timer ticks do.
TEST(WorkFileFormat, LongPathRoundTripsAndEndsAtTheFirstMissingIndex) {
    const std::string file = testenv::Root() + "/format/a3dsave.tmp";
    testenv::WriteFile(file, "[PathName]\r\nPN=/snd/walk.wav\r\n");
    for (int i = 0; i < 102; ++i)
        ASSERT_TRUE(WriteSample(file, i, FormatSample(i - 60, -i % 61, i % 7)));
    const std::string bytes = testenv::ReadFile(file);
    EXPECT_NE(bytes.find("\r\nREC99=039 -38 001 \r\nREC100=040 -39 002 \r\nREC101=041 -40 003 \r\n"),
              std::string::npos);
    for (int i = 0; i < 102; ++i)
        ASSERT_EQ(ParseSample(ReadSample(file, i)), (PathSample{i - 60, -i % 61, i % 7})) << i;
    EXPECT_EQ(ReadSample(file, 102), "");
}

// The one reader: what the window's profile reads take, with the sound whole below 4096 bytes.
TEST(PathFileReader, ReadsTheSoundWholeAndTheSamplesToTheFirstGap) {
    const std::string file = testenv::Root() + "/format/read.a3d";
    const std::string sound = "/snd/" + std::string(5000, 'w');
    testenv::WriteFile(file, "[PathName]\r\nPN=" + sound.substr(0, 300) +
                                 "\r\n[A3dRecPos]\r\nREC00=001 -02 003 \r\nREC01=-99999999999 000 000\r\n"
                                 "REC02=\r\nREC03=004 005 006 \r\n");
    PathFile path;
    EXPECT_EQ(ReadPathFile(file, path), PathProblem::None);
    EXPECT_EQ(path.sound, sound.substr(0, 300));
    EXPECT_EQ(path.values, (std::vector<std::string>{"001 -02 003 ", "-99999999999 000 000"}));
    EXPECT_EQ(path.samples, (std::vector<PathSample>{{1, -2, 3}, {INT_MIN, 0, 0}}));
    // As ReadSample reads them.
    for (size_t i = 0; i < path.values.size(); ++i)
        EXPECT_EQ(path.values[i], ReadSample(file, int(i)));

    testenv::WriteFile(file, "[PathName]\r\nPN=" + sound + "\r\n");
    EXPECT_EQ(ReadPathFile(file, path), PathProblem::NoSamples);
    EXPECT_EQ(path.sound, sound.substr(0, A3D_PATH_BUFFER - 1));
    EXPECT_TRUE(path.namesSound);
}

TEST(PathFileReader, SaysWhatIsMissingFirst) {
    const std::string dir = testenv::Root() + "/format";
    testenv::WriteFile(dir + "/nameless.a3d", "[A3dRecPos]\r\nREC00=001 002 003 \r\n");
    struct Case {
        std::string file;
        PathProblem problem;
        size_t samples;
    } cases[] = {{dir + "/none.a3d", PathProblem::Unreadable, 0},
                 {dir, PathProblem::NotAFile, 0},
                 {dir + "/nameless.a3d", PathProblem::NoSound, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PathFile path;
        int error = 0;
        EXPECT_EQ(ReadPathFile(c.file, path, &error), c.problem);
        EXPECT_EQ(path.samples.size(), c.samples);
        if (c.problem == PathProblem::Unreadable) {
            EXPECT_EQ(error, ENOENT);
        }
    }
}

} // namespace
