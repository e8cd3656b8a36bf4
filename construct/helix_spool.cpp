// Owns the helix parameters remembered between helix commands and the spools' closed flag.
#include "construct/helix_spool.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/command.h"
#include "core/meta.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "model/construction_buffer.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"

namespace {
struct HelixParameters {
    double inner = 0, outer = 0, rise = 0, turns = 0, m = 0, k = 0;
};
HelixParameters last_helix;  // all 0 until the first helix is built
int spool_closed = 1;
}  // namespace

// Bead j of N, t = 2 pi turns j / (N - 1), rho growing linearly from inner to outer:
//   (rho cos(m t), rho sin(k t), rise t / (2 pi) - turns rise / 2),
// so the helix rises by `rise` per turn and is centred on z = 0.
int helix_command(char argv[][260], int* ints, double* doubles, unsigned char*, int count) {
    if (!std::strcmp(argument_word(argv, 1, count), "?")) {
        print_text("Usage: helix NBEADS [RADIUS [RISE [NTURNS]]]\n");
        print_text("       where RADIUS can be of the form INNERRADIUS/OUTERRADIUS\n");
        print_text("       helix NBEADS ...\n");
        print_text("       to recreate with the previous parameters except with NBEADS\n");
        return 1;
    }
    int N = params.N_torus;
    HelixParameters h{10, 10, 1.8, 3, 1, 1};
    if (count >= 1 && count <= 6) {
        N = ints[0];
        if (count >= 3) h.rise = doubles[2];
        if (count >= 4) h.turns = doubles[3];
        if (count >= 5) h.m = doubles[4];
        if (count >= 6) h.k = doubles[5];
        if (count >= 2) {
            const char* radius = argv[2];
            if (!std::strcmp(radius, "...")) {
                h = last_helix;
            } else if (std::strchr(radius, '/')) {
                double a, b;
                if (std::sscanf(radius, "%lf/%lf", &a, &b) != 2) {
                    report_message("!radius can be either a single number or of form INNERRADIUS/OUTERRADIUS");
                    return 1;
                }
                h.inner = a;
                h.outer = b;
            } else {
                h.inner = h.outer = doubles[1];
            }
        }
    }
    if (N <= 3) {
        report_formatted_int("!absurd number (%d) of beads requested", N);
        return 1;
    }
    last_helix = h;
    if (params.new_) {
        // The room is asked for first: a refused helix leaves the knot as it was.
        if (!reserve_for_construction(N, 1, 1)) return 1;
        save_undo_state();
        delete_component(0, "all", 1);
    } else if (!reserve_for_construction(N, 1, 0)) {
        return 1;
    }
    char name[400];
    if (h.inner == h.outer)
        std::snprintf(name, sizeof name, "helix %f %f %f", h.inner, h.rise, h.turns);
    else
        std::snprintf(name, sizeof name, "helix %f/%f %f %f", h.inner, h.outer, h.rise, h.turns);
    Vec3* beads = knot.bead_positions + knot.bead_count;
    const double dt = 2 * M_PI * h.turns / (N - 1);
    double t = 0;
    for (int j = 0; j < N; j++) {
        const double rho = h.inner + (static_cast<double>(j) / (N - 1)) * (h.outer - h.inner);
        beads[j] = Vec3{rho * std::cos(h.m * t), rho * std::sin(h.k * t), h.rise * t / (2 * M_PI) - h.turns * h.rise / 2};
        t += dt;
    }
    append_component(N, 0);
    // Named directly, not through a composed name line: the figures of a huge rise or radius make
    // a word longer than a command line takes, and a refused helix then has its own message only.
    set_knot_name(name);
    return 1;
}

// From p_i the next radius and height are drawn within h of the present ones (pushed back inside
// the core r, the ball R and the height limit zlim); the angle step then follows from the law of
// cosines so that |p_{i+1} - p_i| = 1:
//   cos dtheta = (rho^2 + rho'^2 + (z' - z)^2 - 1) / (2 rho rho').
// The angle only grows, so the thread winds one way round the z-axis.
int spool_walk(int N, Vec3* points, double R, double r, double h) {
    if (N < 1) return 1;
    points[0] = Vec3{1.5, 0, 0};
    double theta = 0;
    if (!(R >= r + 1)) {
        report_message("!invalid parameters");
        return 0;
    }
    const double z0 = std::sqrt(R * R - (r + 1) * (r + 1));
    for (int i = 0; i + 1 < N; i++) {
        const double x = points[i].x, y = points[i].y, z = points[i].z;
        if (std::fabs(z) > R) {
            report_message("!R less than |z_now|");
            return 0;
        }
        const double rho_max = std::sqrt(R * R - z * z);
        const double rho = std::sqrt(x * x + y * y);
        double rho_next;
        if (r + h <= rho && rho <= rho_max - h)
            rho_next = rho - h + 2 * h * rand_uniform();
        else if (rho < r + h)
            rho_next = r + 2 * h * rand_uniform();
        else
            rho_next = rho_max - 2 * h * rand_uniform();
        if (rho > R) {
            report_message("!R less than r_now");
            return 0;
        }
        const double zlim = std::fmin(z0, std::sqrt(R * R - rho * rho));
        double z_next;
        if (h - zlim <= z && z <= zlim - h)
            z_next = z - h + 2 * h * rand_uniform();
        else if (z < h - zlim)
            z_next = -zlim + 2 * h * rand_uniform();
        else
            z_next = zlim - 2 * h * rand_uniform();
        const double d = 2 * rho * rho_next;
        if (d == 0) {
            report_message("!divide by zero detected!");
            return 0;
        }
        const double num = rho * rho + rho_next * rho_next + (z_next - z) * (z_next - z) - 1;
        const double q = num / d;
        // The negated test also refuses a NaN quotient, which acos would turn into a NaN bead.
        if (!(std::fabs(q) <= 1)) {
            if (params.verbose >= 2) {
                std::fprintf(stderr, "k=%d\n", i);
                std::fprintf(stderr, "%f,%f %f\n", x, y, z);
                std::fprintf(stderr, "r1=%f\n", rho_max);
                std::fprintf(stderr, "r_now=%f, r+h=%f r1-h=%f\n", rho, r + h, rho_max - h);
                std::fprintf(stderr, "r_next=%f\n", rho_next);
                std::fprintf(stderr, " sqrt 1 =%f sqrt 2=%f t_now=%f\n", z0, std::sqrt(R * R - rho * rho), zlim);
                std::fprintf(stderr, "Z_now=%f -t_now+h=%f t_now-h=%f z_now-h=%f\n", z, h - zlim, zlim - h, z - h);
                std::fprintf(stderr, "error in the quotient\n");
                std::fprintf(stderr, "z_next=%f\n", z_next);
                std::fprintf(stderr, "num=%f denom=%f quot=%f\n", num, d, q);
            }
            report_message("!illegal value for acos()!");
            return 0;
        }
        theta += std::acos(q);
        points[i + 1] = Vec3{rho_next * std::cos(theta), rho_next * std::sin(theta), z_next};
    }
    return 1;
}

int spool_command(char argv[][260], int* ints, double* doubles, unsigned char*, int count) {
    const char* w1 = argument_word(argv, 1, count);
    if (match_abbrev(w1, "closed")) {
        if (count >= 2) {
            if (match_abbrev(argv[2], "toggle"))
                spool_closed = !spool_closed;
            else
                spool_closed = ints[1];
        }
        print_text("generating ");
        print_text(spool_closed ? "closed" : "open");
        print_text(" spools\n");
        return 1;
    }
    int N = count >= 1 ? ints[0] : params.N_torus;
    const double R = count >= 2 ? doubles[1] : 10.0;
    const double r = count >= 3 ? doubles[2] : 1.0;
    const double h = count >= 4 ? doubles[3] : 0.1;
    if (N <= 3) {
        report_formatted_int("!absurd number (%d) of vertices requested", N);
        return 1;
    }
    // The walk runs into scratch first, so a failed walk leaves the knot as it was.
    if (!reserve_for_construction(N, 1, params.new_)) return 1;
    Vec3* scratch = new Vec3[N];
    if (!spool_walk(N, scratch, R, r, h)) {
        delete[] scratch;
        report_message("!construction failed for some reason");
        return 1;
    }
    save_undo_state();
    if (params.new_) delete_component(0, "all", 1);
    char name[400];
    std::snprintf(name, sizeof name, "N = %d, R = %f, r = %f, h = %f", N, R, r, h);
    if (params.verbose) print_format("%s\n", name);
    set_knot_name(name);
    for (int i = 0; i < N; i++) knot.bead_positions[knot.bead_count + i] = scratch[i];
    delete[] scratch;
    append_component(N, spool_closed ? 1 : 0);
    meta_set_number("R", R);
    meta_set_number("r", r);
    meta_set_number("h", h);
    return 1;
}
