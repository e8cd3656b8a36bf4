// Iterators over the beads, segments and pairs of segments of the current knot, in the one order
// every measure, energy and drawing loop relies on. Included by model/knot_arrays.h.
// Callbacks are called directly (templates, no lists built); they must not change the knot.
// An iterator whose callback returns a value returns that of the last call (a default value
// when there was none).
#pragma once
#include <vector>

#include "model/knot_arrays.h"

namespace knot_iteration {
template <class R>
struct LastResult {
    R value{};
    template <class F, class... A>
    void call(F& f, A... a) { value = f(a...); }
    R result() { return value; }
};
template <>
struct LastResult<void> {
    template <class F, class... A>
    void call(F& f, A... a) { f(a...); }
    void result() {}
};
}  // namespace knot_iteration

// The bead that starts the last segment of component c: last (closed) or prev[last] (open).
inline int segment_end(int c) {
    const ComponentRecord& r = knot.component_table[c];
    return r.closed ? r.last_bead : knot.prev_bead[r.last_bead];
}

// fn(b, c) for every bead b of every component c, in order.
template <class Fn>
auto for_each_bead(Fn&& fn) {
    knot_iteration::LastResult<decltype(fn(0, 0))> last;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        for (int b = r.first_bead; b <= r.last_bead; b++) last.call(fn, b, c);
    }
    return last.result();
}

// fn(b, c) for every segment b of every component c: first..last closed, first..last-1 open.
template <class Fn>
auto for_each_segment(Fn&& fn) {
    knot_iteration::LastResult<decltype(fn(0, 0))> last;
    for (int c = 0; c < knot.component_count; c++) {
        int e = segment_end(c);
        for (int b = knot.component_table[c].first_bead; b <= e; b++) last.call(fn, b, c);
    }
    return last.result();
}

// fn(b, c, next[b], c) for the same segments, with the bead that ends each.
template <class Fn>
auto for_each_segment_with_end(Fn&& fn) {
    knot_iteration::LastResult<decltype(fn(0, 0, 0, 0))> last;
    for (int c = 0; c < knot.component_count; c++) {
        int e = segment_end(c);
        for (int b = knot.component_table[c].first_bead; b <= e; b++) last.call(fn, b, c, knot.next_bead[b], c);
    }
    return last.result();
}

namespace knot_iteration {
// The pair walk; go_on() is asked before each segment i's pairs, and false ends the walk.
template <class R, class Fn, class Go>
bool walk_segment_pairs(LastResult<R>& last, Fn& fn, Go& go_on) {
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        const int e = segment_end(c);
        const bool inner = r.last_bead - r.first_bead >= 3;
        for (int i = r.first_bead; i <= e; i++) {
            if (!go_on()) return false;
            if (inner) {
                int j0 = knot.next_bead[knot.next_bead[i]];
                int e2 = knot.prev_bead[i] == e ? knot.prev_bead[e] : e;
                if (j0 > i)
                    for (int j = j0; j <= e2; j++) last.call(fn, i, c, j, c);
            }
            for (int c2 = c + 1; c2 < knot.component_count; c2++) {
                int e3 = segment_end(c2);
                for (int j = knot.component_table[c2].first_bead; j <= e3; j++) last.call(fn, i, c, j, c2);
            }
        }
    }
    return true;
}
}  // namespace knot_iteration

// fn(i, ci, j, cj) for every pair of non-adjacent segments. For each component c in order and
// each of its segments i: first the pairs inside c (only when c has at least four beads),
// j = next[next[i]] .. e2 where e2 is the end segment, or the one before it when i is the first
// segment of a closed component (its predecessor is the closing segment); nothing when
// next[next[i]] <= i. Then every segment j of each later component. So i < j within a
// component and adjacent segments are never paired.
template <class Fn>
auto for_each_segment_pair(Fn&& fn) {
    knot_iteration::LastResult<decltype(fn(0, 0, 0, 0))> last;
    auto always = [] { return true; };
    knot_iteration::walk_segment_pairs(last, fn, always);
    return last.result();
}

// The same walk for a loop that may be stopped: go_on() is asked before each segment's pairs
// (once a row, so it may read a clock); false there ends the walk, and the result is false.
template <class Fn, class Go>
bool for_each_segment_pair_while(Fn&& fn, Go&& go_on) {
    knot_iteration::LastResult<void> last;
    return knot_iteration::walk_segment_pairs(last, fn, go_on);
}

namespace knot_iteration {
// The walk between components; go_on() is asked before each segment i's pairs with one later
// component, and false ends the walk.
template <class R, class Fn, class Go>
bool walk_intercomponent_pairs(LastResult<R>& last, Fn& fn, Go& go_on) {
    for (int c = 0; c < knot.component_count; c++) {
        const int e = segment_end(c);
        for (int c2 = c + 1; c2 < knot.component_count; c2++) {
            const int e2 = segment_end(c2);
            for (int i = knot.component_table[c].first_bead; i <= e; i++) {
                if (!go_on()) return false;
                for (int j = knot.component_table[c2].first_bead; j <= e2; j++) last.call(fn, i, c, j, c2);
            }
        }
    }
    return true;
}
}  // namespace knot_iteration

// fn(i, ci, j, cj) for ci < cj: every segment i of ci with every segment j of cj; the order is
// ci, then cj, then i, then j.
template <class Fn>
auto for_each_intercomponent_segment_pair(Fn&& fn) {
    knot_iteration::LastResult<decltype(fn(0, 0, 0, 0))> last;
    auto always = [] { return true; };
    knot_iteration::walk_intercomponent_pairs(last, fn, always);
    return last.result();
}

// The same walk for a loop that may be stopped, as for_each_segment_pair_while.
template <class Fn, class Go>
bool for_each_intercomponent_segment_pair_while(Fn&& fn, Go&& go_on) {
    knot_iteration::LastResult<void> last;
    return knot_iteration::walk_intercomponent_pairs(last, fn, go_on);
}

// The bounding boxes of all components, taken once before a boxed pair walk.
struct ComponentBoxes {
    std::vector<Vec3> lo, hi;
    bool overlap(int a, int b) const; // touching boxes overlap (tolerance 1e-5)
};
void compute_component_boxes(ComponentBoxes& boxes);

// As for_each_intercomponent_segment_pair, but only for component pairs whose bounding boxes
// overlap; nothing with fewer than two components.
template <class Fn>
auto for_each_boxed_intercomponent_segment_pair(Fn&& fn) {
    knot_iteration::LastResult<decltype(fn(0, 0, 0, 0))> last;
    if (knot.component_count < 2) return last.result();
    ComponentBoxes boxes;
    compute_component_boxes(boxes);
    for (int c = 0; c < knot.component_count; c++) {
        const int e = segment_end(c);
        for (int c2 = c + 1; c2 < knot.component_count; c2++) {
            if (!boxes.overlap(c, c2)) continue;
            const int e2 = segment_end(c2);
            for (int i = knot.component_table[c].first_bead; i <= e; i++)
                for (int j = knot.component_table[c2].first_bead; j <= e2; j++) last.call(fn, i, c, j, c2);
        }
    }
    return last.result();
}

// fn(i, L, j, c): every segment i of the last component L with every segment j of each other
// component c = 0..L-1 (i outermost, then c, then j); nothing with fewer than two components.
// go_on() is asked before each segment i's pairs; false there ends the walk, and the result is false.
template <class Fn, class Go>
bool for_each_segment_pair_with_last_component_while(Fn&& fn, Go&& go_on) {
    knot_iteration::LastResult<void> last;
    const int L = knot.component_count - 1;
    if (L < 1) return true;
    const int e = segment_end(L);
    for (int i = knot.component_table[L].first_bead; i <= e; i++) {
        if (!go_on()) return false;
        for (int c = 0; c < L; c++) {
            const int e2 = segment_end(c);
            for (int j = knot.component_table[c].first_bead; j <= e2; j++) last.call(fn, i, L, j, c);
        }
    }
    return true;
}
