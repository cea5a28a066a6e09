// The program as a user meets it: start-up of the real executable on a private X server until its
// first paint shows the panel, and the peak memory of a process holding the main dialog with a
// one-minute stereo WAV loaded. Targets: first paint under 500 ms, peak memory under 120 MB.
//
// The memory is measured in a child run of this executable ("--hold-wav <file>"), so the figure
// is the high-water mark of one fresh process, not of the benchmark's own.

#include "wavfixture.h"
#include "app/QuorvelDlg.h"
#include "ui/prompt.h"
#include "ui/testing.h"
#include "ui/resource.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClientWidth = 497, kClientHeight = 375;
// What the floor program paints its whole window with (bench/app/floor_main.cpp).
constexpr uint32_t kFloorColour = 0x2B5F8E;

// Kilobytes of one line ("VmHWM:  1234 kB") of a /proc file of `pid`: status, smaps_rollup.
long ProcKb(const std::string& pid, const char* key, const char* file = "status") {
    std::ifstream in("/proc/" + pid + "/" + file);
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    return -1;
}
long StatusKb(const std::string& pid, const char* key) {
    return ProcKb(pid, key);
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outFd = -1) {
    std::vector<char*> a, e;
    for (const auto& s : argv)
        a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const auto& s : env)
        e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, a[0], &actions, nullptr, a.data(), e.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int Finish(pid_t pid) {
    if (pid <= 0)
        return -1;
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
}

// The samples of a minute of 44.1 kHz 16-bit stereo.
constexpr uint32_t kMinuteStereoBytes = 44100u * 60u * 4u;

// A one-minute stereo 44.1 kHz 16-bit tone, "fmt " directly followed by "data".
void WriteMinuteStereoWav(const std::string& path) {
    const uint32_t rate = 44100, data = kMinuteStereoBytes;
    std::ofstream f(path, std::ios::binary);
    f << wavfixture::PcmHead(2, rate, 16, data);
    std::vector<int16_t> block(2 * rate);
    for (uint32_t second = 0; second < 60; ++second) {
        for (uint32_t i = 0; i < rate; ++i) {
            const double t = double(second * rate + i) / rate;
            block[2 * i] = int16_t(9000 * std::sin(2 * M_PI * 440.0 * t));
            block[2 * i + 1] = int16_t(9000 * std::sin(2 * M_PI * 660.0 * t));
        }
        f.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 2));
    }
}

// Everything the runs share: a private X server, XDG folders with the control libraries
// registered, a null sound output, and the one-minute WAV.
struct Stage {
    QTemporaryDir home;
    pid_t xvfb = -1;
    std::string display;
    std::vector<std::string> env;
    std::string wav;
    QImage art;
    std::string error;

    Stage() {
        const std::string root = home.path().toStdString();
        int fds[2];
        if (pipe(fds) != 0) {
            error = "no pipe";
            return;
        }
        xvfb = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                      "-nolisten", "tcp", "-noreset"},
                     {}, -1);
        close(fds[1]);
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1)
            number += c;
        close(fds[0]);
        if (number.empty()) {
            error = "Xvfb did not start";
            return;
        }
        display = ":" + number.substr(0, number.find('\n'));
        const std::string conf = root + "/alsoft.conf";
        std::ofstream(conf) << "[general]\ndrivers = null\n";
        for (const char* d : {"/state", "/data", "/config", "/runtime"})
            mkdir((root + d).c_str(), 0700);
        env = {"DISPLAY=" + display,
               "HOME=" + root,
               "XDG_STATE_HOME=" + root + "/state",
               "XDG_DATA_HOME=" + root + "/data",
               "XDG_CONFIG_HOME=" + root + "/config",
               "XDG_RUNTIME_DIR=" + root + "/runtime",
               "ALSOFT_CONF=" + conf,
               "QT_QPA_PLATFORM=xcb",
               "PATH=/usr/bin:/bin"};
        const pid_t reg = Spawn({REGCTL_EXE, PANELCTL_LIBRARY, ZARNBUTTON_LIBRARY}, env);
        int status = 0;
        if (reg <= 0 || waitpid(reg, &status, 0) != reg || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            error = "the control libraries could not be registered";
            return;
        }
        wav = root + "/minute-stereo.wav";
        WriteMinuteStereoWav(wav);
        art = QImage(QString::fromUtf8(PANEL_ART)).convertToFormat(QImage::Format_RGB32);
        if (art.isNull())
            error = "no panel picture at " PANEL_ART;
    }
    ~Stage() { Finish(xvfb); }
};

Stage* g_stage = nullptr;

// The main window once it is mapped at its size, found by its name among the top-level windows.
class Screen {
public:
    explicit Screen(const std::string& display) : m_conn(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(m_conn))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
    }
    ~Screen() { xcb_disconnect(m_conn); }
    bool ok() const { return m_root != 0; }

    std::optional<xcb_window_t> MainWindow(const std::string& title = "Quorvel") {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_root), nullptr);
        if (!tree)
            return std::nullopt;
        std::optional<xcb_window_t> found;
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            auto* attr =
                xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, kids[i]), nullptr);
            const bool viewable = attr && attr->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attr);
            if (!viewable)
                continue;
            auto* geo = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, kids[i]), nullptr);
            const bool sized = geo && geo->width == kClientWidth && geo->height == kClientHeight;
            free(geo);
            if (!sized)
                continue;
            auto* name = xcb_get_property_reply(
                m_conn,
                xcb_get_property(m_conn, 0, kids[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                nullptr);
            if (name && std::string(static_cast<const char*>(xcb_get_property_value(name)),
                                    size_t(xcb_get_property_value_length(name))) == title)
                found = kids[i];
            free(name);
        }
        free(tree);
        return found;
    }

    // The pixels of part of the window, as the screen shows them.
    std::vector<uint32_t> Pixels(xcb_window_t w, QRect r) {
        auto* img =
            xcb_get_image_reply(m_conn,
                                xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, w, int16_t(r.x()),
                                              int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height()), ~0u),
                                nullptr);
        std::vector<uint32_t> px;
        if (img) {
            const auto* p = reinterpret_cast<const uint32_t*>(xcb_get_image_data(img));
            px.assign(p, p + xcb_get_image_data_length(img) / 4);
        }
        free(img);
        return px;
    }

    // Where the window's client area begins on the screen.
    QPoint Origin(xcb_window_t w) {
        auto* t = xcb_translate_coordinates_reply(m_conn, xcb_translate_coordinates(m_conn, w, m_root, 0, 0),
                                                  nullptr);
        const QPoint p = t ? QPoint(t->dst_x, t->dst_y) : QPoint();
        free(t);
        return p;
    }

    // True when the window shows this part of the panel picture exactly.
    bool Shows(xcb_window_t w, const QImage& art, QRect r) {
        auto* img =
            xcb_get_image_reply(m_conn,
                                xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, w, int16_t(r.x()),
                                              int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height()), ~0u),
                                nullptr);
        if (!img)
            return false;
        bool same = xcb_get_image_data_length(img) == r.width() * r.height() * 4;
        const auto* px = reinterpret_cast<const uint32_t*>(xcb_get_image_data(img));
        for (int y = 0; same && y < r.height(); ++y)
            for (int x = 0; same && x < r.width(); ++x)
                same = (px[y * r.width() + x] & 0xFFFFFF) == (art.pixel(r.x() + x, r.y() + y) & 0xFFFFFF);
        free(img);
        return same;
    }

private:
    xcb_connection_t* m_conn;
    xcb_window_t m_root = 0;
};

// One start of a program until its window shows its first paint: the time from the spawn, when
// the window was mapped, and the process's memory then and once the start has settled.
struct StartFigures {
    bool painted = false;
    double firstPaintMs = 0, mappedMs = 0;
    double peakMB = 0;           // VmHWM at the first paint
    double rssMB = 0, pssMB = 0; // resident and proportional set, settled
};

StartFigures StartUntilPainted(const Stage& s, Screen& screen, const std::vector<std::string>& argv,
                               const std::string& title, const std::function<bool(xcb_window_t)>& painted,
                               std::chrono::milliseconds settle = {}) {
    StartFigures f;
    const auto t0 = Clock::now();
    const pid_t pid = Spawn(argv, s.env);
    std::optional<xcb_window_t> w;
    while (!f.painted && Clock::now() - t0 < std::chrono::seconds(20)) {
        if (!w) {
            w = screen.MainWindow(title);
            if (w)
                f.mappedMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        }
        f.painted = w && painted(*w);
        if (!f.painted)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    f.firstPaintMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const std::string id = std::to_string(pid);
    f.peakMB = double(StatusKb(id, "VmHWM")) / 1024.0;
    if (f.painted && settle.count() > 0) {
        std::this_thread::sleep_for(settle);
        f.rssMB = double(StatusKb(id, "VmRSS")) / 1024.0;
        f.pssMB = double(ProcKb(id, "Pss", "smaps_rollup")) / 1024.0;
    }
    Finish(pid);
    return f;
}

// From the spawn of the program to the first screen on which its panel shows: the "QUORVEL"
// title under the view and the "TOP" label above the first pad, both drawn by the first paint.
bool ShowsPanel(Screen& screen, xcb_window_t w) {
    const QRect title(8, 304, 80, 16), top(323, 51, 60, 14);
    return screen.Shows(w, g_stage->art, title) && screen.Shows(w, g_stage->art, top);
}

void BM_StartupToFirstPaint(benchmark::State& state) {
    Stage& s = *g_stage;
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    Screen screen(s.display);
    if (!screen.ok()) {
        state.SkipWithError("no connection to the X server");
        return;
    }
    double mappedSum = 0, hwmSum = 0;
    for (auto _ : state) {
        const StartFigures f = StartUntilPainted(s, screen, {QUORVEL_EXE}, "Quorvel",
                                                 [&](xcb_window_t w) { return ShowsPanel(screen, w); });
        hwmSum += f.peakMB;
        if (!f.painted) {
            state.SkipWithError("the main window never showed its panel");
            return;
        }
        state.SetIterationTime(f.firstPaintMs / 1000.0);
        mappedSum += f.mappedMs;
    }
    state.counters["mapped_ms"] = benchmark::Counter(mappedSum, benchmark::Counter::kAvgIterations);
    state.counters["startup_peak_MB"] = benchmark::Counter(hwmSum, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The program's start against the floor's (a window that paints once beside one playing OpenAL
// source), both started in turn in the same run so the machine's load weighs on both alike: the
// medians of start-up to first paint and of the settled memory, and their ratios.
void BM_StartupAgainstFloor(benchmark::State& state) {
    Stage& s = *g_stage;
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    Screen screen(s.display);
    if (!screen.ok()) {
        state.SkipWithError("no connection to the X server");
        return;
    }
    constexpr auto kSettle = std::chrono::milliseconds(1500);
    const auto floorPainted = [&](xcb_window_t w) {
        for (const QRect r : {QRect(0, 0, 16, 16), QRect(481, 359, 16, 16)}) {
            const std::vector<uint32_t> px = screen.Pixels(w, r);
            if (px.size() != size_t(r.width() * r.height()))
                return false;
            for (uint32_t p : px)
                if ((p & 0xFFFFFF) != kFloorColour)
                    return false;
        }
        return true;
    };
    std::vector<double> paint[2], rss[2], pss[2], peak[2];
    for (auto _ : state) {
        for (int which = 0; which < 2; ++which) {
            const StartFigures f =
                which == 0 ? StartUntilPainted(s, screen, {FLOOR_EXE}, "Quorvel floor", floorPainted, kSettle)
                           : StartUntilPainted(
                                 s, screen, {QUORVEL_EXE}, "Quorvel",
                                 [&](xcb_window_t w) { return ShowsPanel(screen, w); }, kSettle);
            if (!f.painted) {
                state.SkipWithError(which == 0 ? "the floor's window never painted"
                                               : "the main window never showed its panel");
                return;
            }
            paint[which].push_back(f.firstPaintMs);
            rss[which].push_back(f.rssMB);
            pss[which].push_back(f.pssMB);
            peak[which].push_back(f.peakMB);
        }
    }
    const auto put = [&](const char* name, std::vector<double>(&v)[2]) {
        const double floor = Median(v[0]), ours = Median(v[1]);
        state.counters[std::string("floor_") + name] = floor;
        state.counters[name] = ours;
        state.counters[std::string(name) + "_ratio"] = floor > 0 ? ours / floor : 0;
    };
    put("first_paint_ms", paint);
    put("idle_rss_MB", rss);
    put("idle_pss_MB", pss);
    put("startup_peak_MB", peak);
}
BENCHMARK(BM_StartupAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(10);

// Seconds of CPU the process has used so far, all its threads (utime + stime of /proc/<pid>/stat).
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14)
            utime = std::atoll(f.c_str());
        if (i == 15)
            stime = std::atoll(f.c_str());
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Percent of one core the process uses over `seconds`.
double CpuPercent(pid_t pid, double seconds) {
    const double before = CpuSeconds(pid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    return 100.0 * (CpuSeconds(pid) - before) / wall;
}

// The centre of a control of the main dialog in client pixels, from its template (dialog units
// 6 x 13 for the dialog's font: 1.5 px across, 1.625 px down, rounded half away from zero).
QPoint ControlCentre(int id) {
    QFile f(QStringLiteral(MAIN_DIALOG_TEMPLATE));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QJsonValue item : QJsonDocument::fromJson(f.readAll())["items"].toArray()) {
        if (item["id"].toInt() != id)
            continue;
        const QJsonArray r = item["rect"].toArray();
        const auto across = [](int u) { return (u * 6 * 2 + 4) / 8; };
        const auto down = [](int u) { return (u * 13 * 2 + 8) / 16; };
        const int x = r[0].toInt(), y = r[1].toInt(), w = r[2].toInt(), h = r[3].toInt();
        return {(across(x) + across(x + w)) / 2, (down(y) + down(y + h)) / 2};
    }
    return {};
}

// The user's hands: xdotool on the private server; true when it ran and succeeded.
bool Xdo(const Stage& s, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = Spawn(argv, s.env);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The CPU of the real program as a user has it, 20 s in each state: with no sound chosen, with a
// sound looping, while a recorded path plays, and while the marker is dragged continuously
// (100 pointer moves a second). Targets: under 0.2 %, about the mixer's own 1 %, under 3 % and
// under 5 % of a core.
void BM_CpuOfTheRealProgram(benchmark::State& state) {
    Stage& s = *g_stage;
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    Screen screen(s.display);
    constexpr double kSeconds = 20;
    const std::string work = s.home.path().toStdString() + "/state/quorvel/a3dsave.tmp";
    double idle = 0, looping = 0, playing = 0, playingStepped = 0, dragging = 0, moves = 0;
    for (auto _ : state) {
        pid_t pid = Spawn({QUORVEL_EXE}, s.env);
        std::optional<xcb_window_t> w;
        for (const auto t0 = Clock::now(); !w && Clock::now() - t0 < std::chrono::seconds(20);) {
            w = screen.MainWindow();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!w) {
            Finish(pid);
            state.SkipWithError("the main window never showed");
            return;
        }
        QPoint origin = screen.Origin(*w);
        const auto at = [&](QPoint p) {
            return std::vector<std::string>{std::to_string(origin.x() + p.x()),
                                            std::to_string(origin.y() + p.y())};
        };
        const auto click = [&](QPoint p) {
            std::vector<std::string> a = {"mousemove"};
            for (const std::string& c : at(p))
                a.push_back(c);
            a.insert(a.end(), {"sleep", "0.1", "click", "1"});
            return Xdo(s, a);
        };
        const QRect view(0, 0, 300, 300);
        const auto fail = [&](const char* why) {
            Finish(pid);
            state.SkipWithError(why);
        };
        std::this_thread::sleep_for(std::chrono::seconds(2)); // past the start-up's own work
        idle = CpuPercent(pid, kSeconds);
        const std::vector<uint32_t> empty = screen.Pixels(*w, view);

        // OPEN, and the WAV's full path typed into the file dialog.
        click(ControlCentre(CQuorvelDlg::IDC_WAVE));
        // (xdotool's type takes every word after it as text: the Return is a command of its own.)
        const std::vector<std::string> dialog = {"search", "--onlyvisible", "--name", "^Open$"};
        if (!Xdo(s, {"search", "--sync", "--onlyvisible", "--name", "^Open$", "windowfocus", "--sync", "%1",
                     "sleep", "0.3", "type", "--delay", "4", s.wav}))
            return fail("the file dialog did not open");
        // The name field's completion list may take the first Return, as it does for a user.
        for (int i = 0; i < 20 && Xdo(s, dialog); ++i) {
            if (i % 5 == 0)
                Xdo(s, {"key", "Return"});
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        if (Xdo(s, dialog))
            return fail("the file dialog did not take the file");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        if (screen.Pixels(*w, view) == empty)
            return fail("the marker did not appear: the sound was not opened");
        looping = CpuPercent(pid, kSeconds);

        // An hour-long recorded path, played: gliding between the samples (the start's choice),
        // then in PLAY's 50 ms steps, each in a program of its own started with the WAV.
        xcb_window_t win = *w;
        const auto writePath = [&] {
            std::string path = "[PathName]\r\nPN=" + s.wav + "\r\n[A3dRecPos]\r\n";
            for (int i = 0; i < 72000; ++i) {
                char value[64];
                std::snprintf(value, sizeof value, "REC%02d=%03d %03d %03d \r\n", i, i % 121 - 60,
                              (i / 3) % 121 - 60, (i / 7) % 121 - 60);
                path += value;
            }
            std::ofstream(work, std::ios::binary) << path;
        };
        const auto play = [&](double& cpu) {
            writePath();
            click(ControlCentre(CQuorvelDlg::IDC_PLAY));
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const std::vector<uint32_t> played = screen.Pixels(win, view);
            cpu = CpuPercent(pid, kSeconds);
            return screen.Pixels(win, view) != played;
        };
        // A program started with the WAV on its command line, its window up and its start done.
        const auto restart = [&] {
            Finish(pid);
            std::remove(work.c_str());
            pid = Spawn({QUORVEL_EXE, s.wav}, s.env);
            std::optional<xcb_window_t> found;
            for (const auto t0 = Clock::now(); !found && Clock::now() - t0 < std::chrono::seconds(20);) {
                found = screen.MainWindow();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (found) {
                win = *found;
                origin = screen.Origin(win);
            }
            std::this_thread::sleep_for(std::chrono::seconds(2));
            return found.has_value();
        };
        if (!play(playing))
            return fail("the marker did not move: the path did not play");
        const std::string prefs = s.home.path().toStdString() + "/config/quorvel/quorvel.ini";
        mkdir((s.home.path().toStdString() + "/config/quorvel").c_str(), 0700);
        std::ofstream(prefs) << "[sound]\nglide=false\n";
        const bool stepped = restart() && play(playingStepped);
        std::remove(prefs.c_str());
        if (!stepped)
            return fail("the path did not play in steps");
        if (!restart())
            return fail("the main window never showed again");

        // Dragging the marker to and fro at 100 moves a second, from where the origin is drawn.
        const QPoint marker(152, 122);
        std::vector<std::string> drag = {"mousemove"};
        for (const std::string& c : at(marker))
            drag.push_back(c);
        drag.insert(drag.end(), {"sleep", "0.2", "mousedown", "1"});
        const int steps = int(kSeconds * 100) + 200;
        for (int i = 0; i < steps; ++i) {
            drag.push_back("mousemove");
            for (const std::string& c : at(marker + QPoint((i % 40 < 20 ? i % 20 : 20 - i % 20) * 2, 0)))
                drag.push_back(c);
            drag.insert(drag.end(), {"sleep", "0.01"});
        }
        drag.insert(drag.end(), {"mouseup", "1"});
        std::vector<std::string> argv = {"/usr/bin/xdotool"};
        argv.insert(argv.end(), drag.begin(), drag.end());
        const auto d0 = Clock::now();
        const pid_t hands = Spawn(argv, s.env);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // The marker goes to and fro: some view within half a second differs from the first.
        const std::vector<uint32_t> dragged = screen.Pixels(win, view);
        bool moved = false;
        for (int i = 0; i < 10 && !moved; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(53));
            moved = screen.Pixels(win, view) != dragged;
        }
        dragging = CpuPercent(pid, kSeconds);
        int status = 0;
        waitpid(hands, &status, 0);
        moves = steps / std::chrono::duration<double>(Clock::now() - d0).count();
        if (!moved) {
            Finish(pid);
            state.SkipWithError("the marker did not follow the drag");
            return;
        }
        Finish(pid);
        std::remove(work.c_str());
    }
    state.counters["idle_pct"] = idle;
    state.counters["looping_pct"] = looping;
    state.counters["playing_pct"] = playing;
    state.counters["playing_stepped_pct"] = playingStepped;
    state.counters["dragging_pct"] = dragging;
    state.counters["drag_moves_per_s"] = moves;
}
BENCHMARK(BM_CpuOfTheRealProgram)->Unit(benchmark::kMillisecond)->Iterations(1);

// Runs this executable as a child holding the main dialog (with the WAV loaded, or without) and
// reads back its high-water mark in kB.
long ChildPeakKb(const Stage& s, bool withWav, std::string& why, const std::string& wav = {}) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    std::vector<std::string> argv = {"/proc/self/exe", "--hold-wav"};
    if (withWav)
        argv.push_back(wav.empty() ? s.wav : wav);
    if (!wav.empty())
        argv.push_back("refused");
    const pid_t pid = Spawn(argv, s.env, fds[1]);
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long kb = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::sscanf(out.c_str(), "VmHWM %ld", &kb) != 1) {
        why = "the child run failed: " + out;
        return -1;
    }
    return kb;
}

void BM_PeakMemoryMinuteStereoWav(benchmark::State& state) {
    Stage& s = *g_stage;
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    double withSum = 0, withoutSum = 0;
    for (auto _ : state) {
        std::string why;
        const long with = ChildPeakKb(s, true, why);
        const long without = ChildPeakKb(s, false, why);
        if (with < 0 || without < 0) {
            state.SkipWithError(why.c_str());
            return;
        }
        withSum += double(with) / 1024.0;
        withoutSum += double(without) / 1024.0;
    }
    state.counters["peak_MB"] = benchmark::Counter(withSum, benchmark::Counter::kAvgIterations);
    state.counters["no_wav_peak_MB"] = benchmark::Counter(withoutSum, benchmark::Counter::kAvgIterations);
    // The rise against the samples' own size, both in the same (binary) megabytes.
    const double dataMB = double(kMinuteStereoBytes) / (1024.0 * 1024.0);
    state.counters["rise_per_data"] = (withSum - withoutSum) / double(state.iterations()) / dataMB;
}
BENCHMARK(BM_PeakMemoryMinuteStereoWav)->Unit(benchmark::kMillisecond)->Iterations(3);

// An hour of stereo (635 MB of samples, more than one sound buffer holds) chosen: refused from
// its head, so the process never holds it. Target: peak under 100 MB.
void BM_PeakMemoryHourStereoWavRefused(benchmark::State& state) {
    Stage& s = *g_stage;
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const std::string hour = s.home.path().toStdString() + "/hour-stereo.wav";
    {
        const uint32_t data = 44100u * 4u * 3600u;
        std::ofstream(hour, std::ios::binary) << wavfixture::PcmHead(2, 44100, 16, data);
        // Sparse: silence that takes no disk.
        if (::truncate(hour.c_str(), off_t(44 + uint64_t(data))) != 0) {
            state.SkipWithError("the hour-long file could not be made");
            return;
        }
    }
    double sum = 0;
    for (auto _ : state) {
        std::string why;
        const long kb = ChildPeakKb(s, true, why, hour);
        if (kb < 0) {
            state.SkipWithError(why.c_str());
            return;
        }
        sum += double(kb) / 1024.0;
    }
    state.counters["peak_MB"] = benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PeakMemoryHourStereoWavRefused)->Unit(benchmark::kMillisecond)->Iterations(3);

// The child: the main dialog as the program builds it, shown and painted, the marker made and the
// WAV loaded as OPEN loads it; a few hundred milliseconds of playing, then the high-water mark.
// With "refused" after the file, the load must fail with the reason that it is too long.
int HoldWav(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::SetCurrentResourceModule(QuorvelResources());
    ui::ScriptedPrompts prompts; // a failure would show a box: count it instead of waiting on it
    ui::SetPromptService(&prompts);
    int result = 0;
    {
        CQuorvelDlg dlg;
        if (!dlg.Create())
            return 2;
        dlg.Invalidate(false);
        dlg.UpdateWindow();
        const bool refused = argc > 3 && std::strcmp(argv[3], "refused") == 0;
        if (argc > 2) {
            dlg.CreateMarker();
            dlg.LoadSound(argv[2]);
            dlg.SetSourcePosition(0, 0, 0);
            if (!dlg.m_pSource != refused)
                result = 3;
        }
        if (refused) {
            if (prompts.messages.size() == 1 &&
                prompts.messages[0].text.find("too large for one sound buffer") != std::string::npos)
                prompts.messages.clear();
            else
                result = 5;
        }
        const auto until = Clock::now() + std::chrono::milliseconds(300);
        while (Clock::now() < until) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!prompts.messages.empty())
            result = 4;
        std::printf("VmHWM %ld\n", StatusKb("self", "VmHWM"));
        std::fflush(stdout);
        dlg.DestroyWindow();
    }
    ui::SetPromptService(nullptr);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--hold-wav") == 0)
        return HoldWav(argc, argv);
    Stage stage;
    g_stage = &stage;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_stage = nullptr;
    return 0;
}
