/*
 * Converts between whole sound units and the renderer's plane in metres, compares plane positions,
 * and reads the host, port and scale a user typed. ToPlane and FromPlane undo each other, up to
 * rounding and clamping to the room, as long as both get the same scale. The parsers answer
 * nullopt for text they refuse; ParseHostPort can also hand back a message for the user.
 */
#include "rlink/LinkMapping.h"

#include "stage/Space.h"

#include <QCoreApplication>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace rlink {

PlanePoint ToPlane(int x, int z, double metresPerUnit) {
    return {x * metresPerUnit, (z - LISTENER_Z) * metresPerUnit};
}

namespace {
int NearestUnit(double units) {
    // NaN would pass through the clamp unchanged and has no defined rounding; infinities need no
    // such care, as they clamp to a room bound.
    if (std::isnan(units))
        return 0;
    const double kept = std::clamp(units, static_cast<double>(ROOM_MIN), static_cast<double>(ROOM_MAX));
    return static_cast<int>(std::lround(kept));
}
} // namespace

PlaneToSound FromPlane(PlanePoint p, double metresPerUnit) {
    // Written as a negation so that a NaN scale is refused along with zero and negative ones.
    if (!(metresPerUnit > 0))
        return {};
    return {NearestUnit(p.x / metresPerUnit), NearestUnit(p.y / metresPerUnit + LISTENER_Z)};
}

bool SamePlace(PlanePoint a, PlanePoint b) {
    // The renderer prints six significant digits; a millimetre's tenth is well above that noise
    // at room sizes and well below a sound unit at any sensible scale.
    auto near = [](double u, double v) { return std::fabs(u - v) <= 1e-4 + 1e-5 * std::fabs(v); };
    return near(a.x, b.x) && near(a.y, b.y);
}

std::optional<HostPort> ParseHostPort(const std::string& text, std::string* error) {
    // The reason is read by the user: in their language, naming what they typed.
    auto fail = [&](const char* why, const std::string& what) -> std::optional<HostPort> {
        if (error)
            *error = QCoreApplication::translate("LinkMapping", why)
                         .arg(QString::fromStdString(what))
                         .toStdString();
        return std::nullopt;
    };
    HostPort hp;
    std::string portText;
    // Brackets let the host contain colons: "[::1]:4711" gives host "::1" and port text "4711".
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return fail(QT_TRANSLATE_NOOP("LinkMapping", "\"%1\" is not HOST:PORT"), text);
        hp.host = text.substr(1, close - 1);
        portText = text.substr(close + 2);
    } else {
        const size_t colon = text.rfind(':');
        // A second colon without brackets is refused, since "::1:4711" does not show where the
        // address ends.
        if (colon == std::string::npos || text.find(':') != colon)
            return fail(QT_TRANSLATE_NOOP("LinkMapping", "\"%1\" is not HOST:PORT"), text);
        hp.host = text.substr(0, colon);
        portText = text.substr(colon + 1);
    }
    if (hp.host.empty())
        return fail(QT_TRANSLATE_NOOP("LinkMapping", "\"%1\" names no host"), text);
    int port = 0;
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // Comparing the end refuses trailing text: "80x" parses as 80 but stops at the x.
    if (portText.empty() || ec != std::errc() || end != portText.data() + portText.size() ||
        !IsLinkPort(port)) {
        if (error)
            *error = QCoreApplication::translate("LinkMapping", "\"%1\" is not a port number from %2 to %3")
                         .arg(QString::fromStdString(portText), QString::number(LINK_PORT_MIN),
                              QString::number(LINK_PORT_MAX))
                         .toStdString();
        return std::nullopt;
    }
    hp.port = port;
    return hp;
}

std::optional<double> ParseScale(const std::string& text) {
    double v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    while (b < e && *b == ' ')
        ++b;
    while (e > b && e[-1] == ' ')
        --e;
    const auto [end, ec] = std::from_chars(b, e, v);
    // from_chars also accepts "inf" and "nan", hence the finite check; "0,5" stops at the comma
    // and is refused.
    if (b == e || ec != std::errc() || end != e || !std::isfinite(v) || !IsLinkScale(v))
        return std::nullopt;
    return v;
}

} // namespace rlink
