#include "recording/WorkFile.h"
#include "testenv.h"

#include <gtest/gtest.h>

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

} // namespace
