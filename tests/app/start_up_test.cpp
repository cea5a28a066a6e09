// The program as it is started: the command line with and without a display, the one copy per
// state folder with two real processes, and the exit after a missing sound device.

#include "app/OneCopy.h"
#include "app/QuorvelApp.h"
#include "sound/testing.h"
#include "testenv.h"
#include "wavfixture.h"

#include "ui/prompt.h"
#include "ui/testing.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

namespace {

QString Program() {
    return QString::fromStdString(testenv::BuildDir() + "/bin/quorvel");
}

// A display number no X server answers on (no socket file, no abstract socket, no lock).
QString UnusedDisplay() {
    QFile unix(QStringLiteral("/proc/net/unix"));
    const QByteArray sockets = unix.open(QIODevice::ReadOnly) ? unix.readAll() : QByteArray();
    for (;;) {
        const int n = QRandomGenerator::global()->bounded(500, 60000);
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        if (!QFile::exists(socket) && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) &&
            !sockets.contains(socket.toLatin1()))
            return QStringLiteral(":%1").arg(n);
    }
}

enum class Display { None, DeadX, Offscreen };

QProcessEnvironment Environment(Display display, const QString& state) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (display == Display::DeadX)
        env.insert(QStringLiteral("DISPLAY"), UnusedDisplay());
    if (display == Display::Offscreen)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), state);
    env.insert(QStringLiteral("ALSOFT_DRIVERS"), QStringLiteral("null"));
    return env;
}

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

Outcome RunToEnd(const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(Program(), args);
    Outcome r;
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        r.err = "did not end";
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

std::string Folder(const std::string& name) {
    const std::string dir = testenv::Root() + "/startup/" + name;
    QDir().mkpath(QString::fromStdString(dir));
    return dir;
}

TEST(CommandLine, EachCommandLineHasItsEffectAndExitCode) {
    const std::string dir = Folder("table");
    const std::string wave = dir + "/tone.wav";
    testenv::WriteFile(wave, wavfixture::ToneFile(800, 1, 8000));
    testenv::WriteFile(dir + "/notes.txt", "text");
    const QString q = QString::fromStdString(dir);
    struct Case {
        QStringList args;
        Display display;
        int exitCode;
        std::string out; // found in stdout ("" checks it is empty)
        std::string err; // found in stderr ("" checks it is empty)
    };
    const std::string usage = "Usage: quorvel [options] [FILE]";
    const std::string noDisplay = "quorvel: a graphical display is needed";
    const Case cases[] = {
        {{"--help"}, Display::None, 0, usage, ""},
        {{"-h"}, Display::Offscreen, 0, usage, ""},
        {{"--version"}, Display::None, 0, "quorvel " QUORVEL_VERSION "\n", ""},
        {{"--version"}, Display::Offscreen, 0, "quorvel " QUORVEL_VERSION "\n", ""},
        {{"--bogus"}, Display::None, 2, "", "quorvel: Unknown option 'bogus'.\n" + usage},
        {{"--bogus"}, Display::Offscreen, 2, "", usage},
        {{"--help-all"}, Display::None, 2, "", "Unknown option 'help-all'"},
        {{q + "/tone.wav", q + "/tone.wav"}, Display::None, 2, "", "Only one FILE can be given."},
        {{q + "/missing.wav"},
         Display::Offscreen,
         2,
         "",
         "quorvel: " + dir + "/missing.wav: no such file.\n"},
        {{q + "/notes.txt"},
         Display::None,
         2,
         "",
         "is neither a sound (.wav, .flac, .ogg, .opus, .aif, .aiff) nor an .a3d path"},
        {{q}, Display::None, 2, "", "is a folder"},
        // The renderer link's options are read before anything needs a display.
        {{"--link", "renderer"}, Display::None, 2, "", "quorvel: --link: \"renderer\" is not HOST:PORT."},
        {{"--link", "localhost:70000"},
         Display::None,
         2,
         "",
         "\"70000\" is not a port number from 1 to 65535"},
        {{"--link", "localhost:0"}, Display::None, 2, "", "is not a port number from 1 to 65535"},
        {{"--link", "localhost:4711", "--link-source", "0"},
         Display::None,
         2,
         "",
         "--link-source: \"0\" is not a source id (a whole number from 1)."},
        {{"--link", "localhost:4711", "--link-source", "three"},
         Display::None,
         2,
         "",
         "--link-source: \"three\" is not a source id"},
        {{"--link-source", "3"}, Display::None, 2, "", "--link-source needs --link HOST:PORT."},
        {{"--link", "localhost:4711"}, Display::None, 1, "", noDisplay},
        {{}, Display::None, 1, "", noDisplay},
        {{q + "/tone.wav"}, Display::DeadX, 1, "", noDisplay},
    };
    for (const Case& c : cases) {
        const Outcome r = RunToEnd(c.args, Environment(c.display, q + "/state"));
        const std::string what =
            c.args.join(' ').toStdString() + " (display " + std::to_string(int(c.display)) + ")";
        EXPECT_EQ(r.exitCode, c.exitCode) << what << ": " << r.err;
        if (c.out.empty())
            EXPECT_EQ(r.out, "") << what;
        else
            EXPECT_NE(r.out.find(c.out), std::string::npos) << what << ": " << r.out;
        if (c.err.empty())
            EXPECT_EQ(r.err, "") << what;
        else
            EXPECT_NE(r.err.find(c.err), std::string::npos) << what << ": " << r.err;
        if (c.err == noDisplay) {
            // One plain line that names the display-free way.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_NE(r.err.find("--render"), std::string::npos);
        }
    }
    // Nothing of the command line's errors started the program or touched its folder.
    EXPECT_FALSE(QFile::exists(q + "/state/quorvel/a3dsave.tmp"));
}

// Under a German locale everything the command line prints is German, from the first error on.
TEST(CommandLine, UnderAGermanLocaleItsAnswersAreGerman) {
    const std::string dir = Folder("german");
    const QString q = QString::fromStdString(dir);
    QProcessEnvironment env = Environment(Display::Offscreen, q + "/state");
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    struct Case {
        QStringList args;
        int exitCode;
        std::string out, err; // found in stdout, in stderr
    };
    const Case cases[] = {
        {{q + "/missing.wav"}, 2, "", "quorvel: " + dir + "/missing.wav: keine solche Datei.\n"},
        {{"--help"}, 0, "Den Weg in FILE.a3d ohne Fenster in eine WAV-Datei", ""},
        {{"--render", q + "/walk.a3d"}, 2, "", "quorvel: --render braucht --output OUT.wav."},
        {{"--rate", "8000"}, 2, "", "quorvel: --rate braucht --render."},
        {{"--link", "renderer"}, 2, "", "quorvel: --link: \u201Erenderer\u201C ist nicht HOST:PORT."},
    };
    for (const Case& c : cases) {
        const Outcome r = RunToEnd(c.args, env);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, c.exitCode) << what << ": " << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << what << ": " << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << what << ": " << r.err;
        // The usage names the program as users type it, whatever Qt's words around it.
        const std::string& usage = r.out.empty() ? r.err : r.out;
        if (c.exitCode == 0 || c.args.front().startsWith(u'-')) {
            EXPECT_NE(usage.find(" quorvel ["), std::string::npos) << what << ": " << usage;
        }
    }
}

// A second start hands its file to the running copy and ends; the running copy opens it. The
// second copy never clears or recovers the first one's work file.
TEST(OneCopy, ALaterStartHandsItsFileToTheRunningCopy) {
    const std::string dir = Folder("onecopy");
    const std::string wave = dir + "/tone.wav";
    testenv::WriteFile(wave, wavfixture::ToneFile(800, 1, 8000));
    const std::string head = "[PathName]\r\nPN=" + wave + "\r\n[A3dRecPos]\r\n";
    const std::string a = head + "REC00=001 002 003 \r\n";
    const std::string b = head + "REC00=009 009 009 \r\nREC01=008 008 008 \r\n";
    testenv::WriteFile(dir + "/a.a3d", a);
    testenv::WriteFile(dir + "/b.a3d", b);
    const QString q = QString::fromStdString(dir);
    const QProcessEnvironment env = Environment(Display::Offscreen, q + "/state");
    const std::string work = dir + "/state/quorvel/a3dsave.tmp";
    const std::string recovered = dir + "/state/quorvel/recovered";

    QProcess first;
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(Program(), {q + "/a.a3d"});
    ASSERT_TRUE(first.waitForStarted());
    // The command line's FILE is loaded once the window is up.
    ASSERT_TRUE(WaitFor([&] { return testenv::ReadFile(work) == a; })) << testenv::ReadFile(work);

    // A relative FILE is the second copy's own: it is made absolute before it is handed over.
    QProcess second;
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(q);
    second.start(Program(), {QStringLiteral("b.a3d")});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(WaitFor([&] { return testenv::ReadFile(work) == b; })) << testenv::ReadFile(work);

    // Without a FILE a later start only brings the window forward.
    const Outcome raise = RunToEnd({}, env);
    EXPECT_EQ(raise.exitCode, 0) << raise.err;
    QThread::msleep(200);
    EXPECT_EQ(testenv::ReadFile(work), b);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(recovered)));
    EXPECT_EQ(first.state(), QProcess::Running);

    // A copy that died leaves its lock behind; the next start takes the folder over, and keeps
    // the path the dead one never saved.
    first.kill();
    first.waitForFinished();
    QProcess third;
    third.setProcessEnvironment(env);
    third.start(Program(), QStringList());
    ASSERT_TRUE(third.waitForStarted());
    EXPECT_TRUE(
        WaitFor([&] { return QDir(QString::fromStdString(recovered)).entryList({"*.a3d"}).size() == 1; }));
    const Outcome handed = RunToEnd({}, env);
    EXPECT_EQ(handed.exitCode, 0) << handed.err;
    EXPECT_EQ(third.state(), QProcess::Running);
    third.kill();
    third.waitForFinished();
}

// The running copy takes only whole, well-formed requests from its socket; anything else is
// dropped without opening a thing.
TEST(OneCopy, TheRunningCopyDropsMalformedRequests) {
    const QString state = QString::fromStdString(Folder("requests"));
    ::OneCopy first(state);
    ASSERT_EQ(first.Claim({}), ::OneCopy::Role::First) << first.Error().toStdString();
    QStringList opened;
    QObject::connect(&first, &::OneCopy::requested, [&](const QString& f) { opened << f; });
    struct Case {
        QByteArray request;
        bool answered;
    };
    const Case cases[] = {
        {"open /snd/a%20b.wav\n", true},
        {"raise\n", true},
        {"open snd/relative.wav\n", false},
        {"delete /home\n", false},
        {QByteArray(20000, 'x'), false}, // no line end, ever
        {"open /" + QByteArray(20000, 'y') + "\n", false},
    };
    for (const Case& c : cases) {
        QLocalSocket socket;
        socket.connectToServer(::OneCopy::ServerName(state));
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(c.request);
        QByteArray answer;
        WaitFor([&] {
            QCoreApplication::processEvents();
            answer += socket.readAll();
            return socket.state() == QLocalSocket::UnconnectedState || answer.contains('\n');
        });
        EXPECT_EQ(answer == "ok\n", c.answered) << c.request.left(40).toStdString();
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("/snd/a b.wav"), QString()}));
    // While it runs, the folder is taken: a second claim in the same folder hands over instead.
    ::OneCopy second(state);
    EXPECT_EQ(second.Claim(QStringLiteral("/snd/c.wav"), 100), ::OneCopy::Role::Failed)
        << "nobody processes events here, so the hand-over cannot be answered";
    EXPECT_NE(second.Error().indexOf(state), -1) << second.Error().toStdString();
}

// The minor page faults of the children `pid` has started and waited for: each child adds its
// own, so it stays 0 for as long as the process has started no other process.
long long ChildPageFaults(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    // After the name: state, ppid, pgrp, session, tty, tpgid, flags, minflt, then cminflt.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 8 ? fields[8].toLongLong() : -1;
}

// With no session bus to find, D-Bus forks the program to run dbus-launch. Where no launcher is
// installed, the program starts no process at all; where one is, it is still run.
TEST(SessionBus, WithoutABusTheLauncherIsRunOnlyWhereOneIsInstalled) {
    if (QFile::exists(QStringLiteral("/usr/bin/dbus-launch")))
        GTEST_SKIP() << "dbus-launch is installed in /usr/bin, so a launcher is always there";
    const std::string dir = Folder("nobus");
    const std::string wave = dir + "/tone.wav";
    testenv::WriteFile(wave, wavfixture::ToneFile(800, 1, 8000));
    const std::string path = "[PathName]\r\nPN=" + wave + "\r\n[A3dRecPos]\r\nREC00=001 002 003 \r\n";
    testenv::WriteFile(dir + "/p.a3d", path);
    const QString q = QString::fromStdString(dir);
    const QString launched = q + QStringLiteral("/launched");
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "a launcher on the PATH" : "no launcher anywhere");
        const QString bin = q + (installed ? QStringLiteral("/with") : QStringLiteral("/without"));
        const QString runtime = bin + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (installed) {
            // Notes that it ran and fails, as a launcher that finds no bus daemon does.
            testenv::WriteFile(bin.toStdString() + "/dbus-launch",
                               "#!/bin/sh\necho ran >> '" + launched.toStdString() + "'\nexit 1\n");
            QFile::setPermissions(bin + QStringLiteral("/dbus-launch"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QProcessEnvironment env = Environment(Display::Offscreen, bin + QStringLiteral("/state"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("PATH"), bin);
        // D-Bus launches a bus only for an X display; the window itself stays offscreen.
        env.insert(QStringLiteral("DISPLAY"), UnusedDisplay());
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(Program(), {q + QStringLiteral("/p.a3d")});
        ASSERT_TRUE(program.waitForStarted()) << program.errorString().toStdString();
        const std::string work = bin.toStdString() + "/state/quorvel/a3dsave.tmp";
        // The bus is asked for beside the start, before the window loads the path.
        EXPECT_TRUE(WaitFor([&] { return testenv::ReadFile(work) == path; })) << testenv::ReadFile(work);
        if (installed) {
            EXPECT_TRUE(WaitFor([&] { return QFile::exists(launched); }));
            EXPECT_GT(ChildPageFaults(program.processId()), 0);
        } else {
            QThread::msleep(1000);
            EXPECT_EQ(ChildPageFaults(program.processId()), 0);
        }
        EXPECT_EQ(program.state(), QProcess::Running);
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished();
        }
    }
}

// The sound device is missing: the system's own box, then one line of advice, and exit 1.
TEST(NoSoundDevice, TheBoxThenOneLineOfAdviceAndExitOne) {
    ui::ScriptedPrompts prompts;
    ui::SetPromptService(&prompts);
    sound::testing::SimulateNoOutputDevice(true);
    CQuorvelApp app;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.InitInstance());
    const std::string err = testing::internal::GetCapturedStderr();
    sound::testing::SimulateNoOutputDevice(false);
    ui::SetPromptService(nullptr);
    EXPECT_EQ(app.ExitInstance(), 1);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find("DSERR_NODRIVER"), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("check the sound settings"), std::string::npos) << err;
    EXPECT_NE(err.find("ALSOFT_DRIVERS=null"), std::string::npos) << err;
}

} // namespace
