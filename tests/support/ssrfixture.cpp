#include "ssrfixture.h"

#include "testenv.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>

#include <csignal>
#include <cstdio>
#include <optional>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace ssrtest {

namespace {

// Children die with the test process and form their own group, so nothing outlives a crash. A
// JACK server is asked to end (it then clears its registry entry); a renderer is killed.
void Detach(QProcess& p, int deathSignal) {
    p.setChildProcessModifier([deathSignal] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, deathSignal);
    });
}

// The renderer runs its audio file players as processes detached from it (own session, parent
// gone), which inherit its sockets: a renderer gone down is gone with them. They are known by
// the private JACK server name in their environment.
std::vector<pid_t> ProcessesOfServer(const std::string& server) {
    const std::string mark = "JACK_DEFAULT_SERVER=" + server;
    std::vector<pid_t> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid || pid == ::getpid())
            continue;
        const std::string env = testenv::ReadFile("/proc/" + entry.toStdString() + "/environ");
        for (size_t at = 0; at < env.size();) {
            const size_t end = env.find('\0', at);
            const size_t len = (end == std::string::npos ? env.size() : end) - at;
            if (env.compare(at, len, mark) == 0) {
                found.push_back(pid);
                break;
            }
            at += len + 1;
        }
    }
    return found;
}

void KillGroup(QProcess* p, bool gently, const std::vector<pid_t>& helpers = {}) {
    for (pid_t pid : helpers)
        ::kill(pid, SIGKILL);
    if (!p || p->state() == QProcess::NotRunning)
        return;
    const pid_t group = -static_cast<pid_t>(p->processId());
    // A JACK server that is asked to end removes its shared memory; a killed one leaves it.
    if (gently) {
        ::kill(group, SIGTERM);
        if (p->waitForFinished(3000))
            return;
    }
    ::kill(group, SIGKILL);
    p->waitForFinished(5000);
}

// What a child said goes to a file: a JACK server reports every overrun for as long as it runs.
std::string LogFile(const std::string& server, const char* what) {
    return testenv::Root() + "/" + server + "-" + what + ".log";
}

std::string Tail(const std::string& log) {
    std::string out = testenv::ReadFile(log);
    // The audio file layer's banners say nothing; the last lines say why.
    if (out.size() > 1500)
        out = "..." + out.substr(out.size() - 1500);
    return out;
}

} // namespace

int FreePort() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = 20000 + static_cast<int>(QRandomGenerator::global()->bounded(30000));
        QTcpServer probe;
        if (probe.listen(QHostAddress::AnyIPv4, static_cast<quint16>(port)))
            return port;
    }
    return 0;
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    QTimer tick; // keeps the wait below from sleeping past the deadline
    tick.start(5);
    while (!done()) {
        if (t.elapsed() >= ms)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// JACK keeps its servers in one registry of eight entries and reclaims an entry only for a
// server of the same name whose process is gone; a name of its own for every run would fill the
// registry with the leftovers of runs that died. So a run holds one of a few names, each behind
// a lock file, for as long as it lasts.
constexpr int kServerNames = 5;
constexpr int kWaitForNameMs = 120000;

Renderer::Renderer() {
    const std::string dir = QDir::tempPath().toStdString();
    QElapsedTimer waited;
    waited.start();
    while (m_server.empty() && waited.elapsed() < kWaitForNameMs) {
        for (int i = 0; i < kServerNames && m_server.empty(); ++i) {
            const std::string lock =
                dir + "/quorvel-jack-" + std::to_string(::getuid()) + "-" + std::to_string(i);
            const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0)
                continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                m_lock = fd;
                m_server = "quorvel-test-" + std::to_string(i);
            } else {
                ::close(fd);
            }
        }
        if (m_server.empty())
            QThread::msleep(200);
    }
}

Renderer::~Renderer() {
    KillGroup(m_ssr.get(), true, ProcessesOfServer(m_server));
    KillGroup(m_jack.get(), true);
    if (m_lock >= 0)
        ::close(m_lock);
}

// What a server of this name left in /dev/shm when it or its clients were killed: sockets and
// semaphores that trip up the next server of the name. The name is ours alone while we hold it.
void ClearLeftovers(const std::string& server) {
    const QString uid = QString::number(::getuid());
    const QString name = QString::fromStdString(server);
    QDir shm("/dev/shm");
    for (const QString& entry : shm.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.startsWith("jack_sem." + uid + "_" + name + "_") ||
            entry.startsWith("jack_" + name + "_" + uid + "_")) {
            QFileInfo info(shm.filePath(entry));
            if (info.isDir())
                QDir(info.filePath()).removeRecursively();
            else
                QFile::remove(info.filePath());
        }
    }
}

// A JACK client takes its server's notifications on a socket named after the client alone
// (/dev/shm/jack_<client>_<uid>_0), whatever the server: two clients of one name joining two
// servers at once take each other's socket, and one of them fails. JACK's own tools have fixed
// names ("wait", "lsp"), so every test run takes turns with them, machine-wide; the renderer
// gets a name of its server's.
class ToolTurn {
public:
    ToolTurn() {
        const std::string lock =
            QDir::tempPath().toStdString() + "/quorvel-jack-" + std::to_string(::getuid()) + "-tools";
        m_fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~ToolTurn() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ToolTurn(const ToolTurn&) = delete;
    ToolTurn& operator=(const ToolTurn&) = delete;

private:
    int m_fd = -1;
};

// A JACK client's environment: the test's own server, and never one started on demand.
QProcessEnvironment JackClientEnvironment(const std::string& server) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("JACK_DEFAULT_SERVER", QString::fromStdString(server));
    env.insert("JACK_NO_START_SERVER", "1");
    return env;
}

// Runs one of JACK's tools against `server` in its turn; its output, or nullopt when it failed.
std::optional<QByteArray> RunJackTool(const std::string& server, const char* tool, const QStringList& args,
                                      int ms) {
    ToolTurn turn;
    QProcess p;
    p.setProcessEnvironment(JackClientEnvironment(server));
    p.start(tool, args);
    if (!p.waitForFinished(ms) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(1000);
        return std::nullopt;
    }
    return p.readAllStandardOutput();
}

bool Renderer::StartJack(std::string* why) {
    if (m_jack && m_jack->state() == QProcess::Running)
        return true;
    if (m_server.empty()) {
        *why = "every JACK server name of the tests stayed in use for two minutes";
        return false;
    }
    for (int attempt = 0;; ++attempt) {
        if (StartJackOnce(why))
            return true;
        KillGroup(m_jack.get(), true);
        if (attempt == 2)
            return false;
    }
}

bool Renderer::StartJackOnce(std::string* why) {
    ClearLeftovers(m_server);
    m_jack = std::make_unique<QProcess>();
    Detach(*m_jack, SIGTERM);
    m_jack->setProcessChannelMode(QProcess::MergedChannels);
    m_jack->setStandardOutputFile(QString::fromStdString(LogFile(m_server, "jackd")));
    // The dummy driver needs no sound card. The renderer's head-related responses are sampled at
    // 44.1 kHz and it refuses any other rate; short periods keep its own delay small.
    // A long client timeout: on a loaded machine a client that is late is otherwise thrown out.
    m_jack->start("jackd", {"--no-realtime", "-t", "10000", "-n", QString::fromStdString(m_server), "-d",
                            "dummy", "-r", "44100", "-p", "256"});
    if (!m_jack->waitForStarted(5000)) {
        *why = "jackd could not be started (" + m_jack->errorString().toStdString() +
               "); tools/deps.sh installs jackd2";
        return false;
    }
    // A client that knocks while the server is still setting up its driver can break it.
    QThread::msleep(300);
    const bool waited =
        RunJackTool(m_server, "jack_wait", {"-s", QString::fromStdString(m_server), "-w", "-t", "10"}, 15000)
            .has_value();
    if (!waited || m_jack->state() != QProcess::Running) {
        *why = "the JACK server " + m_server + " did not come up: " + Tail(LogFile(m_server, "jackd"));
        return false;
    }
    return true;
}

bool Renderer::Start(std::string* why) {
    std::string dummy;
    if (!why)
        why = &dummy;
    if (!StartJack(why))
        return false;
    // A renderer started again comes back on its port, as a restarted one would, unless someone
    // else has taken it.
    bool newPort = m_port == 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (newPort)
            m_port = FreePort();
        m_ssr = std::make_unique<QProcess>();
        Detach(*m_ssr, SIGKILL);
        m_ssr->setProcessChannelMode(QProcess::MergedChannels);
        const std::string log = LogFile(m_server, "ssr");
        m_ssr->setStandardOutputFile(QString::fromStdString(log));
        QProcessEnvironment env = JackClientEnvironment(m_server);
        env.remove("DISPLAY");
        m_ssr->setProcessEnvironment(env);
        // The renderer joins JACK under a name of its server's; see ToolTurn.
        m_ssr->start("ssr-binaural",
                     {"--no-gui", "--no-tracker", "--name=" + QString::fromStdString(m_server) + "-ssr",
                      QString("--ip-server=%1").arg(m_port)});
        if (!m_ssr->waitForStarted(5000)) {
            *why = "ssr-binaural could not be started (" + m_ssr->errorString().toStdString() +
                   "); tools/deps.sh installs soundscaperenderer";
            return false;
        }
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && m_ssr->state() == QProcess::Running) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_port));
            if (probe.waitForConnected(200)) {
                probe.abort();
                return true;
            }
            QThread::msleep(100);
        }
        const std::string tail = Tail(log);
        KillGroup(m_ssr.get(), false, ProcessesOfServer(m_server));
        // Someone else may have taken the port in the meantime (then another is chosen), or a
        // loaded machine kept the renderer from joining the JACK server in time: it is tried again.
        newPort = tail.find("ddress already in use") != std::string::npos;
        if (!newPort && tail.find("JACK") == std::string::npos && tail.find("client") == std::string::npos) {
            *why = "ssr-binaural did not open port " + std::to_string(m_port) + ": " + tail;
            return false;
        }
    }
    *why = "ssr-binaural found no free port";
    return false;
}

void Renderer::Kill() {
    KillGroup(m_ssr.get(), false, ProcessesOfServer(m_server));
}

std::vector<std::string> Renderer::JackPorts() const {
    std::vector<std::string> ports;
    for (const QByteArray& line : RunJackTool(m_server, "jack_lsp", {}, 5000).value_or("").split('\n'))
        if (!line.isEmpty())
            ports.push_back(QString::fromUtf8(line).toStdString());
    return ports;
}

Watcher::Watcher() : m_socket(std::make_unique<QTcpSocket>()) {
    clock.start();
    QObject::connect(m_socket.get(), &QTcpSocket::readyRead, [this] { Read(); });
}

Watcher::~Watcher() = default;

bool Watcher::Connect(int port, std::string* why) {
    m_socket->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    if (!m_socket->waitForConnected(5000)) {
        if (why)
            *why = "the watching client could not connect: " + m_socket->errorString().toStdString();
        return false;
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The renderer lists its state at once; the last of it is the reference offset.
    if (!WaitUntil([this] { return m_settled; }, 5000)) {
        if (why)
            *why = "the renderer did not list its state to the watching client";
        return false;
    }
    return true;
}

void Watcher::Send(const QByteArray& xml) {
    m_socket->write(xml + '\0');
    m_socket->flush();
}

int Watcher::IdOf(const std::string& name) const {
    for (const auto& [id, s] : sources)
        if (s.name == name)
            return id;
    return 0;
}

long long Watcher::GreetingLength(const std::string& name) const {
    QXmlStreamReader r(greeting);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"source" &&
            r.attributes().value("name").toString().toStdString() == name)
            return r.attributes().value("length").toLongLong();
    }
    return -1;
}

void Watcher::Read() {
    const qint64 now = clock.nsecsElapsed();
    m_buffer += m_socket->readAll();
    // The renderer writes its updates without TCP_NODELAY: a reader that delays its ACKs holds
    // each small update back until its ACK timer runs out (tens of milliseconds).
    int one = 1;
    ::setsockopt(static_cast<int>(m_socket->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
    qsizetype end;
    while ((end = m_buffer.indexOf('\0')) >= 0) {
        const QByteArray message = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        if (!m_greeted) {
            m_greeted = true;
            greeting = message;
            continue;
        }
        QXmlStreamReader r(message);
        int id = 0;
        while (!r.atEnd()) {
            if (r.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (r.name() == u"reference_offset") {
                m_settled = true;
            } else if (r.name() == u"source") {
                id = r.attributes().value("id").toInt();
                if (r.attributes().hasAttribute("name"))
                    sources[id].name = r.attributes().value("name").toString().toStdString();
            } else if (r.name() == u"position" && id > 0 && r.attributes().hasAttribute("x")) {
                Source& s = sources[id];
                s.hasPosition = true;
                s.position = {r.attributes().value("x").toDouble(), r.attributes().value("y").toDouble()};
                moves.push_back({id, s.position, now});
            }
        }
    }
}

} // namespace ssrtest
