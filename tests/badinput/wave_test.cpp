// The WAV reader against damaged files and paths that are not files: every answer is a block of
// the bytes present or null, without a hang or an allocation the file does not back.

#include "wavfixture.h"
#include "audio/AudioSource.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sys/stat.h>

namespace {

using namespace wavfixture;

const std::string kSamples = "\x01\x02\x03\x04\x05\x06\x07\x08";

// The block's size, or nullopt when the reader gave none.
std::optional<uint32_t> Read(const std::string& path) {
    WaveInfo info;
    BYTE* block = CAudioSource::ReadWaveFile(path.c_str(), &info);
    if (!block)
        return std::nullopt;
    std::free(block);
    return info.dwDataSize;
}
std::optional<uint32_t> ReadBytes(const std::string& bytes) {
    return Read(Write("bad.wav", bytes));
}

TEST(BadWave, CutAnywhereGivesNothingUntilTheDataHeadThenTheBytesPresent) {
    const std::string file = Riff("WAVE", Chunk("fmt ", Format(1, 1, 8000, 8)) + Chunk("data", kSamples));
    // Boundaries: 12 after the head, 20 after the format head, 36 after the format, 44 after the
    // data head, 52 at the end; every cut between them too.
    constexpr size_t kDataStart = 44;
    ASSERT_EQ(file.size(), kDataStart + kSamples.size());
    for (size_t cut = 0; cut <= file.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const auto got = ReadBytes(file.substr(0, cut));
        if (cut < kDataStart)
            EXPECT_EQ(got, std::nullopt);
        else
            EXPECT_EQ(got, cut - kDataStart);
    }
}

TEST(BadWave, SizesOfZeroAndAllOnesInEverySizeField) {
    const std::string fmt = Format(1, 1, 8000, 8);
    const std::string good = Chunk("fmt ", fmt) + Chunk("data", kSamples);
    const std::string pair = Riff("WAVE", good);
    auto withRiffSize = [&](uint32_t size) { return "RIFF" + Le32(size) + "WAVE" + good; };
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<uint32_t> expected;
    };
    const Case cases[] = {
        // The size of a WAVE form is never used.
        {"WAVE form of size 0", withRiffSize(0), 8},
        {"WAVE form of size 0xFFFFFFFF", withRiffSize(0xFFFFFFFF), 8},
        // Another form is skipped by its size: 0 skips nothing, so the next head follows at once.
        {"other form of size 0, then a WAVE", "RIFF" + Le32(0) + "AVI " + pair, 8},
        {"other form of size 0xFFFFFFFF", "RIFF" + Le32(0xFFFFFFFF) + "AVI " + pair, std::nullopt},
        // A format size of 0 puts the next head on the format's own bytes.
        {"format of size 0", Riff("WAVE", Chunk("fmt ", 0, fmt) + Chunk("data", kSamples)), std::nullopt},
        {"format of size 0xFFFFFFFF", Riff("WAVE", Chunk("fmt ", 0xFFFFFFFF, fmt) + Chunk("data", kSamples)),
         std::nullopt},
        {"data of size 0", Riff("WAVE", Chunk("fmt ", fmt) + Chunk("data", "")), 0},
        // 4 GiB declared, 8 bytes there: the block holds what the file has.
        {"data of size 0xFFFFFFFF", Riff("WAVE", Chunk("fmt ", fmt) + Chunk("data", 0xFFFFFFFF, kSamples)),
         8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadBytes(c.bytes), c.expected) << c.what;
}

TEST(BadWave, NestedFormsAreSkippedWithTheFormThatHoldsThem) {
    const std::string wave = Riff("WAVE", Chunk("fmt ", Format(1, 1, 8000, 8)) + Chunk("data", kSamples));
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<uint32_t> expected;
    };
    const Case cases[] = {
        {"a WAVE inside another form", Riff("AVI ", wave), std::nullopt},
        {"a WAVE inside two forms", Riff("AVI ", Riff("RMID", wave)), std::nullopt},
        // The skip counts from after the form type, which the form's size includes: it lands four
        // bytes into what follows, so a WAVE form there is missed as well.
        {"a WAVE after another form", Riff("AVI ", wave) + wave, std::nullopt},
        // Inside a WAVE form the reader wants "fmt " at once; a form there is just another chunk.
        {"a WAVE inside a WAVE", Riff("WAVE", wave), std::nullopt},
        {"a WAVE after a complete pair", wave + wave, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadBytes(c.bytes), c.expected) << c.what;
}

// A device has no end and a FIFO may never get a writer: only regular files are read.
TEST(BadWave, PathsThatAreNotRegularFilesAreRefusedAtOnce) {
    const std::string dir = testenv::Root() + "/wav-folder";
    const std::string fifo = testenv::Root() + "/wav-fifo";
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir, fifo, std::string("/dev/zero"), std::string("/dev/null"),
                                    testenv::Root() + "/missing.wav", std::string("")})
        EXPECT_EQ(Read(path), std::nullopt) << path;
}

} // namespace
