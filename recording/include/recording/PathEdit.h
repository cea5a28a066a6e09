#pragma once
// Edits of the path list as plain data: each edit replaces one run of entries with another, so
// it can be undone and redone exactly, and knows the selection before and after it. Entries are
// the list's texts ("-05 012 060 "); an entry an edit does not change keeps its bytes.

#include "recording/WorkFile.h"
#include "stage/Space.h"

#include <cstddef>
#include <string>
#include <vector>

namespace pathedit {

// Every value an edit writes lies in the room (ROOM_MIN to ROOM_MAX).
// The smoothing window: an odd number of samples in this range.
inline constexpr int SMOOTH_MIN = 3, SMOOTH_MAX = 41;
bool IsSmoothWindow(int n);

using Entries = std::vector<std::string>;
using Rows = std::vector<int>; // ascending, no repeats

// Entries [at, at + before.size()) become `after`; the selection goes from selBefore to selAfter.
struct ListEdit {
    int at = 0;
    Entries before, after;
    Rows selBefore, selAfter;
    bool Changes() const { return before != after || selBefore != selAfter; }
};

void Redo(Entries& list, const ListEdit& e);
void Undo(Entries& list, const ListEdit& e);

// The edits the list offers. `rows` is the selection; where an edit works on "the path or the
// selection", no selection means the whole path. An edit with nothing to do changes nothing.
ListEdit InsertBefore(const Entries& list, int row, const std::string& entry);
ListEdit ReplaceAt(const Entries& list, int row, const std::string& entry);
ListEdit Move(const Entries& list, int row, int by); // by -1: up, +1: down
ListEdit DeleteRows(const Entries& list, const Rows& rows);
ListEdit ReverseRows(const Entries& list, const Rows& rows);
// Each run of adjacent selected rows is smoothed on its own, keeping its first and last entry.
ListEdit SmoothRows(const Entries& list, const Rows& rows, int window);

// A centred moving average over `window` samples; near the ends the window narrows evenly, so
// the first and last samples stay and the count is kept. Results are rounded to whole numbers
// and held in the room.
std::vector<PathSample> Smooth(const std::vector<PathSample>& path, int window);

// Every edit since the list was opened; a new edit drops what was undone.
class History {
public:
    void Push(ListEdit e);
    bool CanUndo() const { return m_done > 0; }
    bool CanRedo() const { return m_done < m_edits.size(); }
    // The edit to undo or redo now, or nullptr.
    const ListEdit* Undo();
    const ListEdit* Redo();

private:
    std::vector<ListEdit> m_edits;
    size_t m_done = 0;
};

} // namespace pathedit
