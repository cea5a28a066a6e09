// The program run from the command line with --render: no display, exit codes, one-line reasons,
// and nothing written when the input is bad.

#include "render_fixture.h"

#include "testenv.h"
#include "wavfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct Ran {
    int exitCode = -1;
    std::string err;
};

// The program with no display and no Qt platform named: a bounce must not need either.
Ran Quorvel(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(var);
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(testenv::BuildDir() + "/bin/quorvel"), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardError().toStdString()};
}

class RenderCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testenv::Root() + "/cli/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        QDir(QString::fromStdString(dir)).removeRecursively();
        QDir().mkpath(QString::fromStdString(dir + "/out"));
        tone = renderfixture::ToneWav("cli-tone.wav");
        path = renderfixture::PathFile("cli.a3d", tone, {{-20, 0, 0}, {0, 0, 10}, {20, 0, 0}});
    }
    QStringList OutFiles() const { return QDir(QString::fromStdString(dir + "/out")).entryList(QDir::Files); }
    QString Out(const char* name = "out.wav") const { return QString::fromStdString(dir + "/out/" + name); }

    std::string dir, tone, path;
};

TEST_F(RenderCommandLine, BouncesWithoutADisplayAndReportsProgress) {
    Ran r = Quorvel({"--render", QString::fromStdString(path), "--output", Out(), "--speakers", "--rate",
                     "44100", "--distance", "50", "--step"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("100%"), std::string::npos) << r.err;
    renderfixture::Bounced b;
    ASSERT_TRUE(renderfixture::ReadBounced(Out().toStdString(), b));
    EXPECT_EQ(b.rate, 44100);
    EXPECT_EQ(b.bits, 16);
    EXPECT_EQ(b.left.size(), 3u * 2205);

    r = Quorvel({"--render", QString::fromStdString(path), "--output", Out("f.wav"), "--float", "--quiet"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(renderfixture::ReadBounced(Out("f.wav").toStdString(), b));
    EXPECT_EQ(b.tag, 3);
    EXPECT_EQ(b.left.size(), 3u * 2400);
}

// The window plays a sound at a path of any length below 4096 bytes; so does the bounce.
TEST_F(RenderCommandLine, ASoundAtALongPathIsFoundWhole) {
    std::string folder = dir;
    while (folder.size() < 300)
        folder += "/" + std::string(60, 'd');
    QDir().mkpath(QString::fromStdString(folder));
    const std::string sound = folder + "/tone.wav";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(tone), QString::fromStdString(sound)));
    ASSERT_GT(sound.size(), 300u);
    const std::string longPath = renderfixture::PathFile("long.a3d", sound, {{1, 2, 3}, {4, 5, 6}});
    const Ran r = Quorvel({"--render", QString::fromStdString(longPath), "--output", Out(), "--quiet"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(OutFiles(), QStringList{"out.wav"});
}

// --layout names the file's channels; the window menu's Output choice has no say in them.
TEST_F(RenderCommandLine, LayoutChoosesTheChannelsOfTheFile) {
    for (const auto& [layout, channels] :
         std::vector<std::pair<QString, int>>{{"quad", 4}, {"5.1", 6}, {"7.1", 8}, {"ambix2", 9}}) {
        SCOPED_TRACE(layout.toStdString());
        const Ran r = Quorvel({"--render", QString::fromStdString(path), "--output", Out("l.wav"), "--layout",
                               layout, "--quiet"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string bytes = testenv::ReadFile(Out("l.wav").toStdString());
        ASSERT_GT(bytes.size(), 68u);
        EXPECT_EQ(uint8_t(bytes[22]), channels);
        EXPECT_EQ(bytes.size(), 68u + 3u * 2400 * 2 * unsigned(channels));
    }
}

TEST_F(RenderCommandLine, BadInputSaysWhyAndWritesNothing) {
    const std::string noName = testenv::Root() + "/render/no-name.a3d";
    testenv::WriteFile(noName, "[A3dRecPos]\r\nREC00=001 002 003 \r\n");
    const std::string noSamples = renderfixture::PathFile("no-samples.a3d", tone, {});
    const std::string gapFirst = testenv::Root() + "/render/gap.a3d";
    testenv::WriteFile(gapFirst, "[PathName]\r\nPN=" + tone + "\r\n[A3dRecPos]\r\nREC01=001 002 003 \r\n");
    // Neither the WAV reader nor libsndfile reads a LIST chunk without a format after it.
    const std::string listFirst = wavfixture::Write(
        "list-first.wav", wavfixture::Riff("WAVE", wavfixture::Chunk("LIST", "abcd") +
                                                       wavfixture::Chunk("data", std::string(960, '\0'))));
    // Read as it stands, at a rate the sound layer does not play.
    const std::string deep = wavfixture::Write(
        "slow.wav", wavfixture::Riff("WAVE", wavfixture::Chunk("fmt ", wavfixture::Format(1, 1, 50, 16)) +
                                                 wavfixture::Chunk("data", std::string(960, '\0'))));
    auto pathWith = [&](const std::string& name, const std::string& sound) {
        return QString::fromStdString(renderfixture::PathFile(name, sound, {{1, 2, 3}}));
    };
    const std::string aFile = dir + "/plain-file";
    testenv::WriteFile(aFile, "x");
    const QString p = QString::fromStdString(path);

    struct Case {
        const char* what;
        QStringList args;
        int exitCode;
        const char* says; // part of the one line on stderr
    } cases[] = {
        {"missing path file",
         {"--render", QString::fromStdString(dir + "/none.a3d"), "--output", Out()},
         1,
         "none.a3d"},
        {"a folder as path file", {"--render", QString::fromStdString(dir), "--output", Out()}, 1, "folder"},
        {"no [PathName]", {"--render", QString::fromStdString(noName), "--output", Out()}, 1, "PathName"},
        {"no samples", {"--render", QString::fromStdString(noSamples), "--output", Out()}, 1, "REC00"},
        {"first sample missing",
         {"--render", QString::fromStdString(gapFirst), "--output", Out()},
         1,
         "REC00"},
        {"missing sound",
         {"--render", pathWith("m.a3d", dir + "/gone.wav"), "--output", Out()},
         1,
         "gone.wav"},
        // The window's reasons, after the file's name.
        {"sound the reader refuses",
         {"--render", pathWith("l.a3d", listFirst), "--output", Out()},
         1,
         "list-first.wav could not be loaded: a LIST chunk before the format chunk"},
        {"sound the layer refuses",
         {"--render", pathWith("d.a3d", deep), "--output", Out()},
         1,
         "slow.wav could not be loaded: a sample rate of 50 Hz"},
        {"sound missing",
         {"--render", pathWith("g.a3d", dir + "/gone.wav"), "--output", Out()},
         1,
         "gone.wav could not be loaded: the file does not exist"},
        {"output folder missing", {"--render", p, "--output", Out("no/such/dir.wav")}, 1, "dir.wav"},
        {"output under a file",
         {"--render", p, "--output", QString::fromStdString(aFile + "/x.wav")},
         1,
         "x.wav"},
        {"output is the input", {"--render", p, "--output", p}, 1, "path file itself"},
        {"no output", {"--render", p}, 2, "--output"},
        {"both outputs", {"--render", p, "--output", Out(), "--headphones", "--speakers"}, 2, "not both"},
        {"bad distance", {"--render", p, "--output", Out(), "--distance", "35"}, 2, "35"},
        {"bad rate", {"--render", p, "--output", Out(), "--rate", "22050"}, 2, "22050"},
        {"bad layout", {"--render", p, "--output", Out(), "--layout", "6.1"}, 2, "6.1"},
        {"headphones in 5.1",
         {"--render", p, "--output", Out(), "--layout", "5.1", "--headphones"},
         2,
         "only to --layout stereo"},
        {"render option alone", {"--output", Out(), "--quiet"}, 2, "--render"},
        {"head data set that is not one",
         {"--render", p, "--output", Out(), "--hrtf", QString::fromStdString(aFile)},
         1,
         "not a SOFA file"},
        {"head data set missing",
         {"--render", p, "--output", Out(), "--hrtf", QString::fromStdString(dir + "/none.sofa")},
         1,
         "none.sofa"},
        {"head data set for speakers",
         {"--render", p, "--output", Out(), "--hrtf", QString::fromStdString(aFile), "--speakers"},
         2,
         "--speakers"},
        {"head data set alone", {"--hrtf", QString::fromStdString(aFile)}, 2, "--render"},
        {"unknown option", {"--render", p, "--output", Out(), "--loud"}, 2, "loud"},
        {"stray argument", {"--render", p, "--output", Out(), "extra"}, 2, "extra"},
    };
    const std::string inputBefore = testenv::ReadFile(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ran r = Quorvel(c.args + QStringList{"--quiet"});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("quorvel: ", 0), 0u) << r.err;
        EXPECT_EQ(OutFiles(), QStringList{});
    }
    EXPECT_EQ(testenv::ReadFile(path), inputBefore);
    EXPECT_EQ(testenv::ReadFile(aFile), "x");
}

// --speed plays the path once at half, normal or double speed: the file lasts exactly that long.
TEST_F(RenderCommandLine, SpeedChangesTheLengthExactlyAndTakesOnlyTheOfferedSpeeds) {
    const std::string four =
        renderfixture::PathFile("four.a3d", tone, {{-20, 0, 0}, {0, 0, 10}, {20, 0, 0}, {0, 0, -10}});
    const struct {
        const char* speed;
        size_t ticks;
    } speeds[] = {{"0.5", 8}, {"1", 4}, {"2", 2}};
    for (const auto& c : speeds) {
        SCOPED_TRACE(c.speed);
        const QString out = Out((std::string(c.speed) + ".wav").c_str());
        const Ran r = Quorvel(
            {"--render", QString::fromStdString(four), "--output", out, "--speed", c.speed, "--quiet"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        renderfixture::Bounced b;
        ASSERT_TRUE(renderfixture::ReadBounced(out.toStdString(), b));
        EXPECT_EQ(b.left.size(), c.ticks * 2400);
    }
    for (const char* bad : {"1.5", "0", "fast", "-1"}) {
        SCOPED_TRACE(bad);
        const Ran r = Quorvel({"--render", QString::fromStdString(four), "--output", Out("bad.wav"),
                               "--speed", bad, "--quiet"});
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find("--speed must be 0.5, 1 or 2"), std::string::npos) << r.err;
        EXPECT_FALSE(QFile::exists(Out("bad.wav")));
    }
}

} // namespace
