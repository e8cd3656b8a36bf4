// Cyclic renumbering and end joining of components, in place in the bead arrays.
#include "model/component_order.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/parameters.h"
#include "model/knot_arrays.h"

// Reorders beads inside the knot arrays without changing their number. One operation rotates a
// component so that another bead comes first, chosen by an offset or by the extreme x; the other
// joins two open components at given end beads into one. Both rebuild the links after moving beads
// and then set the two dirty flags, and both leave the knot untouched when their arguments do not
// fit.
void shift_component_beads(int, int c, const char* option, int n) {
    if (c < 0 || c >= knot.component_count) return;
    const ComponentRecord& r = knot.component_table[c];
    int count = r.last_bead - r.first_bead + 1;
    if (count < 2) return;
    Vec3* p = knot.bead_positions + r.first_bead;
    int start = 0;
    if (option && (!std::strcmp(option, "maxx") || !std::strcmp(option, "minx"))) {
        // The second letter tells "maxx" from "minx"; on equal x the earlier bead stays chosen.
        bool largest = option[1] == 'a';
        for (int i = 1; i < count; i++)
            if (largest ? p[i].x > p[start].x : p[i].x < p[start].x) start = i;
    } else {
        // Brings any offset into 0 .. count - 1, negative ones included: with 5 beads, -1 gives 4,
        // so the last bead comes first.
        start = ((n % count) + count) % count;
    }
    std::rotate(p, p + start, p + count);
    rebuild_component_links(c);
    params.dirty = 1;
    params.locdirty = 1;
}

static int component_of(int bead) {
    for (int c = 0; c < knot.component_count; c++)
        if (bead >= knot.component_table[c].first_bead && bead <= knot.component_table[c].last_bead) return c;
    return -1;
}

// Both beads must be ends of two different open components, so a component cannot be closed onto
// itself here.
bool join_ends(int a, int b) {
    int ca = component_of(a), cb = component_of(b);
    if (ca < 0 || cb < 0 || ca == cb) return false;
    ComponentRecord ra = knot.component_table[ca], rb = knot.component_table[cb];
    if (ra.closed || rb.closed) return false;
    if (a != ra.first_bead && a != ra.last_bead) return false;
    if (b != rb.first_bead && b != rb.last_bead) return false;
    // The joined run: a's component ending at a, then b's component starting at b.
    std::vector<Vec3> run;
    // With beads 0-3 and 4-6, a = 0 and b = 6, the run becomes 3 2 1 0 6 5 4, which puts a and b
    // side by side.
    for (int i = ra.first_bead; i <= ra.last_bead; i++) run.push_back(knot.bead_positions[i]);
    if (a == ra.first_bead) std::reverse(run.begin(), run.end());
    size_t mid = run.size();
    for (int i = rb.first_bead; i <= rb.last_bead; i++) run.push_back(knot.bead_positions[i]);
    if (b == rb.last_bead) std::reverse(run.begin() + static_cast<long>(mid), run.end());

    // Rebuild the bead array: every other component in order, the joined one where the first of
    // the two stood.
    int lo = std::min(ca, cb), hi = std::max(ca, cb);
    std::vector<Vec3> beads;
    std::vector<ComponentRecord> records;
    for (int c = 0; c < knot.component_count; c++) {
        if (c == hi) continue;
        ComponentRecord r = knot.component_table[c];
        int first = static_cast<int>(beads.size());
        if (c == lo) {
            beads.insert(beads.end(), run.begin(), run.end());
            // The joined component takes a's record, name included, even when b's component stood
            // first.
            r = knot.component_table[ca];
            r.closed = 0;
        } else {
            for (int i = r.first_bead; i <= r.last_bead; i++) beads.push_back(knot.bead_positions[i]);
        }
        r.first_bead = first;
        r.last_bead = static_cast<int>(beads.size()) - 1;
        records.push_back(r);
    }
    // The new order was gathered in separate vectors because the old positions were still being
    // read. The bead total is unchanged, so it fits the array exactly.
    std::copy(beads.begin(), beads.end(), knot.bead_positions);
    std::copy(records.begin(), records.end(), knot.component_table);
    knot.component_count = static_cast<int>(records.size());
    // Links depend on the new ranges and count, so they are rebuilt after both are in place.
    rebuild_bead_links();
    params.dirty = 1;
    params.locdirty = 1;
    return true;
}
