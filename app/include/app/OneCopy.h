#pragma once
// One running copy per state folder. The first copy holds a lock file in the state folder for
// as long as it runs and listens on a local socket named from that folder; a later start hands
// its FILE (or just "raise") to it and ends, so the running copy's work file has one writer.

#include <QLockFile>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <memory>

class OneCopy : public QObject {
    Q_OBJECT
public:
    explicit OneCopy(const QString& stateDir, QObject* parent = nullptr);
    ~OneCopy() override;

    enum class Role {
        First,      // this process holds the state folder and listens
        HandedOver, // a running copy took the request: end with 0
        Failed,     // another copy holds the folder but did not answer; see Error()
    };
    // Takes the state folder, or hands `file` (absolute, or empty to only raise the window) to
    // the copy that holds it, waiting up to timeoutMs for that copy to answer.
    Role Claim(const QString& file, int timeoutMs = 10000);
    QString Error() const { return m_error; }
    // The socket's name: a path in the state folder, or in the runtime folder when that is long.
    static QString ServerName(const QString& stateDir);

signals:
    // A later start asked for this: open `file` when it is not empty, and raise the window.
    void requested(const QString& file);

private:
    void OnConnection();
    QString m_stateDir;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
