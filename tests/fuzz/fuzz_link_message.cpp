// The renderer link's reader over arbitrary bytes: the stream is cut at its terminators in two
// uneven pieces, each message read as an update. Cutting loses and invents no byte, memory stays
// within the longest message, and a message that declares a document type is always refused.

#include "check.h"
#include "rlink/SsrProtocol.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rlink::ssr;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Framer framer;
    const qsizetype cut = size > 0 ? data[0] % (bytes.size() + 1) : 0;
    qsizetype handed = 0;
    int messages = 0;
    for (const QByteArray& piece : {bytes.left(cut), bytes.mid(cut)}) {
        const bool kept = framer.Append(piece);
        FUZZ_CHECK(!kept || framer.Pending() <= kMaxMessageBytes + piece.size());
        while (const std::optional<QByteArray> message = framer.Next()) {
            FUZZ_CHECK(!message->contains(kTerminator));
            handed += message->size() + 1;
            ++messages;
            std::string error;
            const std::optional<Update> update = ParseUpdate(*message, &error);
            if (!update) {
                FUZZ_CHECK(!error.empty());
                continue;
            }
            FUZZ_CHECK(!message->contains("<!DOCTYPE"));
            for (const SourceUpdate& s : update->sources)
                FUZZ_CHECK(s.id > 0);
        }
    }
    FUZZ_CHECK(messages == bytes.count(kTerminator));
    FUZZ_CHECK(handed + framer.Pending() == bytes.size());
    return 0;
}
