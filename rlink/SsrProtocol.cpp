/*
 * Builds the XML requests sent to the renderer, cuts its byte stream into messages and parses
 * those into updates. Received bytes go into Framer::Append, Next is then called until it returns
 * nullopt, and ParseUpdate reads one message at a time. Requests end with the same terminator that
 * the framer looks for.
 */
#include "rlink/SsrProtocol.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace rlink::ssr {

namespace {

QString Number(double v) {
    // Seven significant digits survive the renderer's single-precision positions unchanged.
    return QString::number(v, 'g', 7);
}

template <class Body> QByteArray Request(Body body) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartElement("request");
    body(w);
    w.writeEndElement();
    out.append(kTerminator);
    return out;
}

void WritePosition(QXmlStreamWriter& w, PlanePoint at) {
    // Attributes written next still belong to this empty element; the following write closes it.
    w.writeEmptyElement("position");
    w.writeAttribute("x", Number(at.x));
    w.writeAttribute("y", Number(at.y));
}

std::optional<double> Coordinate(const QXmlStreamAttributes& a, const char* name) {
    if (!a.hasAttribute(name))
        return std::nullopt;
    bool ok = false;
    const double v = a.value(name).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

QByteArray NewSourceRequest(const std::string& name, const std::string& file, PlanePoint at) {
    return Request([&](QXmlStreamWriter& w) {
        w.writeStartElement("source");
        w.writeAttribute("new", "true");
        w.writeAttribute("name", QString::fromStdString(name));
        w.writeAttribute("file", QString::fromStdString(file));
        WritePosition(w, at);
        w.writeEndElement();
    });
}

QByteArray PositionRequest(int id, PlanePoint at) {
    return Request([&](QXmlStreamWriter& w) {
        w.writeStartElement("source");
        w.writeAttribute("id", QString::number(id));
        WritePosition(w, at);
        w.writeEndElement();
    });
}

QByteArray DeleteRequest(int id) {
    return Request([&](QXmlStreamWriter& w) {
        w.writeStartElement("delete");
        w.writeEmptyElement("source");
        w.writeAttribute("id", QString::number(id));
        // Ends the delete element; the empty source inside needs no end of its own.
        w.writeEndElement();
    });
}

// Tracks nesting by depth: the root is 1, a source 2, its position 3. Elements elsewhere are
// passed over, and a message with another root gives an empty update, not an error.
std::optional<Update> ParseUpdate(const QByteArray& message, std::string* error) {
    Update u;
    QXmlStreamReader r(message);
    int depth = 0;
    bool inUpdate = false;
    SourceUpdate* source = nullptr;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        if (t == QXmlStreamReader::DTD) {
            // The renderer never declares a document type; one that does could declare entities
            // that expand a small message into gigabytes. Refused before anything is expanded.
            if (error)
                *error = "a document type declaration at byte " + std::to_string(r.characterOffset());
            return std::nullopt;
        }
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            const auto name = r.name();
            if (depth == 1) {
                inUpdate = name == u"update";
            } else if (depth == 2 && inUpdate && name == u"source") {
                const QXmlStreamAttributes a = r.attributes();
                bool ok = false;
                const int id = a.value("id").toInt(&ok);
                source = nullptr;
                // Ids must be positive, since RendererLink uses 0 for no source. An entry without
                // a usable id is skipped together with its position.
                if (ok && id > 0) {
                    u.sources.push_back({id, std::nullopt, std::nullopt});
                    // Points into a container that may move its elements as it grows, so it is set
                    // afresh after each push.
                    source = &u.sources.back();
                    if (a.hasAttribute("name"))
                        source->name = a.value("name").toString().toStdString();
                }
            } else if (depth == 2 && inUpdate && name == u"reference_offset") {
                u.referenceOffset = true;
            } else if (depth == 3 && source && name == u"position") {
                const QXmlStreamAttributes a = r.attributes();
                const auto x = Coordinate(a, "x");
                const auto y = Coordinate(a, "y");
                // One coordinate alone is ignored, leaving the source without a position.
                if (x && y)
                    source->position = PlanePoint{*x, *y};
            }
        } else if (t == QXmlStreamReader::EndElement) {
            // Here depth is still that of the element being closed, so it is lowered afterwards.
            if (depth == 2)
                source = nullptr;
            --depth;
        }
    }
    if (r.hasError()) {
        if (error)
            *error = r.errorString().toStdString() + " at byte " + std::to_string(r.characterOffset());
        return std::nullopt;
    }
    return u;
}

bool Framer::Append(const QByteArray& bytes) {
    // Hand-out is by offset; the buffer is compacted once half of it has been handed out.
    if (m_start > 0 && m_start >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_start);
        // Shifted by the same amount to stay on the same byte: with 100 bytes and 60 handed out, a
        // scan at 100 becomes 40.
        m_scan -= m_start;
        m_start = 0;
    }
    m_buffer.append(bytes);
    const qsizetype lastEnd = m_buffer.lastIndexOf(kTerminator);
    // Counts the unfinished tail alone, however many whole messages wait before it: 100 bytes with
    // the last terminator at 89 leave 10 open.
    const qsizetype open = m_buffer.size() - (lastEnd < m_start ? m_start : lastEnd + 1);
    return open <= kMaxMessageBytes;
}

std::optional<QByteArray> Framer::Next() {
    const qsizetype end = m_buffer.indexOf(kTerminator, std::max(m_scan, m_start));
    if (end < 0) {
        // Remembers how far the search got, so a long message arriving in pieces is not searched
        // from its start each time.
        m_scan = m_buffer.size();
        return std::nullopt;
    }
    // Two terminators in a row give an empty message, which differs from the nullopt of an
    // unfinished one.
    QByteArray message = m_buffer.mid(m_start, end - m_start);
    m_start = end + 1;
    m_scan = m_start;
    return message;
}

// The offsets must go back with the buffer, or the next search would begin past its new content.
void Framer::Clear() {
    m_buffer.clear();
    m_start = 0;
    m_scan = 0;
}

} // namespace rlink::ssr
