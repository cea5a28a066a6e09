#pragma once
// The link to a spatial renderer's legacy network interface: one source there follows
// Quorvel's source, and moves made there come back. Asynchronous: nothing here waits on the
// network while the window runs.

#include "rlink/LinkMapping.h"
#include "rlink/SsrProtocol.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <optional>
#include <string>
#include <vector>

class QTcpSocket;

namespace rlink {

struct LinkSettings {
    std::string host = "localhost";
    int port = 4711;
    // 0: a new renderer source that plays Quorvel's WAV itself; otherwise that existing source.
    int sourceId = 0;
    double metresPerUnit = 0.1;
    bool muteLocal = true;
};

enum class LinkState { Closed, Connecting, Linked, Retrying };

// What the link tells its owner, one call per event.
class ILinkSink {
public:
    virtual ~ILinkSink() = default;
    // The renderer moved our source (not an echo of ours): sound X and Z to take over.
    virtual void OnRendererMoved(int x, int z) = 0;
    // The state changed; `title` is what the title bar says about it (empty when closed).
    virtual void OnLinkStateChanged(LinkState state, const std::string& title) = 0;
    // The link could not be made or has been closed by a fault the user must hear of.
    virtual void OnLinkFailed(const std::string& message) = 0;
};

class RendererLink : public QObject {
    Q_OBJECT
public:
    // Positions go out at most once per this many milliseconds; the last one always goes.
    static constexpr int kCoalesceMs = 10;
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLongestRetryMs = 10000;
    static constexpr int kConnectTimeoutMs = 5000;
    // A renderer that accepted the connection has this long to send its first message.
    static constexpr int kAnswerTimeoutMs = 5000;
    // A link counts as having held, and the next loss starts the backoff afresh, after this long.
    static constexpr int kHeldMs = kLongestRetryMs;
    // Incoming messages are read for at most this long before the window gets its turn.
    static constexpr int kSliceMs = 5;
    // Moves made at the renderer reach the window at most once per this many milliseconds; the
    // newest always does.
    static constexpr int kDeliverMs = 10;

    explicit RendererLink(ILinkSink& sink);
    ~RendererLink() override;

    // Connects (closing any link first). `wave` is the sound a new source plays (may be empty
    // until one is chosen); x, y, z the current position in sound units.
    void Open(const LinkSettings& settings, const std::string& wave, int x, int y, int z);
    // Deletes the source we made and disconnects; quiet (no failure is reported).
    void Close();

    // Quorvel's source moved (sound units); Y is kept but has no place on the plane.
    void SetSourcePosition(int x, int y, int z);
    // The sound changed: the source we made goes, a new one plays `wave` (none when empty).
    void SetSound(const std::string& wave);

    LinkState State() const { return m_state; }
    const LinkSettings& Settings() const { return m_settings; }
    std::string Endpoint() const;
    // The renderer's id of the source we drive (0 while unknown) and the name we gave it.
    int SourceId() const { return m_sourceId; }
    const std::string& SourceName() const { return m_sourceName; }
    // Position requests written so far (what coalescing saves can be counted).
    long long PositionsSent() const { return m_positionsSent; }

private:
    void Connect();
    void OnConnected();
    void OnReadyRead();
    // Reads messages until none is left or, when `bounded`, kSliceMs have passed.
    void ReadMessages(bool bounded);
    void OnNoAnswer();
    void DeliverMove();
    void OnSocketLost(const std::string& reason);
    void HandleMessage(const QByteArray& message);
    void EndOfGreeting();
    void MakeSource();
    void DeleteSource();
    void SendPending();
    void Write(const QByteArray& bytes);
    void Fail(const std::string& message);
    void Shut(bool polite);
    void DropSocket();
    // Everything timed for the current connection stops; a waiting move is dropped.
    void StopConnectionTimers();
    bool CanSend() const;
    std::string NewName();
    void SetState(LinkState s, const std::string& why = {});
    // Waits for the next try; `why` is what the title says meanwhile (empty: the link was lost).
    void ScheduleRetry(const std::string& why);
    PlanePoint Current() const;

    ILinkSink& m_sink;
    LinkSettings m_settings;
    QTcpSocket* m_socket = nullptr; // owned; deleted later, since it may be inside its own signal
    ssr::Framer m_framer;
    LinkState m_state = LinkState::Closed;
    bool m_everLinked = false; // a failure before the first answer is reported, later ones retried
    bool m_greeted = false;    // the renderer's first message (its whole state) has come: linked
    bool m_ready = false;      // the greeting is over and our source is known or being made
    int m_retryMs = kFirstRetryMs;
    QTimer m_retryTimer;
    QTimer m_connectTimer;
    QTimer m_greetingTimer;
    QTimer m_answerTimer;  // the first message is overdue
    QTimer m_sliceTimer;   // more messages wait to be read
    QTimer m_deliverTimer; // a move from the renderer waits for its turn
    QElapsedTimer m_linkedSince;
    std::string m_title;

    std::string m_wave;
    std::string m_sourceName;
    int m_sourceId = 0;
    bool m_making = false;         // a new source was requested and its id not yet seen
    bool m_remake = false;         // the sound changed while making: the made one goes, then a new one
    bool m_closing = false;        // inside Shut: nothing reaches the sink
    std::vector<int> m_greetedIds; // the sources the renderer listed on connecting
    int m_nameCount = 0;
    int m_x = 0, m_y = 0, m_z = 0;

    // Positions sent and not yet echoed, oldest first: an update equal to one is our own.
    std::deque<PlanePoint> m_unechoed;
    std::optional<PlanePoint> m_lastSent;
    QElapsedTimer m_sinceSend;
    QTimer m_coalesceTimer;
    bool m_applying = false;                   // inside OnRendererMoved: the move came from the renderer
    std::optional<PlaneToSound> m_pendingMove; // the newest move from the renderer not yet handed on
    QElapsedTimer m_sinceDeliver;
    long long m_positionsSent = 0;
};

} // namespace rlink
