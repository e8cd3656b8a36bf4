// Owns the bead and component arrays of the current knot.
#include "model/knot_arrays.h"

#include <cstdlib>
#include <cstring>

#include "core/parameters.h"

KnotArrays knot;

bool allocate_beads(int n, int argc1) {
    if (n < 0) return false;
    size_t slots = static_cast<size_t>(n) + 5;
    auto grow = [&](auto*& p) {
        using T = std::remove_reference_t<decltype(*p)>;
        T* q = static_cast<T*>(std::calloc(slots, sizeof(T)));
        if (!q) return false;
        if (p) {
            size_t keep = static_cast<size_t>(knot.bead_count < n ? knot.bead_count : n);
            std::memcpy(q, p, keep * sizeof(T));
            std::free(p);
        }
        p = q;
        return true;
    };
    bool ok = grow(knot.bead_positions) && grow(knot.bead_velocities) && grow(knot.bead_forces) &&
              grow(knot.saved_bead_positions) && grow(knot.prev_bead) && grow(knot.next_bead) &&
              grow(knot.bead_masses);
    if (!ok) return false;
    knot.bead_capacity = n;
    return true;
}

bool allocate_components(int n, int argc1) {
    if (n < 0) return false;
    size_t slots = static_cast<size_t>(n) + 4;
    auto* q = static_cast<ComponentRecord*>(std::calloc(slots, sizeof(ComponentRecord)));
    if (!q) return false;
    for (size_t i = 0; i < slots; i++) {
        q[i].cylinder_radius = 0.9;
        q[i].ncur = 3;
        q[i].nseg = 12;
    }
    if (knot.component_table) {
        size_t keep = static_cast<size_t>(knot.component_count < n ? knot.component_count : n);
        std::memcpy(q, knot.component_table, keep * sizeof(ComponentRecord));
        std::free(knot.component_table);
    }
    knot.component_table = q;
    knot.component_capacity = n + 2;
    return true;
}

void rebuild_component_links(int c) {
    ComponentRecord& r = knot.component_table[c];
    for (int b = r.first_bead; b <= r.last_bead; b++) {
        knot.prev_bead[b] = b - 1;
        knot.next_bead[b] = b + 1;
    }
    knot.prev_bead[r.first_bead] = r.last_bead;
    knot.next_bead[r.last_bead] = r.first_bead;
}

void rebuild_bead_links() {
    for (int c = 0; c < knot.component_count; c++) rebuild_component_links(c);
    params.nbeads = knot.bead_count;
    params.ncomps = knot.component_count;
}

void knot_changed() {
    params.locdirty = 1;
    params.dirty = 1;
    params.ncomps = knot.component_count;
    params.nbeads = knot.bead_count;
}
