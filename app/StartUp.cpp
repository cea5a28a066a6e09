#include "StartUp.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

#include <fontconfig/fontconfig.h>
#include <xcb/xcb.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool XServerReachable() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool ok = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return ok;
}

bool WaylandReachable() {
    QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (name.isEmpty())
        return false;
    if (!name.startsWith(u'/'))
        name = qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/' + name;
    struct stat st {};
    return ::stat(QFile::encodeName(name).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool IsSocket(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool IsProgram(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.constData(), X_OK) == 0;
}

} // namespace

FileKind FileKindOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The sounds the open dialog offers.
    for (const char* sound : {"wav", "flac", "ogg", "opus", "aif", "aiff"})
        if (suffix == QLatin1String(sound))
            return FileKind::Wave;
    if (suffix == QStringLiteral("a3d"))
        return FileKind::Path;
    return FileKind::Other;
}

QString FileArgumentProblem(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QCoreApplication::translate("StartUp", "%1: no such file.").arg(path);
    if (info.isDir())
        return QCoreApplication::translate("StartUp", "%1 is a folder; Quorvel opens a sound (.wav, .flac, "
                                                      ".ogg, .opus, .aif, .aiff) or an .a3d path.")
            .arg(path);
    if (FileKindOf(path) == FileKind::Other)
        return QCoreApplication::translate("StartUp", "%1 is neither a sound (.wav, .flac, .ogg, .opus, "
                                                      ".aif, .aiff) nor an .a3d path; Quorvel opens "
                                                      "only those.")
            .arg(path);
    if (!info.isReadable())
        return QCoreApplication::translate("StartUp", "%1 cannot be read (permission denied).").arg(path);
    return {};
}

bool GraphicalDisplayAvailable() {
    const QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platforms.isEmpty())
        return XServerReachable() || WaylandReachable();
    // Qt tries each platform of the list in turn.
    for (const QString& entry : platforms.split(u';', Qt::SkipEmptyParts)) {
        const QString name = entry.section(u':', 0, 0).trimmed();
        if (name == QStringLiteral("xcb")) {
            if (XServerReachable())
                return true;
        } else if (name.startsWith(QStringLiteral("wayland"))) {
            if (WaylandReachable())
                return true;
        } else {
            return true;
        }
    }
    return false;
}

FontWarmUp::FontWarmUp(const FontConfigWarmUp& configuration)
    : m_thread([read = configuration.m_read] {
          read.wait();
          // The database's functions are thread-safe; the main thread waits on it only if it
          // needs a font before this is done.
          QFontDatabase::families();
          QFontMetricsF(QFont()).horizontalAdvance(QStringLiteral("Quorvel"));
      }) {}

FontWarmUp::~FontWarmUp() {
    m_thread.join();
}

FontConfigWarmUp::FontConfigWarmUp()
    : m_thread([this] {
          // fontconfig keeps one configuration for the process: Qt's font database later finds
          // it made.
          FcInit();
          m_done.set_value();
      }) {}

FontConfigWarmUp::~FontConfigWarmUp() {
    m_thread.join();
}

bool SkipHopelessBusLaunch() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsSocket(runtime + "/bus"))
        return false;
    // libdbus runs the launcher from its own folder first, then looks for it on the PATH (where
    // an empty entry is the working folder).
    QList<QByteArray> folders{QByteArrayLiteral("/usr/bin")};
    folders += qgetenv("PATH").split(':');
    for (const QByteArray& folder : folders)
        if (IsProgram((folder.isEmpty() ? QByteArrayLiteral(".") : folder) + "/dbus-launch"))
            return false;
    // An address of no type D-Bus knows: each connection fails at once, with no process started.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    return true;
}

SessionBusWarmUp::SessionBusWarmUp()
    : m_thread([] {
          // The connection is the process's one, made by Qt's bus thread and shared by every
          // thread that asks.
          QDBusConnection::sessionBus();
      }) {}

SessionBusWarmUp::~SessionBusWarmUp() {
    m_thread.join();
}
