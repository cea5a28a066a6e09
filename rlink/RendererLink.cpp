/*
 * Keeps one sound source in the renderer in step with its position here, in both directions, over
 * a connection that may drop and return. The first message after connecting starts a listing; when
 * that ends, the source is adopted, found again by name or created, and m_phase, which decides how
 * messages and calls are treated, moves on towards Linked. Positions sent are remembered in
 * m_unechoed, so that their echoes can be told from moves made in the renderer, which go to the
 * sink through m_pendingMove. A source id in the settings means a borrowed source, which is
 * neither created nor deleted here.
 */
#include "rlink/RendererLink.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>
#include <cctype>

namespace rlink {

namespace {
// The renderer may take this long after its first message to finish listing its state.
constexpr int kGreetingMs = 1000;
// Positions kept for echo matching; an echo older than this many moves is long overdue.
constexpr size_t kUnechoedLimit = 512;

// The renderer opens the file itself, from its own working folder.
std::string Absolute(const std::string& wave) {
    // An empty path stays empty, because MakeSource reads that as having no sound yet.
    return wave.empty() ? wave : QFileInfo(QString::fromStdString(wave)).absoluteFilePath().toStdString();
}
} // namespace

RendererLink::RendererLink(ILinkSink& sink) : m_sink(sink) {
    // An active timer is read elsewhere as work already scheduled, so these must fall idle once
    // they have fired.
    m_greetingTimer.setSingleShot(true);
    m_coalesceTimer.setSingleShot(true);
    m_deliverTimer.setSingleShot(true);
    connect(&m_deliverTimer, &QTimer::timeout, this, [this] { DeliverMove(); });
    connect(&m_greetingTimer, &QTimer::timeout, this, [this] { EndOfGreeting(); });
    connect(&m_coalesceTimer, &QTimer::timeout, this, [this] { SendPending(); });
}

RendererLink::~RendererLink() {
    // Unlike Close, this does not tell the sink, but it can still block while the source is
    // deleted.
    Shut(true);
}

LinkState RendererLink::State() const {
    switch (m_phase) {
    case Phase::Connecting:
        return LinkState::Connecting;
    case Phase::Retrying:
        return LinkState::Retrying;
    // The renderer has answered in these phases, so they count as linked although the source may
    // not exist yet.
    case Phase::Finding:
    case Phase::Creating:
    case Phase::Replacing:
    case Phase::Linked:
        return LinkState::Linked;
    case Phase::Idle:
    case Phase::Closing:
        break;
    }
    return LinkState::Closed;
}

std::string RendererLink::Endpoint() const {
    // An IPv6 host gets its brackets back, giving the form ParseHostPort reads.
    const std::string host =
        m_settings.host.find(':') != std::string::npos ? "[" + m_settings.host + "]" : m_settings.host;
    return host + ":" + std::to_string(m_settings.port);
}

std::string RendererLink::NewName() {
    // Host, process and count make the name unique to this link; only characters the renderer
    // echoes back unharmed are used.
    std::string host;
    for (char c : QSysInfo::machineHostName().toStdString())
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')
            host += c;
    // The count changes with each call, so a replacement source cannot be mistaken for the one it
    // replaces.
    return "quorvel-" + (host.empty() ? std::string("host") : host) + "-" +
           std::to_string(QCoreApplication::applicationPid()) + "-" + std::to_string(++m_nameCount);
}

void RendererLink::Open(const LinkSettings& settings, const std::string& wave, int x, int, int z) {
    // This must come before the settings change: it deletes the old source according to the old
    // settings.
    Close();
    m_settings = settings;
    m_wave = Absolute(wave);
    m_x = x;
    m_z = z;
    m_sourceName = settings.sourceId > 0 ? std::string() : NewName();
    // (a failure of this first try, however early, finds the link connecting)
    m_phase = Phase::Connecting;
    m_connection.Open(settings.host, settings.port);
    Tell();
}

void RendererLink::Close() {
    Shut(true);
    Tell();
}

// Drops what belonged to one connection. The name, wave and position survive, so a retry can find
// the same source again. Without m_lastSent the next SendPending sends even an unchanged position,
// which brings a renderer back in step after a loss.
void RendererLink::EndConversation() {
    m_greetingTimer.stop();
    m_coalesceTimer.stop();
    m_deliverTimer.stop();
    m_pendingMove.reset();
    // Whether our source is still there, and under which id, the next greeting tells.
    if (m_settings.sourceId == 0)
        m_sourceId = 0;
    m_unechoed.clear();
    m_lastSent.reset();
}

void RendererLink::Shut(bool polite) {
    const bool making = m_phase == Phase::Creating || m_phase == Phase::Replacing;
    if (polite && m_connection.IsConnected() && (making || m_phase == Phase::Linked)) {
        // Set before reading goes on, so that messages arriving during the wait are searched for
        // the id alone and a loss meanwhile starts no retry.
        m_phase = Phase::Closing;
        // A source still being made is waited for, so it can be deleted and not left playing.
        if (making)
            m_connection.ReadUntil([this] { return m_sourceId > 0; }, kCloseWaitMs);
        // Does nothing if the id did not come in time or the source is borrowed.
        DeleteSource();
        m_connection.Finish(kFlushMs);
    }
    m_connection.Close();
    m_phase = Phase::Idle;
    EndConversation();
    // EndConversation leaves the id of a borrowed source in place; here it goes too.
    m_sourceId = 0;
}

// Reports the state to the sink unless both state and title are as last told. A non-empty `why`
// takes the place of the standard title.
void RendererLink::Tell(const std::string& why) {
    const LinkState s = State();
    std::string title;
    if (!why.empty())
        title = why;
    else if (s == LinkState::Connecting)
        title = QCoreApplication::translate("RendererLink", "linking to %1")
                    .arg(QString::fromStdString(Endpoint()))
                    .toStdString();
    else if (s == LinkState::Linked)
        title = QCoreApplication::translate("RendererLink", "linked to %1")
                    .arg(QString::fromStdString(Endpoint()))
                    .toStdString();
    else if (s == LinkState::Retrying)
        title = QCoreApplication::translate("RendererLink", "link lost, retrying").toStdString();
    if (s == m_toldState && title == m_title)
        return;
    // Stored before the call, so a sink that calls back in is compared with the new state.
    m_toldState = s;
    m_title = title;
    m_sink.OnLinkStateChanged(s, title);
}

void RendererLink::OnConnectionLost(Loss loss, const std::string& reason) {
    const QString where = QString::fromStdString(Endpoint());
    if (m_phase == Phase::Idle || m_phase == Phase::Closing)
        return;
    // This ends the link even after it was once up, where the other losses lead to a retry.
    if (loss == Loss::Overlong) {
        Fail(QCoreApplication::translate("RendererLink",
                                         "The renderer at %1 sent more than 1 MB without ending a "
                                         "message; the link is closed.")
                 .arg(where)
                 .toStdString());
    } else if (m_phase != Phase::Connecting) {
        // Once linked, the link is kept: the renderer may be restarting.
        ScheduleRetry(
            loss == Loss::Silent
                ? QCoreApplication::translate("RendererLink", "no answer from %1").arg(where).toStdString()
                : std::string());
    } else if (loss == Loss::Silent) {
        Fail(QCoreApplication::translate("RendererLink",
                                         "Could not link to the renderer at %1: no answer within %2 s.")
                 .arg(where)
                 .arg(kAnswerTimeoutMs / 1000)
                 .toStdString());
    } else {
        Fail(QCoreApplication::translate("RendererLink", "Could not link to the renderer at %1: %2.")
                 .arg(where, QString::fromStdString(reason))
                 .toStdString());
    }
}

// Failed tries come back here, since the phase is then no longer Connecting; so trying goes on,
// with the connection's growing pauses, until the link is closed or fails for good.
void RendererLink::ScheduleRetry(const std::string& why) {
    EndConversation();
    m_phase = Phase::Retrying;
    m_connection.RetryLater();
    Tell(why);
}

void RendererLink::Fail(const std::string& message) {
    if (m_phase == Phase::Closing) {
        // The goodbye ends here; nobody is listening.
        m_connection.Close();
        return;
    }
    // Not polite: nothing is deleted or waited for. The state is told before the failure, so the
    // sink already knows the link is closed when the message arrives.
    Shut(false);
    Tell();
    m_sink.OnLinkFailed(message);
}

void RendererLink::OnReadingPaused() {
    DeliverMove();
}

// Hands the newest renderer move to the sink, at most once per kDeliverMs. A move that comes too
// early stays pending and the timer calls back for the remainder: were kDeliverMs 30, a move 10 ms
// after the last delivery would wait 20 more. Later moves overwrite the pending one, so
// intermediate places are skipped.
void RendererLink::DeliverMove() {
    if (!m_pendingMove || m_phase == Phase::Closing)
        return;
    const qint64 since = m_sinceDeliver.isValid() ? m_sinceDeliver.elapsed() : kDeliverMs;
    if (since < kDeliverMs) {
        if (!m_deliverTimer.isActive())
            m_deliverTimer.start(static_cast<int>(kDeliverMs - since));
        return;
    }
    const PlaneToSound moved = *m_pendingMove;
    // Cleared before the sink is called, so that a nested call does not deliver the same move
    // twice.
    m_pendingMove.reset();
    m_sinceDeliver.start();
    // While this is set, SetSourcePosition records the position without sending it. It covers only
    // calls made from inside OnRendererMoved, not ones the sink puts off until later.
    m_applying = true;
    m_sink.OnRendererMoved(moved.x, moved.z);
    m_applying = false;
}

void RendererLink::OnMessage(const QByteArray& message) {
    std::string error;
    const std::optional<ssr::Update> update = ssr::ParseUpdate(message, &error);
    if (!update) {
        Fail(QCoreApplication::translate(
                 "RendererLink",
                 "The renderer at %1 sent a message that could not be read (%2); the link is closed.")
                 .arg(QString::fromStdString(Endpoint()), QString::fromStdString(error))
                 .toStdString());
        return;
    }
    switch (m_phase) {
    case Phase::Idle:
        return;
    case Phase::Connecting:
    case Phase::Retrying:
        // The content of this first update is not used beyond showing that the renderer answers.
        BeginListing();
        return;
    case Phase::Closing:
        // Only the id of the source being made matters now: it is deleted once known.
        for (const ssr::SourceUpdate& s : update->sources)
            if (s.name && !m_sourceName.empty() && *s.name == m_sourceName)
                m_sourceId = s.id;
        return;
    case Phase::Finding:
    case Phase::Creating:
    case Phase::Replacing:
    case Phase::Linked:
        TakeUpdate(*update);
        return;
    }
}

void RendererLink::BeginListing() {
    // The first message lists the whole scene, but with ids of its own: the single updates that
    // follow carry the ids requests must use.
    m_greetedIds.clear();
    m_phase = Phase::Finding;
    m_greetingTimer.start(kGreetingMs);
    Tell();
}

// For each source, first matches our name to learn the id, then looks at the position. A position
// that matches nothing we sent is a move made in the renderer.
void RendererLink::TakeUpdate(const ssr::Update& update) {
    for (const ssr::SourceUpdate& s : update.sources) {
        // Kept for EndOfGreeting, which checks that a borrowed source exists.
        if (m_phase == Phase::Finding &&
            std::find(m_greetedIds.begin(), m_greetedIds.end(), s.id) == m_greetedIds.end())
            m_greetedIds.push_back(s.id);
        // Requiring a different id keeps a repeated name from running the steps below again. While
        // Finding, the id is just noted and EndOfGreeting acts on it.
        if (s.name && m_settings.sourceId == 0 && !m_sourceName.empty() && *s.name == m_sourceName &&
            s.id != m_sourceId) {
            m_sourceId = s.id;
            if (m_phase == Phase::Replacing) {
                // The outdated source can be deleted now that its id is known. The order matters:
                // DeleteSource clears m_unechoed, to which MakeSource then adds the new starting
                // position.
                DeleteSource();
                m_sourceName = NewName();
                MakeSource();
                continue;
            }
            if (m_phase == Phase::Creating) {
                m_phase = Phase::Linked;
                // Moves made while the source was being created were held back by CanSend; the
                // latest goes out now.
                SendPending();
            }
        }
        if (m_phase == Phase::Finding || !s.position || s.id != m_sourceId || m_sourceId == 0)
            continue;
        const PlanePoint p = *s.position;
        const auto echo = std::find_if(m_unechoed.begin(), m_unechoed.end(),
                                       [&](const PlanePoint& sent) { return SamePlace(sent, p); });
        if (echo != m_unechoed.end()) {
            // Entries before the match go as well: with A, B and C sent, an echo of B removes A
            // and B and leaves C awaited.
            m_unechoed.erase(m_unechoed.begin(), echo + 1);
            continue;
        }
        m_pendingMove = FromPlane(p, m_settings.metresPerUnit);
    }
    // Checked after the loop, so sources in the same update are counted. Without this element the
    // greeting timer ends the listing.
    if (m_phase == Phase::Finding && update.referenceOffset)
        EndOfGreeting();
}

void RendererLink::EndOfGreeting() {
    // Both the timer and TakeUpdate can lead here; the second call finds another phase and does
    // nothing.
    if (m_phase != Phase::Finding)
        return;
    m_greetingTimer.stop();
    if (m_settings.sourceId > 0) {
        if (std::find(m_greetedIds.begin(), m_greetedIds.end(), m_settings.sourceId) == m_greetedIds.end()) {
            Fail(QCoreApplication::translate("RendererLink",
                                             "The renderer at %1 has no source %2; the link is closed.")
                     .arg(QString::fromStdString(Endpoint()))
                     .arg(m_settings.sourceId)
                     .toStdString());
            return;
        }
        m_sourceId = m_settings.sourceId;
        m_phase = Phase::Linked;
        // m_lastSent is empty after connecting, so the borrowed source is moved to our position.
        SendPending();
    } else if (m_sourceId > 0) {
        // Our source outlived the connection (only the link dropped): it gets where we are now.
        m_phase = Phase::Linked;
        SendPending();
    } else {
        MakeSource();
    }
}

void RendererLink::MakeSource() {
    if (m_wave.empty()) {
        // No sound yet: the source comes with the first one.
        m_phase = Phase::Linked;
        return;
    }
    const PlanePoint at = Current();
    // The request carries no id. The renderer assigns one, and TakeUpdate recognises the source by
    // m_sourceName.
    m_connection.Write(ssr::NewSourceRequest(m_sourceName, m_wave, at));
    m_phase = Phase::Creating;
    // The starting position is expected back like a sent move, and would otherwise be taken for
    // one made in the renderer.
    m_unechoed.push_back(at);
    m_lastSent = at;
    m_sinceSend.start();
}

// Forgets the source even when there is no connection to send the request over. A borrowed source
// is left alone and keeps its id.
void RendererLink::DeleteSource() {
    if (m_settings.sourceId > 0 || m_sourceId <= 0) {
        if (m_settings.sourceId == 0)
            m_sourceId = 0;
        return;
    }
    if (m_connection.IsConnected())
        m_connection.Write(ssr::DeleteRequest(m_sourceId));
    m_sourceId = 0;
    m_unechoed.clear();
    m_lastSent.reset();
}

void RendererLink::SetSound(const std::string& path) {
    const std::string wave = Absolute(path);
    if (m_settings.sourceId > 0 || wave == m_wave)
        return;
    m_wave = wave;
    switch (m_phase) {
    case Phase::Idle:
    case Phase::Closing:
    // Storing the path is enough: MakeSource reads m_wave once the old source is gone, so several
    // changes in a row create one source, with the last sound.
    case Phase::Replacing:
        return;
    case Phase::Creating:
        // Its id is not known yet: it is deleted as soon as it is, and the new one made then.
        m_phase = Phase::Replacing;
        return;
    case Phase::Connecting:
    case Phase::Retrying:
    case Phase::Finding:
    case Phase::Linked:
        // (before the greeting is over, the new name is what it looks for and then makes)
        DeleteSource();
        m_sourceName = NewName();
        // In the earlier phases EndOfGreeting does the making.
        if (m_phase == Phase::Linked)
            MakeSource();
        return;
    }
}

PlanePoint RendererLink::Current() const {
    return ToPlane(m_x, m_z, m_settings.metresPerUnit);
}

bool RendererLink::CanSend() const {
    return m_phase == Phase::Linked && m_sourceId > 0;
}

// Height is ignored, as the renderer's plane has two axes. The position is stored whatever the
// phase and sent when CanSend allows.
void RendererLink::SetSourcePosition(int x, int, int z) {
    m_x = x;
    m_z = z;
    if (m_applying) {
        // The renderer is already there; sending it back would only echo.
        m_lastSent = Current();
        return;
    }
    if (!CanSend() || m_coalesceTimer.isActive())
        return;
    // The first move after a quiet spell goes out at once; those following within kCoalesceMs
    // share one send, which reads the newest position when the timer fires.
    const qint64 since = m_sinceSend.isValid() ? m_sinceSend.elapsed() : kCoalesceMs;
    if (since >= kCoalesceMs)
        SendPending();
    else
        m_coalesceTimer.start(static_cast<int>(kCoalesceMs - since));
}

void RendererLink::SendPending() {
    if (!CanSend())
        return;
    const PlanePoint at = Current();
    if (m_lastSent && *m_lastSent == at)
        return;
    m_connection.Write(ssr::PositionRequest(m_sourceId, at));
    m_unechoed.push_back(at);
    // The oldest entry gives way; should its echo still come, it would be taken for a renderer
    // move.
    if (m_unechoed.size() > kUnechoedLimit)
        m_unechoed.pop_front();
    m_lastSent = at;
    m_sinceSend.start();
    ++m_positionsSent;
}

} // namespace rlink
