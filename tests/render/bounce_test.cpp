// The bounce measured on the file it writes: length, sides, the far ear, front and back,
// steps and glides, and what a cancel leaves.

#include "render/Bounce.h"
#include "render_fixture.h"

#include "sound/output.h"
#include "testenv.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using renderfixture::Bounced;
using renderfixture::LevelDb;
using sound::OutputMode;

std::vector<PathSample> Repeat(PathSample p, int n) {
    return std::vector<PathSample>(size_t(n), p);
}

class BounceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tone = renderfixture::ToneWav("tone.wav");
        noise = renderfixture::NoiseWav("noise.wav");
    }
    // Bounces `samples` of `sound` and reads the file back.
    Bounced Run(const std::vector<PathSample>& samples, OutputMode mode, bool step = false,
                const std::string& sound = tone, int rate = 48000, bool floatSamples = true) {
        render::BounceRequest r;
        r.pathFile = renderfixture::PathFile("path.a3d", sound, samples);
        r.output = Out("out.wav");
        r.settings.output = mode;
        r.settings.step = step;
        r.settings.rate = rate;
        r.floatSamples = floatSamples;
        const render::BounceResult result = render::Bounce(r);
        EXPECT_TRUE(result.ok) << result.error;
        Bounced b;
        EXPECT_TRUE(renderfixture::ReadBounced(r.output, b));
        return b;
    }
    static std::string Out(const std::string& name) {
        const std::string dir = testenv::Root() + "/render/out";
        QDir().mkpath(QString::fromStdString(dir));
        return dir + "/" + name;
    }
    static std::string tone, noise;
};
std::string BounceTest::tone, BounceTest::noise;

TEST_F(BounceTest, FileLastsExactlyItsSamplesInEveryFormat) {
    struct Case {
        int rate;
        bool floatSamples;
        int samples;
        int tag, bits;
    } cases[] = {
        {48000, false, 7, 1, 16}, {44100, false, 3, 1, 16}, {48000, true, 1, 3, 32}, {44100, true, 5, 3, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.rate << (c.floatSamples ? " float" : " pcm") << " x" << c.samples);
        const Bounced b =
            Run(Repeat({3, 0, 4}, c.samples), OutputMode::Speakers, false, tone, c.rate, c.floatSamples);
        EXPECT_EQ(b.rate, c.rate);
        EXPECT_EQ(b.channels, 2);
        EXPECT_EQ(b.tag, c.tag);
        EXPECT_EQ(b.bits, c.bits);
        EXPECT_EQ(b.left.size(), size_t(c.samples) * c.rate / 20);
        EXPECT_GT(LevelDb(b.left, 0, b.left.size()), -40.0);
    }
}

TEST_F(BounceTest, LeftThenRightIsHeardLeftThenRight) {
    std::vector<PathSample> path = Repeat({-30, 0, 10}, 10);
    for (const PathSample& p : Repeat({30, 0, 10}, 10))
        path.push_back(p);
    for (OutputMode mode : {OutputMode::Speakers, OutputMode::Headphones}) {
        const Bounced b = Run(path, mode);
        const size_t half = b.left.size() / 2, settle = 2400;
        EXPECT_GT(LevelDb(b.left, settle, half - settle), LevelDb(b.right, settle, half - settle) + 3);
        EXPECT_GT(LevelDb(b.right, half + settle, half - settle),
                  LevelDb(b.left, half + settle, half - settle) + 3);
    }
}

TEST_F(BounceTest, FarEarIsSilentOnSpeakersAndHeardOnHeadphones) {
    const Bounced speakers = Run(Repeat({21, 0, 0}, 10), OutputMode::Speakers);
    const size_t n = speakers.left.size() - 2400;
    EXPECT_GT(LevelDb(speakers.right, 2400, n), -40.0);
    EXPECT_LT(LevelDb(speakers.left, 2400, n), -60.0);
    const Bounced phones = Run(Repeat({21, 0, 0}, 10), OutputMode::Headphones);
    const double near = LevelDb(phones.right, 2400, n), far = LevelDb(phones.left, 2400, n);
    EXPECT_GT(near, far);
    EXPECT_LT(near - far, 30.0);
    EXPECT_GT(far, -60.0);
}

TEST_F(BounceTest, FrontAndBackDifferInTheHighBandOnlyOnHeadphones) {
    // 15 units in front of the listener and 15 behind: the same distance.
    auto high = [&](OutputMode mode, int z) {
        const Bounced b = Run(Repeat({0, 0, z}, 20), mode, false, noise);
        std::vector<float> both = b.left;
        both.insert(both.end(), b.right.begin() + 2400, b.right.end());
        return renderfixture::HighBandDb(both, 2400, both.size() - 2400, b.rate, 4000);
    };
    const double phonesFront = high(OutputMode::Headphones, 10),
                 phonesBack = high(OutputMode::Headphones, -20);
    EXPECT_GT(std::abs(phonesFront - phonesBack), 3.0) << phonesFront << " / " << phonesBack;
    const double speakersFront = high(OutputMode::Speakers, 10),
                 speakersBack = high(OutputMode::Speakers, -20);
    EXPECT_LT(std::abs(speakersFront - speakersBack), 1.0) << speakersFront << " / " << speakersBack;
}

TEST_F(BounceTest, StepsJumpAtSampleBoundariesAndGlidesDoNot) {
    // Near and far by turns: about 11 dB apart within the LARGE range.
    std::vector<PathSample> path;
    for (int i = 0; i < 12; ++i)
        path.push_back(i % 2 ? PathSample{0, 0, 40} : PathSample{0, 0, 0});
    const size_t ms = 48; // one period of the tone
    for (bool step : {true, false}) {
        SCOPED_TRACE(step ? "step" : "glide");
        render::BounceRequest r;
        r.pathFile = renderfixture::PathFile("steps.a3d", tone, path);
        r.output = Out(step ? "steps.wav" : "glide.wav");
        r.settings.output = OutputMode::Speakers;
        r.settings.maxDistance = 50;
        r.settings.step = step;
        r.floatSamples = true;
        ASSERT_TRUE(render::Bounce(r).ok);
        Bounced b;
        ASSERT_TRUE(renderfixture::ReadBounced(r.output, b));
        double largestBoundaryJump = 0, largestJump = 0;
        for (size_t w = 1; w + 1 < b.left.size() / ms; ++w)
            largestJump = std::max(largestJump,
                                   std::abs(LevelDb(b.left, w * ms, ms) - LevelDb(b.left, (w - 1) * ms, ms)));
        for (size_t k = 2; k < path.size(); ++k) {
            const size_t at = k * 2400;
            // 2 ms before the boundary against 4 to 5 ms after it (the mixer's fade lies between).
            largestBoundaryJump = std::max(largestBoundaryJump, std::abs(LevelDb(b.left, at + 4 * ms, ms) -
                                                                         LevelDb(b.left, at - 2 * ms, ms)));
        }
        if (step) {
            EXPECT_GT(largestBoundaryJump, 8.0);
        } else {
            // The glide moves 0.8 units a millisecond: at most about 0.5 dB of level, near the listener.
            EXPECT_LT(largestBoundaryJump, 4.0);
            EXPECT_LT(largestJump, 1.0);
        }
    }
}

TEST_F(BounceTest, SameInputGivesTheSameBytes) {
    std::vector<PathSample> path;
    for (int i = 0; i < 20; ++i)
        path.push_back({-40 + 4 * i, i - 10, 30 - 3 * i});
    for (bool floatSamples : {false, true}) {
        render::BounceRequest r;
        r.pathFile = renderfixture::PathFile("same.a3d", noise, path);
        r.settings.output = OutputMode::Headphones;
        r.floatSamples = floatSamples;
        r.output = Out("first.wav");
        ASSERT_TRUE(render::Bounce(r).ok);
        r.output = Out("second.wav");
        ASSERT_TRUE(render::Bounce(r).ok);
        const std::string first = testenv::ReadFile(Out("first.wav"));
        EXPECT_GT(first.size(), 20u * 2400 * 4);
        EXPECT_TRUE(first == testenv::ReadFile(Out("second.wav")));
    }
}

TEST_F(BounceTest, CancelOrFailureLeavesNothingAndKeepsAnOldFile) {
    const std::string dir = testenv::Root() + "/render/cancel";
    QDir().mkpath(QString::fromStdString(dir));
    render::BounceRequest r;
    r.pathFile = renderfixture::PathFile("long.a3d", tone, Repeat({5, 5, 5}, 100));
    r.output = dir + "/new.wav";
    int calls = 0;
    render::BounceResult result = render::Bounce(r, [&](int64_t, int64_t) { return ++calls < 30; });
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(calls, 30);
    EXPECT_EQ(QDir(QString::fromStdString(dir)).entryList(QDir::Files).size(), 0);

    // A file already under the name stays as it was.
    testenv::WriteFile(dir + "/old.wav", "old bytes");
    r.output = dir + "/old.wav";
    calls = 0;
    EXPECT_TRUE(render::Bounce(r, [&](int64_t, int64_t) { return ++calls < 5; }).cancelled);
    r.sound = dir + "/missing.wav";
    result = render::Bounce(r);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.cancelled);
    EXPECT_NE(result.error.find("missing.wav"), std::string::npos);
    EXPECT_EQ(testenv::ReadFile(dir + "/old.wav"), "old bytes");
    EXPECT_EQ(QDir(QString::fromStdString(dir)).entryList(QDir::Files), QStringList{"old.wav"});
}

// At half speed the path takes twice as long and each side lasts twice as long; at double speed
// half as long. The export is the path played once at the chosen speed.
TEST_F(BounceTest, SpeedStretchesOrShortensThePathExactly) {
    std::vector<PathSample> path = Repeat({-30, 0, 10}, 10);
    for (const PathSample& p : Repeat({30, 0, 10}, 10))
        path.push_back(p);
    for (double speed : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(speed);
        render::BounceRequest r;
        r.pathFile = renderfixture::PathFile("path.a3d", tone, path);
        r.output = Out("speed.wav");
        r.settings.output = OutputMode::Speakers;
        r.speed = speed;
        const render::BounceResult result = render::Bounce(r);
        ASSERT_TRUE(result.ok) << result.error;
        Bounced b;
        ASSERT_TRUE(renderfixture::ReadBounced(r.output, b));
        EXPECT_EQ(b.left.size(), size_t(20 / speed) * 2400);
        const size_t half = b.left.size() / 2, settle = 2400;
        EXPECT_GT(LevelDb(b.left, settle, half - settle), LevelDb(b.right, settle, half - settle) + 3);
        EXPECT_GT(LevelDb(b.right, half + settle, half - settle),
                  LevelDb(b.left, half + settle, half - settle) + 3);
    }
    render::BounceRequest r;
    r.pathFile = renderfixture::PathFile("path.a3d", tone, path);
    r.output = Out("speed.wav");
    r.speed = 3.0;
    EXPECT_FALSE(render::Bounce(r).ok);
}

} // namespace
