#include "app/OneCopy.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <sys/un.h>

namespace {

// The request is one line: "open <percent-encoded path>" or "raise"; the answer is "ok".
constexpr qint64 kMaxRequest = 16 * 1024;
const QByteArray kOpen = "open ";
const QByteArray kRaise = "raise";
const QByteArray kOk = "ok\n";

} // namespace

OneCopy::OneCopy(const QString& stateDir, QObject* parent) : QObject(parent), m_stateDir(stateDir) {}

OneCopy::~OneCopy() = default;

QString OneCopy::ServerName(const QString& stateDir) {
    const QString canonical = QDir(stateDir).canonicalPath().isEmpty() ? QDir(stateDir).absolutePath()
                                                                       : QDir(stateDir).canonicalPath();
    const QString inFolder = canonical + QStringLiteral("/quorvel.socket");
    if (static_cast<size_t>(inFolder.toLocal8Bit().size()) < sizeof(sockaddr_un::sun_path))
        return inFolder;
    // A socket path has a small fixed limit; a deep state folder names its socket by a hash.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return runtime + QStringLiteral("/quorvel-") + hash + QStringLiteral(".socket");
}

OneCopy::Role OneCopy::Claim(const QString& file, int timeoutMs) {
    m_lock = std::make_unique<QLockFile>(m_stateDir + QStringLiteral("/quorvel.lock"));
    // Only a lock whose process has died is stale; a copy may run for days.
    m_lock->setStaleLockTime(0);
    const QString name = ServerName(m_stateDir);
    if (m_lock->tryLock(0)) {
        // We hold the folder: a socket left behind by a copy that died is ours to replace.
        QLocalServer::removeServer(name);
        m_server = std::make_unique<QLocalServer>();
        // Only this user may hand us files.
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        if (!m_server->listen(name)) {
            // The program still works; later starts then report that this copy does not answer.
            m_error = m_server->errorString();
            m_server.reset();
        } else {
            connect(m_server.get(), &QLocalServer::newConnection, this, &OneCopy::OnConnection);
        }
        return Role::First;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        // No copy holds the folder; it cannot be locked at all (read-only, missing). The program
        // runs and reports the folder's own problems when it uses it.
        m_lock.reset();
        return Role::First;
    }
    m_lock.reset();

    const QByteArray request =
        (file.isEmpty() ? kRaise : kOpen + QUrl::toPercentEncoding(file, "/")) + QByteArray("\n");
    // The running copy may still be starting: keep trying until it listens and answers.
    const QDeadlineTimer deadline(timeoutMs);
    QString lastError;
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) {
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
        connect(raw, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket)
                return;
            if (!socket->canReadLine()) {
                // A peer that never ends its line is not a copy of ours.
                if (socket->bytesAvailable() > kMaxRequest)
                    socket->abort();
                return;
            }
            QByteArray line = socket->readLine(kMaxRequest + 1);
            if (!line.endsWith('\n')) {
                socket->abort();
                return;
            }
            line.chop(1);
            QString file;
            if (line.startsWith(kOpen)) {
                file = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(kOpen.size())));
                if (!QDir::isAbsolutePath(file)) {
                    socket->abort();
                    return;
                }
            } else if (line != kRaise) {
                socket->abort();
                return;
            }
            socket->write(kOk);
            socket->disconnectFromServer();
            emit requested(file);
        });
    }
}
