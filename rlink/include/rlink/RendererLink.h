#pragma once
// The link to a spatial renderer's legacy network interface: one source there follows
// Quorvel's source, and moves made there come back. Asynchronous: nothing here waits on the
// network while the window runs, except closing, which waits up to kLongestCloseMs (1.5 s) so
// that the source we made is deleted rather than left playing.

#include "rlink/Connection.h"
#include "rlink/LinkMapping.h"
#include "rlink/SsrProtocol.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <optional>
#include <string>
#include <vector>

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

// The conversation with the renderer over a Connection: find or make our source, send it our
// positions, and take the moves made there.
class RendererLink : public QObject, private IConnectionSink {
    Q_OBJECT
public:
    // Positions go out at most once per this many milliseconds; the last one always goes.
    static constexpr int kCoalesceMs = 10;
    // The longest pause between tries after a loss, and how long a renderer that accepted the
    // connection has to send its first message.
    static constexpr int kLongestRetryMs = Connection::kLongestRetryMs;
    static constexpr int kAnswerTimeoutMs = Connection::kAnswerTimeoutMs;
    // Moves made at the renderer reach the window at most once per this many milliseconds; the
    // newest always does.
    static constexpr int kDeliverMs = 10;
    // Closing waits this long for the id of a source being made, so it can be deleted, ...
    static constexpr int kCloseWaitMs = 1000;
    // ... and this long for the goodbye to leave.
    static constexpr int kFlushMs = 500;
    static constexpr int kLongestCloseMs = kCloseWaitMs + kFlushMs;

    explicit RendererLink(ILinkSink& sink);
    ~RendererLink() override;

    // Connects (closing any link first). `wave` is the sound a new source plays (may be empty
    // until one is chosen); x and z the current position in sound units (the height has no
    // place on the renderer's plane).
    void Open(const LinkSettings& settings, const std::string& wave, int x, int y, int z);
    // Deletes the source we made and disconnects, waiting at most kLongestCloseMs; quiet (no
    // failure is reported).
    void Close();

    // Quorvel's source moved (sound units); Y has no place on the plane.
    void SetSourcePosition(int x, int y, int z);
    // The sound changed: the source we made goes, a new one plays `wave` (none when empty).
    void SetSound(const std::string& wave);

    LinkState State() const;
    const LinkSettings& Settings() const { return m_settings; }
    std::string Endpoint() const;
    // The renderer's id of the source we drive (0 while unknown) and the name we gave it.
    int SourceId() const { return m_sourceId; }
    const std::string& SourceName() const { return m_sourceName; }
    // Position requests written so far (what coalescing saves can be counted).
    long long PositionsSent() const { return m_positionsSent; }

private:
    // Where the link stands in its life; what may happen next follows from it alone.
    enum class Phase {
        Idle,       // no link
        Connecting, // the first try: a failure is reported and ends the link
        Retrying,   // the link was lost: tried again until the renderer answers
        Finding,    // the renderer answered and lists its scene: is our source in it?
        Creating,   // a new source was requested and its id is awaited
        Replacing,  // as Creating, but the sound changed since: once known it goes, a new one comes
        Linked,     // positions flow to our source (none while no sound is chosen)
        Closing,    // saying goodbye: nothing reaches the sink
    };

    void OnMessage(const QByteArray& message) override;
    void OnReadingPaused() override;
    void OnConnectionLost(Loss loss, const std::string& reason) override;

    void BeginListing();
    void EndOfGreeting();
    void TakeUpdate(const ssr::Update& update);
    void DeliverMove();
    void MakeSource();
    void DeleteSource();
    void SendPending();
    void Fail(const std::string& message);
    // Ends the link without a word to the sink; `polite` deletes our source first.
    void Shut(bool polite);
    // Everything timed for the current conversation stops; a waiting move is dropped, and what
    // was sent is forgotten.
    void EndConversation();
    bool CanSend() const;
    std::string NewName();
    // Tells the sink the state and title, if either changed; `why` replaces the title.
    void Tell(const std::string& why = {});
    // Waits for the next try; `why` is what the title says meanwhile (empty: the link was lost).
    void ScheduleRetry(const std::string& why);
    PlanePoint Current() const;

    ILinkSink& m_sink;
    LinkSettings m_settings;
    Phase m_phase = Phase::Idle;
    Connection m_connection{*this};
    QTimer m_greetingTimer;
    QTimer m_deliverTimer; // a move from the renderer waits for its turn
    // What the sink was last told.
    LinkState m_toldState = LinkState::Closed;
    std::string m_title;

    std::string m_wave;
    std::string m_sourceName;
    int m_sourceId = 0;
    std::vector<int> m_greetedIds; // the sources the renderer listed on connecting
    int m_nameCount = 0;
    int m_x = 0, m_z = 0;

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
