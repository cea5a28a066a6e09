// The WAV reader against small files made here, and the error names.

#include "audio/AudioSource.h"
#include "testenv.h"
#include "wavfixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using namespace wavfixture;

TEST(ReadWaveFile, WalksHeadFormatAndDataInTheirFixedOrder) {
    const std::string samples = "0123456789abcdef";
    const std::string fmt16 = Chunk("fmt ", Format(1, 2, 22050, 16));
    const std::string data = Chunk("data", samples);
    struct Case {
        const char* what;
        std::string bytes;
        bool readable;
        uint32_t dataSize;
    };
    const Case cases[] = {
        {"plain RIFF/WAVE", Riff("WAVE", fmt16 + data), true, 16},
        {"any first four bytes", Riff("WAVE", fmt16 + data, "XXXX"), true, 16},
        {"format chunk of 18 bytes", Riff("WAVE", Chunk("fmt ", Format(1, 2, 22050, 16, 18)) + data), true,
         16},
        {"format chunk of 40 bytes", Riff("WAVE", Chunk("fmt ", Format(1, 2, 22050, 16, 40)) + data), true,
         16},
        {"data chunk of size 0", Riff("WAVE", fmt16 + Chunk("data", "")), true, 0},
        {"data chunk declared longer than the file",
         Riff("WAVE", fmt16 + Chunk("data", 0xFFFFFFF0u, samples)), true, 16},
        // Another form type is skipped by its size; nothing follows it.
        {"AVI file", Riff("AVI ", Chunk("LIST", std::string(20, 'x'))), false, 0},
        {"LIST before fmt", Riff("WAVE", Chunk("LIST", "INFOxxxx") + fmt16 + data), false, 0},
        {"fact between fmt and data", Riff("WAVE", fmt16 + Chunk("fact", Le32(8)) + data), false, 0},
        // No pad byte: the next head is read one byte early and does not say "data".
        {"odd format size",
         Riff("WAVE", Chunk("fmt ", Format(1, 2, 22050, 16, 17)) + std::string(1, '\0') + data), false, 0},
        {"shorter than a head", "RIFF\x04\0\0\0WA", false, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("reader" + std::to_string(n++) + ".wav", c.bytes);
        WaveInfo info;
        BYTE* block = CAudioSource::ReadWaveFile(path.c_str(), &info);
        ASSERT_EQ(block != nullptr, c.readable);
        if (!block)
            continue;
        EXPECT_EQ(info.dwDataSize, c.dataSize);
        EXPECT_EQ(info.wFormatTag, 1);
        EXPECT_EQ(info.nChannels, 2);
        EXPECT_EQ(info.nSamplesPerSec, 22050u);
        EXPECT_EQ(info.nAvgBytesPerSec, 88200u);
        EXPECT_EQ(info.nBlockAlign, 4);
        EXPECT_EQ(info.wBitsPerSample, 16);
        EXPECT_EQ(std::memcmp(block, samples.data(), c.dataSize), 0);
        std::free(block);
    }
    WaveInfo info;
    EXPECT_EQ(CAudioSource::ReadWaveFile((testenv::Root() + "/wav/none.wav").c_str(), &info), nullptr);
}

TEST(ReadWaveFile, KeepsTheLastCompleteFormatAndDataPair) {
    const std::string first = Chunk("fmt ", Format(1, 1, 8000, 8)) + Chunk("data", "abcd");
    const std::string second = Chunk("fmt ", Format(1, 2, 44100, 16)) + Chunk("data", "12345678");
    const std::string path = Write("pairs.wav", Riff("WAVE", first + second + Chunk("LIST", "zz")));
    WaveInfo info;
    BYTE* block = CAudioSource::ReadWaveFile(path.c_str(), &info);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(info.nSamplesPerSec, 44100u);
    EXPECT_EQ(info.dwDataSize, 8u);
    EXPECT_EQ(std::memcmp(block, "12345678", 8), 0);
    std::free(block);
}

// Data larger than the caller can hold is measured, not read; a later pair that fits still wins.
TEST(ReadWaveFile, MeasuresDataTooLargeToHoldWithoutReadingIt) {
    const std::string big = Chunk("fmt ", Format(1, 2, 44100, 16)) + Chunk("data", std::string(64, 'x'));
    const std::string small = Chunk("fmt ", Format(1, 1, 8000, 8)) + Chunk("data", "abcd");
    struct Case {
        const char* what;
        std::string pairs;
        bool readable;
        uint32_t dataSize;
    };
    const Case cases[] = {
        {"too large alone", big, false, 64},
        {"too large, then one that fits", big + small, true, 4},
        {"one that fits, then too large", small + big, false, 64},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("limit" + std::to_string(n++) + ".wav", Riff("WAVE", c.pairs));
        WaveInfo info;
        BYTE* block = CAudioSource::ReadWaveFile(path.c_str(), &info, 63);
        EXPECT_EQ(block != nullptr, c.readable);
        EXPECT_EQ(info.dwDataSize, c.dataSize);
        std::free(block);
        // Without a limit every case reads.
        block = CAudioSource::ReadWaveFile(path.c_str(), &info);
        EXPECT_NE(block, nullptr);
        std::free(block);
    }
}

TEST(GetErrorName, NamesEveryKnownCodeAndNothingElse) {
    const std::pair<uint32_t, const char*> table[] = {
        {0x00000000, "No Error"},
        {0x80004001, "DSERR_UNSUPPORTED"},
        {0x80004005, "DSERR_GENERIC"},
        {0x80040110, "DSERR_NOAGGREGATION"},
        {0x8007000E, "DSERR_OUTOFMEMORY"},
        {0x80070057, "DSERR_INVALIDPARAM"},
        {0x8878000A, "DSERR_ALLOCATED"},
        {0x8878001E, "DSERR_CONTROLUNAVAIL"},
        {0x88780032, "DSERR_INVALIDCALL"},
        {0x88780046, "DSERR_PRIOLEVELNEEDED"},
        {0x88780064, "DSERR_BADFORMAT"},
        {0x88780078, "DSERR_NODRIVER"},
        {0x88780082, "DSERR_ALREADYINITIALIZED"},
        {0x88780096, "DSERR_BUFFERLOST"},
        {0x887800A0, "DSERR_OTHERAPPHASPRIO"},
        {0x887800AA, "DSERR_UNINITIALIZED"},
        {0x00000001, "Unknown HRESULT"},
        {0xFFFFFFFF, "Unknown HRESULT"},
        {0x88780079, "Unknown HRESULT"},
        {0x80004002, "Unknown HRESULT"},
    };
    for (auto [code, name] : table)
        EXPECT_STREQ(GetErrorName(MakeHResult(code)), name) << std::hex << code;
}

} // namespace
