// The one copy per state folder against the real lock and socket: lock files a crash, a person
// or another host left, a socket folder another user could reach, a state folder that cannot be
// written. Processes of another user are made by a child that gives up root.

#include "app/OneCopy.h"
#include "readonly.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

QString Folder(const std::string& name) {
    const QString dir = QString::fromStdString(testenv::Root() + "/onecopy/" + name);
    QDir().mkpath(dir);
    return dir;
}

// A second claim in a thread of its own while this one answers for the first copy.
OneCopy::Role ClaimBeside(const QString& state, const QString& file, QString* error, int timeoutMs = 5000) {
    std::atomic<bool> done = false;
    OneCopy::Role role = OneCopy::Role::Failed;
    std::thread other([&] {
        OneCopy second(state);
        role = second.Claim(file, timeoutMs);
        *error = second.Error();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    other.join();
    return role;
}

// A lock file that no live process holds never keeps a start out, whatever it holds; one that
// cannot be a lock file at all is named, at once, for the user to remove.
TEST(OneCopyLock, ALockNoProcessHoldsIsTakenWhateverItSaysAndAFolderThereIsNamed) {
    struct Case {
        const char* what;
        std::string content; // written to the lock file; "/" makes it a folder
        bool first;
    } cases[] = {
        {"empty", "", true},
        {"garbage", std::string("\x01\xff garbage\n\n\n", 14), true},
        {"another host's", "4242\nquorvel\nsomewhere-else.example\n", true},
        {"a folder", "/", false},
    };
    for (const Case& c : cases) {
        const QString state = Folder(std::string("lock-") + c.what);
        const QString lock = state + "/quorvel.lock";
        if (c.content == "/")
            QDir().mkpath(lock + "/inside");
        else
            testenv::WriteFile(lock.toStdString(), c.content);
        OneCopy copy(state);
        QDeadlineTimer quick(3000);
        const OneCopy::Role role = copy.Claim({}, 10000);
        EXPECT_FALSE(quick.hasExpired()) << c.what << ": waited out the hand-over";
        if (c.first) {
            EXPECT_EQ(role, OneCopy::Role::First) << c.what << ": " << copy.Error().toStdString();
            // Held now: a second claim in the folder goes to this copy.
            QString error;
            EXPECT_EQ(ClaimBeside(state, "/snd/a.wav", &error), OneCopy::Role::HandedOver)
                << c.what << ": " << error.toStdString();
        } else {
            EXPECT_EQ(role, OneCopy::Role::Failed) << c.what;
            EXPECT_NE(copy.Error().indexOf(lock), -1) << copy.Error().toStdString();
            EXPECT_NE(copy.Error().indexOf("remove it"), -1) << copy.Error().toStdString();
        }
    }
}

// A copy that died frees the folder at once; the next start takes it and listens.
TEST(OneCopyLock, ALockHeldByADeadProcessIsFree) {
    const QString state = Folder("dead");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OneCopy held(state);
        _exit(held.Claim({}) == OneCopy::Role::First ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    OneCopy next(state);
    EXPECT_EQ(next.Claim({}, 10000), OneCopy::Role::First) << next.Error().toStdString();
}

// Without a runtime folder and with a state folder too deep for a socket name, the socket goes
// to a folder of this user's alone: never to a name in the shared temporary folder that another
// user could bind first, even when another user has taken the runtime folder's usual name there.
TEST(OneCopySocket, ADeepStateFolderWithoutARuntimeFolderListensOnlyInAPrivateFolder) {
    qunsetenv("XDG_RUNTIME_DIR");
    const std::string shared = testenv::Root() + "/shared-tmp";
    QDir().mkpath(QString::fromStdString(shared));
    ::chmod(shared.c_str(), 01777);
    qputenv("TMPDIR", QByteArray::fromStdString(shared));
    if (::geteuid() == 0) {
        const passwd* me = ::getpwuid(::geteuid());
        const std::string taken = shared + "/runtime-" + (me ? me->pw_name : "root");
        ::mkdir(taken.c_str(), 0700);
        ASSERT_EQ(::chown(taken.c_str(), kNobody, kNobody), 0);
    }
    const QString state = Folder("deep/" + std::string(60, 'd') + "/" + std::string(60, 'e'));
    const QString name = OneCopy::ServerName(state);
    ASSERT_FALSE(name.isEmpty());
    struct stat st {};
    const std::string folder = QFileInfo(name).absolutePath().toStdString();
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;

    OneCopy first(state);
    ASSERT_EQ(first.Claim({}), OneCopy::Role::First) << first.Error().toStdString();
    QStringList opened;
    QObject::connect(&first, &OneCopy::requested, [&](const QString& f) { opened << f; });
    QString error;
    EXPECT_EQ(ClaimBeside(state, "/snd/b.wav", &error), OneCopy::Role::HandedOver) << error.toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, QStringList{"/snd/b.wav"});
}

// A socket at the right name whose listener is another user gets nothing: the later start says
// so and fails instead of handing its file over.
TEST(OneCopySocket, AListenerOfAnotherUserIsHandedNothing) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a process of another user needs root";
    const QString state = Folder("impostor");
    const std::string socketPath = OneCopy::ServerName(state).toStdString();
    ASSERT_FALSE(socketPath.empty());
    int ready[2], heard[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(heard), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Holds the folder's lock and listens as another user, bounded to a few seconds.
        const int lock = ::open((state + "/quorvel.lock").toLocal8Bit().constData(), O_RDWR | O_CREAT, 0600);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
        ::unlink(socketPath.c_str());
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0 || s < 0 ||
            ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::setgid(kNobody) != 0 ||
            ::setuid(kNobody) != 0 || ::listen(s, 4) != 0)
            _exit(2);
        [[maybe_unused]] const ssize_t r = ::write(ready[1], "r", 1);
        ::alarm(8);
        const int peer = ::accept(s, nullptr, nullptr);
        char buf[256];
        const ssize_t n = peer >= 0 ? ::recv(peer, buf, sizeof buf, 0) : -1;
        [[maybe_unused]] const ssize_t w = ::write(heard[1], n > 0 ? "y" : "n", 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the other user's listener did not start";
    OneCopy second(state);
    EXPECT_EQ(second.Claim("/home/secret/plans.wav", 3000), OneCopy::Role::Failed);
    EXPECT_NE(second.Error().indexOf("another user"), -1) << second.Error().toStdString();
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(heard[1]);
    c = 0;
    if (::read(heard[0], &c, 1) == 1) {
        EXPECT_NE(c, 'y') << "the other user read the request";
    }
    ::unlink(socketPath.c_str());
}

// A raw connection to a copy's socket, as any process of this user's could make one.
int ConnectRaw(const char* name) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", name);
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

// A copy that died left its socket behind: the next copy listens in its place. There, starts
// that connect and then say nothing, or only half a line, keep no later start waiting.
TEST(OneCopySocket, ADeadCopysSocketIsReplacedAndStalledStartsHoldNobodyUp) {
    const QString state = Folder("stale-socket");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OneCopy held(state);
        _exit(held.Claim({}) == OneCopy::Role::First ? 0 : 1); // no destructor: the socket stays
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QByteArray name = OneCopy::ServerName(state).toLocal8Bit();
    struct stat st {};
    ASSERT_EQ(::lstat(name.constData(), &st), 0) << "the dead copy left no socket";
    ASSERT_TRUE(S_ISSOCK(st.st_mode));
    ASSERT_EQ(ConnectRaw(name.constData()), -1) << "nobody should listen at a dead copy's socket";

    OneCopy next(state);
    ASSERT_EQ(next.Claim({}, 10000), OneCopy::Role::First) << next.Error().toStdString();
    QStringList opened;
    QObject::connect(&next, &OneCopy::requested, [&](const QString& f) { opened << f; });
    const int silent = ConnectRaw(name.constData()), half = ConnectRaw(name.constData());
    ASSERT_GE(silent, 0);
    ASSERT_GE(half, 0);
    ASSERT_EQ(::send(half, "open /snd/ha", 12, MSG_NOSIGNAL), 12);
    QCoreApplication::processEvents();
    // Were the running copy to wait on them, this thread would free it only after the later
    // start had given up.
    std::atomic<bool> claimed = false;
    std::thread release([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!claimed && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::close(silent);
        ::close(half);
    });
    QString error;
    EXPECT_EQ(ClaimBeside(state, "/snd/d.wav", &error, 3000), OneCopy::Role::HandedOver)
        << error.toStdString();
    claimed = true;
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, QStringList{"/snd/d.wav"});
    release.join();
}

// A process of another user that reaches the socket is not heard: no answer, nothing opened.
TEST(OneCopySocket, AStartOfAnotherUserIsNotHeard) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a process of another user needs root";
    const QString state = Folder("intruder");
    OneCopy first(state);
    ASSERT_EQ(first.Claim({}), OneCopy::Role::First) << first.Error().toStdString();
    QStringList opened;
    QObject::connect(&first, &OneCopy::requested, [&](const QString& f) { opened << f; });
    const QByteArray name = OneCopy::ServerName(state).toLocal8Bit();
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The kernel tells the socket's owner this process's effective user, another one; the
        // file-system user stays root only so that the path into a folder of root's is open.
        char answer[16] = {};
        char verdict = 'x'; // x: not reached, o: answered, c: dropped, t: left waiting
        if (::seteuid(kNobody) == 0) {
            ::setfsuid(0);
            const int s = ConnectRaw(name.constData());
            pollfd p{s, POLLIN, 0};
            if (s >= 0 && ::send(s, "open /snd/e.wav\n", 16, MSG_NOSIGNAL) == 16) {
                const ssize_t n = ::poll(&p, 1, 5000) == 1 ? ::recv(s, answer, sizeof answer - 1, 0) : -2;
                verdict = n > 0 && std::strcmp(answer, "ok\n") == 0    ? 'o'
                          : n == 0 || (n == -1 && errno == ECONNRESET) ? 'c'
                                                                       : 't';
            }
        }
        [[maybe_unused]] const ssize_t w = ::write(said[1], &verdict, 1);
        _exit(0);
    }
    ::close(said[1]);
    char verdict = 0;
    pollfd p{said[0], POLLIN, 0};
    const QDeadlineTimer wait(10000);
    while (::poll(&p, 1, 1) == 0 && !wait.hasExpired())
        QCoreApplication::processEvents();
    ASSERT_EQ(::read(said[0], &verdict, 1), 1);
    ::close(said[0]);
    ::waitpid(child, nullptr, 0);
    ASSERT_NE(verdict, 'x') << "the other user's process could not reach the socket";
    EXPECT_EQ(verdict, 'c') << (verdict == 'o' ? "the other user's request was answered"
                                               : "it was left waiting");
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty()) << opened.join(' ').toStdString();
    // The copy still hears its own user.
    QString error;
    EXPECT_EQ(ClaimBeside(state, "/snd/f.wav", &error), OneCopy::Role::HandedOver) << error.toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, QStringList{"/snd/f.wav"});
}

// A state folder that refuses writing still holds one copy: a later start hands over to it.
TEST(OneCopyLock, AnUnwritableStateFolderStillHoldsOneCopy) {
    const QString state = Folder("readonly");
    ASSERT_TRUE(wintest::MakeReadOnly(state.toStdString()));
    OneCopy first(state);
    const OneCopy::Role role = first.Claim({});
    QString error;
    const OneCopy::Role second = ClaimBeside(state, "/snd/c.wav", &error);
    wintest::Restore(state.toStdString());
    ASSERT_EQ(role, OneCopy::Role::First) << first.Error().toStdString();
    EXPECT_EQ(second, OneCopy::Role::HandedOver) << error.toStdString();
}

} // namespace
