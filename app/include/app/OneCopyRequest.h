#pragma once
// The one line a later start sends the running copy: "open <percent-encoded absolute path>" or
// "raise", ended by a line feed; the answer is "ok". Plain text, no sockets: both sides share it.

#include <QByteArray>
#include <QString>

#include <optional>

namespace onecopy {

// The longest request line taken, its line feed included.
inline constexpr qsizetype kMaxRequest = 16 * 1024;

struct Request {
    QString file; // absolute; empty: only raise the window
};

QByteArray FormatRequest(const QString& file);
// The request of one whole line (without its line feed); nullopt for anything else: an unknown
// word, a relative or empty path, a path with a NUL, a line over kMaxRequest.
std::optional<Request> ParseRequest(const QByteArray& line);

} // namespace onecopy
