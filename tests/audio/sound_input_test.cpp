// Sounds made by other tools (sox, libsndfile itself) that the WAV reader refuses for their layout
// or sample format: each is decoded to 16-bit PCM at its own rate, keeps its level and length as
// sox reads them, and plays on the loopback device.

#include "SndfileRead.h"
#include "audio/AudioSource.h"
#include "stage/SoundFile.h"
#include "testenv.h"
#include "wavfixture.h"

#include "sound/testing.h"
#include "ui/prompt.h"
#include "ui/testing.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr double kAmplitude = 0.5; // every test sound: a 440 Hz sine at half scale

// Runs a command and returns what it printed on stdout and stderr.
std::string Output(const std::string& command) {
    std::string text;
    // The deleter closes the pipe on each way out. Stderr is joined to stdout because sox prints
    // the figures of its stat effect there.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    // An empty text has none of the labels that Sox() looks for, so a command that could not be
    // started ends as nullopt there.
    if (!pipe)
        return text;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get()))
        text.append(buffer, n);
    return text;
}

// Level and length as sox reads the file (nullopt where sox cannot read it).
struct Measure {
    double rms = 0;
    double seconds = 0;
};
std::optional<Measure> Sox(const std::string& path) {
    // The -n stands for a null output file: sox reads the sound and runs the stat effect without
    // writing anything.
    const std::string text = Output("sox '" + path + "' -n stat");
    // Finds the label, then the first colon after it, and lets strtod skip the padding. A line
    // such as "Length (seconds):      0.500000" gives 0.5.
    auto field = [&](const char* name) -> std::optional<double> {
        const size_t at = text.find(name);
        if (at == std::string::npos)
            return std::nullopt;
        return std::strtod(text.c_str() + text.find(':', at) + 1, nullptr);
    };
    // The run of spaces in the first label has to match sox's own column padding. If it did not,
    // the result would be nullopt and the caller would skip its comparison without failing.
    const auto rms = field("RMS     amplitude"), seconds = field("Length (seconds)");
    if (!rms || !seconds)
        return std::nullopt;
    return Measure{*rms, *seconds};
}

// A sine written through libsndfile in `format`, with an optional step on the open handle (a
// broadcast chunk, say) before the samples.
std::string WriteWithSndfile(const std::string& name, int format, int channels, int rate, double seconds,
                             const std::function<void(SNDFILE*)>& before = {}) {
    const std::string path = testenv::Root() + "/" + name;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The path is still
    // returned, and the caller then fails on reading it.
    EXPECT_NE(f, nullptr) << name << ": " << sf_strerror(nullptr);
    if (!f)
        return path;
    // Runs before any sample is written, since libsndfile takes header chunks such as the
    // broadcast one only while no audio has been written.
    if (before)
        before(f);
    const sf_count_t frames = sf_count_t(seconds * rate);
    // Interleaved samples, with the same value in every channel of a frame. For that reason the
    // mean of six channels has the same level as one of them, and mixing down does not change the
    // expected RMS.
    std::vector<float> samples(size_t(frames) * size_t(channels));
    for (sf_count_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[size_t(i) * size_t(channels) + size_t(c)] =
                float(kAmplitude * std::sin(2 * M_PI * 440 * double(i) / rate));
    sf_writef_float(f, samples.data(), frames);
    // Closing completes the header with the final sizes, so it has to happen before the path is
    // handed to a reader.
    sf_close(f);
    return path;
}

std::string WriteWithSox(const std::string& name, const std::string& options, int rate, int channels) {
    const std::string path = testenv::Root() + "/" + name;
    // The first -n is a null input, with `synth` making the sound. The options stand just before
    // the output path, so they set the output file's encoding. The length is fixed at 0.5 seconds,
    // the figure the test compares with.
    const std::string command = "sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) +
                                " " + options + " '" + path + "' synth 0.5 sine 440 vol " +
                                std::to_string(kAmplitude);
    // A sox that is missing or refuses the command fails the test here, unlike in Sox(), where it
    // only leaves out a comparison.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

struct Decoded {
    WaveInfo info;
    std::vector<int16_t> samples;
    // Bytes over block size gives frames, and frames over rate gives seconds: 96000 bytes of
    // 16-bit stereo are 24000 frames, 0.5 seconds at 48000. A rate of zero gives 0 instead of a
    // division by zero.
    double Seconds() const {
        return info.nSamplesPerSec ? double(info.dwDataSize / info.nBlockAlign) / info.nSamplesPerSec : 0;
    }
    // Taken over the samples of all channels together and divided by 32768, so that full scale is
    // 1 and the result compares directly with sox's figure.
    double Rms() const {
        double sum = 0;
        for (int16_t s : samples)
            sum += double(s) * s;
        return samples.empty() ? 0 : std::sqrt(sum / double(samples.size())) / 32768.0;
    }
};
std::optional<Decoded> Read(const std::string& path) {
    Decoded d;
    // The returned block belongs to the caller and came from malloc, so it is copied into the
    // vector and freed with std::free. A null block means the file was refused.
    BYTE* block = ReadSoundFile(path.c_str(), &d.info, WAVE_MAX_DATA_BYTES);
    if (!block)
        return std::nullopt;
    const int16_t* s = reinterpret_cast<const int16_t*>(block);
    // Two bytes a sample whatever the number of channels, which relies on the reader handing over
    // 16-bit PCM. The playing test checks that format separately.
    d.samples.assign(s, s + d.info.dwDataSize / 2);
    std::free(block);
    return d;
}

struct Case {
    const char* what;
    // A function and not a path, so each file is written only when its case comes up, under that
    // case's trace.
    std::function<std::string()> make;
    int rate;
    int channels; // what the buffer gets
};

class SoundInput : public ::testing::Test {
protected:
    void SetUp() override { ui::SetPromptService(&prompts); }
    void TearDown() override { ui::SetPromptService(nullptr); }
    ui::ScriptedPrompts prompts;
};

TEST_F(SoundInput, FilesOtherToolsMakePlayAtTheirLevelAndLength) {
    const int wav = SF_FORMAT_WAV, pcm16 = SF_FORMAT_PCM_16;
    const Case cases[] = {
        {"24-bit PCM by sox", [] { return WriteWithSox("s24.wav", "-b 24", 48000, 1); }, 48000, 1},
        {"32-bit float with a fact chunk by sox",
         [] { return WriteWithSox("f32.wav", "-e floating-point -b 32", 44100, 2); }, 44100, 2},
        {"64-bit float by libsndfile",
         [=] { return WriteWithSndfile("f64.wav", wav | SF_FORMAT_DOUBLE, 1, 48000, 0.5); }, 48000, 1},
        {"32-bit PCM by libsndfile",
         [=] { return WriteWithSndfile("s32.wav", wav | SF_FORMAT_PCM_32, 2, 48000, 0.5); }, 48000, 2},
        {"a bext chunk before the format",
         [=] {
             return WriteWithSndfile("bext.wav", wav | pcm16, 2, 48000, 0.5, [](SNDFILE* f) {
                 SF_BROADCAST_INFO bext{};
                 std::snprintf(bext.description, sizeof bext.description, "%s", "take 3");
                 sf_command(f, SFC_SET_BROADCAST_INFO, &bext, sizeof bext);
             });
         },
         48000, 2},
        {"a LIST chunk before the data",
         [] {
             using namespace wavfixture;
             // Built by hand to put the LIST chunk between format and data. Its one entry declares
             // 4 bytes and holds "sox ", and the 24000 frames last the same 0.5 seconds as the
             // other cases.
             return Write("list.wav", Riff("WAVE", Chunk("fmt ", Format(1, 1, 48000, 16)) +
                                                       Chunk("LIST", "INFOISFT" + Le32(4) + "sox ") +
                                                       Chunk("data", Tone(24000, 1))));
         },
         48000, 1},
        {"WAVE_FORMAT_EXTENSIBLE stereo by libsndfile",
         [=] { return WriteWithSndfile("wavex.wav", SF_FORMAT_WAVEX | pcm16, 2, 48000, 0.5); }, 48000, 2},
        {"RF64 by libsndfile",
         [=] { return WriteWithSndfile("rf64.wav", SF_FORMAT_RF64 | pcm16, 1, 48000, 0.5); }, 48000, 1},
        // BW64 is RF64 under its own name, which libsndfile does not write.
        {"BW64",
         [=] {
             const std::string path = WriteWithSndfile("bw64.wav", SF_FORMAT_RF64 | pcm16, 2, 48000, 0.5);
             std::string bytes = testenv::ReadFile(path);
             // Swaps one four-letter name for another of the same length, so every offset and size
             // in the header still holds.
             bytes.replace(0, 4, "BW64");
             return wavfixture::Write("bw64.wav", bytes);
         },
         48000, 2},
        {"six channels by sox, mixed to one", [] { return WriteWithSox("six.wav", "-b 16", 48000, 6); },
         48000, 1},
        {"96 kHz 24-bit by sox", [] { return WriteWithSox("hi.wav", "-b 24", 96000, 2); }, 96000, 2},
        {"8 kHz AIFF by sox", [] { return WriteWithSox("lo.aiff", "-b 16", 8000, 1); }, 8000, 1},
        {"FLAC by sox", [] { return WriteWithSox("s.flac", "-b 16", 48000, 2); }, 48000, 2},
        {"Ogg Vorbis by sox", [] { return WriteWithSox("s.ogg", "", 44100, 1); }, 44100, 1},
        {"Ogg Opus by libsndfile",
         [] { return WriteWithSndfile("s.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 1, 48000, 0.5); }, 48000, 1},
    };
    sound::testing::Loopback loop;
    CAudioDevice device;
    ASSERT_EQ(device.CreateDevice(nullptr, AUDIO_A3D, FALSE), DS_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.make();
        // Each of them is one the WAV reader alone refuses.
        WaveInfo native;
        BYTE* raw = CAudioSource::ReadWaveFile(path.c_str(), &native);
        // The WAV reader may still return a block for some of these files, so a refusal here means
        // no block, or a format other than PCM of at most 16 bits and two channels. The null test
        // comes first because `native` means nothing without a block.
        const bool nativePlays = raw && native.wFormatTag == WAVE_FORMAT_PCM && native.wBitsPerSample <= 16 &&
                                 native.nChannels <= 2;
        std::free(raw);
        EXPECT_FALSE(nativePlays);

        const std::optional<Decoded> got = Read(path);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->info.wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(got->info.wBitsPerSample, 16);
        // The channel count is that of the decoded sound, not of the file: the six-channel case
        // expects 1.
        EXPECT_EQ(int(got->info.nChannels), c.channels);
        EXPECT_EQ(int(got->info.nSamplesPerSec), c.rate);
        EXPECT_EQ(got->info.nBlockAlign, 2 * c.channels);
        // Lossy codecs keep the level within a few percent; the rest to the last bit or so.
        EXPECT_NEAR(got->Seconds(), 0.5, 0.002);
        // A sine's RMS is its peak over the square root of two, so half scale should give about
        // 0.354.
        EXPECT_NEAR(got->Rms(), kAmplitude / std::sqrt(2.0), 0.01);
        // A second opinion from a decoder other than the one under test. Where sox cannot read the
        // format, the fixed figures above have to do.
        if (const std::optional<Measure> sox = Sox(path)) {
            EXPECT_NEAR(got->Seconds(), sox->seconds, 0.002);
            EXPECT_NEAR(got->Rms(), sox->rms, 0.005);
        }
        // The diagnosis must agree with the reader: a file that decodes has nothing to be refused
        // for.
        EXPECT_EQ(DiagnoseSound(path.c_str()).kind, WaveRefusal::Kind::None);

        CAudioSource source;
        EXPECT_EQ(source.CreateSource(device.m_pDirectSound, path.c_str(), LOC_DEFAULT, TRUE, TRUE, TRUE),
                  DS_OK);
        std::vector<float> heard = loop.Render(4800);
        double sum = 0;
        for (float v : heard)
            sum += double(v) * v;
        // Asks only that something is heard. The exact level was checked on the decoded samples,
        // and the rendered one also depends on the 3D settings.
        EXPECT_GT(std::sqrt(sum / double(heard.size())), 0.01);
        // Stops this looping sound before the next case, which would otherwise be heard through it
        // and could pass while silent.
        source.ReleaseSource();
    }
    device.ReleaseDevice();
    EXPECT_TRUE(prompts.messages.empty());
}

// Six different channels become their mean, rounded to nearest: nothing clips.
TEST_F(SoundInput, MoreThanTwoChannelsAreMixedToTheirMean) {
    const std::string path = testenv::Root() + "/mean.wav";
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 6;
    info.format = SF_FORMAT_WAVEX | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    // The rows tell rounding from cutting off: -5 / 6 is -0.83 and must become -1, not 0, and
    // -32770 / 6 is -5461.67 and must become -5462. The first row adds up to 196602, far beyond 16
    // bits, so the sum has to be held in a wider type.
    const short frames[] = {32767,  32767, 32767, 32767, 32767, 32767, // full scale stays full scale
                            600,    0,     0,     0,     0,     0,     // 100
                            -5,     0,     0,     0,     0,     0,     // -0.83
                            -32768, 0,     0,     0,     0,     -2};   // -5461.67
    // The count is in frames: 4 frames of 6 channels take all 24 values.
    sf_writef_short(f, frames, 4);
    sf_close(f);
    const std::optional<Decoded> got = Read(path);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->samples, (std::vector<int16_t>{32767, 100, -1, -5462}));
}

// What neither reader takes keeps the WAV reader's reason; a decoded sound too large for one
// buffer is refused from its head, with its decoded size, before anything is decoded.
TEST_F(SoundInput, RefusalsKeepTheirReasonsAndTooLongIsMeasuredFirst) {
    using K = WaveRefusal::Kind;
    // Starts with the FLAC mark but holds no stream, so the decoder gives up as well. The reason
    // reported is then the WAV reader's, that this is no RIFF WAVE file.
    const std::string text = wavfixture::Write("words.flac", "fLaC but nothing more of one");
    EXPECT_FALSE(Read(text));
    EXPECT_EQ(DiagnoseSound(text.c_str()).kind, K::NotRiffWave);

    const std::string big = WriteWithSndfile("big.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 48000, 1.0);
    WaveInfo info;
    // The limit applies to the decoded size. One second of stereo at 48000 is 192000 bytes in 16
    // bits, although the file holds 24-bit samples. A limit of 191999 refuses it and 192000
    // accepts it, so the limit itself is still allowed.
    EXPECT_EQ(ReadSoundFile(big.c_str(), &info, 48000 * 4 - 1), nullptr);
    // The size is filled in even though the read was refused, so a caller can tell how large the
    // sound would have been.
    EXPECT_EQ(info.dwDataSize, 48000u * 4);
    BYTE* whole = ReadSoundFile(big.c_str(), &info, 48000 * 4);
    EXPECT_NE(whole, nullptr);
    std::free(whole);

    // Mono at 50 Hz: decoded, but not a rate the sound layer plays.
    const std::string slow = WriteWithSndfile("slow.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 50, 1.0);
    const WaveRefusal why = DiagnoseSound(slow.c_str());
    EXPECT_EQ(why.kind, K::SampleRate);
    // For this kind of refusal the number carries the offending rate.
    EXPECT_EQ(why.number, 50u);
}

// The two-step reader that fills a sound buffer in place gives what the whole-file read gives,
// read in any pieces: the same format, size and samples, and the same refusals.
TEST_F(SoundInput, TheReaderInPiecesGivesWhatTheWholeReadGives) {
    using namespace wavfixture;
    // A complete format and data pair, put first in the file with two forms. The second pair
    // differs in channels, rate and length, so a reader that took the wrong one would show it in
    // the comparison.
    const std::string pair = Chunk("fmt ", Format(1, 1, 48000, 16)) + Chunk("data", Tone(4800, 1));
    const struct {
        const char* what;
        std::string path;
        // Largest decoded size the caller accepts. SIZE_MAX sets no limit, and the two "too long"
        // cases stand one byte below what their sound needs.
        size_t maxBytes;
    } cases[] = {
        {"plain stereo", Write("plain.wav", ToneFile(4801, 2)), SIZE_MAX},
        {"the last of two forms",
         Write("forms.wav", Riff("WAVE", pair + Chunk("fmt ", Format(1, 2, 44100, 16)) +
                                             Chunk("data", Tone(3000, 2, 44100)))),
         SIZE_MAX},
        {"decoded: a LIST chunk before the data",
         Write("list2.wav", Riff("WAVE", Chunk("fmt ", Format(1, 1, 48000, 16)) + Chunk("LIST", "INFO") +
                                             Chunk("data", Tone(2400, 1)))),
         SIZE_MAX},
        {"decoded: 24-bit FLAC",
         WriteWithSndfile("piece.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 48000, 0.3), SIZE_MAX},
        {"decoded: six channels mixed to one",
         WriteWithSndfile("six.wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 6, 48000, 0.2), SIZE_MAX},
        {"too long for the caller", Write("long.wav", ToneFile(4800, 2)), 4800 * 4 - 1},
        {"decoded and too long",
         WriteWithSndfile("long.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 48000, 0.1), 4800 * 2 - 1},
        {"no such file", testenv::Root() + "/none.wav", SIZE_MAX},
        {"not a sound", Write("text.wav", "RIFF and nothing of a wave"), SIZE_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WaveInfo whole;
        BYTE* block = ReadSoundFile(c.path.c_str(), &whole, c.maxBytes);
        WaveInfo head;
        SoundReader reader;
        const bool opened = reader.Open(c.path.c_str(), &head, c.maxBytes);
        EXPECT_EQ(opened, block != nullptr);
        // Compared for refused files too: both ways of reading must report the same size,
        // including for a sound that is over the limit.
        EXPECT_EQ(head.dwDataSize, whole.dwDataSize);
        // Freeing here also covers a disagreement in which only the whole-file read succeeded;
        // std::free accepts the null of the usual refusal.
        if (!block || !opened) {
            std::free(block);
            continue;
        }
        EXPECT_EQ(head.wFormatTag, whole.wFormatTag);
        EXPECT_EQ(head.nChannels, whole.nChannels);
        EXPECT_EQ(head.nSamplesPerSec, whole.nSamplesPerSec);
        EXPECT_EQ(head.nAvgBytesPerSec, whole.nAvgBytesPerSec);
        EXPECT_EQ(head.nBlockAlign, whole.nBlockAlign);
        EXPECT_EQ(head.wBitsPerSample, whole.wBitsPerSample);
        // Pieces of an odd number of whole frames, as a buffer's regions may come.
        const size_t piece = size_t(head.nBlockAlign) * 999;
        // One piece longer than the promised size, so the last call still asks for bytes and the
        // loop ends because the reader returns 0, not because the room ran out. A reader that gave
        // too much would be caught by the size check.
        std::vector<BYTE> got(head.dwDataSize + piece);
        size_t done = 0;
        while (size_t n = reader.Read(got.data() + done, std::min(piece, got.size() - done)))
            done += n;
        ASSERT_EQ(done, whole.dwDataSize);
        EXPECT_EQ(std::memcmp(got.data(), block, done), 0);
        std::free(block);
    }
}

// A compressed stream cut short plays the samples that were there, in a buffer of their size,
// as when it was read whole; nothing is said.
TEST_F(SoundInput, AStreamCutShortGetsABufferOfWhatWasThere) {
    const std::string path = WriteWithSndfile("cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000, 1.0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Half the file keeps the header, with its promise of a full second, and loses the later part
    // of the stream.
    ASSERT_EQ(::truncate(path.c_str(), st.st_size / 2), 0);
    WaveInfo head, whole;
    SoundReader reader;
    ASSERT_TRUE(reader.Open(path.c_str(), &head));
    BYTE* block = ReadSoundFile(path.c_str(), &whole);
    ASSERT_NE(block, nullptr);
    std::free(block);
    // Without this difference the test would prove nothing, as a buffer of the promised size would
    // also be the right one.
    ASSERT_LT(whole.dwDataSize, head.dwDataSize); // the head still promises the whole second

    sound::testing::Loopback loop;
    // No fault is set; the plan serves here only to record the calls and their arguments.
    sound::testing::FaultPlan plan;
    CAudioDevice device;
    ASSERT_EQ(device.CreateDevice(nullptr, AUDIO_A3D, FALSE), DS_OK);
    plan.ClearCalls();
    {
        CAudioSource source;
        EXPECT_EQ(source.CreateSource(device.m_pDirectSound, path.c_str(), LOC_DEFAULT, TRUE, TRUE, TRUE),
                  DS_OK);
        // Gathers the byte size of each buffer created. More than one is allowed, since the
        // shortfall shows only once the samples are read, and the last must have the size of what
        // was really there.
        std::vector<double> sizes;
        for (const auto& call : plan.Calls())
            if (call.op == "IDirectSound::CreateSoundBuffer")
                sizes.push_back(call.args.at(1));
        ASSERT_FALSE(sizes.empty());
        EXPECT_EQ(sizes.back(), double(whole.dwDataSize));
        EXPECT_EQ(source.m_nState, SOURCE_PLAYING);
        EXPECT_GT(loop.Render(4800).size(), 0u);
        source.ReleaseSource();
    }
    device.ReleaseDevice();
    // A shortened stream is not treated as a failed load, so the user sees no message.
    EXPECT_TRUE(prompts.messages.empty());
}

} // namespace
