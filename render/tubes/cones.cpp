// Arrows for forces, normals and markers (shaft and head through the polygon hooks), the graphics
// panic, and the bssdl command that writes the beads and sticks as scene description instances.
#include "render/tubes/cones.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/command.h"
#include "core/files.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "dynamics/relax.h"
#include "model/knot_arrays.h"
#include "render/scene/draw_hooks.h"
#include "mesh/ring_tables.h"

// Emits arrows as polygons through the draw hooks and writes the knot's beads and sticks as text
// instances. An arrow is built from a ring of directions around its axis, with one shaft quad and
// one head triangle per ring step, and scaled_sum places each point. The bssdl command chooses the
// file names and write_bead_stick_sdl writes the bead file and then the stick file, giving up at
// the first failure. graphics_panic stands apart and only switches off drawing and relaxation.
static Vec3 scaled_sum(const Vec3& a, const Vec3& d, double k) { return {a.x + k * d.x, a.y + k * d.y, a.z + k * d.z}; }

void draw_cone_segment(const Vec3* P, const Vec3* A, double t, double r, double h, double l, double b) {
    if (!graphics_enabled) return;
    double len = vector_length(A);
    // An axis of zero length has no direction, and the division below would fail.
    if (len == 0) return;
    // Has to come before the ring tables and the segment count are used.
    update_thing_for_ncur_nseg();
    double s = params.ascale;
    Vec3 u;
    mult_vector(&u, A, 1.0 / len);
    Vec3 E = scaled_sum(*P, *A, t);
    // E is the shaft's end, H the centre of the head's base and T the tip. With l = 3, b = 1 and s
    // = 1 the base lies 1 before E and the tip 2 beyond it, so b slides the head back without
    // changing its length.
    Vec3 H = scaled_sum(E, u, -b * s), T = scaled_sum(E, u, (l - b) * s);
    Vec3 perp, n1, n2, c;
    perpendicular_vector(&perp, A);
    n1 = perp;
    normalize_vector(&n1, &perp);
    // A is not a unit vector, so the product needs normalising before it can serve as the second
    // ring axis.
    cross_product(&c, &n1, A);
    n2 = c;
    normalize_vector(&n2, &c);
    int n = params.nsegments;
    for (int i = 0; i < n; i++) {
        Vec3 d0 = {n2.x * ring_cos[i] + n1.x * ring_sin[i], n2.y * ring_cos[i] + n1.y * ring_sin[i],
                   n2.z * ring_cos[i] + n1.z * ring_sin[i]};
        // The index reaches n on the last facet, so the tables must hold n + 1 entries, the last
        // one closing the ring.
        Vec3 d1 = {n2.x * ring_cos[i + 1] + n1.x * ring_sin[i + 1], n2.y * ring_cos[i + 1] + n1.y * ring_sin[i + 1],
                   n2.z * ring_cos[i + 1] + n1.z * ring_sin[i + 1]};
        Vec3 u0 = d0, u1 = d1;
        normalize_vector(&u0, &d0);
        normalize_vector(&u1, &d1);
        Vec3 p0 = scaled_sum(*P, d0, r * s), p1 = scaled_sum(*P, d1, r * s);
        Vec3 e0 = scaled_sum(E, d0, r * s), e1 = scaled_sum(E, d1, r * s);
        // The shaft is smooth-shaded.
        draw_hooks.begin_polygon();
        draw_hooks.normal(&u0.x);
        draw_hooks.vertex(&p0.x);
        draw_hooks.normal(&u1.x);
        draw_hooks.vertex(&p1.x);
        // No new normal is sent for e1: it lies on the same edge as p1 and keeps u1, while e0
        // needs u0 again.
        draw_hooks.vertex(&e1.x);
        draw_hooks.normal(&u0.x);
        draw_hooks.vertex(&e0.x);
        draw_hooks.end_polygon();
        // The head is flat-shaded, one normal per facet.
        Vec3 b0 = scaled_sum(H, d0, h * s), b1 = scaled_sum(H, d1, h * s);
        Vec3 edge, up, nn, facet;
        // The ring turns right-handed about A, so edge cross up points out of the cone; swapping
        // the operands would turn the facet's lighting inward.
        subtract_vectors(&edge, &b1, &b0);
        subtract_vectors(&up, &T, &b0);
        cross_product(&nn, &edge, &up);
        facet = nn;
        normalize_vector(&facet, &nn);
        draw_hooks.begin_polygon();
        draw_hooks.normal(&facet.x);
        draw_hooks.vertex(&b0.x);
        draw_hooks.vertex(&b1.x);
        draw_hooks.vertex(&T.x);
        draw_hooks.end_polygon();
    }
}

void graphics_panic() {
    // Relaxation is stopped along with drawing.
    params.Drawing = 0;
    relaxation_running = 0;
    report_message("Graphics PANIC!  Setting parameter `Draw' to `off'.");
}

// Each file is written whole before the next is opened, so a failure leaves no partial file.
int write_bead_stick_sdl(const char* bead_name, const char* stick_name) {
    if (knot.bead_count < 1) {
        report_message("!Nothing to output.");
        return 0;
    }
    // Both refusals come before any file is opened, since opening with "w" would empty earlier
    // output.
    if (refuse_out_of_range_knot()) return 0;
    std::string beads = std::string(bead_name) + "-b.sdl", sticks = std::string(stick_name) + "-s.sdl";
    FILE* f = nullptr;
    if (!open_file_on_search_path(beads.c_str(), "w", &f) || !f) return 0;
    double size = 2 * params.bradius;
    for (int i = 0; i < knot.bead_count; i++) {
        const Vec3& p = knot.bead_positions[i];
        std::fprintf(f, "{\n   trn (%f, %f, %f);\n   scale (%f, %f, %f);\n   inst QXbead ();\n}\n", p.x, p.y, p.z, size,
                     size, size);
    }
    // Buffered text may fail to reach the disk only at closing, so a failed close counts as a
    // failed write and the stick file is not begun.
    if (!close_file(f)) return 0;
    print_formatted_string("Bead data written to file `%s'.\n", beads.c_str());
    f = nullptr;
    if (!open_file_on_search_path(sticks.c_str(), "w", &f) || !f) return 0;
    double width = 2 * params.cyl_rad;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        // Each stick starts at bead j and runs to its next bead. A closed component of beads 0 to
        // 4 gives five sticks, the last leaving bead 4; an open one stops at bead 3 and gives
        // four.
        int last = r.closed ? r.last_bead : knot.prev_bead[r.last_bead];
        // A lone open bead has no stick, and the predecessor read above is not used for it.
        if (!r.closed && r.first_bead == r.last_bead) continue;
        for (int j = r.first_bead; j <= last; j++) {
            const Vec3& a = knot.bead_positions[j];
            const Vec3& b = knot.bead_positions[knot.next_bead[j]];
            Vec3 m, d;
            midpoint(&m, &a, &b);
            subtract_vectors(&d, &b, &a);
            double length, theta, phi;
            cartesian_to_spherical(&d, &length, &theta, &phi);
            // The instance sits at the stick's midpoint, with its full length on the third scale
            // axis and its diameter on the other two. The angles are converted from radians to
            // degrees.
            std::fprintf(f,
                         "{\n   trn (%f, %f, %f);\n   rot (zaxis, %f);\n   rot (yaxis, %f);\n   scale (%f, %f, "
                         "%f);\n   inst QXstick ();\n}\n",
                         m.x, m.y, m.z, phi * 180.0 / M_PI, theta * 180.0 / M_PI, width, width, length);
        }
    }
    if (!close_file(f)) return 0;
    print_formatted_string("\nStick data written to file `%s'.\n", sticks.c_str());
    return 1;
}

static int bssdl_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    // Without names both files are called knot; "bssdl a" gives a-b.sdl and a-s.sdl, and "bssdl a
    // c" gives a-b.sdl and c-s.sdl.
    const char* bead = argc >= 1 ? argv[1] : "knot";
    const char* stick = argc >= 2 ? argv[2] : bead;
    write_bead_stick_sdl(bead, stick);
    return 1;
}

void register_cone_commands() { register_command("bssdl", bssdl_command); }
