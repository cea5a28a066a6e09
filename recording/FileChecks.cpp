/*
 * Explains in the user's language why a path file cannot be read or written. One check looks only
 * at the file's type and size through stat, returning an empty string when it has no objection;
 * the other turns an errno value and a reason in words into one message about a failed write. They
 * share no state.
 */
#include "recording/FileChecks.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace filecheck {

namespace {
QString Tr(const char* text) {
    return QCoreApplication::translate("FileChecks", text);
}
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

std::string PathFileProblem(const std::string& file) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes. Nothing is opened here, so
    // a FIFO without a writer cannot block the check.
    if (::stat(file.c_str(), &st) != 0)
        return {}; // the reader says why it cannot be opened
    if (S_ISDIR(st.st_mode))
        return Tr("Cannot read %1: it is a folder").arg(Q(file)).toStdString();
    if (!S_ISREG(st.st_mode)) {
        const QString kind = S_ISFIFO(st.st_mode)   ? Tr("a FIFO")
                             : S_ISCHR(st.st_mode)  ? Tr("a device")
                             : S_ISBLK(st.st_mode)  ? Tr("a device")
                             : S_ISSOCK(st.st_mode) ? Tr("a socket")
                                                    : Tr("not a file");
        // Both values go into one arg() call, so a %2 inside the file name is not taken for a
        // placeholder.
        return Tr("Cannot read %1: it is %2, not a regular file").arg(Q(file), kind).toStdString();
    }
    if (st.st_size > kMaxPathFileBytes)
        return Tr("Cannot read %1: it holds %2, more than any path (a path file is at most %3)")
            .arg(Q(file), QLocale::c().formattedDataSize(st.st_size),
                 QLocale::c().formattedDataSize(kMaxPathFileBytes))
            .toStdString();
    return {};
}

std::string WriteProblem(const std::string& file, int error, const std::string& reason) {
    // A bare name such as walk.a3d resolves against the current folder, so the message still names
    // one.
    const QString folder = QFileInfo(Q(file)).absolutePath();
    // The file layer may have said it in words only, once the number was gone.
    if (error != ENOSPC && error != EDQUOT && Q(reason) == QString::fromLocal8Bit(std::strerror(ENOSPC)))
        error = ENOSPC;
    if (error == ENOSPC)
        return Tr("Cannot write %1: no space left on the device that holds %2")
            .arg(Q(file), folder)
            .toStdString();
    if (error == EDQUOT)
        return Tr("Cannot write %1: the disk quota for %2 is used up").arg(Q(file), folder).toStdString();
    return Tr("Cannot write %1: %2").arg(Q(file), Q(reason)).toStdString();
}

} // namespace filecheck
