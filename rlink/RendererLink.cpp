#include "rlink/RendererLink.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>
#include <QTcpSocket>

#include <algorithm>
#include <cctype>

#ifdef __linux__
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace rlink {

namespace {
// The renderer may take this long after its first message to finish listing its state.
constexpr int kGreetingMs = 1000;
// Positions kept for echo matching; an echo older than this many moves is long overdue.
constexpr size_t kUnechoedLimit = 512;
// What Close waits for a source being made so it can be deleted rather than left behind.
constexpr int kCloseWaitMs = 1000;
constexpr qint64 kReadChunk = 256 * 1024;

// The renderer opens the file itself, from its own working folder.
std::string Absolute(const std::string& wave) {
    return wave.empty() ? wave : QFileInfo(QString::fromStdString(wave)).absoluteFilePath().toStdString();
}
} // namespace

RendererLink::RendererLink(ILinkSink& sink) : m_sink(sink) {
    m_retryTimer.setSingleShot(true);
    m_connectTimer.setSingleShot(true);
    m_greetingTimer.setSingleShot(true);
    m_coalesceTimer.setSingleShot(true);
    m_answerTimer.setSingleShot(true);
    m_sliceTimer.setSingleShot(true);
    m_deliverTimer.setSingleShot(true);
    connect(&m_answerTimer, &QTimer::timeout, this, [this] { OnNoAnswer(); });
    connect(&m_sliceTimer, &QTimer::timeout, this, [this] { ReadMessages(true); });
    connect(&m_deliverTimer, &QTimer::timeout, this, [this] { DeliverMove(); });
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { Connect(); });
    connect(&m_connectTimer, &QTimer::timeout, this,
            [this] { OnSocketLost(QCoreApplication::translate("RendererLink", "timed out").toStdString()); });
    connect(&m_greetingTimer, &QTimer::timeout, this, [this] { EndOfGreeting(); });
    connect(&m_coalesceTimer, &QTimer::timeout, this, [this] { SendPending(); });
}

RendererLink::~RendererLink() {
    m_closing = true;
    Shut(true);
}

std::string RendererLink::Endpoint() const {
    const std::string host =
        m_settings.host.find(':') != std::string::npos ? "[" + m_settings.host + "]" : m_settings.host;
    return host + ":" + std::to_string(m_settings.port);
}

std::string RendererLink::NewName() {
    // Host, process and count make the name unique to this link; only characters the renderer
    // echoes back unharmed are used.
    std::string host;
    for (char c : QSysInfo::machineHostName().toStdString())
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')
            host += c;
    return "quorvel-" + (host.empty() ? std::string("host") : host) + "-" +
           std::to_string(QCoreApplication::applicationPid()) + "-" + std::to_string(++m_nameCount);
}

void RendererLink::Open(const LinkSettings& settings, const std::string& wave, int x, int y, int z) {
    Close();
    m_settings = settings;
    m_wave = Absolute(wave);
    m_x = x;
    m_y = y;
    m_z = z;
    m_sourceName = settings.sourceId > 0 ? std::string() : NewName();
    m_everLinked = false;
    m_retryMs = kFirstRetryMs;
    Connect();
}

void RendererLink::Close() {
    Shut(true);
}

void RendererLink::StopConnectionTimers() {
    m_connectTimer.stop();
    m_greetingTimer.stop();
    m_coalesceTimer.stop();
    m_answerTimer.stop();
    m_sliceTimer.stop();
    m_deliverTimer.stop();
    m_pendingMove.reset();
}

void RendererLink::Shut(bool polite) {
    m_retryTimer.stop();
    StopConnectionTimers();
    if (polite && m_socket && m_socket->state() == QAbstractSocket::ConnectedState && m_ready) {
        const bool wasClosing = m_closing;
        m_closing = true;
        // A source still being made is waited for, so it can be deleted and not left playing.
        QElapsedTimer waited;
        waited.start();
        while (m_making && m_socket && waited.elapsed() < kCloseWaitMs &&
               m_socket->waitForReadyRead(static_cast<int>(kCloseWaitMs - waited.elapsed())))
            ReadMessages(false);
        DeleteSource();
        if (m_socket) {
            m_socket->flush();
            if (m_socket->bytesToWrite() > 0)
                m_socket->waitForBytesWritten(500);
            m_socket->disconnectFromHost();
        }
        m_closing = wasClosing;
    }
    DropSocket();
    m_sourceId = 0;
    m_making = false;
    m_remake = false;
    m_ready = false;
    m_greeted = false;
    m_unechoed.clear();
    m_lastSent.reset();
    SetState(LinkState::Closed);
}

void RendererLink::DropSocket() {
    if (!m_socket)
        return;
    QTcpSocket* s = m_socket;
    m_socket = nullptr;
    s->disconnect(this);
    s->abort();
    s->deleteLater();
}

void RendererLink::SetState(LinkState s, const std::string& why) {
    std::string title;
    if (!why.empty())
        title = why;
    else if (s == LinkState::Connecting)
        title = QCoreApplication::translate("RendererLink", "linking to %1")
                    .arg(QString::fromStdString(Endpoint()))
                    .toStdString();
    else if (s == LinkState::Linked)
        title = QCoreApplication::translate("RendererLink", "linked to %1")
                    .arg(QString::fromStdString(Endpoint()))
                    .toStdString();
    else if (s == LinkState::Retrying)
        title = QCoreApplication::translate("RendererLink", "link lost, retrying").toStdString();
    if (s == m_state && title == m_title)
        return;
    m_state = s;
    m_title = title;
    if (m_closing)
        return;
    m_sink.OnLinkStateChanged(s, title);
}

void RendererLink::Connect() {
    DropSocket();
    m_framer.Clear();
    m_greeted = false;
    m_ready = false;
    m_making = false;
    m_remake = false;
    // Whether our source is still there, and under which id, the renderer's greeting tells.
    if (m_settings.sourceId == 0)
        m_sourceId = 0;
    m_greetedIds.clear();
    m_unechoed.clear();
    m_lastSent.reset();
    m_pendingMove.reset();
    if (!m_everLinked)
        SetState(LinkState::Connecting);
    m_socket = new QTcpSocket(this);
    m_socket->setReadBufferSize(kReadChunk);
    connect(m_socket, &QTcpSocket::connected, this, &RendererLink::OnConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &RendererLink::OnReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this,
            [this] { OnSocketLost(m_socket ? m_socket->errorString().toStdString() : std::string()); });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        OnSocketLost(
            QCoreApplication::translate("RendererLink", "the renderer closed the connection").toStdString());
    });
    m_connectTimer.start(kConnectTimeoutMs);
    m_socket->connectToHost(QString::fromStdString(m_settings.host), static_cast<quint16>(m_settings.port));
}

void RendererLink::OnConnected() {
    m_connectTimer.stop();
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Accepting is not answering: the link holds once the renderer has sent its state.
    m_answerTimer.start(kAnswerTimeoutMs);
}

void RendererLink::OnNoAnswer() {
    if (!m_socket || m_greeted)
        return;
    const QString where = QString::fromStdString(Endpoint());
    if (!m_everLinked) {
        Fail(QCoreApplication::translate("RendererLink",
                                         "Could not link to the renderer at %1: no answer within %2 s.")
                 .arg(where)
                 .arg(kAnswerTimeoutMs / 1000)
                 .toStdString());
        return;
    }
    DropSocket();
    ScheduleRetry(QCoreApplication::translate("RendererLink", "no answer from %1").arg(where).toStdString());
}

void RendererLink::OnSocketLost(const std::string& reason) {
    if (!m_socket || m_state == LinkState::Closed)
        return;
    // A link that held for a while was a good one: the backoff starts afresh. One that closed
    // before answering, or soon after, counts as another failure.
    if (m_greeted && m_linkedSince.isValid() && m_linkedSince.elapsed() >= kHeldMs)
        m_retryMs = kFirstRetryMs;
    DropSocket();
    if (!m_everLinked) {
        Fail(QCoreApplication::translate("RendererLink", "Could not link to the renderer at %1: %2.")
                 .arg(QString::fromStdString(Endpoint()), QString::fromStdString(reason))
                 .toStdString());
        return;
    }
    ScheduleRetry({});
}

void RendererLink::ScheduleRetry(const std::string& why) {
    StopConnectionTimers();
    m_ready = false;
    m_making = false;
    SetState(LinkState::Retrying, why);
    m_retryTimer.start(m_retryMs);
    m_retryMs = std::min(2 * m_retryMs, kLongestRetryMs);
}

void RendererLink::Fail(const std::string& message) {
    Shut(false);
    if (!m_closing)
        m_sink.OnLinkFailed(message);
}

void RendererLink::OnReadyRead() {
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
        ReadMessages(true);
}

void RendererLink::ReadMessages(bool bounded) {
    // A renderer may send faster than the window can follow: what arrives is read in slices, the
    // window gets its turn between them, and only the newest move reaches it.
    QElapsedTimer slice;
    slice.start();
    int handled = 0;
    while (m_socket) {
        const std::optional<QByteArray> message = m_framer.Next();
        if (!message) {
            if (m_socket->bytesAvailable() <= 0)
                break;
            if (!m_framer.Append(m_socket->read(kReadChunk))) {
                Fail(QCoreApplication::translate("RendererLink",
                                                 "The renderer at %1 sent more than 1 MB without ending a "
                                                 "message; the link is closed.")
                         .arg(QString::fromStdString(Endpoint()))
                         .toStdString());
                return;
            }
            continue;
        }
        HandleMessage(*message);
        if (bounded && ++handled % 16 == 0 && slice.elapsed() >= kSliceMs) {
            m_sliceTimer.start(0);
            break;
        }
    }
    DeliverMove();
}

void RendererLink::DeliverMove() {
    if (!m_pendingMove || m_closing || !m_socket)
        return;
    const qint64 since = m_sinceDeliver.isValid() ? m_sinceDeliver.elapsed() : kDeliverMs;
    if (since < kDeliverMs) {
        if (!m_deliverTimer.isActive())
            m_deliverTimer.start(static_cast<int>(kDeliverMs - since));
        return;
    }
    const PlaneToSound moved = *m_pendingMove;
    m_pendingMove.reset();
    m_sinceDeliver.start();
    m_applying = true;
    m_sink.OnRendererMoved(moved.x, moved.z);
    m_applying = false;
}

void RendererLink::HandleMessage(const QByteArray& message) {
    if (message.isEmpty())
        return;
    std::string error;
    const std::optional<ssr::Update> update = ssr::ParseUpdate(message, &error);
    if (!update) {
        Fail(QCoreApplication::translate(
                 "RendererLink",
                 "The renderer at %1 sent a message that could not be read (%2); the link is closed.")
                 .arg(QString::fromStdString(Endpoint()), QString::fromStdString(error))
                 .toStdString());
        return;
    }
    if (!m_greeted) {
        // The first message lists the whole scene, but with ids of its own: the single updates
        // that follow carry the ids requests must use.
        m_greeted = true;
        m_answerTimer.stop();
        m_everLinked = true;
        m_linkedSince.start();
        SetState(LinkState::Linked);
        m_greetingTimer.start(kGreetingMs);
        return;
    }
    for (const ssr::SourceUpdate& s : update->sources) {
        if (!m_ready && std::find(m_greetedIds.begin(), m_greetedIds.end(), s.id) == m_greetedIds.end())
            m_greetedIds.push_back(s.id);
        if (s.name && m_settings.sourceId == 0 && !m_sourceName.empty() && *s.name == m_sourceName &&
            s.id != m_sourceId) {
            m_sourceId = s.id;
            if (m_making) {
                m_making = false;
                if (m_remake) {
                    m_remake = false;
                    DeleteSource();
                    m_sourceName = NewName();
                    MakeSource();
                    continue;
                }
                SendPending();
            }
        }
        if (!m_ready || !s.position || s.id != m_sourceId || m_sourceId == 0)
            continue;
        const PlanePoint p = *s.position;
        const auto echo = std::find_if(m_unechoed.begin(), m_unechoed.end(),
                                       [&](const PlanePoint& sent) { return SamePlace(sent, p); });
        if (echo != m_unechoed.end()) {
            m_unechoed.erase(m_unechoed.begin(), echo + 1);
            continue;
        }
        if (!m_closing)
            m_pendingMove = FromPlane(p, m_settings.metresPerUnit);
    }
    if (!m_ready && m_socket && update->referenceOffset)
        EndOfGreeting();
}

void RendererLink::EndOfGreeting() {
    if (m_ready || !m_socket)
        return;
    m_greetingTimer.stop();
    m_ready = true;
    if (m_settings.sourceId > 0) {
        if (std::find(m_greetedIds.begin(), m_greetedIds.end(), m_settings.sourceId) == m_greetedIds.end()) {
            Fail(QCoreApplication::translate("RendererLink",
                                             "The renderer at %1 has no source %2; the link is closed.")
                     .arg(QString::fromStdString(Endpoint()))
                     .arg(m_settings.sourceId)
                     .toStdString());
            return;
        }
        m_sourceId = m_settings.sourceId;
        SendPending();
    } else if (m_sourceId > 0) {
        // Our source outlived the connection (only the link dropped): it gets where we are now.
        SendPending();
    } else {
        MakeSource();
    }
}

void RendererLink::MakeSource() {
    if (!m_socket || !m_ready || m_settings.sourceId > 0 || m_wave.empty() || m_sourceName.empty())
        return;
    const PlanePoint at = Current();
    Write(ssr::NewSourceRequest(m_sourceName, m_wave, at));
    m_making = true;
    m_unechoed.push_back(at);
    m_lastSent = at;
    m_sinceSend.start();
}

void RendererLink::DeleteSource() {
    if (m_settings.sourceId > 0 || m_sourceId <= 0) {
        if (m_settings.sourceId == 0)
            m_sourceId = 0;
        return;
    }
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        Write(ssr::DeleteRequest(m_sourceId));
    m_sourceId = 0;
    m_unechoed.clear();
    m_lastSent.reset();
}

void RendererLink::SetSound(const std::string& path) {
    const std::string wave = Absolute(path);
    if (m_settings.sourceId > 0 || wave == m_wave)
        return;
    m_wave = wave;
    if (m_state == LinkState::Closed)
        return;
    if (m_making) {
        // Its id is not known yet: it is deleted as soon as it is, and the new one made then.
        m_remake = true;
        return;
    }
    DeleteSource();
    m_sourceName = NewName();
    MakeSource();
}

PlanePoint RendererLink::Current() const {
    return ToPlane(m_x, m_z, m_settings.metresPerUnit);
}

bool RendererLink::CanSend() const {
    return m_socket && m_ready && !m_making && m_sourceId > 0;
}

void RendererLink::SetSourcePosition(int x, int y, int z) {
    m_x = x;
    m_y = y;
    m_z = z;
    if (m_applying) {
        // The renderer is already there; sending it back would only echo.
        m_lastSent = Current();
        return;
    }
    if (!CanSend() || m_coalesceTimer.isActive())
        return;
    const qint64 since = m_sinceSend.isValid() ? m_sinceSend.elapsed() : kCoalesceMs;
    if (since >= kCoalesceMs)
        SendPending();
    else
        m_coalesceTimer.start(static_cast<int>(kCoalesceMs - since));
}

void RendererLink::SendPending() {
    if (!CanSend())
        return;
    const PlanePoint at = Current();
    if (m_lastSent && *m_lastSent == at)
        return;
    Write(ssr::PositionRequest(m_sourceId, at));
    m_unechoed.push_back(at);
    if (m_unechoed.size() > kUnechoedLimit)
        m_unechoed.pop_front();
    m_lastSent = at;
    m_sinceSend.start();
    ++m_positionsSent;
}

void RendererLink::Write(const QByteArray& bytes) {
    if (!m_socket)
        return;
    m_socket->write(bytes);
    // Handed to the system now rather than when the event loop next runs.
    m_socket->flush();
}

} // namespace rlink
