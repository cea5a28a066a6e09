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
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/file.h>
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
