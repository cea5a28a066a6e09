#include "rlink/Connection.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <algorithm>

#ifdef __linux__
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace rlink {

namespace {
constexpr qint64 kReadChunk = 256 * 1024;
} // namespace

// The few words said here are the link's, and translated under its name.

Connection::Connection(IConnectionSink& sink) : m_sink(sink) {
    m_retryTimer.setSingleShot(true);
    m_connectTimer.setSingleShot(true);
    m_answerTimer.setSingleShot(true);
    m_sliceTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { Connect(); });
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        Lose(Loss::Failed, QCoreApplication::translate("RendererLink", "timed out").toStdString());
    });
    connect(&m_answerTimer, &QTimer::timeout, this, [this] { Lose(Loss::Silent, {}); });
    connect(&m_sliceTimer, &QTimer::timeout, this, [this] { ReadTurn(); });
}

Connection::~Connection() {
    Close();
}

void Connection::Open(const std::string& host, int port) {
    Close();
    m_host = host;
    m_port = port;
    m_retryMs = kFirstRetryMs;
    Connect();
}

int Connection::RetryLater() {
    Close();
    const int pause = m_retryMs;
    m_retryTimer.start(pause);
    m_retryMs = std::min(2 * m_retryMs, kLongestRetryMs);
    return pause;
}

void Connection::Close() {
    m_retryTimer.stop();
    m_connectTimer.stop();
    m_answerTimer.stop();
    m_sliceTimer.stop();
    DropSocket();
    m_framer.Clear();
}

bool Connection::IsConnected() const {
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void Connection::Connect() {
    DropSocket();
    m_framer.Clear();
    m_answeredSince.invalidate();
    m_socket = new QTcpSocket(this);
    m_socket->setReadBufferSize(kReadChunk);
    connect(m_socket, &QTcpSocket::connected, this, &Connection::OnConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &Connection::OnReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this,
            [this] { Lose(Loss::Failed, m_socket ? m_socket->errorString().toStdString() : std::string()); });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        Lose(Loss::Failed,
             QCoreApplication::translate("RendererLink", "the renderer closed the connection").toStdString());
    });
    m_connectTimer.start(kConnectTimeoutMs);
    m_socket->connectToHost(QString::fromStdString(m_host), static_cast<quint16>(m_port));
}

void Connection::OnConnected() {
    m_connectTimer.stop();
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Accepting is not answering: the renderer speaks first, with its whole state.
    m_answerTimer.start(kAnswerTimeoutMs);
}

void Connection::OnReadyRead() {
#ifdef __linux__
    // The renderer sends its updates without TCP_NODELAY, so each small one waits for our ACK
    // of the last: acknowledging at once keeps a move made there from lagging by tens of ms.
    if (m_socket) {
        int one = 1;
        ::setsockopt(static_cast<int>(m_socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &one,
                     sizeof one);
    }
#endif
    if (!m_sliceTimer.isActive())
        ReadTurn();
}

void Connection::ReadTurn() {
    // A renderer may send faster than the window can follow: what arrives is read in slices and
    // the window gets its turn between them.
    QTcpSocket* const socket = m_socket;
    if (!socket)
        return;
    QElapsedTimer turn;
    turn.start();
    int handled = 0;
    while (m_socket == socket) {
        const std::optional<QByteArray> message = Next();
        if (!message)
            break;
        m_sink.OnMessage(*message);
        if (++handled % 16 == 0 && turn.elapsed() >= kSliceMs) {
            if (m_socket == socket)
                m_sliceTimer.start(0);
            break;
        }
    }
    // (a socket replaced meanwhile belongs to a later turn)
    if (m_socket == socket)
        m_sink.OnReadingPaused();
}

std::optional<QByteArray> Connection::Next() {
    while (m_socket) {
        std::optional<QByteArray> message = m_framer.Next();
        if (message) {
            if (message->isEmpty())
                continue; // a lone terminator says nothing
            if (!m_answeredSince.isValid()) {
                m_answerTimer.stop();
                m_answeredSince.start();
            }
            return message;
        }
        if (m_socket->bytesAvailable() <= 0)
            return std::nullopt;
        if (!m_framer.Append(m_socket->read(kReadChunk))) {
            Lose(Loss::Overlong, {});
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void Connection::ReadUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer waited;
    waited.start();
    while (m_socket && !done()) {
        if (const std::optional<QByteArray> message = Next()) {
            m_sink.OnMessage(*message);
            continue;
        }
        const qint64 left = ms - waited.elapsed();
        if (left <= 0 || !m_socket || !m_socket->waitForReadyRead(static_cast<int>(left)))
            break;
    }
}

void Connection::Finish(int ms) {
    if (!m_socket)
        return;
    m_socket->flush();
    if (m_socket && m_socket->bytesToWrite() > 0)
        m_socket->waitForBytesWritten(ms);
    if (m_socket)
        m_socket->disconnectFromHost();
}

void Connection::Write(const QByteArray& bytes) {
    if (!m_socket)
        return;
    m_socket->write(bytes);
    m_socket->flush();
}

void Connection::Lose(Loss loss, const std::string& reason) {
    if (!m_socket)
        return;
    // A connection that held for a while was a good one: the pauses start afresh. One that
    // closed before answering, or soon after, counts as another failure.
    if (m_answeredSince.isValid() && m_answeredSince.elapsed() >= kHeldMs)
        m_retryMs = kFirstRetryMs;
    Close();
    m_sink.OnConnectionLost(loss, reason);
}

void Connection::DropSocket() {
    if (!m_socket)
        return;
    QTcpSocket* s = m_socket;
    m_socket = nullptr;
    s->disconnect(this);
    s->abort();
    s->deleteLater();
}

} // namespace rlink
