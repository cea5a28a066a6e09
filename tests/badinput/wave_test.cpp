// The WAV reader against damaged files and paths that are not files: every answer is a block of
// the bytes present or null, without a hang or an allocation the file does not back.

#include "wavfixture.h"
#include "audio/AudioSource.h"
#include "testenv.h"
#include "ui/prompt.h"
#include "ui/testing.h"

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

// Why the file at `path` is refused, as the user reads it under the system's sentence; empty when
// the file is taken (no box).
std::string Reason(const std::string& path) {
    ui::ScriptedPrompts prompts;
    ui::SetPromptService(&prompts);
    const bool shown = CAudioSource::ReportRefusedWave(path.c_str(), false);
    ui::SetPromptService(nullptr);
    if (!shown)
        return {};
    EXPECT_EQ(prompts.messages.size(), 1u);
    const std::string text = prompts.messages.empty() ? "" : prompts.messages[0].text;
    const std::string first = "Error, " + path + " could not be loaded\nReason: ";
    const std::string last =
        ". Accepted: WAV in any chunk order and sample format, RF64, AIFF, FLAC, Ogg Vorbis and Opus.";
    EXPECT_EQ(text.substr(0, first.size()), first);
    if (text.size() < first.size() + last.size() || text.substr(text.size() - last.size()) != last) {
        ADD_FAILURE() << text;
        return text;
    }
    return text.substr(first.size(), text.size() - first.size() - last.size());
}
std::string ReasonForBytes(const std::string& bytes) {
    return Reason(Write("bad.wav", bytes));
}

constexpr const char* kShort = "the file ends before its data";
constexpr const char* kNotWave = "not a RIFF/WAVE file";
constexpr const char* kNoSamples = "no samples in the data chunk";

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
        // Under four bytes of samples the sound layer has nothing to play either.
        const std::string why = cut == 0               ? "an empty file"
                                : cut < 12             ? kNotWave
                                : cut < kDataStart + 4 ? kShort
                                                       : "";
        EXPECT_EQ(ReasonForBytes(file.substr(0, cut)),
                  cut < kDataStart || cut >= kDataStart + 4 ? why : kNoSamples);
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
        std::string reason; // what the user is told; empty: the file plays
    };
    const Case cases[] = {
        // The size of a WAVE form is never used.
        {"WAVE form of size 0", withRiffSize(0), 8, ""},
        {"WAVE form of size 0xFFFFFFFF", withRiffSize(0xFFFFFFFF), 8, ""},
        // Another form is skipped by its size: 0 skips nothing, so the next head follows at once.
        {"other form of size 0, then a WAVE", "RIFF" + Le32(0) + "AVI " + pair, 8, ""},
        {"other form of size 0xFFFFFFFF", "RIFF" + Le32(0xFFFFFFFF) + "AVI " + pair, std::nullopt, kNotWave},
        // A format size of 0 puts the next head on the format's own bytes.
        {"format of size 0", Riff("WAVE", Chunk("fmt ", 0, fmt) + Chunk("data", kSamples)), std::nullopt,
         "a format chunk of 0 bytes, shorter than 16"},
        {"format of size 0xFFFFFFFF", Riff("WAVE", Chunk("fmt ", 0xFFFFFFFF, fmt) + Chunk("data", kSamples)),
         std::nullopt, kShort},
        {"data of size 0", Riff("WAVE", Chunk("fmt ", fmt) + Chunk("data", "")), 0, kNoSamples},
        // 4 GiB declared, 8 bytes there: the block holds what the file has.
        {"data of size 0xFFFFFFFF", Riff("WAVE", Chunk("fmt ", fmt) + Chunk("data", 0xFFFFFFFF, kSamples)), 8,
         ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadBytes(c.bytes), c.expected) << c.what;
        EXPECT_EQ(ReasonForBytes(c.bytes), c.reason) << c.what;
    }
}

TEST(BadWave, NestedFormsAreSkippedWithTheFormThatHoldsThem) {
    const std::string wave = Riff("WAVE", Chunk("fmt ", Format(1, 1, 8000, 8)) + Chunk("data", kSamples));
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<uint32_t> expected;
        std::string reason;
    };
    const Case cases[] = {
        {"a WAVE inside another form", Riff("AVI ", wave), std::nullopt, kNotWave},
        {"a WAVE inside two forms", Riff("AVI ", Riff("RMID", wave)), std::nullopt, kNotWave},
        // The skip counts from after the form type, which the form's size includes: it lands four
        // bytes into what follows, so a WAVE form there is missed as well.
        {"a WAVE after another form", Riff("AVI ", wave) + wave, std::nullopt, kNotWave},
        // Inside a WAVE form the reader wants "fmt " at once; a form there is just another chunk.
        {"a WAVE inside a WAVE", Riff("WAVE", wave), std::nullopt, "a RIFF chunk before the format chunk"},
        {"a WAVE after a complete pair", wave + wave, 8, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadBytes(c.bytes), c.expected) << c.what;
        EXPECT_EQ(ReasonForBytes(c.bytes), c.reason) << c.what;
    }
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
    for (const std::string& path : {dir, fifo, std::string("/dev/zero")})
        EXPECT_EQ(Reason(path), "not a file (a folder or a device)") << path;
    EXPECT_EQ(Reason(testenv::Root() + "/missing.wav"), "the file does not exist");
    const std::string locked = Write("locked.wav", ToneFile(100, 1));
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    if (::geteuid() != 0) { // root reads it all the same
        EXPECT_EQ(Reason(locked), "no permission to read the file");
    }
}

// What the reader takes but the sound layer refuses, and the chunk orders the reader refuses: what
// libsndfile decodes plays (no reason), the rest is named, with the chunk where one is in the way.
TEST(BadWave, EveryRefusedShapeNamesItsReason) {
    const std::string tone = Tone(64, 1);
    auto file = [&](const std::string& format) {
        return Riff("WAVE", Chunk("fmt ", format) + Chunk("data", tone));
    };
    const std::string fmt = Chunk("fmt ", Format(1, 1, 48000, 16));
    const std::string data = Chunk("data", tone);
    // A format of odd size padded as RIFF asks: the reader takes the pad byte for the next head's.
    const std::string oddPadded =
        Riff("WAVE", Chunk("fmt ", Format(1, 1, 48000, 16, 17)) + std::string(1, '\0') + data);
    std::string badAlign = Format(1, 2, 48000, 16);
    badAlign[12] = 3;
    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"plain 16-bit mono", file(Format(1, 1, 48000, 16)), ""},
        {"8-bit stereo with an 18-byte format", file(Format(1, 2, 22050, 8, 18)), ""},
        {"32-bit float", file(Format(3, 1, 48000, 32)), ""},
        {"32-bit float without samples",
         Riff("WAVE", Chunk("fmt ", Format(3, 1, 48000, 32)) + Chunk("data", "")), kNoSamples},
        {"extensible", file(Format(0xFFFE, 2, 48000, 16, 40)),
         "an extensible format chunk (WAVE_FORMAT_EXTENSIBLE)"},
        {"ADPCM", file(Format(2, 1, 22050, 4)), "compressed samples (format tag 2)"},
        {"24-bit PCM", file(Format(1, 2, 48000, 24)), ""},
        {"three channels", file(Format(1, 3, 48000, 16)), ""},
        {"rate of 50 Hz", file(Format(1, 1, 50, 16)), "a sample rate of 50 Hz"},
        {"block align not channels x bytes", file(badAlign), ""},
        {"a LIST chunk before the format", Riff("WAVE", Chunk("LIST", "INFOxxxx") + fmt + data), ""},
        {"a LIST chunk between format and data", Riff("WAVE", fmt + Chunk("LIST", "INFOxxxx") + data), ""},
        {"a fact chunk between format and data", Riff("WAVE", fmt + Chunk("fact", Le32(64)) + data), ""},
        {"a chunk id of control bytes",
         Riff("WAVE", fmt +
                          Chunk(std::string("\x01\x02"
                                            "ab",
                                            4),
                                "") +
                          data),
         "a ??ab chunk before the data"},
        {"a format of odd size, padded", oddPadded, ""},
        {"a format chunk cut short", Riff("WAVE", Chunk("fmt ", 12, Format(1, 1, 48000, 16, 12)) + data),
         "a format chunk of 12 bytes, shorter than 16"},
        {"no data after the format", Riff("WAVE", fmt), kShort},
        {"a text file", "just some words, no sound here", kNotWave},
        {"RIFF of another form", Riff("AVI ", Chunk("avih", std::string(56, '\0'))), kNotWave},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReasonForBytes(c.bytes), c.reason) << c.what;
}

} // namespace
