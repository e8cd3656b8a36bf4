// The voxel, ovoxel and profile commands: slice files of a segment raster and of the electric
// potential, and redraw timing. The raster itself belongs to the shared voxel module.
#include "export/voxel_export.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/command.h"
#include "core/files.h"
#include "core/interrupt_check.h"
#include "core/output.h"
#include "core/view_requests.h"
#include "dynamics/forces.h"
#include "model/knot_arrays.h"
#include "model/transformations.h"
#include "model/voxel_raster.h"
#include "render/scene/frame.h"

// One whole file through the search path; false after the opener's or a write's report.
static bool write_whole_file(const char* name, const void* data, size_t n) {
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "wb", &f) || !f) return false;
    bool ok = std::fwrite(data, 1, n, f) == n;
    if (!close_file(f)) return false;
    if (!ok) report_formatted_string("!error writing file `%s'", name);
    return ok;
}

// The raster's scale maps ten knot units to DIM - 10 cells: (DIM - 10) / 10 in real arithmetic.
static int write_voxel_slices(int dim, int steps, int r) {
    const long long bytes = voxel_grid_bytes(dim);
    if (bytes < 0) {
        report_format("!grid size of %d is out of range (1 to %lld voxels)", dim, kMaxVoxelGridEdge);
        return 0;
    }
    std::unique_ptr<unsigned char[]> grid(new (std::nothrow) unsigned char[static_cast<size_t>(bytes)]());
    if (!grid) {
        report_message("Can't get memory!");
        return 0;
    }
    rasterise_knot_segments(grid.get(), dim, steps, r, 255, (dim - 10) / 10.0);
    char text[64];
    int n = std::snprintf(text, sizeof text, "%d %d %d\n", dim, dim, dim);
    if (!write_whole_file("mydim", text, static_cast<size_t>(n))) return 0;
    const size_t plane = static_cast<size_t>(dim) * static_cast<size_t>(dim);
    for (int k = 1; k <= dim; k++) {
        print_formatted_int("Writing file `%d'.\n", k);
        std::snprintf(text, sizeof text, "%d", k);
        if (!write_whole_file(text, grid.get() + plane * static_cast<size_t>(k - 1), plane)) return 0;
    }
    return 1;
}

// The low eight bits of x truncated toward zero to an integer (0 when x has no such integer).
static inline unsigned char low_byte_truncated(double x) {
    if (!std::isfinite(x) || std::fabs(x) > 9.0e18) return 0;
    return static_cast<unsigned char>(static_cast<long long>(x) & 0xff);
}

// V(p) = sum over beads of kelec / sqrt(max(|p - bead|^2, 0.01)), the relaxation's repulsion
// potential. Grid point (i, j, k) = (-R + i step, -R + j step, -R + k step), step = 2R / DIM.
static double write_potential_slices(int dim, double scale, bool check) {
    if (dim <= 0) {
        report_message("Zero size.");
        return 0;
    }
    if (knot.bead_count < 1) {
        report_message("!no beads: the potential has nothing to sample");
        return 0;
    }
    compute_force_coefficients();
    Vec3 hi, lo;
    centre_knot_by_option("", &hi, &lo);
    double R = 0;
    for (double v : {hi.x, hi.y, hi.z, -lo.x, -lo.y, -lo.z})
        if (v > R) R = v;
    const double step = 2 * R / dim;
    if (check) print_text("Checking for correct scale.\n");
    print_format("Start = %g, Increment = %g\n", -R, step);
    double vmax = 0;
    std::vector<unsigned char> slice(check ? 0 : static_cast<size_t>(dim) * static_cast<size_t>(dim));
    for (int k = 0; k < dim; k++) {
        print_formatted_int("*%d", k);
        std::fflush(stdout);
        FILE* f = nullptr;
        if (!check) {
            char name[32];
            std::snprintf(name, sizeof name, "%d", k + 1);
            if (!open_file_on_search_path(name, "wb", &f) || !f) return 1.0;
        }
        const double z = -R + k * step;
        for (int i = 0; i < dim; i++)
            for (int j = 0; j < dim; j++) {
                const Vec3 p{-R + i * step, -R + j * step, z};
                double V = 0;
                for (int b = 0; b < knot.bead_count; b++) V += electric_potential_between_points(p, knot.bead_positions[b]);
                if (V > vmax) vmax = V;
                if (!check) slice[static_cast<size_t>(i) * dim + j] = low_byte_truncated(scale * V);
            }
        if (f) {
            bool ok = std::fwrite(slice.data(), 1, slice.size(), f) == slice.size();
            if (!close_file(f)) return 1.0;
            if (!ok) {
                report_formatted_int("!error writing file `%d'", k + 1);
                return 1.0;
            }
        }
    }
    print_formatted_double("*\n\nDone.\n\nMaximum potential is %g", vmax);
    if (vmax == 0) {
        print_text("\n\n");
        return 0;
    }
    print_formatted_double(": Use scale of %g", 255 / vmax);
    print_text("\n\n");
    return 255 / vmax;
}

static int voxel_command(char[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    if (argc < 3 || types[0] != ARG_INT || types[1] != ARG_INT || types[2] != ARG_INT) {
        report_message("!usage: voxel DIM STEPS R (three whole numbers)");
        return 1;
    }
    // Steps along each segment and the painted radius in cells: past these the run has no end.
    if (ints[1] < 1 || ints[1] > 10000 || ints[2] < 0 || ints[2] > 100) {
        report_message("!voxel needs 1 to 10000 steps and a radius of 0 to 100 cells");
        return 1;
    }
    write_voxel_slices(ints[0], ints[1], ints[2]);
    return 1;
}

static int ovoxel_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    const int dim = argc >= 1 ? ints[0] : 40;
    double scale = argc >= 2 ? doubles[1] : 1.0;
    const char* mode = argument_word(argv, 3, argc);
    const bool check = argc >= 3 && match_abbrev(mode, "check");
    if (argc >= 1 && dim == 0) {
        report_message("Zero size.");
        return 1;
    }
    if (dim < 0) {
        report_message("!ovoxel needs a positive grid size");
        return 1;
    }
    // A slice of dim x dim bytes is held at once, and dim files of it are written.
    constexpr int kMaxGrid = 4096;
    if (dim > kMaxGrid) {
        report_format("!ovoxel grid size %d is more than %d", dim, kMaxGrid);
        return 1;
    }
    if (knot.bead_count < 1) {
        report_message("!no beads: the potential has nothing to sample");
        return 1;
    }
    if (argc >= 3 && !check && match_abbrev(mode, "scale")) {
        print_text("Using auto scale. \n");
        scale = write_potential_slices(dim, 1.0, true);
        print_formatted_double("Found scale of %g\n", scale);
    }
    write_potential_slices(dim, scale, check);
    return 1;
}

static int profile_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    double start = 0, end = 0;
    store_session_time(&start);
    int trials = argc < 2 ? 10 : ints[1];
    if (trials < 0) trials = 0;
    if (trials > 100000) {
        report_message("!profile runs at most 100000 trials");
        return 1;
    }
    if (argc >= 1 && match_abbrev(argv[1], "draw")) {
        make_view_window_current();
        for (int t = 0; t < trials; t++) {
            if (!long_loop_may_go_on("profile")) {
                trials = t;
                break;
            }
            draw_view_window();
        }
    }
    store_session_time(&end);
    const double elapsed = end - start;
    print_format("Time is %g seconds for %d trials: %g seconds per trial.\n", elapsed, trials,
                 trials ? elapsed / trials : 0.0);
    return 1;
}

void register_voxel_commands() {
    register_command("voxel", voxel_command);
    register_command("ovoxel", ovoxel_command);
    register_command("profile", profile_command);
}
