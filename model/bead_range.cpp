// Owns the one bead walk of the scripting bindings; it reads the knot and never changes it.
#include "model/bead_range.h"

#include "core/output.h"
#include "model/knot_arrays.h"

static struct {
    bool active = false;
    int bead = 0;
    int last = 0;
    int step = 1;
} walk;

// Position k (1..n from the first bead, -1..-n from the last) as a bead index of component c.
static bool bead_at_position(int c, int k, int* bead) {
    const ComponentRecord& r = knot.component_table[c];
    const int n = r.last_bead - r.first_bead + 1;
    if (k == 0 || k > n || k < -n) {
        report_format("!bad index of %d, must be in [1, %d] or [-1, %d]", k, n, -n);
        return false;
    }
    *bead = k > 0 ? r.first_bead + k - 1 : r.last_bead + k + 1;
    return true;
}

int resolve_bead_range(int c, int from, int to) {
    if (c < 0 || c >= knot.component_count) {
        walk.active = false;
        report_formatted_int("!no component with index %d", c);
        return 0;
    }
    int first = 0, last = 0;
    if (!bead_at_position(c, from, &first) || !bead_at_position(c, to, &last)) return 0;
    walk.active = true;
    walk.bead = first;
    walk.last = last;
    walk.step = first <= last ? 1 : -1;
    return 1;
}

int next_iterated_bead_position(Vec3* out) {
    if (!walk.active) return 0;
    // The knot may have changed since the walk began: a bead that is gone ends it.
    if (walk.bead < 0 || walk.bead >= knot.bead_count) {
        walk.active = false;
        return 0;
    }
    *out = knot.bead_positions[walk.bead];
    if (walk.bead == walk.last) walk.active = false;
    walk.bead += walk.step;
    return 1;
}
