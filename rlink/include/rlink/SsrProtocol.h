#pragma once
// The renderer's legacy network messages: XML documents, each ended by a binary zero.
// Requests are written and updates read with Qt's XML stream classes, so any name or path
// travels as its own text and can never break a message.

#include "rlink/LinkMapping.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace rlink::ssr {

inline constexpr char kTerminator = '\0';
// The longest message we wait for; anything longer is not the renderer speaking.
inline constexpr qsizetype kMaxMessageBytes = 1 << 20;

// Each request comes with its terminator.
QByteArray NewSourceRequest(const std::string& name, const std::string& file, PlanePoint at);
QByteArray PositionRequest(int id, PlanePoint at);
QByteArray DeleteRequest(int id);

// What one update says about one source; only the parts we use are read.
struct SourceUpdate {
    int id = 0;
    std::optional<std::string> name;
    std::optional<PlanePoint> position;
};
struct Update {
    std::vector<SourceUpdate> sources;
    // The reference offset closes the state the renderer sends a newly connected client.
    bool referenceOffset = false;
};
// nullopt with `error` set when the message is not well-formed XML or declares a document type
// (which the renderer never does: refusing it keeps what a message expands to within its size).
std::optional<Update> ParseUpdate(const QByteArray& message, std::string* error);

// Cuts the byte stream into messages; memory stays within the longest message allowed.
class Framer {
public:
    // False when the bytes not yet terminated have grown past kMaxMessageBytes.
    bool Append(const QByteArray& bytes);
    // The next whole message, without its terminator.
    std::optional<QByteArray> Next();
    void Clear();
    qsizetype Pending() const { return m_buffer.size() - m_start; }

private:
    QByteArray m_buffer;
    qsizetype m_start = 0; // first byte not yet handed out
    qsizetype m_scan = 0;  // bytes before this hold no terminator
};

} // namespace rlink::ssr
