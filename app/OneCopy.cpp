#include "app/OneCopy.h"
#include "app/OneCopyRequest.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray kOk = "ok\n";

QString Canonical(const QString& dir) {
    const QString canonical = QDir(dir).canonicalPath();
    return canonical.isEmpty() ? QDir(dir).absolutePath() : canonical;
}

bool FitsSocketName(const QString& path) {
    return static_cast<size_t>(path.toLocal8Bit().size()) < sizeof(sockaddr_un::sun_path);
}

// A folder nobody but this user can put a file into: a real folder (no link) of ours, closed
// to everyone else, that we can write to.
bool PrivateFolder(const QString& dir) {
    const QByteArray path = dir.toLocal8Bit();
    struct stat st {};
    return !path.isEmpty() && ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
           ::access(path.constData(), W_OK | X_OK) == 0;
}

// This user's runtime folder: the session's, or one of our own under the temporary folder.
QString RuntimeFolder() {
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (xdg.startsWith('/') && PrivateFolder(QString::fromLocal8Bit(xdg)))
        return QString::fromLocal8Bit(xdg);
    const QString session = QStringLiteral("/run/user/%1").arg(::geteuid());
    if (PrivateFolder(session))
        return session;
    const QString own = QDir::tempPath() + QStringLiteral("/quorvel-%1").arg(::geteuid());
    ::mkdir(own.toLocal8Bit().constData(), 0700);
    // Made by someone else first, or open to others: never used.
    return PrivateFolder(own) ? own : QString();
}

QString Hash(const QString& canonical) {
    return QString::fromLatin1(
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

// The user id of the process at the other end of a local socket; -1 when it cannot be told.
long long PeerUid(int descriptor) {
    ucred cred{};
    socklen_t size = sizeof cred;
    if (descriptor < 0 || ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return -1;
    return cred.uid;
}

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The address of a local socket; false when the path does not fit one.
bool SocketAddress(const QByteArray& path, sockaddr_un* addr) {
    *addr = sockaddr_un{};
    addr->sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof addr->sun_path)
        return false;
    std::memcpy(addr->sun_path, path.constData(), static_cast<size_t>(path.size()));
    return true;
}

// Binds `fd` at `made`, listens, closes the socket to everyone else and moves it to `path`: the
// step that failed, with errno set, or nullptr.
const char* BindAndMove(int fd, const QByteArray& made, const QByteArray& path) {
    sockaddr_un addr;
    if (!SocketAddress(made, &addr)) {
        errno = ENAMETOOLONG;
        return "bind";
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        return "bind";
    if (::listen(fd, 50) != 0)
        return "listen";
    if (::chmod(made.constData(), S_IRWXU) != 0)
        return "chmod";
    if (::rename(made.constData(), path.constData()) != 0)
        return "rename";
    return nullptr;
}

// A connection to the socket at `path`; -1 with errno set when none is made at once (a copy
// whose backlog is full says EAGAIN, and is simply tried again).
int ConnectTo(const QString& path) {
    sockaddr_un addr;
    if (!SocketAddress(path.toLocal8Bit(), &addr)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        const int why = errno;
        ::close(fd);
        errno = why;
        return -1;
    }
    return fd;
}

int Remaining(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, 60000));
}

// Waits for `events` on `fd` until the deadline; false when it passed or the socket failed.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        if (deadline.hasExpired())
            return false;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, Remaining(deadline));
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

// Writes all of `bytes` by the deadline.
bool SendAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, deadline))
            continue;
        else
            return false;
    }
    return true;
}

// What comes back up to its first line feed, the peer's end or the deadline.
QByteArray ReadAnswer(int fd, const QDeadlineTimer& deadline) {
    QByteArray answer;
    while (!answer.contains('\n')) {
        char buffer[256];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0)
            answer.append(buffer, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLIN, deadline))
            continue;
        else
            break;
    }
    return answer;
}

// A later start's connection in the running copy: its bytes are read as they come, never waited
// for, so a start that stalls or says nothing keeps nothing else waiting.
class Caller : public QObject {
public:
    Caller(int fd, QObject* parent)
        : QObject(parent), m_fd(fd), m_notifier(fd, QSocketNotifier::Read, this) {}
    ~Caller() override { Drop(); }
    const QSocketNotifier* Notifier() const { return &m_notifier; }
    // Reads what has come: the request once its line is whole, nullopt while more may come;
    // the connection is dropped (Gone()) after a request and after anything else.
    std::optional<onecopy::Request> Read() {
        for (;;) {
            if (const qsizetype end = m_line.indexOf('\n'); end >= 0) {
                // A line over the longest request is not one of ours.
                std::optional<onecopy::Request> request;
                if (end + 1 <= onecopy::kMaxRequest)
                    request = onecopy::ParseRequest(m_line.left(end));
                if (request)
                    ::send(m_fd, kOk.constData(), static_cast<size_t>(kOk.size()),
                           MSG_NOSIGNAL | MSG_DONTWAIT);
                Drop();
                return request;
            }
            // A peer that never ends its line is not a copy of ours.
            if (m_line.size() > onecopy::kMaxRequest) {
                Drop();
                return std::nullopt;
            }
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                m_line.append(buffer, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return std::nullopt;
            Drop(); // gone before its line was whole
            return std::nullopt;
        }
    }
    bool Gone() const { return m_fd < 0; }

private:
    void Drop() {
        if (m_fd < 0)
            return;
        m_notifier.setEnabled(false);
        ::close(m_fd);
        m_fd = -1;
    }
    int m_fd;
    QSocketNotifier m_notifier;
    QByteArray m_line;
};

// Opens a lock file without following a link and without waiting on a FIFO; read-only when the
// folder or file refuses writing (a lock needs no write). -1 with errno set otherwise.
int OpenLockFile(const QString& path) {
    const QByteArray p = path.toLocal8Bit();
    int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0 && errno != ENOENT && errno != ELOOP && errno != ENXIO)
        fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

} // namespace

OneCopy::OneCopy(const QString& stateDir, QObject* parent) : QObject(parent), m_stateDir(stateDir) {}

OneCopy::~OneCopy() {
    m_acceptor.reset();
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        // (the socket goes with the copy, while the lock still keeps a later start out)
        ::unlink(m_socketPath.toLocal8Bit().constData());
    }
    // Closing releases the lock; the file stays, as removing it could race a later start.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString OneCopy::ServerName(const QString& stateDir) {
    const QString canonical = Canonical(stateDir);
    const QString inFolder = canonical + QStringLiteral("/quorvel.socket");
    if (FitsSocketName(inFolder) && PrivateFolder(canonical))
        return inFolder;
    // A socket path has a small fixed limit, and a folder others may write to could hold a
    // socket of theirs: such a state folder names its socket by a hash, in the runtime folder.
    const QString runtime = RuntimeFolder();
    if (runtime.isEmpty())
        return {};
    return runtime + QStringLiteral("/quorvel-") + Hash(canonical) + QStringLiteral(".socket");
}

bool OneCopy::Lock(bool* held) {
    *held = false;
    const QString path = m_stateDir + QStringLiteral("/quorvel.lock");
    // The kernel's lock ends with the process that holds it: whatever the file says (empty,
    // garbage, another host's) never keeps a start out.
    int fd = OpenLockFile(path);
    if (fd < 0 && errno == EISDIR) {
        m_error = tr("%1 is not a lock file (it is a folder or a special file); remove it and start again.")
                      .arg(path);
        return false;
    }
    if (fd < 0) {
        // The state folder cannot hold a lock (missing, read-only): one beside the socket does.
        const QString runtime = RuntimeFolder();
        if (!runtime.isEmpty())
            fd = OpenLockFile(runtime + QStringLiteral("/quorvel-") + Hash(Canonical(m_stateDir)) +
                              QStringLiteral(".lock"));
        if (fd < 0) {
            m_error = tr("Quorvel cannot make sure it runs only once with the state folder %1: %2.")
                          .arg(m_stateDir, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK) {
            *held = true;
            return true;
        }
        m_error = tr("Quorvel cannot lock %1: %2.").arg(path, QString::fromLocal8Bit(std::strerror(why)));
        return false;
    }
    // For a person looking: which process holds it.
    const std::string pid = std::to_string(::getpid()) + "\n";
    [[maybe_unused]] const bool noted = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) ==
                                                                       static_cast<ssize_t>(pid.size());
    m_lockFd = fd;
    return true;
}

bool OneCopy::Listen(const QString& name) {
    const QByteArray path = name.toLocal8Bit();
    // We hold the folder: a socket left behind by a copy that died is ours to replace.
    ::unlink(path.constData());
    // The socket is made in a folder of its own, closed to everyone but this user, and only then
    // moved to its name: nobody else can reach it in between, and a start never finds it half made.
    QByteArray folder = path.left(path.lastIndexOf('/')) + "/XXXXXX";
    if (!::mkdtemp(folder.data())) {
        m_error = QStringLiteral("%1: %2").arg(name, SystemError(errno));
        return false;
    }
    const QByteArray made = folder + "/s";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const char* failed = fd < 0 ? "socket" : BindAndMove(fd, made, path);
    const int why = errno;
    ::unlink(made.constData());
    ::rmdir(folder.constData());
    if (failed) {
        if (fd >= 0)
            ::close(fd);
        m_error = QStringLiteral("%1: %2: %3").arg(name, QLatin1String(failed), SystemError(why));
        return false;
    }
    m_listenFd = fd;
    m_socketPath = name;
    m_acceptor = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_acceptor.get(), &QSocketNotifier::activated, this, &OneCopy::OnConnection);
    return true;
}

OneCopy::Role OneCopy::Claim(const QString& file, int timeoutMs) {
    bool held = false;
    if (!Lock(&held))
        return Role::Failed;
    const QString name = ServerName(m_stateDir);
    if (!held) {
        if (name.isEmpty()) {
            // The program still works; later starts then say that this copy cannot be reached.
            m_error = tr("no folder of this user's alone holds the socket");
            return Role::First;
        }
        Listen(name);
        return Role::First;
    }

    const QByteArray request = onecopy::FormatRequest(file);
    QString lastError = name.isEmpty() ? tr("no folder of this user's alone holds its socket") : QString();
    // The running copy may still be starting: keep trying until it listens and answers.
    const QDeadlineTimer deadline(timeoutMs);
    while (!name.isEmpty() && !deadline.hasExpired()) {
        const int fd = ConnectTo(name);
        if (fd >= 0) {
            // A file goes only to a copy of this user's.
            QByteArray answer;
            const bool ours = PeerUid(fd) == static_cast<long long>(::geteuid());
            if (ours && SendAll(fd, request, deadline))
                answer = ReadAnswer(fd, deadline);
            ::close(fd);
            if (!ours) {
                lastError = tr("its socket %1 belongs to another user; nothing was handed to it").arg(name);
                break;
            }
            if (answer == kOk)
                return Role::HandedOver;
            lastError = answer.isEmpty() ? tr("it did not answer") : tr("it refused the request");
            break;
        }
        lastError = SystemError(errno);
        QThread::msleep(50);
    }
    m_error = tr("Quorvel is already running with the state folder %1, but %2.").arg(m_stateDir, lastError);
    return Role::Failed;
}

void OneCopy::OnConnection() {
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        // Only a process of this user's may ask anything.
        if (PeerUid(fd) != static_cast<long long>(::geteuid())) {
            ::close(fd);
            continue;
        }
        auto* caller = new Caller(fd, this);
        connect(caller->Notifier(), &QSocketNotifier::activated, caller, [this, caller] {
            const std::optional<onecopy::Request> request = caller->Read();
            if (caller->Gone())
                caller->deleteLater();
            if (request)
                emit requested(request->file);
        });
    }
}
