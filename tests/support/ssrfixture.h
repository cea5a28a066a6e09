#pragma once
// A real renderer for tests and benchmarks: a JACK server on the dummy driver under a name of
// its own, ssr-binaural with its legacy network interface on a free port, and a second client
// that watches what the renderer reports.

#include <QByteArray>
#include <QElapsedTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QProcess;
class QTcpSocket;

namespace ssrtest {

// A TCP port nobody listens on now (any address), from a range the system does not hand out.
int FreePort();
// Runs the event loop until `done` holds or `ms` have passed; the result of `done`.
bool WaitUntil(const std::function<bool()>& done, int ms);

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Starts the JACK server (once) and the renderer, and waits for its port; false with the
    // reason in `why` when either cannot start.
    bool Start(std::string* why);
    // Ends the renderer at once, as a crash would (the JACK server stays).
    void Kill();
    int Port() const { return m_port; }
    const std::string& JackServer() const { return m_server; }
    // The JACK ports as jack_lsp lists them.
    std::vector<std::string> JackPorts() const;

private:
    bool StartJack(std::string* why);
    bool StartJackOnce(std::string* why);
    std::string m_server;
    int m_lock = -1; // holds the server name for this run
    int m_port = 0;
    std::unique_ptr<QProcess> m_jack;
    std::unique_ptr<QProcess> m_ssr;
};

struct Position {
    double x = 0;
    double y = 0;
};

struct Source {
    std::string name;
    bool hasPosition = false;
    Position position;
};

// A second client of the renderer: records every source update, in the renderer's own ids.
class Watcher {
public:
    Watcher();
    ~Watcher();
    bool Connect(int port, std::string* why);
    void Send(const QByteArray& xml); // the terminator is added

    // The first message (the renderer's whole state, with ids of its own).
    QByteArray greeting;
    // Sources by id, from the single updates after the greeting.
    std::map<int, Source> sources;
    // Every position update, in arrival order, with the time it was read.
    struct Move {
        int id;
        Position at;
        qint64 ns;
    };
    std::vector<Move> moves;
    // The renderer's id of the source called `name`; 0 when none.
    int IdOf(const std::string& name) const;
    // The greeting's "length" (frames of the file it plays) of the source called `name`; -1 if absent.
    long long GreetingLength(const std::string& name) const;
    QElapsedTimer clock;

private:
    void Read();
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_buffer;
    bool m_greeted = false;
    bool m_settled = false;
};

} // namespace ssrtest
