// The window menu's path commands: Show path, and Playback (once, in a loop or back and forth, at
// half, normal or double speed), both kept for the next start; and PLAY's tick when it loops or
// runs at another speed.

#include "app/Preferences.h"
#include "app/QuorvelDlg.h"
#include "audio/AudioSource.h"
#include "recording/PathPlayback.h"
#include "recording/WorkFile.h"
#include "win/profile.h"

#include <QCoreApplication>

#include <cmath>

namespace {

constexpr const char* kShowPathKey = "view/showPath";
constexpr const char* kOrderKey = "playback/order";
constexpr const char* kSpeedKey = "playback/speed";

std::string Tr(const char* text) {
    return QCoreApplication::translate("CQuorvelDlg", text).toStdString();
}

struct OrderItem {
    UINT command;
    pathplay::Order order;
    const char* name; // as kept in the preferences
    const char* text;
};
const OrderItem kOrders[] = {
    {IDM_PLAY_ONCE, pathplay::Order::Once, "once", QT_TRANSLATE_NOOP("CQuorvelDlg", "Once")},
    {IDM_PLAY_LOOP, pathplay::Order::Loop, "loop", QT_TRANSLATE_NOOP("CQuorvelDlg", "Loop")},
    {IDM_PLAY_BACK_AND_FORTH, pathplay::Order::BackAndForth, "backandforth",
     QT_TRANSLATE_NOOP("CQuorvelDlg", "Back and forth")},
};
struct SpeedItem {
    UINT command;
    double speed;
    const char* name;
    const char* text;
};
const SpeedItem kSpeeds[] = {
    {IDM_SPEED_HALF, 0.5, "0.5", QT_TRANSLATE_NOOP("CQuorvelDlg", "Half speed")},
    {IDM_SPEED_NORMAL, 1.0, "1", QT_TRANSLATE_NOOP("CQuorvelDlg", "Normal speed")},
    {IDM_SPEED_DOUBLE, 2.0, "2", QT_TRANSLATE_NOOP("CQuorvelDlg", "Double speed")},
};

pathplay::Order OrderOf(int n) {
    return n == 1 ? pathplay::Order::Loop : n == 2 ? pathplay::Order::BackAndForth : pathplay::Order::Once;
}

// Once at normal speed is PLAY as it always was: its own tick reads the work file sample by sample.
bool PlaysOnItsOwnTick(const CQuorvelDlg& dlg) {
    return dlg.m_nPlaybackOrder != 0 || dlg.m_dPlaybackSpeed != 1.0;
}

// The place of PLAY's next tick; each tick goes on by the speed's number of samples.
pathplay::Place NextPlace(CQuorvelDlg& dlg) {
    const pathplay::Place p = pathplay::PlaceAt(dlg.m_vPath.size(), OrderOf(dlg.m_nPlaybackOrder), 1.0,
                                                dlg.m_dPlayAt * pathplay::SAMPLE_MS);
    dlg.m_dPlayAt += dlg.m_dPlaybackSpeed;
    return p;
}

} // namespace

void CQuorvelDlg::AddPathMenu(CMenu* sysMenu) {
    QSettings settings = Preferences();
    m_bShowPath = settings.value(kShowPathKey, true).toBool();
    // Unknown values are the defaults: once, at normal speed.
    const QString order = settings.value(kOrderKey).toString();
    for (const OrderItem& item : kOrders)
        if (order == QLatin1String(item.name))
            m_nPlaybackOrder = int(item.order);
    const std::optional<double> speed =
        pathplay::ParseSpeed(settings.value(kSpeedKey).toString().toStdString());
    m_dPlaybackSpeed = speed ? *speed : 1.0;

    m_menuPlayback.CreatePopupMenu();
    for (const OrderItem& item : kOrders)
        m_menuPlayback.AppendMenu(MF_STRING, item.command, Tr(item.text));
    m_menuPlayback.AppendMenu(MF_SEPARATOR);
    for (const SpeedItem& item : kSpeeds)
        m_menuPlayback.AppendMenu(MF_STRING, item.command, Tr(item.text));
    m_menuPlayback.AppendMenu(MF_SEPARATOR);
    m_menuPlayback.AppendMenu(MF_STRING, IDM_PLAY_STOP, Tr(QT_TRANSLATE_NOOP("CQuorvelDlg", "Stop")));
    sysMenu->AppendMenu(MF_STRING, IDM_SHOW_PATH, Tr(QT_TRANSLATE_NOOP("CQuorvelDlg", "Show path")));
    sysMenu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(&m_menuPlayback),
                        Tr(QT_TRANSLATE_NOOP("CQuorvelDlg", "Playback")));
    sysMenu->CheckMenuItem(IDM_SHOW_PATH, MF_BYCOMMAND | (m_bShowPath ? MF_CHECKED : MF_UNCHECKED));
    for (const OrderItem& item : kOrders)
        m_menuPlayback.CheckMenuItem(
            item.command, MF_BYCOMMAND | (int(item.order) == m_nPlaybackOrder ? MF_CHECKED : MF_UNCHECKED));
    for (const SpeedItem& item : kSpeeds)
        m_menuPlayback.CheckMenuItem(
            item.command, MF_BYCOMMAND | (item.speed == m_dPlaybackSpeed ? MF_CHECKED : MF_UNCHECKED));
    ReloadPath();
}

bool CQuorvelDlg::OnPathCommand(UINT id) {
    if (id == IDM_SHOW_PATH) {
        m_bShowPath = !m_bShowPath;
        if (CMenu* sysMenu = GetSystemMenu(false))
            sysMenu->CheckMenuItem(IDM_SHOW_PATH, MF_BYCOMMAND | (m_bShowPath ? MF_CHECKED : MF_UNCHECKED));
        QSettings settings = Preferences();
        settings.setValue(kShowPathKey, m_bShowPath);
        PathChanged();
        return true;
    }
    if (id == IDM_PLAY_STOP) {
        if (m_bPlaying) {
            KillTimer(TIMER_PLAY);
            m_bPlaying = 0;
            m_nPlayheadSample = -1;
            SetSourcePosition(0.0f, 0.0f, 0.0f);
            PathChanged();
        }
        return true;
    }
    // Where PLAY's last tick was, in samples, so a change of order or speed goes on from there.
    const bool ownTick = PlaysOnItsOwnTick(*this);
    const pathplay::Order wasOrder = OrderOf(m_nPlaybackOrder);
    const double wasSpeed = m_dPlaybackSpeed;
    bool changed = false;
    QSettings settings = Preferences();
    for (const OrderItem& item : kOrders)
        if (item.command == id) {
            m_nPlaybackOrder = int(item.order);
            settings.setValue(kOrderKey, QString::fromLatin1(item.name));
            changed = true;
        }
    for (const SpeedItem& item : kSpeeds)
        if (item.command == id) {
            m_dPlaybackSpeed = item.speed;
            settings.setValue(kSpeedKey, QString::fromLatin1(item.name));
            changed = true;
        }
    if (!changed)
        return false;
    for (const OrderItem& item : kOrders)
        m_menuPlayback.CheckMenuItem(
            item.command, MF_BYCOMMAND | (int(item.order) == m_nPlaybackOrder ? MF_CHECKED : MF_UNCHECKED));
    for (const SpeedItem& item : kSpeeds)
        m_menuPlayback.CheckMenuItem(
            item.command, MF_BYCOMMAND | (item.speed == m_dPlaybackSpeed ? MF_CHECKED : MF_UNCHECKED));
    if (!m_bPlaying || m_vPath.empty())
        return true;
    double at = ownTick ? m_dPlayAt - wasSpeed : std::max(0, m_nRecIndex - 1);
    if (ownTick && OrderOf(m_nPlaybackOrder) != wasOrder) {
        // Loop and back and forth count on past the end; the place on the path is what goes on.
        const pathplay::Place p = pathplay::PlaceAt(m_vPath.size(), wasOrder, 1.0, at * pathplay::SAMPLE_MS);
        at = double(p.from) + (double(p.to) - double(p.from)) * p.t;
        if (wasOrder == pathplay::Order::Loop)
            at = double(p.from) + p.t;
    }
    m_dPlayAt = std::max(0.0, at) + m_dPlaybackSpeed;
    m_nRecIndex = int(std::floor(at)) + 1;
    // The sound takes the new course from the same place.
    ResumeGlide();
    return true;
}

void CQuorvelDlg::ReloadPath() {
    const std::string work = WorkFilePath();
    std::vector<std::array<int, 3>> path;
    {
        // One look at the file for the whole path.
        win::ProfileBatch batch(work);
        for (int i = 0;; ++i) {
            const std::string value = ReadSample(work, i);
            if (value.empty())
                break;
            const PathSample s = ParseSample(value);
            path.push_back({s.x, s.y, s.z});
        }
    }
    // The same path again (PLAY reads it each time) is not drawn again.
    if (path == m_vPath)
        return;
    m_vPath = std::move(path);
    ++m_nPathVersion;
    if (m_nPathHighlight >= int(m_vPath.size()))
        m_nPathHighlight = -1;
    PathChanged();
}

void CQuorvelDlg::StartGlide(double pathMs, std::chrono::steady_clock::time_point origin) {
    if (!m_bGlide || !m_pSource || !m_pSource->m_pBuffer3D || m_vPath.empty())
        return;
    std::vector<PathSample> path;
    path.reserve(m_vPath.size());
    for (const auto& s : m_vPath)
        path.push_back({s[0], s[1], s[2]});
    const pathplay::Order order = OrderOf(m_nPlaybackOrder);
    const double speed = m_dPlaybackSpeed;
    // The same course the ticks take, at the mixer's pace; once over, back to the centre as the
    // marker goes.
    m_pSource->m_glide.Start(
        [path = std::move(path), order, speed, pathMs](double ms, stage::Point& at) {
            const pathplay::Place p = pathplay::PlaceAt(path.size(), order, 1.0, pathMs + ms * speed);
            const pathplay::Point q = pathplay::PointAt(path, p);
            at = {q.x, q.y, q.z};
            return !p.ended;
        },
        origin, stage::Point{});
}

void CQuorvelDlg::ResumeGlide() {
    const double shown = PlaysOnItsOwnTick(*this) ? m_dPlayAt - m_dPlaybackSpeed : double(m_nRecIndex - 1);
    StartGlide(std::max(0.0, shown) * pathplay::SAMPLE_MS, std::chrono::steady_clock::now());
}

bool CQuorvelDlg::PlaybackTick() {
    if (!PlaysOnItsOwnTick(*this)) {
        // PLAY's own tick shows the sample it reads next.
        const int was = m_nPlayheadSample;
        m_nPlayheadSample = m_nRecIndex < int(m_vPath.size()) ? m_nRecIndex : -1;
        PathMarkMoved(was);
        return false;
    }
    const pathplay::Place p = NextPlace(*this);
    const int was = m_nPlayheadSample;
    if (p.ended) {
        KillTimer(TIMER_PLAY);
        m_bPlaying = 0;
        m_nPlayheadSample = -1;
        // A glide brings the sound back itself when the path's time is up.
        m_bPlayTick = true;
        SetSourcePosition(0.0f, 0.0f, 0.0f);
        m_bPlayTick = false;
        PathMarkMoved(was);
        return true;
    }
    m_nPlayheadSample = int(p.t < 0.5 ? p.from : p.to);
    m_nRecIndex = int(p.from) + 1;
    // The marker glides between samples at the ticks; the sound glides at the mixer's pace (in
    // whole units at the ticks with "Glide between samples" off). A move of the user's that took
    // the sound off the course hands it back.
    if (m_pSource && !m_pSource->m_glide.Gliding())
        ResumeGlide();
    const auto& a = m_vPath[p.from];
    const auto& b = m_vPath[p.to];
    const auto mix = [&](int i) { return float(a[i] + (double(b[i]) - double(a[i])) * p.t); };
    m_bPlayTick = true;
    SetSourcePosition(mix(1), -mix(0), mix(2));
    m_bPlayTick = false;
    PathMarkMoved(was);
    return true;
}
