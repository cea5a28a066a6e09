// --render against what an attacker or an accident hands it: path files that never end or block
// (a FIFO, a device, a huge file) and an output folder on a file system that fills up.

#include "render_fixture.h"

#include "testenv.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Ran {
    int exitCode = -1;
    std::string err;
};

Ran Quorvel(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(var);
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(testenv::BuildDir() + "/bin/quorvel"), args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return {-1, "did not end"};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardError().toStdString()};
}

std::string Folder(const std::string& name) {
    const std::string dir = testenv::Root() + "/hostile/" + name;
    QDir(QString::fromStdString(dir)).removeRecursively();
    QDir().mkpath(QString::fromStdString(dir));
    return dir;
}

// Each is refused at once, before a byte is read, with the file and the reason named.
TEST(RenderPathFile, AFifoADeviceOrAHugeFileIsRefusedBeforeReading) {
    const std::string dir = Folder("paths");
    const std::string fifo = dir + "/path.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // 3 GB without using the disk: a sparse file.
    const std::string huge = dir + "/huge.a3d";
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 3LL << 30), 0);
    ::close(fd);
    struct Case {
        std::string file;
        const char* says;
    } cases[] = {
        {fifo, "it is a FIFO, not a regular file"},
        {"/dev/zero", "it is a device, not a regular file"},
        {huge, "more than any path"},
        {dir, "it is a folder"},
    };
    for (const Case& c : cases) {
        const std::string out = dir + "/out.wav";
        const Ran r =
            Quorvel({"--render", QString::fromStdString(c.file), "--output", QString::fromStdString(out)});
        EXPECT_EQ(r.exitCode, 1) << c.file << ": " << r.err;
        EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
    }
}

// A full device is named as such, with the folder, and the partly written output is gone.
TEST(RenderOutput, AFullDeviceIsToldAsNoSpaceNamingTheFolder) {
    const std::string dir = Folder("full");
    const std::string small = dir + "/small";
    QDir().mkpath(QString::fromStdString(small));
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here (mounting needs root)";
    const std::string tone = renderfixture::ToneWav("hostile-tone.wav");
    // 2 s of 48 kHz stereo: 384 kB, six times what the file system holds.
    const std::string path =
        renderfixture::PathFile("hostile.a3d", tone, std::vector<PathSample>(40, PathSample{1, 2, 3}));
    const std::string out = small + "/out.wav";
    const Ran r = Quorvel(
        {"--render", QString::fromStdString(path), "--output", QString::fromStdString(out), "--quiet"});
    const QStringList left = QDir(QString::fromStdString(small)).entryList(QDir::Files | QDir::Hidden);
    ::umount(small.c_str());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("no space left on the device that holds " + small), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("canceled"), std::string::npos) << r.err;
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

} // namespace
