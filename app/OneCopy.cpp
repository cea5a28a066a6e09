#include "app/OneCopy.h"
#include "app/OneCopyRequest.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
long long PeerUid(qintptr descriptor) {
    ucred cred{};
    socklen_t size = sizeof cred;
    if (descriptor < 0 ||
        ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return -1;
    return cred.uid;
}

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
    m_server.reset();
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
        // We hold the folder: a socket left behind by a copy that died is ours to replace.
        QLocalServer::removeServer(name);
        m_server = std::make_unique<QLocalServer>();
        // Only this user may hand us files.
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        if (!m_server->listen(name)) {
            m_error = m_server->errorString();
            m_server.reset();
        } else {
            connect(m_server.get(), &QLocalServer::newConnection, this, &OneCopy::OnConnection);
        }
        return Role::First;
    }

    const QByteArray request = onecopy::FormatRequest(file);
    QString lastError = name.isEmpty() ? tr("no folder of this user's alone holds its socket") : QString();
    // The running copy may still be starting: keep trying until it listens and answers.
    const QDeadlineTimer deadline(timeoutMs);
    while (!name.isEmpty() && !deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) {
            // A file goes only to a copy of this user's.
            if (PeerUid(socket.socketDescriptor()) != static_cast<long long>(::geteuid())) {
                lastError = tr("its socket %1 belongs to another user; nothing was handed to it").arg(name);
                break;
            }
            socket.write(request);
            socket.flush();
            QByteArray answer;
            while (!answer.contains('\n') && !deadline.hasExpired() &&
                   socket.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1))))
                answer += socket.readAll();
            if (answer == kOk)
                return Role::HandedOver;
            lastError = answer.isEmpty() ? tr("it did not answer") : tr("it refused the request");
            break;
        }
        lastError = socket.errorString();
        QThread::msleep(50);
    }
    m_error = tr("Quorvel is already running with the state folder %1, but %2.").arg(m_stateDir, lastError);
    return Role::Failed;
}

void OneCopy::OnConnection() {
    while (QLocalSocket* raw = m_server->nextPendingConnection()) {
        QPointer<QLocalSocket> socket = raw;
        connect(raw, &QLocalSocket::disconnected, raw, &QObject::deleteLater);
        // Only a process of this user's may ask anything.
        if (PeerUid(raw->socketDescriptor()) != static_cast<long long>(::geteuid())) {
            raw->abort();
            raw->deleteLater();
            continue;
        }
        connect(raw, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket)
                return;
            if (!socket->canReadLine()) {
                // A peer that never ends its line is not a copy of ours.
                if (socket->bytesAvailable() > onecopy::kMaxRequest)
                    socket->abort();
                return;
            }
            QByteArray line = socket->readLine(onecopy::kMaxRequest + 1);
            if (!line.endsWith('\n')) {
                socket->abort();
                return;
            }
            line.chop(1);
            const std::optional<onecopy::Request> request = onecopy::ParseRequest(line);
            if (!request) {
                socket->abort();
                return;
            }
            socket->write(kOk);
            socket->disconnectFromServer();
            emit requested(request->file);
        });
    }
}
