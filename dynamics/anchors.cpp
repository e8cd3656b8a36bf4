// Anchors: a rest point per bead that the anchor springs pull it back to. Owns the anchor array
// and the anchor command.
#include <cstdlib>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "dynamics/forces.h"
#include "model/knot_arrays.h"
#include "model/draw_mode.h"

Vec3* anchor_points = nullptr;
int anchor_capacity = 0;
int anchors_set = 0;

// Set when the array is the saved positions lent after a failed allocation (never freed here).
static bool anchors_borrowed = false;

void init_anchors() {
    if (knot.bead_count <= anchor_capacity) return;
    if (params.verbose) print_text("initializing anchors...\n");
    if (!anchors_borrowed) std::free(anchor_points);
    anchor_points = static_cast<Vec3*>(std::calloc(static_cast<size_t>(knot.bead_count), sizeof(Vec3)));
    anchors_borrowed = false;
    if (!anchor_points) {
        report_message("!can't get memory for anchors (this is bad!)");
        anchor_points = knot.saved_bead_positions;
        anchors_borrowed = true;
    }
    anchor_capacity = knot.bead_count;
}

void set_anchors() {
    init_anchors();
    for (int b = 0; b < knot.bead_count; b++) anchor_points[b] = knot.bead_positions[b];
    anchors_set = 1;
}

// Each bead is pulled to its anchor by the spring law, times ancmag.
void do_anchor_forces() {
    motion_written();
    init_anchors();
    if (!anchors_set && params.ancauto) set_anchors();
    Vec3 f;
    for (int b = 0; b < knot.bead_count; b++) {
        mechforce_vector(knot.bead_positions[b], anchor_points[b], f);
        f = Vec3{f.x * params.ancmag, f.y * params.ancmag, f.z * params.ancmag};
        Vec3& F = knot.bead_forces[b];
        F.x += f.x;
        F.y += f.y;
        F.z += f.z;
        last_term_force = f;
    }
}

// anchor [beads [start [end [step]]]]: the beads start, start+step, ... below end take their
// current positions as anchors; with no numbers, or no argument at all, every bead does.
static int anchor_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    init_anchors();
    anchors_set = 1;
    if (params.anchor && (knot_drawing_mode & 0x4000)) params.dirty = 1;
    if (params.verbose) print_text("setting anchors...\n");
    int first = 0, end = knot.bead_count, step = 1;
    if (argc >= 1) {
        if (!match_abbrev(argv[1], "beads")) return 1;
        if (argc >= 2) {
            first = ints[1] < 0 ? 0 : ints[1];
            end = ints[2] < knot.bead_count ? ints[2] : knot.bead_count;
            step = ints[3] < 1 ? 1 : ints[3];
        }
    }
    for (int b = first; b < end; b += step) anchor_points[b] = knot.bead_positions[b];
    return 1;
}

void register_anchor_commands() { register_command("anchor", anchor_command, kOpenInClosedWorld); }
