#include "panelctl/PadPath.h"

#include "panelctl/PadGrid.h"
#include "stage/Space.h"

#include <algorithm>
#include <charconv>

namespace panelctl {

namespace {

bool Whole(std::string_view s, int& out) {
    if (s.empty())
        return false;
    const char* begin = s.data();
    if (*begin == '+')
        ++begin;
    long long v = 0;
    const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // Far beyond the room either way: the sign says which edge.
        out = s.find('-') == std::string_view::npos ? ROOM_MAX : ROOM_MIN;
        return end == s.data() + s.size();
    }
    if (ec != std::errc() || end != s.data() + s.size())
        return false;
    out = static_cast<int>(std::clamp<long long>(v, ROOM_MIN, ROOM_MAX));
    return true;
}

} // namespace

std::vector<PadPathPoint> ParsePadPath(std::string_view text) {
    std::vector<PadPathPoint> out;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\n' || text[pos] == '\t'))
            ++pos;
        size_t end = pos;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n' && text[end] != '\t')
            ++end;
        const std::string_view pair = text.substr(pos, end - pos);
        pos = end;
        const size_t comma = pair.find(',');
        int a = 0, b = 0;
        if (comma == std::string_view::npos || !Whole(pair.substr(0, comma), a) ||
            !Whole(pair.substr(comma + 1), b))
            continue;
        out.emplace_back(static_cast<int16_t>(a), static_cast<int16_t>(b));
    }
    return out;
}

double PadPathPosition(int length, int value) {
    const double cells = kPadCentreCell + value / 10.0;
    return std::clamp(cells, 0.0, double(kPadCells)) * length / kPadCells;
}

} // namespace panelctl
