// Builds Lissajous knots. With the default cosine, frequencies nx, ny, nz pairwise coprime and phases
// that avoid double points give a Lissajous knot; the 2-mode form sums two cosines in the height.
#include "construct/lissajous.h"

#include <cmath>
#include <cstdio>

#include "model/construction_buffer.h"
#include "construct/torus.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"

// Prints "Constructing ", names the knot with the message (newline included) and prints it too.
static void announce_and_name(const char* message) {
    if (params.verbose) print_text("Constructing ");
    set_knot_name(message);
    if (params.verbose) print_format("%s\n", message);
}

void construct_lissajous(int nx, int ny, int nz, int n, int argc, double phi_x, double phi_y) {
    if (argc < 3) {
        report_message("!needs at least 3 arguments");
        return;
    }
    // With fewer than six arguments the n passed in is ignored. The test below comes after this,
    // so it applies to the default count as well.
    if (argc < 6) n = params.N_torus;
    if (n <= 9) {
        report_message("!too few beads");
        return;
    }
    // Argument and count checks come first, and the knot is renamed only after this call succeeds.
    if (!begin_construction(n, 1)) return;
    char message[300];
    std::snprintf(message, sizeof message, "Lissajous knot of type (%d, %d, %d) with \nphi_x = %.4f, phi_y = %.4f",
                  nx, ny, nz, phi_x, phi_y);
    announce_and_name(message);
    const double R = params.R_torus;
    // One period is split into n steps. The frequencies are integers, so bead n would fall on bead
    // 0; it is not stored, and the 1 given to append_component closes the gap instead.
    const double dt = 2 * M_PI / n;
    Vec3* beads = knot.bead_positions + knot.bead_count;
    double t = 0;
    for (int i = 0; i < n; i++) {
        beads[i] = Vec3{R * torus_cos(phi_x + nx * t), R * torus_cos(phi_y + ny * t), R * torus_cos(nz * t)};
        // Summing dt lets rounding build up slightly, unlike the product used in the two-mode
        // builder.
        t += dt;
    }
    append_component(n, 1);
}

void construct_2mode_lissajous(int a, int b, int c, int d, int n, int argc, double phi_x, double phi_y,
                               double phi_z) {
    if (argc < 4) {
        report_message("!needs at least 4 arguments");
        return;
    }
    // Here n counts only from eight arguments on, as there is one more frequency and one more
    // phase.
    if (argc < 8) n = params.N_torus;
    if (n < 3) {
        report_message("!too few beads");
        return;
    }
    if (!begin_construction(n, 1)) return;
    char message[300];
    std::snprintf(message, sizeof message,
                  "2-mode Lissajous knot of type (%d, %d, %d, %d) with \nphi_x = %.4f, phi_y = %.4f, phi_z = %.4f", a,
                  b, c, d, phi_x, phi_y, phi_z);
    announce_and_name(message);
    const double R = params.R_torus;
    Vec3* beads = knot.bead_positions + knot.bead_count;
    for (int i = 0; i < n; i++) {
        double t = i * (2 * M_PI / n);
        // Halving R keeps the summed height in the range of one mode: with R = 2, two modes both
        // at 1 give 1 * (1 + 1) = 2. Only the c mode carries phi_z, so that phase shifts the two
        // modes against each other.
        beads[i] = Vec3{R * torus_cos(a * t + phi_x), R * torus_cos(b * t + phi_y),
                        (R / 2) * (torus_cos(c * t + phi_z) + torus_cos(d * t))};
    }
    append_component(n, 1);
}
