// Spatial transformations that other modules call. Bead positions change; links and counts do not.
#include "model/transform.h"

#include <cmath>
#include <cstring>

#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "invariants/geometry.h"
#include "model/knot_arrays.h"

// Edits in this file end here, directly or through translate_all_beads, so both flags go up once
// the beads have their new positions.
static void moved() {
    params.dirty = 1;
    params.locdirty = 1;
}

void translate_all_beads(double dx, double dy, double dz) {
    for (int i = 0; i < knot.bead_count; i++) add_to_vector(&knot.bead_positions[i], dx, dy, dz);
    moved();
}

// The corners handed back are the old box shifted by -c, not measured again. With no beads or an
// unknown option they are left unwritten and nothing moves.
void centre_knot_by_option(const char* option, Vec3* max_out, Vec3* min_out) {
    if (knot.bead_count < 1) return;
    Vec3 hi, lo, c;
    bounding_box(&hi, &lo);
    if (!option || !*option) {
        c = {(hi.x + lo.x) / 2, (hi.y + lo.y) / 2, (hi.z + lo.z) / 2};
    } else if (!std::strcmp(option, "mass")) {
        knot_extents(nullptr, nullptr, &c, nullptr);
    } else {
        report_formatted_string("!unknown option `%s'", option);
        return;
    }
    translate_all_beads(-c.x, -c.y, -c.z);
    if (max_out) *max_out = {hi.x - c.x, hi.y - c.y, hi.z - c.z};
    if (min_out) *min_out = {lo.x - c.x, lo.y - c.y, lo.z - c.z};
}

void centre_knot() { centre_knot_by_option(""); }

// Centring first makes the box symmetric about the origin, so its high corner holds the
// half-extents. A longest side from 2 to 6 gives half = 2; with flag 0 the factor is 1.5 / 2 =
// 0.75 and that side ends as -1.5 to 1.5.
void scale_to_fit(int flag, double size) {
    if (flag == 0) size = 1.5;
    if (knot.bead_count < 1) return;
    Vec3 hi, lo;
    centre_knot_by_option("", &hi, &lo);
    double half = std::fmax(hi.x, std::fmax(hi.y, hi.z));
    // Beads that all coincide give half = 0 and no usable factor; the knot then stays centred but
    // unscaled.
    if (!(half > 0)) return;
    double s = size / half;
    for (int i = 0; i < knot.bead_count; i++) mult_vector(&knot.bead_positions[i], &knot.bead_positions[i], s);
    moved();
}

// With mode "to", point is where the component's first bead lands; with any other mode, or null,
// it is the displacement itself.
void translate_component_range(const char* mode, int c, const Vec3& point) {
    if (c < 0 || c >= knot.component_count) return;
    const ComponentRecord& r = knot.component_table[c];
    if (r.last_bead < r.first_bead) return;
    Vec3 d = point;
    if (mode && !std::strcmp(mode, "to")) subtract_vectors(&d, &point, &knot.bead_positions[r.first_bead]);
    for (int i = r.first_bead; i <= r.last_bead; i++) add_vector(&knot.bead_positions[i], &knot.bead_positions[i], &d);
    moved();
}

// One shift, taken from bead 0, serves the whole knot, so another bead lands on the lattice only
// if its offset from bead 0 is integral.
void translate_to_cubic_lattice() {
    if (knot.bead_count < 1) return;
    const Vec3& p = knot.bead_positions[0];
    Vec3 d = {round_to_int(p.x) - p.x, round_to_int(p.y) - p.y, round_to_int(p.z) - p.z};
    if (d.x == 0 && d.y == 0 && d.z == 0) return;
    translate_all_beads(d.x, d.y, d.z);
    if (params.verbose >= 2) print_format("translated by (%f, %f, %f) to cubic lattice\n", d.x, d.y, d.z);
}

// Each letter negates one coordinate: one or three letters give a mirror image, while two, as in
// "xy", amount to a half turn and keep the handedness.
void reflect_knot(const char* option) {
    if (!option) return;
    if (!std::strcmp(option, "r")) {
        // p - 2 (p.n) n for a uniformly random unit normal n.
        Vec3 n;
        double len2;
        // Draws outside the unit ball are rejected because the cube's corners would favour
        // diagonal directions; a zero vector has no direction to normalize.
        do {
            n = {2 * rand_uniform() - 1, 2 * rand_uniform() - 1, 2 * rand_uniform() - 1};
            len2 = vector_length_squared(&n);
        } while (len2 > 1 || len2 == 0);
        normalize_vector(&n, &n);
        for (int i = 0; i < knot.bead_count; i++) {
            Vec3& p = knot.bead_positions[i];
            double t = 2 * dot_product(&p, &n);
            p = {p.x - t * n.x, p.y - t * n.y, p.z - t * n.z};
        }
        moved();
        return;
    }
    bool fx = std::strchr(option, 'x'), fy = std::strchr(option, 'y'), fz = std::strchr(option, 'z');
    for (int i = 0; i < knot.bead_count; i++) {
        Vec3& p = knot.bead_positions[i];
        if (fx) p.x = -p.x;
        if (fy) p.y = -p.y;
        if (fz) p.z = -p.z;
    }
    moved();
}
