#pragma once
// A renderer on 127.0.0.1 that greets, lists source 1 and then sends position updates for it at
// `perSecond` for `ms`, from a thread of its own, so the window can be measured while it is
// flooded. Bounded: one connection, waited for at most 10 s; the last update puts the source at
// plane position (2.3, 1.2).

#include <atomic>
#include <thread>

namespace ssrtest {

// A socket listening on 127.0.0.1, on a port the system chooses, for a renderer of a test's own
// that runs on a thread: its descriptor, or -1 with `port` 0.
int ListenOnLoopback(int* port);

class FloodingRenderer {
public:
    FloodingRenderer(int perSecond, int ms);
    ~FloodingRenderer();
    FloodingRenderer(const FloodingRenderer&) = delete;
    FloodingRenderer& operator=(const FloodingRenderer&) = delete;

    // 0 when no port could be had.
    int Port() const { return m_port; }
    // Every update has been sent (or the link went away).
    bool Done() const { return m_done; }
    int Sent() const { return m_sent; }

private:
    void Run();
    const int m_perSecond, m_ms;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop = false, m_done = false;
    std::atomic<int> m_sent = 0;
};

} // namespace ssrtest
