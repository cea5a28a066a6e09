#include "rlink/Connection.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rlink {

namespace {

constexpr size_t kReadChunk = 256 * 1024;

// The few words said here are the link's, and translated under its name.

std::string ClosedByPeer() {
    return QCoreApplication::translate("RendererLink", "the renderer closed the connection").toStdString();
}

// What the system says went wrong with a socket; a reset is the renderer going away.
std::string SocketError(int error) {
    if (error == ECONNRESET || error == EPIPE)
        return ClosedByPeer();
    return QString::fromLocal8Bit(std::strerror(error)).toStdString();
}

struct Address {
    sockaddr_storage address{};
    socklen_t size = 0;
    int family = AF_UNSPEC;
};

std::vector<Address> Addresses(const addrinfo* list) {
    std::vector<Address> addresses;
    for (const addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        Address address;
        std::memcpy(&address.address, a->ai_addr, a->ai_addrlen);
        address.size = a->ai_addrlen;
        address.family = a->ai_family;
        addresses.push_back(address);
    }
    return addresses;
}

// getaddrinfo for a TCP connection to `host`.
int Resolve(const QByteArray& host, int port, int flags, std::vector<Address>* addresses, int* systemError) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | flags;
    const std::string service = std::to_string(port);
    addrinfo* list = nullptr;
    int result = ::getaddrinfo(host.constData(), service.c_str(), &hints, &list);
    if (result == EAI_BADFLAGS) {
        hints.ai_flags &= ~AI_ADDRCONFIG;
        result = ::getaddrinfo(host.constData(), service.c_str(), &hints, &list);
    }
    *systemError = result == EAI_SYSTEM ? errno : 0;
    if (result == 0) {
        *addresses = Addresses(list);
        ::freeaddrinfo(list);
    }
    return result;
}

std::string LookupError(int result, int systemError) {
    if (result == EAI_NONAME || result == EAI_FAIL
#ifdef EAI_NODATA
        || result == EAI_NODATA
#endif
    )
        return QCoreApplication::translate("RendererLink", "Host not found").toStdString();
    if (result == EAI_SYSTEM)
        return SocketError(systemError);
    return QString::fromLocal8Bit(::gai_strerror(result)).toStdString();
}

} // namespace

// One try: the socket to the address tried now, and the addresses left after it.
class Connection::Socket : public QObject {
public:
    explicit Socket(QObject* parent) : QObject(parent) {}
    ~Socket() override { CloseDescriptor(); }

    // Goes at once, as an abort does: nothing waiting is written.
    void CloseDescriptor() {
        for (QSocketNotifier* n : {reader, writer}) {
            if (n) {
                n->setEnabled(false);
                n->deleteLater();
            }
        }
        reader = writer = nullptr;
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        connected = false;
    }

    int fd = -1;
    bool connected = false;
    QSocketNotifier* reader = nullptr;
    QSocketNotifier* writer = nullptr;
    std::vector<Address> addresses;
    size_t next = 0;   // the address to try after this one
    int lastError = 0; // why the last address failed
    QByteArray unsent; // written, not yet taken by the system
    // Where bytes are read to, made at the first read.
    char* Chunk() {
        if (!chunk)
            chunk.reset(new char[kReadChunk]);
        return chunk.get();
    }

private:
    std::unique_ptr<char[]> chunk;
};

// The worker thread's half of a lookup: the connection it reports to, cleared once the try it
// serves is closed or replaced, and what it found.
struct Connection::Lookup {
    std::mutex mutex;
    Connection* owner = nullptr;
    int result = 0;
    int systemError = 0;
    std::vector<Address> addresses;
};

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
    return m_socket && m_socket->connected;
}

void Connection::Connect() {
    DropSocket();
    m_framer.Clear();
    m_answeredSince.invalidate();
    m_socket = new Socket(this);
    m_connectTimer.start(kConnectTimeoutMs);
    if (m_host.find('\0') != std::string::npos) {
        Lose(Loss::Failed, LookupError(EAI_NONAME, 0));
        return;
    }
    // An address is taken as it is.
    int systemError = 0;
    const int numeric = Resolve(QByteArray::fromStdString(m_host), m_port, AI_NUMERICHOST,
                                &m_socket->addresses, &systemError);
    if (numeric != EAI_NONAME) {
        if (numeric != 0)
            Lose(Loss::Failed, LookupError(numeric, systemError));
        else
            ConnectNext();
        return;
    }
    // A name may take seconds to resolve: it is resolved on a thread of its own while the window
    // goes on, in the form the resolver wants (an international one in its ASCII form).
    const QByteArray host = QUrl::toAce(QString::fromStdString(m_host));
    if (host.isEmpty()) {
        Lose(Loss::Failed, LookupError(EAI_NONAME, 0));
        return;
    }
    auto lookup = std::make_shared<Lookup>();
    lookup->owner = this;
    m_lookup = lookup;
    const int port = m_port;
    try {
        std::thread([lookup, host, port] {
            std::vector<Address> addresses;
            int systemError = 0;
            const int result = Resolve(host, port, AI_ADDRCONFIG, &addresses, &systemError);
            const std::lock_guard<std::mutex> hold(lookup->mutex);
            if (!lookup->owner)
                return;
            lookup->result = result;
            lookup->systemError = systemError;
            lookup->addresses = std::move(addresses);
            Connection* owner = lookup->owner;
            QMetaObject::invokeMethod(
                owner, [owner, lookup] { owner->OnResolved(lookup); }, Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error& e) {
        m_lookup.reset();
        Lose(Loss::Failed, SocketError(e.code().value()));
    }
}

void Connection::OnResolved(const std::shared_ptr<Lookup>& lookup) {
    if (lookup != m_lookup || !m_socket)
        return;
    m_lookup.reset();
    int result = 0, systemError = 0;
    {
        const std::lock_guard<std::mutex> hold(lookup->mutex);
        result = lookup->result;
        systemError = lookup->systemError;
        m_socket->addresses = std::move(lookup->addresses);
    }
    if (result != 0)
        Lose(Loss::Failed, LookupError(result, systemError));
    else
        ConnectNext();
}

void Connection::ConnectNext() {
    Socket* const socket = m_socket;
    if (socket->addresses.empty()) {
        Lose(Loss::Failed, LookupError(EAI_NONAME, 0));
        return;
    }
    // Each address of the host in the resolver's order (IPv6 and IPv4), until one accepts.
    while (socket->next < socket->addresses.size()) {
        const Address& to = socket->addresses[socket->next++];
        socket->CloseDescriptor();
        const int fd = ::socket(to.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
        if (fd < 0) {
            socket->lastError = errno;
            continue;
        }
        socket->fd = fd;
        socket->reader = new QSocketNotifier(fd, QSocketNotifier::Read, socket);
        socket->writer = new QSocketNotifier(fd, QSocketNotifier::Write, socket);
        socket->reader->setEnabled(false);
        connect(socket->reader, &QSocketNotifier::activated, this, &Connection::OnReadyRead);
        connect(socket->writer, &QSocketNotifier::activated, this, &Connection::OnWritable);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&to.address), to.size) == 0) {
            OnConnected();
            return;
        }
        if (errno == EINPROGRESS || errno == EINTR)
            return; // the writer tells how it went
        socket->lastError = errno;
    }
    socket->CloseDescriptor();
    Lose(Loss::Failed, SocketError(socket->lastError));
}

void Connection::OnWritable() {
    if (!m_socket)
        return;
    if (m_socket->connected) {
        Flush();
        return;
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(m_socket->fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        error = errno;
    if (error == 0) {
        OnConnected();
    } else {
        m_socket->lastError = error;
        ConnectNext();
    }
}

void Connection::OnConnected() {
    m_connectTimer.stop();
    m_socket->connected = true;
    const int one = 1;
    ::setsockopt(m_socket->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_socket->writer->setEnabled(false);
    m_socket->reader->setEnabled(true);
    // Accepting is not answering: the renderer speaks first, with its whole state.
    m_answerTimer.start(kAnswerTimeoutMs);
    // (what was written while connecting goes now)
    Flush();
}

void Connection::OnReadyRead() {
#ifdef __linux__
    // The renderer sends its updates without TCP_NODELAY, so each small one waits for our ACK
    // of the last: acknowledging at once keeps a move made there from lagging by tens of ms.
    if (m_socket) {
        int one = 1;
        ::setsockopt(m_socket->fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
    }
#endif
    if (!m_sliceTimer.isActive())
        ReadTurn();
}

void Connection::ReadTurn() {
    // A renderer may send faster than the window can follow: what arrives is read in slices and
    // the window gets its turn between them.
    Socket* const socket = m_socket;
    if (!socket)
        return;
    QElapsedTimer turn;
    turn.start();
    int handled = 0;
    bool sliced = false;
    while (m_socket == socket) {
        const std::optional<QByteArray> message = Next();
        if (!message)
            break;
        m_sink.OnMessage(*message);
        if (++handled % 16 == 0 && turn.elapsed() >= kSliceMs) {
            if (m_socket == socket)
                m_sliceTimer.start(0);
            sliced = true;
            break;
        }
    }
    // (a socket replaced meanwhile belongs to a later turn)
    if (m_socket != socket)
        return;
    // While a slice waits its turn, the bytes waiting need no telling again.
    if (m_socket->reader)
        m_socket->reader->setEnabled(!sliced);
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
        if (!m_socket->connected)
            return std::nullopt;
        const ssize_t n = ::recv(m_socket->fd, m_socket->Chunk(), kReadChunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return std::nullopt;
        if (n <= 0) {
            Lose(Loss::Failed, n == 0 ? ClosedByPeer() : SocketError(errno));
            return std::nullopt;
        }
        if (!m_framer.Append(QByteArray(m_socket->Chunk(), n))) {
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
        if (left <= 0 || !m_socket || !m_socket->connected)
            break;
        pollfd p{m_socket->fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r == 0 || (r < 0 && errno != EINTR))
            break;
    }
}

void Connection::Finish(int ms) {
    if (!IsConnected())
        return;
    QElapsedTimer waited;
    waited.start();
    while (m_socket && m_socket->connected && Flush() && !m_socket->unsent.isEmpty()) {
        const qint64 left = ms - waited.elapsed();
        if (left <= 0)
            break;
        pollfd p{m_socket->fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left)) == 0)
            break;
    }
    if (!m_socket)
        return;
    // Unread bytes at the close would reset the connection and could cost the renderer what was
    // just sent: what it said last is read away first.
    for (int i = 0; i < 64 && ::recv(m_socket->fd, m_socket->Chunk(), kReadChunk, MSG_DONTWAIT) > 0; ++i) {
    }
    ::shutdown(m_socket->fd, SHUT_WR);
    // The goodbye ends the connection as the renderer's own close would.
    Lose(Loss::Failed, ClosedByPeer());
}

void Connection::Write(const QByteArray& bytes) {
    if (!m_socket)
        return;
    m_socket->unsent += bytes;
    if (m_socket->connected)
        Flush();
}

bool Connection::Flush() {
    Socket* const socket = m_socket;
    qsizetype sent = 0;
    while (sent < socket->unsent.size()) {
        const ssize_t n = ::send(socket->fd, socket->unsent.constData() + sent,
                                 static_cast<size_t>(socket->unsent.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            Lose(Loss::Failed, SocketError(n < 0 ? errno : EPIPE));
            return false;
        }
    }
    socket->unsent.remove(0, sent);
    // The rest goes when the system can take more.
    socket->writer->setEnabled(!socket->unsent.isEmpty());
    return true;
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
    if (m_lookup) {
        const std::lock_guard<std::mutex> hold(m_lookup->mutex);
        m_lookup->owner = nullptr;
    }
    m_lookup.reset();
    if (!m_socket)
        return;
    Socket* s = m_socket;
    m_socket = nullptr;
    s->CloseDescriptor();
    s->deleteLater();
}

} // namespace rlink
