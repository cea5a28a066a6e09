#include "win/profile.h"

#include <algorithm>

namespace win {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return out;
}

// Names compare without regard to ASCII case.
bool SameName(std::string_view a, std::string_view b) {
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The section name of a "[name]" line, nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view text) {
    const std::string_view t = Trim(text);
    if (t.empty() || t.front() != '[')
        return std::nullopt;
    const size_t close = t.find(']');
    return Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

// A key line has a non-empty name before '='; lines starting with ';' are comments.
size_t KeySeparator(std::string_view text) {
    const std::string_view t = Trim(text);
    if (t.empty() || t.front() == ';')
        return std::string::npos;
    const size_t eq = text.find('=');
    if (eq == std::string::npos || Trim(text.substr(0, eq)).empty())
        return std::string::npos;
    return eq;
}

} // namespace

ProfileDocument ProfileDocument::Parse(std::string_view bytes) {
    ProfileDocument doc;
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t nl = bytes.find('\n', pos);
        Line line;
        // A hand-edited file may end without a line end: its last line is a line all the same.
        line.ended = nl != std::string_view::npos;
        size_t end = line.ended ? nl : bytes.size();
        const size_t next = line.ended ? nl + 1 : bytes.size();
        line.crlf = end > pos && bytes[end - 1] == '\r';
        if (line.crlf)
            --end;
        line.text.assign(bytes.substr(pos, end - pos));
        doc.m_lines.push_back(std::move(line));
        pos = next;
    }
    doc.Reindex();
    return doc;
}

void ProfileDocument::Reindex() {
    std::erase_if(m_lines, [](const Line& l) { return l.removed; });
    m_sections.clear();
    m_sectionIndex.clear();
    m_duplicateKeys = false;
    m_lastRead = std::string::npos;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        Line& line = m_lines[i];
        line.eq = std::string::npos;
        if (const auto name = SectionName(line.text)) {
            m_sectionIndex.emplace(Lower(*name), m_sections.size());
            m_sections.push_back(Section{i, i, {}});
            continue;
        }
        if (m_sections.empty())
            continue; // text before the first section belongs to none
        line.eq = KeySeparator(line.text);
        if (line.eq == std::string::npos)
            continue;
        Section& s = m_sections.back();
        if (!s.keys.emplace(Lower(Trim(std::string_view(line.text).substr(0, line.eq))), i).second)
            m_duplicateKeys = true;
        s.last = i;
    }
}

const ProfileDocument::Section* ProfileDocument::Find(std::string_view section) const {
    const auto it = m_sectionIndex.find(Lower(Trim(section)));
    return it == m_sectionIndex.end() ? nullptr : &m_sections[it->second];
}

std::optional<std::string_view> ProfileDocument::Get(std::string_view section, std::string_view key) const {
    const Section* s = Find(section);
    if (!s)
        return std::nullopt;
    key = Trim(key);
    const auto valueOf = [this](size_t line) {
        m_lastRead = line;
        const Line& l = m_lines[line];
        return std::optional<std::string_view>(std::string_view(l.text).substr(l.eq + 1));
    };
    // Without duplicate names, a key line of this section with this name is the one to read.
    const size_t next = m_lastRead + 1;
    if (!m_duplicateKeys && m_lastRead != std::string::npos && next > s->header && next <= s->last) {
        const Line& l = m_lines[next];
        if (!l.removed && l.eq != std::string::npos &&
            SameName(Trim(std::string_view(l.text).substr(0, l.eq)), key))
            return valueOf(next);
    }
    const auto it = s->keys.find(Lower(key));
    if (it == s->keys.end())
        return std::nullopt;
    return valueOf(it->second);
}

ProfileDocument::Change ProfileDocument::Set(std::string_view section, std::string_view key,
                                             std::string_view value, std::string* appended) {
    key = Trim(key);
    section = Trim(section);
    Line line{std::string(key) + "=" + std::string(value), key.size(), true};
    const auto sit = m_sectionIndex.find(Lower(section));
    if (sit != m_sectionIndex.end()) {
        Section& s = m_sections[sit->second];
        if (const auto kit = s.keys.find(Lower(key)); kit != s.keys.end()) {
            Line& old = m_lines[kit->second];
            if (std::string_view(old.text).substr(old.eq + 1) == value)
                return Change::None;
            // The key keeps its own spelling; only the value changes.
            old.text = old.text.substr(0, old.eq + 1) + std::string(value);
            EndLastLine();
            return Change::Rewritten;
        }
        const size_t at = s.last + 1;
        if (at == m_lines.size()) {
            const std::string ending = EndLastLine();
            if (appended)
                *appended = ending + line.text + "\r\n";
            s.keys.emplace(Lower(key), at);
            s.last = at;
            m_lines.push_back(std::move(line));
            return Change::Appended;
        }
        EndLastLine();
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
        Reindex();
        return Change::Rewritten;
    }
    Line header{"[" + std::string(section) + "]", std::string::npos, true};
    const std::string ending = EndLastLine();
    if (appended)
        *appended = ending + header.text + "\r\n" + line.text + "\r\n";
    const size_t at = m_lines.size();
    m_sectionIndex.emplace(Lower(section), m_sections.size());
    m_sections.push_back(Section{at, at + 1, {{Lower(key), at + 1}}});
    m_lines.push_back(std::move(header));
    m_lines.push_back(std::move(line));
    return Change::Appended;
}

std::string ProfileDocument::EndLastLine() {
    if (m_lines.empty() || m_lines.back().ended)
        return {};
    Line& last = m_lines.back();
    last.ended = true;
    // A lone CR at the very end already is half of the line end.
    const bool hadCr = last.crlf;
    last.crlf = true;
    return hadCr ? "\n" : "\r\n";
}

ProfileDocument::Change ProfileDocument::Remove(std::string_view section, std::string_view key) {
    const Section* s = Find(section);
    if (!s)
        return Change::None;
    const auto it = s->keys.find(Lower(Trim(key)));
    if (it == s->keys.end())
        return Change::None;
    EndLastLine();
    if (m_duplicateKeys) {
        // The next key of that name becomes the one read: only a whole reindex finds it.
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(it->second));
        Reindex();
        return Change::Rewritten;
    }
    // Marked, not erased, so that removing the tail of a long path stays linear.
    m_lines[it->second].removed = true;
    m_sections[static_cast<size_t>(s - m_sections.data())].keys.erase(it);
    return Change::Rewritten;
}

ProfileDocument::Change ProfileDocument::RemoveSection(std::string_view section) {
    const Section* s = Find(section);
    if (!s)
        return Change::None;
    // The section's lines run to the next section header or the end of the file.
    EndLastLine();
    const size_t first = s->header;
    size_t end = first + 1;
    while (end < m_lines.size() && !SectionName(m_lines[end].text))
        ++end;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(first),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(end));
    Reindex();
    return Change::Rewritten;
}

std::string ProfileDocument::Serialize() const {
    size_t total = 0;
    for (const Line& l : m_lines)
        total += l.text.size() + 2;
    std::string out;
    out.reserve(total);
    for (const Line& l : m_lines) {
        if (l.removed)
            continue;
        out += l.text;
        if (l.ended)
            out += l.crlf ? "\r\n" : "\n";
        else if (l.crlf)
            out += '\r';
    }
    return out;
}

} // namespace win
