/*
 * Turns SIGTERM and SIGINT into a call of quit from the event loop: the handler writes a byte to
 * one end of a socket pair, and a notifier on the other end wakes the loop, where ordinary code
 * may run.
 */
#include "QuitSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only write: the event loop reads the other end.
int g_pipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_pipe[0], &byte, 1);
}

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

} // namespace

QuitOnSignals::QuitOnSignals(std::function<void()> quit) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, [quit = std::move(quit)] {
        char bytes[16];
        // Read until empty, or the notifier would fire again; signals that arrive close together
        // can share one call of quit.
        while (read(g_pipe[1], bytes, sizeof bytes) > 0) {
        }
        quit();
    });
    Handle(SIGTERM, OnSignal);
    Handle(SIGINT, OnSignal);
}

QuitOnSignals::~QuitOnSignals() {
    if (!m_notifier)
        return;
    // The default actions come back before the ends are closed, so that OnSignal does not write to
    // a closed descriptor.
    Handle(SIGTERM, SIG_DFL);
    Handle(SIGINT, SIG_DFL);
    delete m_notifier;
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}
