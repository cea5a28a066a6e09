// The link on its own, as any owner drives it, against real local servers: closing in each
// phase leaves nothing behind, and the pauses between tries.

#include "rlink/Connection.h"
#include "rlink/RendererLink.h"
#include "floodfixture.h"
#include "ssrfixture.h"
#include "testenv.h"
#include "wavfixture.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ssrtest::WaitUntil;

// How long a local server and the link may take to answer on a loaded machine; a wait ends as
// soon as what it waits for holds.
constexpr int kAnswerMs = 10000;

// What the link told its owner.
struct Told : rlink::ILinkSink {
    void OnRendererMoved(int, int) override {}
    void OnLinkStateChanged(rlink::LinkState state, const std::string&) override { states.push_back(state); }
    void OnLinkFailed(const std::string& message) override { failures.push_back(message); }
    std::vector<rlink::LinkState> states;
    std::vector<std::string> failures;
};

// A renderer on 127.0.0.1, from a thread of its own, that greets, names each source asked for
// only `nameMs` after the request (as a renderer starting a file player does) and keeps
// everything it is sent. One connection, waited for at most 10 s.
class SlowNamingRenderer {
public:
    explicit SlowNamingRenderer(int nameMs) : m_nameMs(nameMs), m_listen(ssrtest::ListenOnLoopback(&m_port)) {
        m_thread = std::thread([this] { Run(); });
    }
    ~SlowNamingRenderer() {
        m_stop = true;
        m_thread.join();
        if (m_listen >= 0)
            ::close(m_listen);
    }
    int Port() const { return m_port; }
    // Everything received, once the link has gone.
    std::optional<std::string> Received() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_gone ? std::optional<std::string>(m_received) : std::nullopt;
    }
    std::vector<int> Named() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_named;
    }

private:
    static void Send(int fd, const std::string& xml) {
        ::send(fd, xml.c_str(), xml.size() + 1, MSG_NOSIGNAL);
    }
    void Run() {
        pollfd p{m_listen, POLLIN, 0};
        if (m_port == 0 || ::poll(&p, 1, 10000) != 1)
            return;
        const int fd = ::accept(m_listen, nullptr, nullptr);
        Send(fd, "<update/>");
        Send(fd, "<update><reference_offset/></update>");
        std::string in;
        size_t scanned = 0;
        std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> toName;
        int nextId = 10;
        while (!m_stop) {
            const auto now = std::chrono::steady_clock::now();
            while (!toName.empty() && toName.front().first <= now) {
                Send(fd, "<update><source id='" + std::to_string(nextId) + "' name='" +
                             toName.front().second + "'/></update>");
                std::lock_guard<std::mutex> lock(m_mutex);
                m_named.push_back(nextId++);
                toName.erase(toName.begin());
            }
            pollfd r{fd, POLLIN, 0};
            if (::poll(&r, 1, 5) != 1)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            in.append(buffer, size_t(n));
            for (size_t at; (at = in.find("new=\"true\" name=\"", scanned)) != std::string::npos;) {
                const size_t from = at + 17, to = in.find('"', from);
                toName.emplace_back(now + std::chrono::milliseconds(m_nameMs), in.substr(from, to - from));
                scanned = to;
            }
        }
        ::close(fd);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received = in;
        m_gone = true;
    }
    const int m_nameMs;
    int m_port = 0;
    const int m_listen;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    std::string m_received;
    std::vector<int> m_named;
    bool m_gone = false;
};

// Closing while the renderer has yet to name the source we asked for (the sound changed once,
// or twice): the closing waits, reading on, and every source that was named is deleted, so none
// is left playing there.
TEST(LinkClosing, ASourceBeingMadeIsWaitedForAndDeleted) {
    std::vector<std::string> waves;
    for (const char* name : {"/first.wav", "/second.wav", "/third.wav"}) {
        waves.push_back(testenv::Root() + name);
        testenv::WriteFile(waves.back(), wavfixture::ToneFile(4800, 1, 44100));
    }
    for (int changes : {1, 2}) {
        SlowNamingRenderer renderer(300);
        Told told;
        rlink::RendererLink link(told);
        link.Open({.host = "127.0.0.1", .port = renderer.Port()}, waves[0], 5, 0, 5);
        ASSERT_TRUE(WaitUntil([&] { return link.SourceId() > 0; }, kAnswerMs)) << changes;
        for (int i = 1; i <= changes; ++i)
            link.SetSound(waves[i]);
        link.Close();
        EXPECT_EQ(link.State(), rlink::LinkState::Closed);
        std::optional<std::string> received;
        ASSERT_TRUE(WaitUntil([&] { return (received = renderer.Received()).has_value(); }, kAnswerMs));
        const std::vector<int> named = renderer.Named();
        EXPECT_GE(named.size(), 2u) << *received;
        for (int id : named)
            EXPECT_NE(received->find("<delete><source id=\"" + std::to_string(id) + "\"/></delete>"),
                      std::string::npos)
                << changes << ": source " << id << " was left\n"
                << *received;
        EXPECT_TRUE(told.failures.empty()) << told.failures.front();
        EXPECT_EQ(told.states.back(), rlink::LinkState::Closed);
    }
}

// Closing while the first answer is awaited, or while the next try is: the connection goes at
// once, and no try, timeout or word to the owner comes after, though both would be due by then.
TEST(LinkClosing, NothingOutlivesAClosingWhileConnectingOrRetrying) {
    QTcpServer silent, leaving;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(leaving.listen(QHostAddress::LocalHost, 0));
    std::vector<QTcpSocket*> silentPeers;
    int leavingTries = 0;
    QObject::connect(&silent, &QTcpServer::newConnection,
                     [&] { silentPeers.push_back(silent.nextPendingConnection()); });
    QObject::connect(&leaving, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = leaving.nextPendingConnection();
        ++leavingTries;
        peer->write(QByteArray("<update/>\0", 10));
        peer->flush();
        peer->disconnectFromHost();
    });
    Told toldWaiting, toldRetrying;
    rlink::RendererLink waiting(toldWaiting), retrying(toldRetrying);
    waiting.Open({.host = "127.0.0.1", .port = silent.serverPort()}, {}, 0, 0, 0);
    retrying.Open({.host = "127.0.0.1", .port = leaving.serverPort()}, {}, 0, 0, 0);
    ASSERT_TRUE(WaitUntil(
        [&] { return !silentPeers.empty() && retrying.State() == rlink::LinkState::Retrying; }, kAnswerMs));
    EXPECT_EQ(waiting.State(), rlink::LinkState::Connecting);
    waiting.Close();
    retrying.Close();
    const size_t toldBefore = toldWaiting.states.size() + toldRetrying.states.size();
    WaitUntil([] { return false; }, rlink::RendererLink::kAnswerTimeoutMs + 500);
    ASSERT_EQ(silentPeers.size(), 1u);
    EXPECT_EQ(silentPeers[0]->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(leavingTries, 1);
    EXPECT_EQ(toldWaiting.states.back(), rlink::LinkState::Closed);
    EXPECT_EQ(toldRetrying.states.back(), rlink::LinkState::Closed);
    EXPECT_EQ(toldWaiting.states.size() + toldRetrying.states.size(), toldBefore);
    EXPECT_TRUE(toldWaiting.failures.empty()) << toldWaiting.failures.front();
    EXPECT_TRUE(toldRetrying.failures.empty()) << toldRetrying.failures.front();
}

// The pauses between tries after a loss, as the README gives them: 1 s, doubling to 10 s; a new
// link starts again from 1 s.
TEST(LinkConnection, ThePauseBetweenTriesDoublesFromOneSecondToTenAndANewLinkStartsAfresh) {
    struct Deaf : rlink::IConnectionSink {
        void OnMessage(const QByteArray&) override {}
        void OnReadingPaused() override {}
        void OnConnectionLost(rlink::Loss, const std::string&) override {}
    } deaf;
    rlink::Connection connection(deaf);
    connection.Open("127.0.0.1", ssrtest::FreePort());
    std::vector<int> pauses;
    for (int i = 0; i < 6; ++i)
        pauses.push_back(connection.RetryLater());
    EXPECT_EQ(pauses, (std::vector<int>{1000, 2000, 4000, 8000, 10000, 10000}));
    connection.Open("127.0.0.1", ssrtest::FreePort());
    EXPECT_EQ(connection.RetryLater(), 1000);
    connection.Close();
}

// What a connection told its owner.
struct Heard : rlink::IConnectionSink {
    void OnMessage(const QByteArray& message) override { messages.push_back(message); }
    void OnReadingPaused() override {}
    void OnConnectionLost(rlink::Loss loss, const std::string& reason) override {
        losses.emplace_back(loss, reason);
    }
    std::vector<QByteArray> messages;
    std::vector<std::pair<rlink::Loss, std::string>> losses;
};

// More than the system takes at once, written while the renderer reads nothing: the rest goes
// when it reads again, in order, whether the window's event loop runs or the closing writes it
// out; the closing then ends the stream.
TEST(LinkConnection, WhatTheSystemCannotTakeAtOnceIsWrittenLaterInOrder) {
    for (const bool closing : {false, true}) {
        int port = 0;
        const int listening = ssrtest::ListenOnLoopback(&port);
        ASSERT_GE(listening, 0);
        QByteArray sent;
        for (int i = 0; sent.size() < 24 * 1024 * 1024; ++i)
            sent += QByteArray::number(i) + ' ';
        std::atomic<bool> ended = false;
        bool sawEnd = false;
        std::string received;
        std::thread renderer([&] {
            pollfd p{listening, POLLIN, 0};
            if (::poll(&p, 1, kAnswerMs) != 1)
                return;
            const int fd = ::accept(listening, nullptr, nullptr);
            ::send(fd, "<update/>", 10, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // reads nothing yet
            char buffer[65536];
            pollfd r{fd, POLLIN, 0};
            while (received.size() < size_t(sent.size()) || closing) {
                if (::poll(&r, 1, kAnswerMs) != 1)
                    break;
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                sawEnd = n == 0;
                if (n <= 0)
                    break;
                received.append(buffer, size_t(n));
            }
            ::close(fd);
            ended = true;
        });
        Heard heard;
        rlink::Connection connection(heard);
        connection.Open("127.0.0.1", port);
        ASSERT_TRUE(WaitUntil([&] { return connection.IsConnected(); }, kAnswerMs)) << closing;
        for (qsizetype at = 0; at < sent.size(); at += 1024 * 1024)
            connection.Write(sent.mid(at, 1024 * 1024));
        if (closing)
            connection.Finish(kAnswerMs);
        WaitUntil([&] { return bool(ended); }, 3 * kAnswerMs);
        renderer.join();
        ::close(listening);
        EXPECT_TRUE(ended) << closing;
        EXPECT_EQ(received.size(), size_t(sent.size())) << closing;
        EXPECT_TRUE(received == sent.toStdString()) << closing << ": the bytes arrived out of order";
        EXPECT_EQ(sawEnd, closing) << "the closing said goodbye";
        connection.Close();
    }
}

// A host name is resolved beside the window: a try closed or replaced before its name resolved
// never connects, and is never heard of again.
TEST(LinkConnection, ATryClosedOrReplacedWhileItsNameResolvesConnectsNowhere) {
    int dropped = 0, taken = 0;
    const int droppedListen = ssrtest::ListenOnLoopback(&dropped),
              takenListen = ssrtest::ListenOnLoopback(&taken);
    ASSERT_GE(droppedListen, 0);
    ASSERT_GE(takenListen, 0);
    Heard replacedHeard, closedHeard;
    rlink::Connection replaced(replacedHeard), closed(closedHeard);
    replaced.Open("localhost", dropped);
    replaced.Open("localhost", taken);
    closed.Open("localhost", dropped);
    closed.Close();
    ASSERT_TRUE(WaitUntil([&] { return replaced.IsConnected(); }, kAnswerMs));
    WaitUntil([] { return false; }, 300);
    pollfd p{droppedListen, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "a dropped try connected";
    EXPECT_FALSE(closed.IsConnected());
    EXPECT_TRUE(closedHeard.losses.empty()) << closedHeard.losses.front().second;
    EXPECT_TRUE(replacedHeard.losses.empty()) << replacedHeard.losses.front().second;
    replaced.Close();
    ::close(droppedListen);
    ::close(takenListen);
}

// A name server that hears every question and answers none, seen as this system's own by this
// thread and the threads it starts from now on (a mount namespace of their own); ok is false,
// with why, where that cannot be had (it needs root).
class SilentNameServer {
public:
    SilentNameServer() {
        if (::geteuid() != 0) {
            why = "a name server of the test's own needs root";
            return;
        }
        // An address of the loopback of its own, so that runs side by side do not meet.
        const std::string address = "127.83." + std::to_string(::getpid() % 250 + 1) + ".53";
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(53);
        ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            why = "port 53 of " + address + " is taken";
            return;
        }
        const std::string dir = testenv::Root() + "/silent-dns";
        ::mkdir(dir.c_str(), 0700);
        testenv::WriteFile(dir + "/resolv.conf",
                           "nameserver " + address + "\noptions timeout:2 attempts:1\n");
        testenv::WriteFile(dir + "/nsswitch.conf", "hosts: files dns\n");
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            why = std::string("no mount namespace of its own: ") + std::strerror(errno);
            return;
        }
        for (const char* file : {"resolv.conf", "nsswitch.conf"}) {
            const std::string target = std::string("/etc/") + file;
            if (::mount((dir + "/" + file).c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
                why = target + " cannot be replaced: " + std::strerror(errno);
                return;
            }
            m_mounted.push_back(target);
        }
        ok = true;
    }
    ~SilentNameServer() {
        for (const std::string& target : m_mounted)
            ::umount2(target.c_str(), MNT_DETACH);
        if (m_socket >= 0)
            ::close(m_socket);
    }
    bool ok = false;
    std::string why;

private:
    int m_socket = -1;
    std::vector<std::string> m_mounted;
};

// A name whose name server keeps it waiting for seconds keeps nothing else waiting: the window's
// timer fires on throughout, and the try then fails with what the resolver said.
TEST(LinkConnection, ANameThatResolvesSlowlyKeepsTheWindowGoing) {
    SilentNameServer server;
    if (!server.ok)
        GTEST_SKIP() << server.why;
    Heard heard;
    rlink::Connection connection(heard);
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start(10);
    connection.Open("renderer.invalid", 4711);
    ASSERT_TRUE(WaitUntil([&] { return !heard.losses.empty(); }, kAnswerMs));
    tick.stop();
    longest = std::max(longest, clock.elapsed() - last); // (up to the loss, too)
    EXPECT_GE(clock.elapsed(), 1500) << "the name server was not asked";
    EXPECT_LT(longest, 500) << "the window did not answer for " << longest << " ms";
    EXPECT_EQ(heard.losses[0].first, rlink::Loss::Failed);
    EXPECT_EQ(heard.losses[0].second, ::gai_strerror(EAI_AGAIN));
}

} // namespace
