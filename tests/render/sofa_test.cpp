// A listener's own head data set (SOFA) in the bounce, against ffmpeg's sofalizer filter with the
// same file: the interaural level and time differences of a static noise from 16 directions.

#include "render/Bounce.h"
#include "render_fixture.h"

#include "testenv.h"
#include "wavfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kKemar = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";
constexpr int kRate = 48000;

struct Ears {
    std::vector<float> left, right;
};

// Interaural level difference (left over right, dB) and time difference (ms, positive when the
// right ear hears later), from `from` on.
struct Interaural {
    double ild = 0, itd = 0;
};

Interaural Measure(const Ears& e, size_t from) {
    const size_t n = std::min(e.left.size(), e.right.size());
    double l = 0, r = 0;
    for (size_t i = from; i < n; ++i) {
        l += double(e.left[i]) * e.left[i];
        r += double(e.right[i]) * e.right[i];
    }
    Interaural m;
    m.ild = 10 * std::log10(l / r);
    const int maxLag = kRate * 15 / 10000; // 1.5 ms either way
    double best = -1e300;
    int bestLag = 0;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double sum = 0;
        for (size_t i = from + size_t(maxLag); i + size_t(maxLag) < n; ++i)
            sum += double(e.left[i]) * e.right[size_t(int(i) + lag)];
        if (sum > best) {
            best = sum;
            bestLag = lag;
        }
    }
    m.itd = 1000.0 * bestLag / kRate;
    return m;
}

std::string WhiteNoise() {
    std::string bytes(size_t(kRate) * 2, '\0');
    uint32_t x = 987654321;
    for (size_t i = 0; i < size_t(kRate); ++i) {
        x = x * 1664525u + 1013904223u;
        const int16_t v = int16_t(int((x >> 16) & 0x3FFF) - 0x2000);
        std::memcpy(&bytes[i * 2], &v, 2);
    }
    return wavfixture::Write(
        "white.wav", wavfixture::Riff("WAVE", wavfixture::Chunk("fmt ", wavfixture::Format(1, 1, kRate, 16)) +
                                                  wavfixture::Chunk("data", bytes)));
}

// The noise through sofalizer, placed at `azimuth` (anticlockwise, degrees) and `elevation`.
bool Sofalizer(const std::string& noise, double azimuth, double elevation, Ears& out) {
    QProcess p;
    // The mono input is one virtual speaker in front, turned and raised to the direction.
    const QString filter =
        QString("aformat=channel_layouts=mono,sofalizer=sofa=%1:type=time:rotation=%2:elevation=%3")
            .arg(kKemar)
            .arg(azimuth)
            .arg(elevation);
    p.start("ffmpeg", {"-nostdin", "-v", "error", "-i", QString::fromStdString(noise), "-af", filter, "-f",
                       "f32le", "-ac", "2", "-ar", QString::number(kRate), "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return false;
    }
    const QByteArray raw = p.readAllStandardOutput();
    const size_t frames = size_t(raw.size()) / 8;
    out.left.resize(frames);
    out.right.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        std::memcpy(&out.left[i], raw.constData() + i * 8, 4);
        std::memcpy(&out.right[i], raw.constData() + i * 8 + 4, 4);
    }
    return frames > size_t(kRate) / 2;
}

// The same noise bounced by Quorvel from the same direction, 28 units from the listener.
bool Quorvel(const std::string& noise, double azimuth, double elevation, Ears& out) {
    const double az = azimuth * M_PI / 180, el = elevation * M_PI / 180;
    const int d = 28;
    // Sound coordinates: x right, y up, z away; the listener stands at (0, 0, -5).
    const PathSample at{int(std::lround(-d * std::sin(az) * std::cos(el))),
                        int(std::lround(d * std::sin(el))),
                        int(std::lround(-5 + d * std::cos(az) * std::cos(el)))};
    render::BounceRequest r;
    r.pathFile = renderfixture::PathFile("sofa.a3d", noise, std::vector<PathSample>(20, at));
    r.output = testenv::Root() + "/render/sofa.wav";
    r.settings.output = sound::OutputMode::Headphones;
    r.settings.hrtf = kKemar;
    r.floatSamples = true;
    const render::BounceResult result = render::Bounce(r);
    if (!result.ok) {
        ADD_FAILURE() << result.error;
        return false;
    }
    renderfixture::Bounced b;
    if (!renderfixture::ReadBounced(r.output, b))
        return false;
    out.left = b.left;
    out.right = b.right;
    return true;
}

TEST(SofaBounce, InterauralDifferencesMatchAnIndependentRenderer) {
    ASSERT_TRUE(QFile::exists(kKemar)) << "libmysofa1 installs the MIT KEMAR data set";
    const std::string noise = WhiteNoise();
    struct Direction {
        double azimuth, elevation;
    };
    std::vector<Direction> directions;
    for (int az = 0; az < 360; az += 30)
        directions.push_back({double(az), 0});
    for (Direction d : {Direction{90, 45}, Direction{270, 45}, Direction{45, -45}, Direction{225, -45}})
        directions.push_back(d);
    for (const Direction& d : directions) {
        SCOPED_TRACE(testing::Message() << "azimuth " << d.azimuth << ", elevation " << d.elevation);
        Ears ours, theirs;
        ASSERT_TRUE(Quorvel(noise, d.azimuth, d.elevation, ours));
        ASSERT_TRUE(Sofalizer(noise, d.azimuth, d.elevation, theirs));
        const Interaural q = Measure(ours, 4800), s = Measure(theirs, 4800);
        std::printf("az %5.0f el %4.0f  ILD %6.2f / %6.2f  ITD %6.3f / %6.3f\n", d.azimuth, d.elevation,
                    q.ild, s.ild, q.itd, s.itd);
        EXPECT_NEAR(q.ild, s.ild, 2.0);
        EXPECT_NEAR(q.itd, s.itd, 0.1);
        if (std::abs(s.itd) > 0.1) {
            EXPECT_EQ(q.itd > 0, s.itd > 0);
        }
    }
}

// --hrtf renders for headphones with the data set: the same bytes as the bounce asked for both.
TEST(SofaBounce, CommandLineDataSetImpliesHeadphones) {
    const std::string tone = renderfixture::ToneWav("cli-sofa-tone.wav");
    render::BounceRequest r;
    r.pathFile = renderfixture::PathFile("cli-sofa.a3d", tone, {{-20, 0, 0}, {0, 5, 10}, {20, 0, -10}});
    r.output = testenv::Root() + "/render/cli-sofa-direct.wav";
    r.settings.output = sound::OutputMode::Headphones;
    r.settings.hrtf = kKemar;
    r.floatSamples = true;
    ASSERT_TRUE(render::Bounce(r).ok);
    const QString out = QString::fromStdString(testenv::Root() + "/render/cli-sofa.wav");
    QProcess p;
    p.start(QString::fromStdString(testenv::BuildDir() + "/bin/quorvel"),
            {"--render", QString::fromStdString(r.pathFile), "--output", out, "--hrtf", kKemar, "--float",
             "--quiet"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const std::string bytes = testenv::ReadFile(out.toStdString());
    EXPECT_GT(bytes.size(), 3u * 2400 * 8);
    EXPECT_TRUE(bytes == testenv::ReadFile(r.output));
}

} // namespace
