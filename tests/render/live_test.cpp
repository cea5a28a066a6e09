// What a user hears live against what the export writes: the real main dialog plays through
// OpenAL Soft's wave file writer (a real output device, mixing in real time), the bounce renders
// the same path, and libsndfile reads both files. Each test is a process of its own, so the
// library reads the configuration that names the writer's file before its first device opens.

#include "render/Bounce.h"
#include "render_fixture.h"
#include "schedslice.h"

#include "app/QuorvelDlg.h"
#include "audio/AudioSource.h"
#include "maindialog.h"
#include "sound/output.h"
#include "sound/testing.h"
#include "testenv.h"
#include "ui/testing.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using sound::OutputMode;

constexpr int kRate = 48000;
constexpr size_t kWindow = kRate / 100; // 10 ms
constexpr size_t kMs = kRate / 1000;
// Below this a 10 ms window is all but silent (the far speaker of a source at the side, 40 dB
// under the tone heard from near by).
constexpr double kSilentDb = -50.0;
// The result of a window that no way out ended.
constexpr int kGaveUp = 4242;

struct Sound {
    int rate = 0;
    int channels = 0;
    std::vector<float> ch[2];
};

// Read by libsndfile, not by the program: the writer's file is WAVE_FORMAT_EXTENSIBLE float.
bool ReadSound(const std::string& file, Sound& out) {
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f)
        return false;
    std::vector<float> all(size_t(info.frames) * size_t(info.channels));
    const sf_count_t got = sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    out = {};
    out.rate = info.samplerate;
    out.channels = info.channels;
    for (sf_count_t i = 0; i < got && info.channels == 2; ++i)
        for (int c = 0; c < 2; ++c)
            out.ch[c].push_back(all[size_t(i) * 2 + size_t(c)]);
    return got == info.frames;
}

// The file's RIFF and data sizes agree with its length: a writer closed in time finishes both.
bool WholeWave(const std::string& file) {
    const std::string b = testenv::ReadFile(file);
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0)
        return false;
    auto le32 = [&](size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
               uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
    };
    if (le32(4) + 8 != b.size())
        return false;
    for (size_t at = 12; at + 8 <= b.size(); at += 8 + le32(at + 4))
        if (b.compare(at, 4, "data") == 0)
            return at + 8 + le32(at + 4) == b.size();
    return false;
}

// Energy of each millisecond, summed ten at a time into 10 ms levels by Level.
std::vector<double> MsEnergy(const std::vector<float>& s) {
    std::vector<double> e(s.size() / kMs);
    for (size_t i = 0; i < e.size(); ++i)
        for (size_t k = 0; k < kMs; ++k)
            e[i] += double(s[i * kMs + k]) * s[i * kMs + k];
    return e;
}
double Level(const std::vector<double>& ms, size_t at) {
    double sum = 0;
    for (size_t k = 0; k < 10; ++k)
        sum += ms[at + k];
    return 10 * std::log10(sum / double(kWindow) + 1e-20);
}

// Where in the live recording the bounce's first frame lies, to a millisecond: the offset whose
// 10 ms levels differ least from the bounce's, both ears together.
size_t AlignMs(const std::vector<double> live[2], const std::vector<double> bounce[2]) {
    size_t best = 0;
    double bestCost = INFINITY;
    const size_t windows = bounce[0].size() / 10;
    for (size_t off = 0; off + bounce[0].size() <= live[0].size(); ++off) {
        double cost = 0;
        for (size_t w = 0; w < windows && cost < bestCost; ++w)
            for (int c = 0; c < 2; ++c) {
                const double d = Level(live[c], off + w * 10) - Level(bounce[c], w * 10);
                cost += d * d;
            }
        if (cost < bestCost) {
            bestCost = cost;
            best = off;
        }
    }
    return best;
}

// The level at `hz` in dB of the carrier's, over a Hann window: the zipper of 50 ms steps shows
// as sidebands 20 Hz from the carrier.
double SidebandDbc(const std::vector<float>& s, size_t from, size_t count, double carrier, double offset) {
    auto power = [&](double hz) {
        double re = 0, im = 0;
        for (size_t i = 0; i < count; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(count));
            const double ph = 2 * M_PI * hz * double(i) / kRate;
            re += w * s[from + i] * std::cos(ph);
            im -= w * s[from + i] * std::sin(ph);
        }
        return re * re + im * im;
    };
    const double side = std::max(power(carrier - offset), power(carrier + offset));
    return 10 * std::log10(side / power(carrier));
}

// A thread of this process has turns shorter than the test's own thread, which asked for none.
bool AThreadAskedForShortTurns() {
    const int64_t usual = schedslice::SliceNs(pid_t(syscall(SYS_gettid)));
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        const int64_t slice = schedslice::SliceNs(pid_t(std::stoi(task.path().filename().string())));
        if (slice > 0 && slice < usual)
            return true;
    }
    return false;
}

class LiveAgainstExport : public maindialog::Fixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Fixture::SetUp());
        dir = testenv::Root() + "/live";
        QDir().mkpath(QString::fromStdString(dir));
        written = dir + "/heard.wav";
        // The user's own OpenAL Soft file: the wave writer instead of a sound card.
        testenv::WriteFile(std::string(std::getenv("XDG_CONFIG_HOME")) + "/alsoft.conf",
                           "[general]\ndrivers = wave\n[wave]\nfile = " + written + "\n");
        tone = renderfixture::ToneWav("live-tone.wav");
    }

    void Open(OutputMode mode) {
        ASSERT_TRUE(OpenDialog());
        if (mode == OutputMode::Headphones)
            m_dlg->OnOutputChoice(IDM_OUTPUT_HEADPHONES, false);
        else
            m_dlg->OnOutputChoice(IDM_OUTPUT_SPEAKERS, false);
        ASSERT_FALSE(sound::CurrentOutput().refused) << sound::CurrentOutput().status;
    }
    // Ends the window as EXIT does: the device closes and the writer finishes its file.
    Sound Close() {
        CloseDialog();
        EXPECT_EQ(sound::testing::LiveObjects(), 0);
        EXPECT_TRUE(WholeWave(written));
        Sound s;
        EXPECT_TRUE(ReadSound(written, s));
        EXPECT_EQ(s.rate, kRate);
        return s;
    }
    Sound Export(const std::vector<PathSample>& samples, OutputMode mode) {
        render::BounceRequest r;
        r.pathFile = renderfixture::PathFile("export.a3d", tone, samples);
        r.output = dir + "/export.wav";
        r.settings.output = mode;
        r.settings.maxDistance = 30.0f; // the start's SMALL
        r.floatSamples = true;
        const render::BounceResult result = render::Bounce(r);
        EXPECT_TRUE(result.ok) << result.error;
        Sound s;
        EXPECT_TRUE(ReadSound(r.output, s));
        return s;
    }
    // PLAY of `samples` in the window, to its end.
    Sound Play(const std::vector<PathSample>& samples, OutputMode mode) {
        Open(mode);
        m_dlg->LoadA3d(renderfixture::PathFile("live.a3d", tone, samples));
        // Where a recording of it would have left the source: the path starts where it is.
        const PathSample& first = samples.front();
        m_dlg->SetSourcePosition(float(first.y), float(-first.x), float(first.z));
        // The device mixes in the program's short updates, each of which the glide must meet.
        sound::MixClock clock;
        EXPECT_TRUE(m_dlg->m_pSource && sound::MixedTime(m_dlg->m_pSource->m_pBuffer3D, clock));
        EXPECT_LT(clock.updateNs, 7'000'000);
        QTest::qWait(300);
        m_dlg->OnClickPlay();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !m_dlg->m_bPlaying; }, int(samples.size()) * 50 + 5000))
            << m_dlg->m_nRecIndex << " of " << m_dlg->m_playSamples.size();
        // The glide's thread asked for short turns, so a busy machine does not hold the sound.
        if (schedslice::KernelKeepsSlices()) {
            EXPECT_TRUE(AThreadAskedForShortTurns());
        }
        QTest::qWait(300);
        return Close();
    }
    // Every 10 ms window of the export within 0.5 dB of the live sound at the aligned place.
    static void ExpectSameLevels(const Sound& live, const Sound& exported) {
        const std::vector<double> l[2] = {MsEnergy(live.ch[0]), MsEnergy(live.ch[1])};
        const std::vector<double> e[2] = {MsEnergy(exported.ch[0]), MsEnergy(exported.ch[1])};
        ASSERT_GE(l[0].size(), e[0].size());
        const size_t off = AlignMs(l, e);
        // An ear the speakers leave silent has nothing to compare: only what is heard counts.
        double worst = 0;
        size_t worstAt = 0;
        for (size_t w = 0; w + 10 <= e[0].size(); w += 10)
            for (int c = 0; c < 2; ++c) {
                const double heard = Level(e[c], w);
                if (heard < kSilentDb)
                    continue;
                const double d = std::abs(Level(l[c], off + w) - heard);
                if (d > worst) {
                    worst = d;
                    worstAt = w;
                }
            }
        std::printf("largest difference %.2f dB, at %zu ms\n", worst, worstAt);
        EXPECT_LE(worst, 0.5) << "aligned at " << off << " ms";
    }

    std::string dir, written, tone;
};

std::vector<PathSample> Radial() {
    std::vector<PathSample> p;
    for (int z = 0; z <= 60; ++z)
        p.push_back({10, 0, z});
    return p;
}

std::vector<PathSample> Circle() {
    std::vector<PathSample> p;
    for (int i = 0; i <= 80; ++i) {
        const double a = 2 * M_PI * i / 80;
        p.push_back({int(std::lround(20 * std::sin(a))), 0, int(std::lround(20 * std::cos(a)))});
    }
    return p;
}

class LiveAgainstExportOn : public LiveAgainstExport, public ::testing::WithParamInterface<OutputMode> {};

// A far place before any PLAY: the start's range is heard as the export renders it.
TEST_P(LiveAgainstExportOn, AFarPlaceAtStartIsAsLoudAsItsExport) {
    Open(GetParam());
    m_dlg->OpenWave(tone);
    m_dlg->SetSourcePosition(0.0f, 0.0f, 60.0f);
    QTest::qWait(800);
    const Sound live = Close();
    const Sound exported = Export(std::vector<PathSample>(12, PathSample{0, 0, 60}), GetParam());
    const size_t n = 4800, from = live.ch[0].size() - n - 4800;
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR(renderfixture::LevelDb(live.ch[c], from, n),
                    renderfixture::LevelDb(exported.ch[c], 9600, n), 0.5)
            << "ear " << c;
}

TEST_P(LiveAgainstExportOn, ASlowRadialPathGlidesAsItsExportWithoutZipper) {
    const Sound live = Play(Radial(), GetParam());
    const Sound exported = Export(Radial(), GetParam());
    ExpectSameLevels(live, exported);
    // The middle second of the path, far ear and near ear alike.
    const std::vector<double> l[2] = {MsEnergy(live.ch[0]), MsEnergy(live.ch[1])};
    const std::vector<double> e[2] = {MsEnergy(exported.ch[0]), MsEnergy(exported.ch[1])};
    const size_t at = AlignMs(l, e) * kMs + kRate;
    for (int c = 0; c < 2; ++c) {
        const double heard = SidebandDbc(live.ch[c], at, kRate, 1000, 20);
        const double rendered = SidebandDbc(exported.ch[c], kRate, kRate, 1000, 20);
        std::printf("ear %d: sidebands live %.1f dBc, export %.1f dBc\n", c, heard, rendered);
        EXPECT_LE(heard, std::max(-70.0, rendered + 3.0)) << "ear " << c << ", the export has " << rendered;
    }
}

TEST_P(LiveAgainstExportOn, ACircleSoundsAsItsExport) {
    // Heard first, as in the program, whose window opens its device before any export: the
    // library reads its configuration (the device's period with it) at its first use.
    const Sound live = Play(Circle(), GetParam());
    ExpectSameLevels(live, Export(Circle(), GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Outputs, LiveAgainstExportOn,
                         ::testing::Values(OutputMode::Speakers, OutputMode::Headphones),
                         [](const auto& info) {
                             return std::string(info.param == OutputMode::Speakers ? "Speakers"
                                                                                   : "Headphones");
                         });

// The program itself, ended by a signal while its sound plays: it ends as its window does, with
// nothing from OpenAL on stderr and the writer's file whole.
TEST_F(LiveAgainstExport, ASignalEndsTheProgramWithTheDeviceClosed) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QFile::remove(QString::fromStdString(written));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(QString::fromStdString(testenv::BuildDir() + "/bin/quorvel"), {QString::fromStdString(tone)});
        ASSERT_TRUE(p.waitForStarted());
        QTest::qWait(1500);
        ::kill(pid_t(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(10000));
        const std::string err = p.readAllStandardError().toStdString();
        EXPECT_EQ(err.find("AL lib"), std::string::npos) << err;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_TRUE(WholeWave(written));
        Sound s;
        EXPECT_TRUE(ReadSound(written, s));
        EXPECT_GT(s.ch[0].size(), size_t(kRate) / 2);
    }
}

// Every way the window ends closes the device: nothing of the sound layer is left alive.
TEST_F(LiveAgainstExport, EveryWayOutOfTheWindowClosesTheDevice) {
    struct Way {
        const char* what;
        std::function<void(CQuorvelDlg&)> end;
    } ways[] = {
        {"EXIT", [](CQuorvelDlg& d) { d.OnClickExit(); }},
        {"Enter", [](CQuorvelDlg& d) { QTest::keyClick(d.Widget(), Qt::Key_Return); }},
        {"Escape", [](CQuorvelDlg& d) { QTest::keyClick(d.Widget(), Qt::Key_Escape); }},
        {"the close box", [](CQuorvelDlg& d) { d.Widget()->close(); }},
        {"the window menu's Close",
         [this](CQuorvelDlg& d) {
             m_prompts.menuAnswers = {SC_CLOSE};
             EXPECT_TRUE(QTest::qWaitForWindowActive(d.Widget()));
             QTest::keyClick(d.Widget(), Qt::Key_Space, Qt::AltModifier);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        CQuorvelDlg d;
        QTimer::singleShot(0, [&] {
            d.OpenWave(tone);
            QTimer::singleShot(300, [&] { way.end(d); });
        });
        // Ended by the way out, or after 10 s so a way that fails does not hang the test.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { d.EndDialog(kGaveUp); });
        guard.start(10000);
        EXPECT_NE(d.DoModal(), kGaveUp);
        EXPECT_EQ(d.m_pAudio, nullptr);
        EXPECT_EQ(sound::testing::LiveObjects(), 0);
        EXPECT_TRUE(WholeWave(written));
    }
}

} // namespace
