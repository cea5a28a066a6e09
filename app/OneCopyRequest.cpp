/*
 * Turns a file path into one line of text and such a line back into a request; percent-encoding
 * keeps a newline in a name from ending the line early.
 */
#include "app/OneCopyRequest.h"

#include <QDir>
#include <QUrl>

namespace onecopy {

namespace {
const QByteArray kOpen = "open ";
const QByteArray kRaise = "raise";
} // namespace

// "/tmp/a b" becomes "open /tmp/a%20b" and a newline.
QByteArray FormatRequest(const QString& file) {
    return (file.isEmpty() ? kRaise : kOpen + QUrl::toPercentEncoding(file, "/")) + QByteArray("\n");
}

// Expects the line without its newline, since "raise" has to match exactly.
std::optional<Request> ParseRequest(const QByteArray& line) {
    if (line.size() >= kMaxRequest)
        return std::nullopt;
    if (line == kRaise)
        return Request{};
    if (!line.startsWith(kOpen))
        return std::nullopt;
    const QByteArray path = QByteArray::fromPercentEncoding(line.mid(kOpen.size()));
    // A file name never holds a NUL.
    if (path.contains('\0'))
        return std::nullopt;
    const QString file = QString::fromUtf8(path);
    if (file.isEmpty() || !QDir::isAbsolutePath(file))
        return std::nullopt;
    return Request{file};
}

} // namespace onecopy
