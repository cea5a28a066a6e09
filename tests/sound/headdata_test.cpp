// A listener's own SOFA data set: converted once per rate into the cache, mixed by the live device
// and the bounce's devices, and every bad file refused with its reason while the data set in
// force stays in force.

#include "sound/dsound.h"
#include "sound/headdata.h"
#include "sound/output.h"
#include "sound/testing.h"

#include "testenv.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr const char* kKemar = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";

QStringList CacheFiles() {
    return QDir(QString::fromStdString(sound::HeadDataCacheDir())).entryList(QDir::Files);
}

std::string Specifier(const std::string& file, int rate) {
    sound::PreparedHeadData p;
    std::string error;
    EXPECT_TRUE(sound::PrepareHeadData(file, rate, p, error)) << error;
    return p.specifier;
}

// A live device on the loopback, as the program opens it.
class HeadData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bad = testenv::Root() + "/bad-sofa";
        QProcess p;
        p.start(QUORVEL_DEBIAN_PYTHON, {QUORVEL_MAKE_BAD_SOFA, kKemar, QString::fromStdString(bad)});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    void SetUp() override { ASSERT_EQ(A3dCreate(nullptr, &ds, nullptr), DS_OK); }
    void TearDown() override {
        sound::SetHeadData("");
        sound::SetOutputMode(sound::OutputMode::Configured);
        ds->Release();
    }
    sound::testing::Loopback loop{48000};
    IDirectSound* ds = nullptr;
    static std::string bad;
};
std::string HeadData::bad;

TEST_F(HeadData, ConvertedOncePerRateAndFoundAgainInTheCache) {
    QDir(QString::fromStdString(sound::HeadDataCacheDir())).removeRecursively();
    sound::PreparedHeadData first, again, other;
    std::string error;
    ASSERT_TRUE(sound::PrepareHeadData(kKemar, 48000, first, error)) << error;
    EXPECT_FALSE(first.fromCache);
    EXPECT_EQ(first.mixerFile.rfind(testenv::Root(), 0), 0u) << first.mixerFile;
    EXPECT_EQ(first.specifier.rfind("MIT_KEMAR_normal_pinna-", 0), 0u) << first.specifier;
    ASSERT_TRUE(sound::PrepareHeadData(kKemar, 48000, again, error)) << error;
    EXPECT_TRUE(again.fromCache);
    EXPECT_EQ(again.specifier, first.specifier);
    ASSERT_TRUE(sound::PrepareHeadData(kKemar, 44100, other, error)) << error;
    EXPECT_NE(other.specifier, first.specifier);
    EXPECT_EQ(CacheFiles().size(), 2);

    // A damaged file in the cache is made again, not handed to the mixer.
    testenv::WriteFile(first.mixerFile, "MinPHR02 cut short");
    ASSERT_TRUE(sound::PrepareHeadData(kKemar, 48000, again, error)) << error;
    EXPECT_FALSE(again.fromCache);
    EXPECT_GT(std::filesystem::file_size(first.mixerFile), 100000u);
}

// The choice reaches the open device in place and every device opened later at its own rate;
// the bounce's devices take the one they are given; "built-in" goes back.
TEST_F(HeadData, ChosenDataSetMixesLiveAndOffline) {
    EXPECT_EQ(sound::SetOutputMode(sound::OutputMode::Headphones).hrtfSpecifier.find("MIT_KEMAR"),
              std::string::npos);
    const sound::HeadDataChoice chosen = sound::SetHeadData(kKemar);
    ASSERT_TRUE(chosen.ok) << chosen.error;
    EXPECT_EQ(sound::GetHeadData(), kKemar);
    EXPECT_TRUE(chosen.state.hrtf);
    EXPECT_EQ(chosen.state.hrtfSpecifier, Specifier(kKemar, 48000));

    std::unique_ptr<sound::OfflineDevice> offline;
    sound::OutputState state;
    ASSERT_EQ(sound::OfflineDevice::Open(44100, sound::OutputMode::Headphones, offline, &state,
                                         sound::MixChannels::Stereo, kKemar),
              DS_OK)
        << state.dataSetError;
    EXPECT_EQ(offline->State().hrtfSpecifier, Specifier(kKemar, 44100));
    // Without one of its own, a bounce mixes with the built-in data whatever the live choice.
    std::unique_ptr<sound::OfflineDevice> builtIn;
    ASSERT_EQ(sound::OfflineDevice::Open(48000, sound::OutputMode::Headphones, builtIn), DS_OK);
    EXPECT_TRUE(builtIn->State().hrtf);
    EXPECT_NE(builtIn->State().hrtfSpecifier, Specifier(kKemar, 48000));

    const sound::HeadDataChoice back = sound::SetHeadData("");
    EXPECT_TRUE(back.ok);
    EXPECT_EQ(sound::GetHeadData(), "");
    EXPECT_EQ(back.state.hrtfSpecifier, builtIn->State().hrtfSpecifier);
}

TEST_F(HeadData, BadFilesSayWhyAndTheDataSetInForceStays) {
    sound::SetOutputMode(sound::OutputMode::Headphones);
    ASSERT_TRUE(sound::SetHeadData(kKemar).ok);
    const std::string inForce = sound::CurrentOutput().hrtfSpecifier;
    const QStringList cached = CacheFiles();
    struct Case {
        const char* file;
        const char* says;
    } cases[] = {
        {"missing.sofa", "No such file"},
        {"", "folder"},
        {"empty.sofa", "empty"},
        {"text.sofa", "not a SOFA file"},
        {"plain.sofa", "not a SOFA file"},
        {"convention.sofa", "convention GeneralTF"},
        {"empty-dimension.sofa", "empty"},
        {"inconsistent.sofa", "inconsistent"},
        {"nan.sofa", "not numbers"},
        {"infinite.sofa", "not numbers"},
        {"silent.sofa", "silent"},
        {"rate.sofa", "cannot be converted"},
        {"few-directions.sofa", "only 6 directions"},
        {"one-side.sofa", "no direction within 30 degrees"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = bad + "/" + c.file;
        const sound::HeadDataChoice refused = sound::SetHeadData(file);
        EXPECT_FALSE(refused.ok);
        EXPECT_NE(refused.error.find(c.says), std::string::npos) << refused.error;
        EXPECT_NE(refused.error.find(file), std::string::npos) << refused.error;
        EXPECT_EQ(sound::GetHeadData(), kKemar);
        EXPECT_EQ(sound::CurrentOutput().hrtfSpecifier, inForce);

        std::unique_ptr<sound::OfflineDevice> offline;
        sound::OutputState state;
        EXPECT_EQ(sound::OfflineDevice::Open(48000, sound::OutputMode::Headphones, offline, &state,
                                             sound::MixChannels::Stereo, file),
                  DSERR_UNSUPPORTED);
        EXPECT_EQ(offline, nullptr);
        EXPECT_NE(state.dataSetError.find(c.says), std::string::npos) << state.dataSetError;
    }
    EXPECT_EQ(CacheFiles(), cached);
}

} // namespace
