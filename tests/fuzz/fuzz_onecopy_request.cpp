// The request line a later start sends the running copy, over arbitrary bytes: a line taken is an
// absolute path without a NUL (or only "raise"), and writing that request again reads back as the
// same file.

#include "check.h"
#include "app/OneCopyRequest.h"

#include <QDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray line(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<onecopy::Request> request = onecopy::ParseRequest(line);
    if (!request)
        return 0;
    FUZZ_CHECK(line.size() < onecopy::kMaxRequest);
    FUZZ_CHECK(request->file.isEmpty() == (line == "raise"));
    if (request->file.isEmpty())
        return 0;
    FUZZ_CHECK(QDir::isAbsolutePath(request->file));
    FUZZ_CHECK(!request->file.contains(QChar(0)));
    QByteArray again = onecopy::FormatRequest(request->file);
    FUZZ_CHECK(again.endsWith('\n') && again.count('\n') == 1);
    again.chop(1);
    const std::optional<onecopy::Request> back = onecopy::ParseRequest(again);
    // A name that long only fails the limit once encoded.
    FUZZ_CHECK(back ? back->file == request->file : again.size() >= onecopy::kMaxRequest);
    return 0;
}
