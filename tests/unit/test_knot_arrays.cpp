// The knot arrays: links, iterator order, allocation that keeps the knot, component removal that
// carries each record, and the knot-changed update.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "model/construction_buffer.h"
#include "model/knot_memory.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"
#include "tests/unit/knot_test_support.h"

namespace {

// Components given by bead counts and closed flags; bead i sits at (i, 0, 0).
void build_counts(const std::vector<std::pair<int, bool>>& comps) {
    std::vector<TestComponent> tc;
    // The index runs on across components, so a bead's x coordinate is its number in the whole
    // knot: {3, closed}, {2, open} puts the second component at x = 3 and 4. Later tests read x to
    // tell which bead ended up where.
    int b = 0;
    for (auto [n, closed] : comps) {
        TestComponent c;
        c.closed = closed;
        for (int i = 0; i < n; i++, b++) c.points.push_back(Vec3{static_cast<double>(b), 0, 0});
        tc.push_back(c);
    }
    build_test_knot(tc);
}

// One entry is first segment, its component, second segment, its component. Lists are compared
// with ==, so a pair visited twice or out of turn fails just as a missing one does.
typedef std::vector<std::tuple<int, int, int, int>> PairList;

PairList segment_pairs() {
    PairList out;
    for_each_segment_pair([&](int i, int ci, int j, int cj) { out.emplace_back(i, ci, j, cj); });
    return out;
}

}  // namespace

TEST(KnotLinks, CyclicForOpenAndClosedComponents) {
    build_counts({{3, true}, {2, false}});
    // An open component is linked in a ring too: beads 3 and 4 are each other's neighbour on both
    // sides. Code that walks the links must therefore ask the closed flag, not the links, where an
    // open chain ends.
    const int prev[] = {2, 0, 1, 4, 3};
    const int next[] = {1, 2, 0, 4, 3};
    for (int b = 0; b < 5; b++) {
        EXPECT_EQ(knot.prev_bead[b], prev[b]) << b;
        EXPECT_EQ(knot.next_bead[b], next[b]) << b;
    }
    EXPECT_EQ(params.nbeads, 5);
    EXPECT_EQ(params.ncomps, 2);
}

TEST(KnotIterators, SegmentsAndBeads) {
    build_counts({{3, true}, {3, false}});
    std::vector<std::pair<int, int>> segs, ends, beads;
    for_each_segment([&](int b, int c) { segs.emplace_back(b, c); });
    // The end bead comes from the iterator because b + 1 is wrong for the closing segment: segment
    // 2 of the closed triangle ends at bead 0. The open chain 3, 4, 5 has two segments only, so
    // bead 5 starts none.
    for_each_segment_with_end([&](int b, int, int e, int) { ends.emplace_back(b, e); });
    for_each_bead([&](int b, int c) { beads.emplace_back(b, c); });
    EXPECT_EQ(segs, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}));
    EXPECT_EQ(ends, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}}));
    EXPECT_EQ(beads.size(), 6u);
    // The value of the last callback comes back.
    EXPECT_EQ(for_each_segment([](int b, int) { return b * 10; }), 40);
}

TEST(KnotIterators, SegmentPairOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, bool>> comps;
        PairList pairs;
    };
    // Segments that share a bead are never paired, and each pair appears once with the lower
    // segment first. In the pentagon, segment 0 touches 1 and 4, which leaves 2 and 3; segment 1
    // gets 3 and 4, segment 2 gets 4, five pairs in all.
    const Case cases[] = {
        {"closed triangle has none", {{3, true}}, {}},
        {"open two-bead chain has none", {{2, false}}, {}},
        {"closed square: opposite sides", {{4, true}}, {{0, 0, 2, 0}, {1, 0, 3, 0}}},
        {"open four beads: first and last segment", {{4, false}}, {{0, 0, 2, 0}}},
        {"closed pentagon: first segment with first+2..last-1",
         {{5, true}},
         {{0, 0, 2, 0}, {0, 0, 3, 0}, {1, 0, 3, 0}, {1, 0, 4, 0}, {2, 0, 4, 0}}},
        {"two components: inner pairs, then the later component",
         {{4, true}, {2, false}},
         {{0, 0, 2, 0}, {0, 0, 4, 1}, {1, 0, 3, 0}, {1, 0, 4, 1}, {2, 0, 4, 1}, {3, 0, 4, 1}}},
    };
    for (const Case& c : cases) {
        build_counts(c.comps);
        EXPECT_EQ(segment_pairs(), c.pairs) << c.what;
    }
}

// A stoppable walk visits the pairs of the full walk in its order, and ends before the row at
// which it is told to stop.
TEST(KnotIterators, StoppedPairWalkEndsBeforeTheRowAsked) {
    build_counts({{4, true}, {2, false}});
    const PairList all = segment_pairs();
    PairList seen;
    auto note = [&](int i, int ci, int j, int cj) { seen.emplace_back(i, ci, j, cj); };
    // True means the walk ran to its end; a walk that was told to stop returns false.
    EXPECT_TRUE(for_each_segment_pair_while(note, [] { return true; }));
    EXPECT_EQ(seen, all);
    seen.clear();
    int rows = 0;
    // The condition is asked once before each row, a row being the pairs that share a first
    // segment. It holds for rows 0 and 1 and fails on the third question, so nothing of row 2 is
    // visited.
    EXPECT_FALSE(for_each_segment_pair_while(note, [&] { return ++rows <= 2; }));
    PairList first_two_rows;
    for (const auto& p : all)
        if (std::get<0>(p) < 2) first_two_rows.push_back(p);
    EXPECT_EQ(seen, first_two_rows);
}

TEST(KnotIterators, IntercomponentAndLastComponentPairs) {
    // Segments are named by their starting bead: 0 to 2 in the triangle, 3 in the two-bead chain,
    // 5 and 6 in the last chain. Beads 4 and 7 end open chains and start no segment.
    build_counts({{3, true}, {2, false}, {3, false}});
    PairList inter, last;
    for_each_intercomponent_segment_pair([&](int i, int ci, int j, int cj) { inter.emplace_back(i, ci, j, cj); });
    EXPECT_TRUE(for_each_segment_pair_with_last_component_while(
        [&](int i, int ci, int j, int cj) { last.emplace_back(i, ci, j, cj); }, [] { return true; }));
    // The order goes by component pair, (0,1), (0,2), then (1,2), and only within such a pair by
    // segment. That is why segment 2 against 3 comes before segment 0 against 5.
    PairList want_inter = {{0, 0, 3, 1}, {1, 0, 3, 1}, {2, 0, 3, 1}, {0, 0, 5, 2}, {0, 0, 6, 2},
                           {1, 0, 5, 2}, {1, 0, 6, 2}, {2, 0, 5, 2}, {2, 0, 6, 2}, {3, 1, 5, 2}, {3, 1, 6, 2}};
    // Here the last component's segment comes first and forms the row, run against the segments of
    // the earlier components. Pairs within the last component, or between two earlier ones, do not
    // appear.
    PairList want_last = {{5, 2, 0, 0}, {5, 2, 1, 0}, {5, 2, 2, 0}, {5, 2, 3, 1},
                          {6, 2, 0, 0}, {6, 2, 1, 0}, {6, 2, 2, 0}, {6, 2, 3, 1}};
    EXPECT_EQ(inter, want_inter);
    EXPECT_EQ(last, want_last);
    // Stopped before the second row, each walk has taken only its first.
    PairList inter_first, last_first;
    // A row differs in length between the two walks: one pair for segment 0 against the single
    // segment of component 1, but four for segment 5 against segments 0 to 3.
    int rows = 0;
    EXPECT_FALSE(for_each_intercomponent_segment_pair_while(
        [&](int i, int ci, int j, int cj) { inter_first.emplace_back(i, ci, j, cj); }, [&] { return ++rows <= 1; }));
    rows = 0;
    EXPECT_FALSE(for_each_segment_pair_with_last_component_while(
        [&](int i, int ci, int j, int cj) { last_first.emplace_back(i, ci, j, cj); }, [&] { return ++rows <= 1; }));
    EXPECT_EQ(inter_first, PairList(want_inter.begin(), want_inter.begin() + 1));
    EXPECT_EQ(last_first, PairList(want_last.begin(), want_last.begin() + 4));
}

TEST(KnotIterators, BoxedPairsSkipSeparatedComponents) {
    // The first two chains cross at (0.5, 0, 0), while the third lies about 50 units away. Only
    // segments 0 and 2 may be reported; the far chain's segment 4 has to be skipped against both.
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}}, false},
                     {{{0.5, -1, 0}, {0.5, 1, 0}}, false},
                     {{{50, 0, 0}, {51, 0, 0}}, false}});
    PairList got;
    for_each_boxed_intercomponent_segment_pair([&](int i, int ci, int j, int cj) { got.emplace_back(i, ci, j, cj); });
    EXPECT_EQ(got, (PairList{{0, 0, 2, 1}}));
    // A single component has no partner, so the walk must report nothing, not even pairs within
    // the component.
    build_counts({{3, true}});
    got.clear();
    for_each_boxed_intercomponent_segment_pair([&](int i, int ci, int j, int cj) { got.emplace_back(i, ci, j, cj); });
    EXPECT_TRUE(got.empty());
}

TEST(KnotQueries, EndsSpecsAndWords) {
    build_counts({{3, true}, {4, false}});
    EXPECT_FALSE(is_open_end_bead(0));
    EXPECT_TRUE(is_open_end_bead(3));
    EXPECT_FALSE(is_open_end_bead(4));
    EXPECT_TRUE(is_open_end_bead(6));
    EXPECT_FALSE(all_components_closed());
    EXPECT_EQ(component_holding_bead(4), 1);
    // A number beyond the last bead gives 0, which is also the answer for a bead of component 0,
    // so the result cannot serve as a range check.
    EXPECT_EQ(component_holding_bead(99), 0);
    // The second argument is the fallback for a word that is not recognised, as the 7 for "x"
    // shows. With two components, "la" picks index 1 and "ntl" the one before it.
    EXPECT_EQ(component_index_from_word("la", 7), 1);
    EXPECT_EQ(component_index_from_word("ntl", 7), 0);
    EXPECT_EQ(component_index_from_word("x", 7), 7);
    struct Spec {
        const char* word;
        bool ok;
        int bead;
    };
    // The letter picks first, last or middle in either case, and the digit picks the component.
    // Component 1 holds beads 3 to 6, whose middle 4.5 is rounded down to 4. A missing component 2
    // gives false, but "Fx" and "zz" give true without setting a bead, so true alone does not mean
    // that one was found.
    const Spec specs[] = {{"F1", true, 3}, {"l1", true, 6}, {"M1", true, 4}, {"m0", true, 1},
                          {"F2", false, -5}, {"Fx", true, -5}, {"zz", true, -5}};
    for (const Spec& s : specs) {
        // The value -5 is no bead number, so finding it afterwards shows that the parser left the
        // output untouched.
        int b = -5;
        EXPECT_EQ(parse_component_bead_spec(&b, s.word), s.ok) << s.word;
        EXPECT_EQ(b, s.bead) << s.word;
    }
}

TEST(KnotAllocation, GrowingKeepsTheKnotAndItsRecords) {
    build_counts({{3, true}, {4, false}});
    std::strcpy(knot.component_table[1].name, "B");
    // The radius and the mass below differ from the defaults of 0.9 and 1.0, so records that were
    // reset instead of copied would be noticed.
    knot.component_table[1].cylinder_radius = 0.3;
    knot.bead_masses[5] = 2.5;
    // Asking for more than the present capacity forces the arrays to grow; a smaller request would
    // pass without testing the copy.
    ASSERT_TRUE(allocate_beads(knot.bead_capacity + 1000, 1));
    ASSERT_TRUE(allocate_components(knot.component_capacity + 100, 1));
    EXPECT_EQ(knot.bead_count, 7);
    EXPECT_EQ(knot.component_count, 2);
    EXPECT_STREQ(knot.component_table[1].name, "B");
    EXPECT_DOUBLE_EQ(knot.component_table[1].cylinder_radius, 0.3);
    EXPECT_DOUBLE_EQ(knot.bead_masses[5], 2.5);
    EXPECT_DOUBLE_EQ(knot.bead_positions[6].x, 6.0);
    EXPECT_EQ(knot.next_bead[6], 3);
    // Records never used take the defaults.
    const ComponentRecord& fresh = knot.component_table[knot.component_capacity + 1];
    EXPECT_DOUBLE_EQ(fresh.cylinder_radius, 0.9);
    EXPECT_EQ(fresh.ncur, 3);
    EXPECT_EQ(fresh.nseg, 12);
    EXPECT_TRUE(memo_entry_exists(".alloc"));
}

TEST(KnotAllocation, ImpossibleRequestsLeaveEverythingAsItWas) {
    build_counts({{3, true}});
    int cap = knot.bead_capacity, ccap = knot.component_capacity;
    // The address is kept to show that a refused request neither moves nor replaces the arrays, so
    // pointers into them stay usable.
    Vec3* arrays = knot.bead_positions;
    // Two billion still fits a 32-bit int, so the argument itself has not wrapped and the refusal
    // comes from the size asked for.
    EXPECT_FALSE(allocate_beads(2000000000, 1));
    EXPECT_FALSE(allocate_components(2000000000, 1));
    EXPECT_EQ(knot.bead_capacity, cap);
    EXPECT_EQ(knot.component_capacity, ccap);
    EXPECT_EQ(knot.bead_positions, arrays);
    EXPECT_EQ(knot.bead_count, 3);
    // Smaller or unusual requests change nothing.
    EXPECT_TRUE(allocate_beads(10, 1));
    EXPECT_TRUE(allocate_beads(-4, 1));
    // True means that the room is there, not that anything was allocated.
    EXPECT_TRUE(allocate_beads(50, 2));
    EXPECT_EQ(knot.bead_capacity, cap);
}

TEST(KnotAllocation, MemorySizeText) {
    struct Case {
        double bytes;
        const char* text;
    };
    // Sizes are decimal and shown to three significant digits. The unit is chosen before rounding,
    // so 999999 stays below a million and reads "1000 kilobytes", not "1.00 megabytes".
    const Case cases[] = {{5600000, "5.60 megabytes"}, {999999, "1000 kilobytes"}, {256256, "256 kilobytes"},
                          {12345678, "12.3 megabytes"}, {224000000, "224 megabytes"}};
    for (const Case& c : cases) {
        char text[64];
        format_memory_size(text, c.bytes);
        EXPECT_STREQ(text, c.text) << c.bytes;
    }
}

TEST(KnotRemoval, KeptComponentsCarryTheirRecordsAndBeads) {
    build_counts({{3, true}, {4, false}, {3, true}});
    const char* names[] = {"A", "B", "C"};
    for (int c = 0; c < 3; c++) {
        ComponentRecord& r = knot.component_table[c];
        std::strcpy(r.name, names[c]);
        r.attributes = static_cast<uint32_t>(c);
        r.twist = c * 10.0;
        r.ncur = 5 + c;
    }
    // Each velocity carries its bead's old number in y, so that it can be recognised after the
    // move.
    for (int b = 0; b < 10; b++) knot.bead_velocities[b] = Vec3{0, static_cast<double>(b), 0};
    // Dropping the first component makes both others shift: B moves from beads 3 to 6 down to 0 to
    // 3, and C from 7 to 9 down to 4 to 6.
    bool drop[] = {true, false, false};
    remove_components(drop);
    ASSERT_EQ(knot.component_count, 2);
    ASSERT_EQ(knot.bead_count, 7);
    EXPECT_STREQ(knot.component_table[0].name, "B");
    EXPECT_STREQ(knot.component_table[1].name, "C");
    EXPECT_EQ(knot.component_table[0].attributes, 1u);
    // C was index 2, so its twist is 2 * 10 and its ncur 5 + 2, now found at index 1.
    EXPECT_DOUBLE_EQ(knot.component_table[1].twist, 20.0);
    EXPECT_EQ(knot.component_table[1].ncur, 7);
    EXPECT_EQ(knot.component_table[0].closed, 0);
    EXPECT_EQ(knot.component_table[1].first_bead, 4);
    EXPECT_EQ(knot.component_table[1].last_bead, 6);
    EXPECT_DOUBLE_EQ(knot.bead_positions[0].x, 3.0);
    EXPECT_DOUBLE_EQ(knot.bead_velocities[0].y, 3.0);
    // The links are renumbered along with the beads: C is closed, so its first bead 4 is preceded
    // by its last, 6.
    EXPECT_EQ(knot.prev_bead[4], 6);
}

TEST(KnotChanged, CountsVelocitiesAndMasses) {
    build_counts({{4, true}});
    motion_written();
    knot.bead_velocities[1] = Vec3{1, 2, 3};
    knot.bead_forces[2] = Vec3{4, 5, 6};
    knot.bead_masses[3] = 7.0;
    params.zvareset = 1;
    params.dirty = params.locdirty = 0;
    knot_load_state.pending_iteration = 42;
    knot_load_state.masses_are_default = 0; // a file just supplied the masses
    // The pending iteration and the exemption for supplied masses serve one update only. This call
    // takes over 42 and keeps the mass of 7, while velocities and forces are zeroed.
    knot_changed();
    EXPECT_DOUBLE_EQ(knot.bead_velocities[1].y, 0.0);
    EXPECT_DOUBLE_EQ(knot.bead_forces[2].z, 0.0);
    EXPECT_DOUBLE_EQ(knot.bead_masses[3], 7.0);
    EXPECT_EQ(params.iteration, 42);
    EXPECT_EQ(params.dirty, 1);
    EXPECT_EQ(params.locdirty, 1);
    EXPECT_EQ(params.nbeads, 4);
    // The next update resets the masses and the iteration count.
    knot_changed();
    EXPECT_DOUBLE_EQ(knot.bead_masses[3], 1.0);
    EXPECT_EQ(params.iteration, 0);
}

namespace {
// Each listener adds its own letter, so the string records both the order of the calls and how
// often each was made.
std::string heard;
void first() { heard += "f"; }
void shape() { heard += "s"; }
void changed() { heard += "c"; }
void moved() { heard += "m"; }
}  // namespace

// The stages in their order, the shown shape only with graphics on; a listener that left hears
// nothing more, and a second join of the same function is heard once.
TEST(KnotChanged, AnnouncesItsStagesInOrderToWhoJoined) {
    build_counts({{3, true}});
    KnotEvents& e = knot_events;
    e.changed_first.join(first);
    e.changed_first.join(first);
    e.shape_shown.join(shape);
    e.changed.join(changed);
    e.components_moved.join(moved);
    int saved_graphics = graphics_enabled;
    graphics_enabled = 0;
    heard.clear();
    knot_changed();
    EXPECT_EQ(heard, "fcm");
    graphics_enabled = 1;
    heard.clear();
    knot_changed();
    EXPECT_EQ(heard, "fscm");
    graphics_enabled = saved_graphics;
    // The event lists outlive this test, so listeners left behind would be called by knot changes
    // in later tests. One leave is enough for the function that was joined twice.
    e.changed_first.leave(first);
    e.shape_shown.leave(shape);
    e.changed.leave(changed);
    e.components_moved.leave(moved);
    heard.clear();
    knot_changed();
    EXPECT_EQ(heard, "");
}

namespace {
void named_components(const std::vector<const char*>& names) {
    std::vector<std::pair<int, bool>> comps;
    // Components get 3, 4, 5 beads and so on, with even ones closed. The sizes and the radii 0.1,
    // 0.2, 0.3 differ, so the counts and settings left over tell which components survived.
    for (size_t i = 0; i < names.size(); i++) comps.emplace_back(3 + static_cast<int>(i), i % 2 == 0);
    build_counts(comps);
    for (size_t i = 0; i < names.size(); i++) {
        std::strcpy(knot.component_table[i].name, names[i]);
        knot.component_table[i].cylinder_radius = 0.1 * static_cast<double>(i + 1);
    }
}
std::string names_now() {
    std::string s;
    for (int c = 0; c < knot.component_count; c++) s += std::string(knot.component_table[c].name) + ";";
    return s;
}
}  // namespace

TEST(ComponentDeletion, SurvivorsKeepTheirNamesAndSettings) {
    struct Case {
        const char* what;
        void (*op)();
        const char* names;
        int beads;
    };
    // Of 3 + 4 + 5 = 12 beads, deleting A leaves 9 and deleting C leaves 7. The word "last"
    // overrides the index 0 passed with it. An index out of range, in delete or in keep, leaves
    // the whole knot alone.
    const Case cases[] = {
        {"delete 0", [] { delete_component(0, "0", 1); }, "B;C;", 9},
        {"delete last", [] { delete_component(0, "last", 1); }, "A;B;", 7},
        {"delete out of range", [] { delete_component(3, "3", 1); }, "A;B;C;", 12},
        {"keep 1", [] { keep_only_component(1, 1); }, "B;", 4},
        {"keep out of range", [] { keep_only_component(-1, 1); }, "A;B;C;", 12},
        {"delete selected", [] {
             knot.component_table[1].attributes = kComponentSelected;
             delete_selected_components(0);
         }, "A;C;", 8},
        {"delete unselected", [] {
             knot.component_table[1].attributes = kComponentSelected;
             delete_selected_components(1);
         }, "B;", 4},
    };
    for (const Case& c : cases) {
        // Each operation alters the knot, so every case starts from a new one.
        named_components({"A", "B", "C"});
        c.op();
        EXPECT_EQ(names_now(), c.names) << c.what;
        EXPECT_EQ(knot.bead_count, c.beads) << c.what;
        for (int k = 0; k < knot.component_count; k++) {
            // The expected radius follows from the surviving name, not the position, which catches
            // a name that moved without its settings.
            double want = knot.component_table[k].name[0] == 'A' ? 0.1 : knot.component_table[k].name[0] == 'B' ? 0.2 : 0.3;
            EXPECT_DOUBLE_EQ(knot.component_table[k].cylinder_radius, want) << c.what;
        }
    }
}

TEST(ComponentDeletion, DeleteAllEmptiesTheKnotAndClearsNames) {
    named_components({"A", "B"});
    delete_component(0, "all", 1);
    EXPECT_EQ(knot.bead_count, 0);
    EXPECT_EQ(knot.component_count, 0);
    // The record can still be read with a count of zero, and its cleared name cannot pass to a
    // component built there later.
    EXPECT_EQ(knot.component_table[0].name[0], '\0');
    EXPECT_EQ(params.ncomps, 0);
}

TEST(ConstructionRoom, RefusesOrGrowsAndKeepsTheKnot) {
    build_counts({{3, true}, {2, false}});
    EXPECT_EQ(reserve_for_construction(-1, 0, 0), 0);
    EXPECT_EQ(reserve_for_construction(0, -1, 0), 0);
    int cap = knot.bead_capacity;
    // A refusal must leave the capacity as it was, which the next line checks.
    EXPECT_EQ(reserve_for_construction(2 * cap, 1, 1), 0);
    EXPECT_EQ(knot.bead_capacity, cap);
    EXPECT_EQ(reserve_for_construction(cap, 1, 0), 1);
    // The new capacity is the 5 beads present, the cap beads asked for and 1022 to spare.
    // Components follow the same pattern below: 2 present, ccap asked for and 102 to spare.
    EXPECT_EQ(knot.bead_capacity, cap + 5 + 1022);
    int ccap = knot.component_capacity;
    EXPECT_EQ(reserve_for_construction(0, ccap, 1), 1);
    EXPECT_EQ(knot.component_capacity, ccap + 102 + 2);
    EXPECT_EQ(reserve_for_construction(0, 2 * knot.component_capacity, 1), 0);
    EXPECT_EQ(knot.bead_count, 5);
    EXPECT_EQ(knot.component_count, 2);
    EXPECT_DOUBLE_EQ(knot.bead_positions[4].x, 4.0);
    EXPECT_EQ(knot.next_bead[4], 3);
}
