// Owns the holder frame computation and the edits over the holder records (embed, check, swap);
// the records themselves belong to the knot model.
#include "tangles/holder_frames.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "core/output.h"
#include "core/parameters.h"
#include "core/vec.h"
#include "dynamics/bead_deletion.h"
#include "model/knot_arrays.h"

// The frame of four ends b0 NE, b1 NW, b2 SW, b3 SE: centre the mean of the four, a and c the unit
// offsets of b0 and b1, w = a x c (c x a for a left-handed holder), v = unit(a + c) midway between
// b0 and b1, u = v x w (w x v when left-handed). For a square seen from +z this is u east, v north,
// w toward the viewer; reverse 1 mirrors it so a placed tangle comes out mirrored.
int compute_tangle_holder(TangleHolder& h) {
    for (int j = 0; j < 4; j++) {
        int b = h.beads[j];
        if (b < 0 || b >= knot.bead_count) {
            print_format("bad bead number (bead [%d] = %d)\n", j, b);
            tangle_holder_count = 0;
            return 0;
        }
        int comp = component_of_bead(b);
        const ComponentRecord& r = knot.component_table[comp];
        if (r.closed || (b != r.first_bead && b != r.last_bead)) {
            std::printf("comp = %d, first = %d, last = %d, thp->bead [%d] = %d\n", comp, r.first_bead, r.last_bead, j,
                        b);
            std::fflush(stdout);
            report_message("!all beads must be at the end point of an open component");
            return 0;
        }
    }
    const Vec3* p[4];
    for (int j = 0; j < 4; j++) p[j] = &knot.bead_positions[h.beads[j]];
    Vec3 centre{0, 0, 0};
    for (int j = 0; j < 4; j++) add_vector(&centre, &centre, p[j]);
    mult_vector(&centre, &centre, 0.25);
    Vec3 a, c, w, v, u, s;
    subtract_vectors(&a, p[0], &centre);
    subtract_vectors(&c, p[1], &centre);
    h.radius = (vector_length(&a) + vector_length(&c)) / 2;
    normalize_vector(&a, &a);
    normalize_vector(&c, &c);
    if (h.reverse) cross_product(&w, &c, &a);
    else cross_product(&w, &a, &c);
    normalize_vector(&w, &w);
    add_vector(&s, &a, &c);
    normalize_vector(&v, &s);
    if (h.reverse) cross_product(&u, &w, &v);
    else cross_product(&u, &v, &w);
    h.centre = centre;
    h.u = u;
    h.v = v;
    h.w = w;
    h.computed = 1;
    params.dirty = 1;
    return 1;
}

void update_holder_frames(int all) {
    for (int i = 0; i < tangle_holder_count; i++) {
        if (!all && tangle_holders[i].computed) continue;
        if (!compute_tangle_holder(tangle_holders[i])) return;
    }
}

// The corner directions of the square, NE, NW, SW, SE, in units of the holder's u and v.
static const double kCorners[4][2] = {{0.7071067811865476, 0.7071067811865475},
                                      {-0.7071067811865475, 0.7071067811865476},
                                      {-0.7071067811865477, -0.7071067811865475},
                                      {0.7071067811865474, -0.7071067811865477}};

void embed_tangle_holders(double r) {
    for (int i = 0; i < tangle_holder_count; i++) {
        TangleHolder& h = tangle_holders[i];
        double R = h.radius;
        if (r > 0) R = h.radius = r;
        for (int j = 0; j < 4; j++) {
            int b = h.beads[j];
            if (b < 0 || b >= knot.bead_count) continue; // never write past the bead arrays
            Vec3 p = h.centre, du, dv;
            mult_vector(&du, &h.u, R * kCorners[j][0]);
            mult_vector(&dv, &h.v, R * kCorners[j][1]);
            add_vector(&p, &p, &du);
            add_vector(&p, &p, &dv);
            knot.bead_positions[b] = p;
        }
    }
    params.dirty = 1;
}

// Two holders overlap when the distance of their centres less 1.02 is below either radius (the
// test is one-sided per holder, so radii are not added).
void check_tangle_holders() {
    for (int i = 0; i < tangle_holder_count; i++)
        for (int j = i + 1; j < tangle_holder_count; j++) {
            double d = vector_distance(&tangle_holders[i].centre, &tangle_holders[j].centre) - 1.02;
            if (d < tangle_holders[i].radius || d < tangle_holders[j].radius) {
                report_format("!tangle holders %d and %d overlap", i, j);
                return;
            }
        }
    print_text("tangle holders check out\n");
}

bool valid_holder_index(int i) {
    if (i >= 0 && i < tangle_holder_count) return true;
    report_formatted_int("!no tangle holder with index of %d", i);
    return false;
}

void swap_tangle_holders(int i, int j) {
    if (!valid_holder_index(i) || !valid_holder_index(j)) return;
    if (i == j) return;
    params.dirty = 1;
    print_format("swapping %d and %d\n", i, j);
    std::swap(tangle_holders[i], tangle_holders[j]);
}

int holder_of_bead(int bead) {
    for (int i = 0; i < tangle_holder_count; i++)
        for (int b : tangle_holders[i].beads)
            if (b == bead) return i;
    return -1;
}
