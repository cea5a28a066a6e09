#pragma once
// SIGTERM and SIGINT end the program the way its window ends: the dialog closes, the sound device
// is closed (a wave file being written is finished) and what was recorded stays for the next start.

#include <QObject>

#include <functional>

class QSocketNotifier;

class QuitOnSignals {
public:
    // `quit` runs on the thread that made this object, in its event loop, once per signal.
    explicit QuitOnSignals(std::function<void()> quit);
    ~QuitOnSignals();
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

private:
    QSocketNotifier* m_notifier = nullptr;
};
