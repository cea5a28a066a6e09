#pragma once
// The byte stream to the renderer: one TCP socket at a time, cut into the zero-ended messages
// the renderer speaks, and connected again after a loss with a growing pause. What the messages
// mean is the business of the conversation held over it (RendererLink).

#include "rlink/SsrProtocol.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rlink {

// How a connection ended.
enum class Loss {
    Failed,   // refused, closed by the renderer or timed out: the reason says which
    Silent,   // accepted, but no message came in time
    Overlong, // more than the longest message arrived without its terminator
};

// What a connection tells the conversation held over it, one call per event.
class IConnectionSink {
public:
    virtual ~IConnectionSink() = default;
    // One whole message, its terminator removed; never empty.
    virtual void OnMessage(const QByteArray& message) = 0;
    // A turn of reading is over: what it brought may reach the window now.
    virtual void OnReadingPaused() = 0;
    // The socket is gone; `reason` is what the system said when `loss` is Loss::Failed.
    virtual void OnConnectionLost(Loss loss, const std::string& reason) = 0;
};

class Connection : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLongestRetryMs = 10000;
    static constexpr int kConnectTimeoutMs = 5000;
    // A peer that accepted the connection has this long to send its first message.
    static constexpr int kAnswerTimeoutMs = 5000;
    // A connection counts as having held, and the next loss starts the pauses afresh, once it
    // has been answered for this long.
    static constexpr int kHeldMs = kLongestRetryMs;
    // Incoming messages are read for at most this long before the window gets its turn.
    static constexpr int kSliceMs = 5;

    explicit Connection(IConnectionSink& sink);
    ~Connection() override;

    // Connects at once, dropping any connection before; the pauses between tries start afresh.
    void Open(const std::string& host, int port);
    // Connects again once the current pause has passed; each pause doubles the last, up to
    // kLongestRetryMs. The pause is returned.
    int RetryLater();
    // Drops the socket and any try to come; nothing more is told.
    void Close();

    bool IsConnected() const;
    // Handed to the system at once rather than when the event loop next runs.
    void Write(const QByteArray& bytes);
    // Closing only: hands on each message as it comes, without the event loop, until `done`
    // holds, the connection ends or `ms` have passed.
    void ReadUntil(const std::function<bool()>& done, int ms);
    // Closing only: waits at most `ms` for what is written to leave, then says goodbye.
    void Finish(int ms);

private:
    class Socket;  // one try's descriptor, its notifiers and what waits to be written
    struct Lookup; // a host name being resolved beside the window

    void Connect();
    // The addresses of a name resolved beside the window; those of a try since closed or
    // replaced are dropped.
    void OnResolved(const std::shared_ptr<Lookup>& lookup);
    // Connects to the next address of the host; the loss once none is left.
    void ConnectNext();
    void OnWritable();
    void OnConnected();
    void OnReadyRead();
    // Hands what waits to be written to the system, as much as it takes now; false when the
    // connection was lost meanwhile.
    bool Flush();
    // Reads messages until none is left or kSliceMs have passed.
    void ReadTurn();
    // The next whole message, reading the socket as needed; nullopt when none has come whole or
    // the connection has ended.
    std::optional<QByteArray> Next();
    void Lose(Loss loss, const std::string& reason);
    void DropSocket();

    IConnectionSink& m_sink;
    std::string m_host;
    int m_port = 0;
    Socket* m_socket = nullptr; // owned; deleted later, since it may be inside its own notifier
    std::shared_ptr<Lookup> m_lookup;
    ssr::Framer m_framer;
    int m_retryMs = kFirstRetryMs;
    QTimer m_retryTimer;
    QTimer m_connectTimer;
    QTimer m_answerTimer; // the first message is overdue
    QTimer m_sliceTimer;  // more messages wait to be read
    QElapsedTimer m_answeredSince;
};

} // namespace rlink
