/*
 * Edits a list of path entries without touching it: each operation returns a ListEdit holding the
 * replaced span, its replacement and the selection before and after. Applying one is a separate
 * step, Redo forwards and Undo backwards, while History keeps the order of edits and leaves the
 * list to its caller. An edit fits only the list state it was made from, so edits must be applied
 * and undone strictly in sequence.
 */
#include "recording/PathEdit.h"

#include <algorithm>
#include <cmath>

namespace pathedit {

bool IsSmoothWindow(int n) {
    return n >= SMOOTH_MIN && n <= SMOOTH_MAX && n % 2 == 1;
}

// Swaps the before entries at e.at for the after entries. Only the length of before is used, so
// the list must be in the state the edit was made from.
void Redo(Entries& list, const ListEdit& e) {
    const auto at = list.begin() + e.at;
    list.erase(at, at + static_cast<std::ptrdiff_t>(e.before.size()));
    list.insert(list.begin() + e.at, e.after.begin(), e.after.end());
}

void Undo(Entries& list, const ListEdit& e) {
    const auto at = list.begin() + e.at;
    list.erase(at, at + static_cast<std::ptrdiff_t>(e.after.size()));
    list.insert(list.begin() + e.at, e.before.begin(), e.before.end());
}

namespace {

bool Valid(const Entries& list, int row) {
    return row >= 0 && static_cast<size_t>(row) < list.size();
}

// The run of entries an edit on `rows` touches: from the first selected to the last, or the
// whole list when nothing is selected. Rows outside the list are dropped.
ListEdit Span(const Entries& list, const Rows& rows) {
    ListEdit e;
    // Rows must come in ascending order, since front and back are taken as the ends of the span.
    // Rows 2 and 5 give at = 2 and four entries.
    for (int r : rows)
        if (Valid(list, r))
            e.selBefore.push_back(r);
    e.selAfter = e.selBefore;
    const size_t first = e.selBefore.empty() ? 0 : size_t(e.selBefore.front());
    const size_t end = e.selBefore.empty() ? list.size() : size_t(e.selBefore.back()) + 1;
    e.at = static_cast<int>(first);
    e.before.assign(list.begin() + std::ptrdiff_t(first), list.begin() + std::ptrdiff_t(end));
    e.after = e.before;
    return e;
}

// The selected rows as offsets into the span (every row of it when nothing is selected).
std::vector<size_t> Offsets(const ListEdit& e) {
    std::vector<size_t> out;
    if (e.selBefore.empty()) {
        for (size_t i = 0; i < e.before.size(); ++i)
            out.push_back(i);
    } else {
        for (int r : e.selBefore)
            out.push_back(size_t(r - e.at));
    }
    return out;
}

int Room(long long v) {
    return static_cast<int>(std::clamp<long long>(v, ROOM_MIN, ROOM_MAX));
}

} // namespace

ListEdit InsertBefore(const Entries& list, int row, const std::string& entry) {
    ListEdit e;
    if (!Valid(list, row))
        return e;
    e.at = row;
    e.after = {entry};
    e.selBefore = e.selAfter = {row};
    return e;
}

ListEdit ReplaceAt(const Entries& list, int row, const std::string& entry) {
    ListEdit e;
    if (!Valid(list, row))
        return e;
    e.at = row;
    e.before = {list[size_t(row)]};
    e.after = {entry};
    e.selBefore = e.selAfter = {row};
    return e;
}

ListEdit Move(const Entries& list, int row, int by) {
    ListEdit e;
    if (!Valid(list, row))
        return e;
    e.selBefore = e.selAfter = {row};
    const int to = row + by;
    if (!Valid(list, to) || by == 0)
        return e;
    const int lo = std::min(row, to), hi = std::max(row, to);
    e.at = lo;
    e.before.assign(list.begin() + lo, list.begin() + hi + 1);
    e.after = e.before;
    // Moving down takes the first entry of the span to its end, b c d to c d b; moving up takes
    // the last to the front, d b c.
    std::rotate(e.after.begin(), by < 0 ? e.after.end() - 1 : e.after.begin() + 1, e.after.end());
    e.selAfter = {to};
    return e;
}

ListEdit DeleteRows(const Entries& list, const Rows& rows) {
    ListEdit e = Span(list, rows);
    if (e.selBefore.empty())
        return ListEdit{};
    std::vector<bool> gone(e.before.size(), false);
    for (size_t o : Offsets(e))
        gone[o] = true;
    e.after.clear();
    for (size_t i = 0; i < e.before.size(); ++i)
        if (!gone[i])
            e.after.push_back(e.before[i]);
    // The selection stays where the first deleted entry was, or on the new last one.
    const int left = static_cast<int>(list.size() - e.before.size() + e.after.size());
    // With five entries and rows 3 and 4 deleted, left is 3 and the selection becomes min(3, 2) =
    // 2. An emptied list gives -1 and so no selection.
    const int at = std::min(e.selBefore.front(), left - 1);
    e.selAfter = at >= 0 ? Rows{at} : Rows{};
    return e;
}

ListEdit ReverseRows(const Entries& list, const Rows& rows) {
    ListEdit e = Span(list, rows);
    const std::vector<size_t> at = Offsets(e);
    // Reads from before and writes to after, so no entry is overwritten too early. Unselected rows
    // within the span stay put: rows 0, 2 and 3 of a b c d give d b c a.
    for (size_t i = 0; i < at.size(); ++i)
        e.after[at[i]] = e.before[at[at.size() - 1 - i]];
    return e;
}

ListEdit SmoothRows(const Entries& list, const Rows& rows, int window) {
    ListEdit e = Span(list, rows);
    if (!IsSmoothWindow(window))
        return e;
    const std::vector<size_t> at = Offsets(e);
    for (size_t begin = 0; begin < at.size();) {
        // Each unbroken run is smoothed alone, so values do not mix across unselected rows: 2, 3,
        // 4, 8, 9 gives the runs 2 to 4 and 8 to 9, and the second is too short to change.
        size_t end = begin + 1;
        while (end < at.size() && at[end] == at[end - 1] + 1)
            ++end;
        std::vector<PathSample> run;
        for (size_t i = begin; i < end; ++i)
            run.push_back(ParseSample(e.before[at[i]]));
        const std::vector<PathSample> smooth = Smooth(run, window);
        // An entry whose value stays keeps its text, so its bytes stay too.
        for (size_t i = begin; i < end; ++i)
            if (!(smooth[i - begin] == run[i - begin]))
                e.after[at[i]] = FormatSample(smooth[i - begin].x, smooth[i - begin].y, smooth[i - begin].z);
        begin = end;
    }
    return e;
}

std::vector<PathSample> Smooth(const std::vector<PathSample>& path, int window) {
    std::vector<PathSample> out = path;
    const long long n = static_cast<long long>(path.size());
    if (n < 3 || !IsSmoothWindow(window))
        return out;
    // Running sums make a long path and a wide window cost the same.
    std::vector<long long> sx(size_t(n) + 1, 0), sy(size_t(n) + 1, 0), sz(size_t(n) + 1, 0);
    for (size_t i = 0; i < size_t(n); ++i) {
        sx[i + 1] = sx[i] + path[i].x;
        sy[i + 1] = sy[i] + path[i].y;
        sz[i + 1] = sz[i] + path[i].z;
    }
    const long long half = window / 2;
    const auto mean = [](long long sum, long long count) {
        return static_cast<long long>(std::llround(static_cast<double>(sum) / static_cast<double>(count)));
    };
    for (long long i = 1; i + 1 < n; ++i) {
        // The window shrinks evenly near the ends and so stays centred. With five samples and
        // window 5, sample 1 averages samples 0 to 2 and sample 2 all five; the first and last are
        // never changed.
        const long long h = std::min({half, i, n - 1 - i});
        const size_t lo = size_t(i - h), hi = size_t(i + h + 1);
        const long long count = 2 * h + 1;
        out[size_t(i)] = {Room(mean(sx[hi] - sx[lo], count)), Room(mean(sy[hi] - sy[lo], count)),
                          Room(mean(sz[hi] - sz[lo], count))};
    }
    return out;
}

void History::Push(ListEdit e) {
    if (!e.Changes())
        return;
    // Cuts off the undone edits, since they were made from a list state that the new edit
    // replaces.
    m_edits.resize(m_done);
    m_edits.push_back(std::move(e));
    m_done = m_edits.size();
}

// Hands the edit to the caller to apply with pathedit::Undo, and moves m_done, the count of
// applied edits, back past it. The pointer leads into m_edits, so use it before the next Push.
const ListEdit* History::Undo() {
    return CanUndo() ? &m_edits[--m_done] : nullptr;
}

const ListEdit* History::Redo() {
    return CanRedo() ? &m_edits[m_done++] : nullptr;
}

} // namespace pathedit
