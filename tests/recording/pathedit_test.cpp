#include "recording/PathEdit.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using pathedit::Entries;
using pathedit::ListEdit;
using pathedit::Rows;

std::vector<PathSample> Parse(const Entries& list) {
    std::vector<PathSample> out;
    for (const std::string& e : list)
        out.push_back(ParseSample(e));
    return out;
}

Entries Format(const std::vector<PathSample>& path) {
    Entries out;
    for (const PathSample& s : path)
        out.push_back(FormatSample(s.x, s.y, s.z));
    return out;
}

// Six entries, one of them in a form the recorder never writes: an edit that leaves it must
// leave its bytes.
const Entries kList = {"000 000 000 ", "010 -10 005 ", "  20   -20 10",
                       "030 -30 015 ", "040 -40 020 ", "050 -50 025 "};

struct EditCase {
    const char* name;
    std::function<ListEdit(const Entries&)> make;
    Entries after;
    Rows selAfter;
};

class ListEdits : public ::testing::TestWithParam<EditCase> {};

// Every kind of edit does what it says, and undoing it gives the list back byte for byte;
// redoing gives the edited list again.
TEST_P(ListEdits, DoUndoAndRedoExactly) {
    const EditCase& c = GetParam();
    Entries list = kList;
    const ListEdit e = c.make(list);
    pathedit::Redo(list, e);
    EXPECT_EQ(list, c.after);
    EXPECT_EQ(e.selAfter, c.selAfter);
    pathedit::Undo(list, e);
    EXPECT_EQ(list, kList);
    pathedit::Redo(list, e);
    EXPECT_EQ(list, c.after);
}

const Entries& L = kList;
INSTANTIATE_TEST_SUITE_P(
    Kinds, ListEdits,
    ::testing::Values(EditCase{"insert",
                               [](const Entries& l) { return pathedit::InsertBefore(l, 2, "001 002 003 "); },
                               {L[0], L[1], "001 002 003 ", L[2], L[3], L[4], L[5]},
                               {2}},
                      EditCase{"replace",
                               [](const Entries& l) { return pathedit::ReplaceAt(l, 2, "007 007 007 "); },
                               {L[0], L[1], "007 007 007 ", L[3], L[4], L[5]},
                               {2}},
                      EditCase{"move_up",
                               [](const Entries& l) { return pathedit::Move(l, 3, -1); },
                               {L[0], L[1], L[3], L[2], L[4], L[5]},
                               {2}},
                      EditCase{"move_down",
                               [](const Entries& l) { return pathedit::Move(l, 0, +1); },
                               {L[1], L[0], L[2], L[3], L[4], L[5]},
                               {1}},
                      EditCase{"delete_scattered",
                               [](const Entries& l) {
                                   return pathedit::DeleteRows(l, {1, 2, 4});
                               },
                               {L[0], L[3], L[5]},
                               {1}},
                      EditCase{"delete_to_the_end",
                               [](const Entries& l) {
                                   return pathedit::DeleteRows(l, {4, 5});
                               },
                               {L[0], L[1], L[2], L[3]},
                               {3}},
                      EditCase{"delete_everything",
                               [](const Entries& l) {
                                   return pathedit::DeleteRows(l, {0, 1, 2, 3, 4, 5});
                               },
                               {},
                               {}},
                      EditCase{"reverse_whole_path",
                               [](const Entries& l) { return pathedit::ReverseRows(l, {}); },
                               {L[5], L[4], L[3], L[2], L[1], L[0]},
                               {}},
                      EditCase{"reverse_scattered_selection",
                               [](const Entries& l) {
                                   return pathedit::ReverseRows(l, {0, 2, 5});
                               },
                               {L[5], L[1], L[2], L[3], L[4], L[0]},
                               {0, 2, 5}},
                      // A straight line stays where it is: the odd entry keeps its bytes.
                      EditCase{"smooth_a_straight_line",
                               [](const Entries& l) { return pathedit::SmoothRows(l, {}, 5); },
                               kList,
                               {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Edits that have nothing to do change nothing and leave no step to undo.
TEST(ListEditHistory, KeepsOnlyRealEditsAndDropsWhatWasUndoneOnANewEdit) {
    const Entries list = kList;
    pathedit::History h;
    h.Push(pathedit::Move(list, 0, -1));
    h.Push(pathedit::Move(list, 5, +1));
    h.Push(pathedit::DeleteRows(list, {}));
    h.Push(pathedit::InsertBefore(list, 6, "x"));
    h.Push(pathedit::SmoothRows(list, {1, 2, 3}, 4)); // an even window is no window
    EXPECT_FALSE(h.CanUndo());

    Entries edited = list;
    const auto apply = [&](ListEdit e) {
        pathedit::Redo(edited, e);
        h.Push(std::move(e));
    };
    apply(pathedit::DeleteRows(edited, {0}));
    apply(pathedit::ReverseRows(edited, {}));
    apply(pathedit::ReplaceAt(edited, 0, "001 001 001 "));
    while (const ListEdit* e = h.Undo())
        pathedit::Undo(edited, *e);
    EXPECT_EQ(edited, list);
    pathedit::Redo(edited, *h.Redo());
    apply(pathedit::Move(edited, 0, +1));
    EXPECT_FALSE(h.CanRedo()); // the reverse and the replace are gone
    while (const ListEdit* e = h.Undo())
        pathedit::Undo(edited, *e);
    EXPECT_EQ(edited, list);
}

// A step from one corner of the room to the other: smoothing rounds the ramp to whole numbers,
// keeps the ends and the count, and never leaves the room.
TEST(Smoothing, AStepBecomesARampAndKeepsItsEndsAndCount) {
    std::vector<PathSample> step(10, PathSample{-60, -60, 60});
    for (size_t i = 5; i < step.size(); ++i)
        step[i] = {60, 60, -60};
    const std::vector<PathSample> s = pathedit::Smooth(step, 5);
    ASSERT_EQ(s.size(), step.size());
    EXPECT_EQ(s.front(), step.front());
    EXPECT_EQ(s.back(), step.back());
    // Centred means: near the ends the window narrows (3 samples at 1 and 8).
    const std::vector<int> x = {-60, -60, -60, -36, -12, 12, 36, 60, 60, 60};
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i].x, x[i]) << i;
        EXPECT_EQ(s[i].y, x[i]) << i;
        EXPECT_EQ(s[i].z, -x[i]) << i;
    }
    // A window wider than the path narrows to what there is.
    EXPECT_EQ(pathedit::Smooth(step, 41).size(), step.size());
}

TEST(Smoothing, TheWindowIsOddFromThreeToFortyOne) {
    for (int n : {3, 5, 21, 41})
        EXPECT_TRUE(pathedit::IsSmoothWindow(n)) << n;
    for (int n : {-3, 0, 1, 2, 4, 40, 42, 43})
        EXPECT_FALSE(pathedit::IsSmoothWindow(n)) << n;
}

// Values a hand-made file holds beyond the room come back into it where smoothing touches them.
TEST(Smoothing, ValuesBeyondTheRoomComeBackIntoIt) {
    const Entries list = {"000 000 000 ", "9999 -9999 2147483647 ", "000 000 000 ", "000 000 000 "};
    Entries edited = list;
    pathedit::Redo(edited, pathedit::SmoothRows(edited, {}, 3));
    EXPECT_EQ(edited.front(), list.front());
    EXPECT_EQ(edited.back(), list.back());
    for (const PathSample& s : Parse(edited)) {
        for (int v : {s.x, s.y, s.z}) {
            EXPECT_GE(v, -60);
            EXPECT_LE(v, 60);
        }
    }
}

// Two separate selected runs are smoothed each on its own; what lies between them stays.
TEST(Smoothing, EachSelectedRunKeepsItsOwnEnds) {
    std::vector<PathSample> zigzag;
    for (int i = 0; i < 12; ++i)
        zigzag.push_back({i % 2 ? 30 : -30, 0, 0});
    const Entries list = Format(zigzag);
    Entries edited = list;
    pathedit::Redo(edited, pathedit::SmoothRows(list, {1, 2, 3, 4, 7, 8, 9, 10}, 3));
    for (int kept : {0, 1, 4, 5, 6, 7, 10, 11})
        EXPECT_EQ(edited[size_t(kept)], list[size_t(kept)]) << kept;
    for (int smoothed : {2, 3, 8, 9})
        EXPECT_EQ(std::abs(ParseSample(edited[size_t(smoothed)]).x), 10) << smoothed;
}

} // namespace
