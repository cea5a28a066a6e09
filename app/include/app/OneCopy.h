#pragma once
// One running copy per state folder. The first copy holds a lock on a file in the state folder
// for as long as it runs and listens on a local socket in a folder only this user can enter; a
// later start hands its FILE (or just "raise") to it and ends, so the running copy's work file
// has one writer.

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

class OneCopy : public QObject {
    Q_OBJECT
public:
    explicit OneCopy(const QString& stateDir, QObject* parent = nullptr);
    ~OneCopy() override;

    enum class Role {
        First,      // this process holds the state folder and listens
        HandedOver, // a running copy took the request: end with 0
        Failed,     // another copy holds the folder but did not answer, or the folder cannot be
                    // held at all; see Error()
    };
    // Takes the state folder, or hands `file` (absolute, or empty to only raise the window) to
    // the copy that holds it, waiting up to timeoutMs for that copy to answer.
    Role Claim(const QString& file, int timeoutMs = 10000);
    QString Error() const { return m_error; }
    // The socket's name: a path in the state folder, or, when that is too long or others may
    // write there, in this user's runtime folder; empty when no folder of this user's alone
    // can be had.
    static QString ServerName(const QString& stateDir);

signals:
    // A later start asked for this: open `file` when it is not empty, and raise the window.
    void requested(const QString& file);

private:
    // Takes every later start waiting at the socket; each is read as its bytes come.
    void OnConnection();
    // Opens and locks the lock file; false with m_error set when it cannot be used at all.
    bool Lock(bool* held);
    // Listens at `name`, replacing a socket a copy that died left there; false with m_error set.
    bool Listen(const QString& name);
    QString m_stateDir;
    QString m_error;
    int m_lockFd = -1;
    int m_listenFd = -1;
    QString m_socketPath; // the socket we listen at, removed when we end
    std::unique_ptr<QSocketNotifier> m_acceptor;
};
