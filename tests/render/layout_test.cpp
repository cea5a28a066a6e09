// Surround and Ambisonic bounces, checked with tools that are not ours: ffprobe reads each file's
// layout, libspatialaudio's encoder gives the AmbiX gains of each direction, and OpenAL Soft's own
// 5.1 and 7.1 panning puts a source in the speakers of its side.

#include "WaveExtensible.h"
#include "render/Bounce.h"
#include "render_fixture.h"
#include "testenv.h"

#include <QDir>

#include <gtest/gtest.h>
#include <sndfile.h>
#include <spatialaudio/Ambisonics.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using render::Layout;

std::string Output(const std::string& command) {
    std::string text;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()))
        text += buffer;
    return text;
}

class LayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tone = renderfixture::ToneWav("layout-tone.wav"); }
    static std::string Out(const std::string& name) {
        const std::string dir = testenv::Root() + "/render/layouts";
        QDir().mkpath(QString::fromStdString(dir));
        return dir + "/" + name;
    }
    // One second at one place, mixed in `layout`: interleaved frames.
    static std::vector<float> Still(Layout layout, PathSample at) {
        PathFile path;
        path.sound = tone;
        path.samples.assign(20, at);
        render::BounceSettings s;
        s.layout = layout;
        std::vector<float> frames;
        std::string error;
        EXPECT_TRUE(render::MixPath(path, s, frames, error)) << error;
        return frames;
    }
    static render::BounceRequest Request(Layout layout, const std::string& name) {
        render::BounceRequest r;
        r.pathFile = renderfixture::PathFile("layout.a3d", tone, {{-20, 0, 10}, {0, 5, 20}, {20, 0, -10}});
        r.output = Out(name);
        r.settings.layout = layout;
        return r;
    }
    static std::string tone;
};
std::string LayoutTest::tone;

// Mean square of channel `c` of `n` past the mixer's first 100 ms.
double Power(const std::vector<float>& f, int n, int c) {
    double sum = 0;
    size_t count = 0;
    for (size_t i = 4800 * size_t(n) + size_t(c); i < f.size(); i += size_t(n), ++count)
        sum += double(f[i]) * f[i];
    return count ? sum / double(count) : 0;
}

TEST_F(LayoutTest, FfprobeReadsEachFilesLayoutAndChannels) {
    struct Case {
        Layout layout;
        const char* file;
        const char* layoutName; // as ffprobe names it
        int channels;
    };
    const Case cases[] = {
        {Layout::Quad, "quad.wav", "quad", 4},    {Layout::Surround51, "51.wav", "5.1(side)", 6},
        {Layout::Surround71, "71.wav", "7.1", 8}, {Layout::AmbiX1, "a1.wav", "unknown", 4},
        {Layout::AmbiX2, "a2.wav", "unknown", 9}, {Layout::AmbiX3, "a3.wav", "unknown", 16},
    };
    for (const Case& c : cases) {
        for (bool floatSamples : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (floatSamples ? " float" : " 16-bit"));
            render::BounceRequest r = Request(c.layout, c.file);
            r.floatSamples = floatSamples;
            ASSERT_TRUE(render::Bounce(r).ok);
            const std::string probe = Output("ffprobe -v error -show_entries stream=channels,channel_layout,"
                                             "codec_name,duration_ts -of default=noprint_wrappers=1 '" +
                                             r.output + "'");
            EXPECT_NE(probe.find("channels=" + std::to_string(c.channels) + "\n"), std::string::npos)
                << probe;
            EXPECT_NE(probe.find(std::string("channel_layout=") + c.layoutName + "\n"), std::string::npos)
                << probe;
            EXPECT_NE(probe.find(floatSamples ? "codec_name=pcm_f32le" : "codec_name=pcm_s16le"),
                      std::string::npos)
                << probe;
            EXPECT_NE(probe.find("duration_ts=7200\n"), std::string::npos) << probe;
        }
    }
}

// Which speaker carries a source, by OpenAL Soft's panning; LFE gets nothing of a placed sound.
TEST_F(LayoutTest, SurroundPutsTheSoundInTheSpeakersOfItsSide) {
    struct Case {
        const char* what;
        Layout layout;
        PathSample at;
        std::vector<int> loudest; // any of these channels
    };
    // 5.1: FL FR FC LFE SL SR; 7.1: FL FR FC LFE BL BR SL SR. The listener stands at z = -5.
    const Case cases[] = {
        {"5.1 ahead-left", Layout::Surround51, {-7, 0, 2}, {0}},
        {"5.1 behind-left", Layout::Surround51, {-7, 0, -12}, {4}},
        {"5.1 behind-right", Layout::Surround51, {7, 0, -12}, {5}},
        {"7.1 ahead-left", Layout::Surround71, {-7, 0, 2}, {0}},
        {"7.1 ahead-right", Layout::Surround71, {7, 0, 2}, {1}},
        {"7.1 behind-left", Layout::Surround71, {-7, 0, -12}, {4, 6}},
        {"quad behind-left", Layout::Quad, {-7, 0, -12}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = render::InfoOf(c.layout).channels;
        const std::vector<float> f = Still(c.layout, c.at);
        int loudest = 0;
        for (int ch = 0; ch < n; ++ch)
            if (Power(f, n, ch) > Power(f, n, loudest))
                loudest = ch;
        EXPECT_NE(std::find(c.loudest.begin(), c.loudest.end(), loudest), c.loudest.end()) << loudest;
        EXPECT_GT(Power(f, n, loudest), 1e-4);
        if (n >= 6) {
            EXPECT_LT(Power(f, n, 3), 1e-12) << "LFE";
        }
    }
}

// Every channel's gain against W, for a table of directions in each order, as libspatialaudio's
// AmbiX encoder (ACN, SN3D) gives it: within 0.5 dB and of the same sign, or nothing where the
// spherical harmonic is zero.
TEST_F(LayoutTest, AmbiXGainsAreTheSphericalHarmonicsOfTheDirection) {
    struct Direction {
        const char* what;
        PathSample at; // the listener stands at (0, 0, -5), facing +Z
    };
    const Direction directions[] = {
        {"ahead", {0, 0, 5}},
        {"left", {-10, 0, -5}},
        {"right", {10, 0, -5}},
        {"behind", {0, 0, -15}},
        {"up", {0, 10, -5}},
        {"ahead-left", {-7, 0, 2}},
        {"behind-right", {7, 0, -12}},
        {"ahead and up", {0, 7, 2}},
        {"left and down", {-7, -7, -5}},
        {"right, behind and up", {6, 6, -11}},
    };
    for (Layout layout : {Layout::AmbiX1, Layout::AmbiX2, Layout::AmbiX3}) {
        const render::LayoutInfo& info = render::InfoOf(layout);
        CAmbisonicEncoder reference;
        ASSERT_TRUE(reference.Configure(unsigned(info.ambisonicOrder), true, 0));
        for (const Direction& d : directions) {
            SCOPED_TRACE(std::string(info.name) + " " + d.what);
            const double ahead = d.at.z + 5.0, left = -d.at.x, up = d.at.y;
            PolarPoint p{float(std::atan2(left, ahead)), float(std::atan2(up, std::hypot(ahead, left))),
                         1.0f};
            reference.SetPosition(p);
            reference.Refresh();
            const int n = info.channels;
            const std::vector<float> f = Still(layout, d.at);
            double ww = 0;
            std::vector<double> cw(size_t(n), 0.0);
            for (size_t i = 4800 * size_t(n); i + size_t(n) <= f.size(); i += size_t(n)) {
                ww += double(f[i]) * f[i];
                for (int c = 0; c < n; ++c)
                    cw[size_t(c)] += double(f[i + size_t(c)]) * f[i];
            }
            ASSERT_GT(ww, 0.0);
            for (int c = 0; c < n; ++c) {
                const double gain = cw[size_t(c)] / ww, expected = reference.GetCoefficient(unsigned(c));
                if (std::abs(expected) < 0.05) {
                    EXPECT_NEAR(gain, expected, 0.01) << "ACN " << c;
                } else {
                    EXPECT_GT(gain * expected, 0.0) << "ACN " << c << ": " << gain << " for " << expected;
                    EXPECT_NEAR(20 * std::log10(std::abs(gain / expected)), 0.0, 0.5) << "ACN " << c;
                }
            }
        }
    }
}

// W is the sound with the distance law of the stereo export (inverse distance, clamped, from a
// reference of one unit, rolloff 0.1), the same at every direction.
TEST_F(LayoutTest, AmbiXWCarriesTheDistanceGain) {
    auto law = [](double d) { return 1.0 / (1.0 + 0.1 * (std::min(d, 30.0) - 1.0)); };
    const double nearW = Power(Still(Layout::AmbiX1, {0, 0, 0}), 4, 0);
    struct Case {
        PathSample at;
        double distance;
    };
    for (const Case& c :
         {Case{{-5, 0, -5}, 5}, Case{{0, 20, -5}, 20}, Case{{0, 0, -45}, 40}, Case{{0, 0, -4}, 1}}) {
        SCOPED_TRACE(c.distance);
        const double w = Power(Still(Layout::AmbiX1, c.at), 4, 0);
        EXPECT_NEAR(10 * std::log10(w / nearW), 20 * std::log10(law(c.distance) / law(5)), 0.1);
    }
}

TEST_F(LayoutTest, TheSameInputGivesTheSameBytesAndACancelLeavesNoFile) {
    for (Layout layout : {Layout::Surround71, Layout::AmbiX3}) {
        SCOPED_TRACE(render::InfoOf(layout).name);
        render::BounceRequest a = Request(layout, "same-a.wav"), b = Request(layout, "same-b.wav");
        ASSERT_TRUE(render::Bounce(a).ok);
        ASSERT_TRUE(render::Bounce(b).ok);
        EXPECT_TRUE(testenv::ReadFile(a.output) == testenv::ReadFile(b.output));

        render::BounceRequest c = Request(layout, "cancelled.wav");
        const render::BounceResult cancelled =
            render::Bounce(c, [](int64_t done, int64_t) { return done == 0; });
        EXPECT_TRUE(cancelled.cancelled);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(c.output)));
    }
}

// Past 4 GiB the 32-bit sizes of RIFF cannot hold the file: its head is RF64, whose sizes libsndfile
// and ffprobe read from the ds64 chunk. (A head for 4.8 GB, then the first second of its samples.)
TEST_F(LayoutTest, AFileBeyondFourGibibytesIsRf64) {
    constexpr int64_t kFrames = 150'000'000; // 16 channels of 16 bits: 4.8 GB
    const std::string head = render::ExtensibleHead(48000, 16, 0, false, kFrames);
    EXPECT_EQ(head.substr(0, 4), "RF64");
    EXPECT_EQ(head.substr(12, 4), "ds64");
    const std::string file = Out("big-head.wav");
    testenv::WriteFile(file, head + std::string(48000 * 32, '\0'));
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
    EXPECT_EQ(info.channels, 16);
    EXPECT_EQ(info.samplerate, 48000);
    sf_close(f);
    const std::string probe =
        Output("ffprobe -v error -show_entries stream=channels,codec_name,duration_ts -of "
               "default=noprint_wrappers=1 '" +
               file + "'");
    EXPECT_NE(probe.find("channels=16\n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_name=pcm_s16le\n"), std::string::npos) << probe;
    // The length is the one ds64 declares, not what this short file holds.
    EXPECT_NE(probe.find("duration_ts=150000000\n"), std::string::npos) << probe;
    // Under 4 GiB the same call gives a plain RIFF head.
    EXPECT_EQ(render::ExtensibleHead(48000, 16, 0, false, 48000).substr(0, 4), "RIFF");
}

} // namespace
