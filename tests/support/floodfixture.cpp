#include "floodfixture.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace ssrtest {

namespace {

bool Send(int fd, const QByteArray& m) {
    for (qsizetype at = 0; at < m.size();) {
        const ssize_t n = ::send(fd, m.constData() + at, size_t(m.size() - at), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        at += n;
    }
    return true;
}

QByteArray Message(const QByteArray& xml) {
    QByteArray m = xml;
    m.append('\0');
    return m;
}

QByteArray Update(double x, double y) {
    return Message("<update><source id='1'><position x='" + QByteArray::number(x) + "' y='" +
                   QByteArray::number(y) + "'/></source></update>");
}

} // namespace

int ListenOnLoopback(int* port) {
    *port = 0;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 1) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0) {
        *port = ntohs(a.sin_port);
        return fd;
    }
    if (fd >= 0)
        ::close(fd);
    return -1;
}

FloodingRenderer::FloodingRenderer(int perSecond, int ms) : m_perSecond(perSecond), m_ms(ms) {
    m_listen = ListenOnLoopback(&m_port);
    m_thread = std::thread([this] { Run(); });
}

FloodingRenderer::~FloodingRenderer() {
    m_stop = true;
    m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

void FloodingRenderer::Run() {
    pollfd p{m_listen, POLLIN, 0};
    if (m_port == 0 || ::poll(&p, 1, 10000) != 1) {
        m_done = true;
        return;
    }
    const int fd = ::accept(m_listen, nullptr, nullptr);
    timeval limit{0, 200000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    bool ok = Send(fd, Message("<update><source id='1' name='theirs'/></update>") +
                           Message("<update><source id='1' name='theirs'/></update>") +
                           Message("<update><reference_offset/></update>"));
    // The link knows its source before the flood.
    ::usleep(200000);
    QElapsedTimer clock;
    clock.start();
    const long long total = static_cast<long long>(m_perSecond) * m_ms / 1000;
    for (long long i = 0; ok && !m_stop && i < total; ++i) {
        // Paced: update i goes out at i / perSecond seconds.
        while (clock.nsecsElapsed() < i * 1000000000LL / m_perSecond)
            std::this_thread::yield();
        ok = Send(fd, Update(0.1 * double(i % 40), 0.1 * double(i % 30)));
        ++m_sent;
    }
    if (ok)
        Send(fd, Update(2.3, 1.2));
    m_done = true;
    while (!m_stop)
        ::usleep(10000);
    ::close(fd);
}

} // namespace ssrtest
