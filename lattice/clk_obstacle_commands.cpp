// The lattice command's obstacle sub-commands that reach outside the engine: the knot's tube, a
// scenery object and an image written into the sites, the slab load, the moving wall and the
// site colours. The site operations they call are lattice_sites'.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "lattice/clk_command.h"
#include "lattice/clk_subcommand.h"
#include "lattice/clk_engine.h"
#include "lattice/clk_obstacles.h"
#include "lattice/clk_service_hooks.h"
#include "lattice/lattice_sites.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "model/transformations.h"
#include "model/voxel_raster.h"

ClkServiceHooks clk_service_hooks;

namespace {

using Args = ClkSubArgs;

bool lattice_is_cubic() {
    if (clk_lattice.nx == clk_lattice.ny && clk_lattice.ny == clk_lattice.nz) return true;
    report_message("!not implemented for variable size lattices yet");
    return false;
}

void run_formatted(const char* fmt, int a, int b = 0, int c = 0, int d = 0, int e = 0, int f = 0) {
    char line[256];
    std::snprintf(line, sizeof line, fmt, a, b, c, d, e, f);
    execute_command_line(line);
}

}  // namespace

// The rasteriser puts knot point p at cell round(p) + n/2, which is the engine's lattice point only
// while the engine's offset is (n/2, n/2, n/2); for any other offset the beads are shifted by the
// difference for the call and put back exactly afterwards.
int clk_fill_clear_tube(int fill) {
    if (!lattice_is_cubic()) return 1;
    if (ClkEngine* e = clk_engine) {
        const int half = clk_lattice.nx / 2;
        const IVec3 shift{e->offset.x - half, e->offset.y - half, e->offset.z - half};
        const bool shifted = shift.x || shift.y || shift.z;
        std::vector<Vec3> kept;
        if (shifted) {
            kept.assign(knot.bead_positions, knot.bead_positions + knot.bead_count);
            for (int b = 0; b < knot.bead_count; b++) {
                knot.bead_positions[b].x += shift.x;
                knot.bead_positions[b].y += shift.y;
                knot.bead_positions[b].z += shift.z;
            }
        }
        rasterise_knot_segments(e->occupancy, clk_lattice.nx, 10, round_to_int(params.sradius), fill ? 1 : 0, 1.0);
        if (shifted) std::copy(kept.begin(), kept.end(), knot.bead_positions);
        params.dirty = 1;
    }
    if (!fill) clk_settings.refresh_pending = 1;
    clk_settings.auto_centring = 0;
    return 1;
}

// object ID [x fill]
static int sub_object(const Args& a) {
    if (!lattice_is_cubic()) return 1;
    ClkEngine* e = clk_engine;
    if (!e) return 1;
    if (!clk_service_hooks.rasterise_object) {
        report_message("!scenery objects are not available in this build");
        return 1;
    }
    const int fill = a.argc >= 3 && match_abbrev(a.word(3), "fill") ? 1 : 0;
    clk_service_hooks.rasterise_object(a.n(2), fill, e->occupancy, clk_lattice.nx, e);
    clk_settings.refresh_pending = 1;
    params.dirty = 1;
    clk_settings.auto_centring = 0;
    return 1;
}

// Pixel (row r from the top, column c) is the site column x = c - w/2, y = r - h/2 from zlo to zhi:
// filled where the pixel's first byte is non-zero, cleared elsewhere; pixels beyond m = nx/2 - 2
// are skipped. Only the buffer the reader returned and its width and height are read.
static int fill_lattice_from_ppm(const char* file, int a, int b, int nvalues) {
    if (nvalues < 1 || !file || !*file) {
        report_message("!needs a file name");
        return 0;
    }
    if (!lattice_is_cubic()) return 0;
    ClkEngine* e = clk_engine;
    if (!e) return 0;
    if (!clk_service_hooks.load_ppm_pgm) {
        report_message("!image reading is not available in this build");
        return 0;
    }
    std::vector<char> name(std::strlen(file) + 8);
    std::memcpy(name.data(), file, std::strlen(file) + 1);
    add_suffix_if_missing(".ppm", name.data());
    int w = 0, h = 0;
    unsigned char* pixels = clk_service_hooks.load_ppm_pgm(name.data(), &w, &h);
    if (!pixels) return 0;
    if (w < 1 || h < 1) {
        std::free(pixels);
        report_formatted_string("!image `%s' has no pixels", name.data());
        return 0;
    }
    const int m = clk_lattice.nx / 2 - 2;
    int zlo = -m, zhi = m;
    if (nvalues == 2) {
        zlo = -a;
        zhi = a;
    } else if (nvalues >= 3) {
        zlo = a < b ? a : b;
        zhi = a < b ? b : a;
    }
    for (int r = 0; r < h; r++) {
        const int y = r - h / 2;
        if (y > m || y < -m) continue;
        for (int c = 0; c < w; c++) {
            const int x = c - w / 2;
            if (x > m || x < -m) continue;
            const size_t at = (static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c)) * 3;
            if (pixels[at]) clk_fill_box(e, IVec3{x, y, zlo}, IVec3{x, y, zhi});
            else clk_clear_box(e, IVec3{x, y, zlo}, IVec3{x, y, zhi});
        }
    }
    std::free(pixels);
    print_format("filled / cleared lattice with image `%s' from z = %d to z = %d\n", name.data(), zlo, zhi);
    return 1;
}

static int sub_image(const Args& a) {
    if (fill_lattice_from_ppm(a.word(2), a.n(3), a.n(4), a.argc - 1)) {
        params.dirty = 1;
        clk_settings.auto_centring = 0;
    }
    return 1;
}

// ldslab [H]: the single-component knot moved to z >= 0, loaded, and boxed in between a floor at
// z = -1 and a ceiling at z = H + 1.
static int sub_ldslab(const Args& a) {
    const int height = a.argc >= 2 ? a.n(2) : 2;
    if (knot.component_count != 1 || knot.bead_count < 1) {
        report_message("!nuthin' loaded");
        return 1;
    }
    Vec3 hi, lo;
    bounding_box(&hi, &lo);
    const int tall = round_to_int(hi.z - lo.z);
    if (tall > height) {
        report_format("!knot is too tall (%d) to fit in slab of height %d", tall, height);
        return 1;
    }
    translate_all_beads(0, 0, -lo.z);
    clk_settings.auto_centring = 0;
    execute_command_line("bfacf load");
    run_formatted("bfacf clear 124 124 %d", height + 2);
    run_formatted("bfacf box -124 -124 -1 124 124 %d", height + 1);
    return 1;
}

// wall action CMD, or wall [2]: a wall three sites thick just beyond the knot's largest x, which
// follows the knot as it retreats towards x < 0.
static int sub_wall(const Args& a) {
    if (a.argc == 3 && match_abbrev(a.word(2), "action")) {
        clk_settings.wall_action = a.word(3);
        print_format("wall action set to `%s'\n", clk_settings.wall_action.c_str());
        return 1;
    }
    ClkEngine* e = clk_engine;
    if (!e) return 1;
    IVec3 lo, hi;
    clk_bounding_box(&lo, &hi, e);
    const int X = hi.x > -1 ? hi.x : -1;
    if (X + 1 != clk_settings.wall_position) {
        run_formatted("~moveWallAnnounce %d", X + 1);
        clk_settings.wall_position = X + 1;
    }
    clk_fill_box(e, IVec3{X + 1, -54, -54}, IVec3{X + 3, 54, 54});
    clk_settings.auto_centring = 0;
    params.dirty = 1;
    if (a.argc >= 2 && a.n(2) == 2) {
        if (hi.y + 1 <= 30) clk_fill_box(e, IVec3{0, hi.y + 1, -2}, IVec3{30, 30, 2});
        if (lo.y - 1 > -30) clk_fill_box(e, IVec3{0, -30, -2}, IVec3{30, lo.y - 1, 2});
    }
    // Last, since the action may replace the engine.
    if (X + 1 == 0 && !clk_settings.wall_action.empty()) {
        const std::string action = clk_settings.wall_action;
        clk_settings.wall_action.clear();
        execute_command_line(action.c_str());
    }
    return 1;
}

// color|colour empty|occupied SPEC
static int sub_colour(const Args& a) {
    double* target = nullptr;
    if (a.argc >= 2 && match_abbrev(a.word(2), "empty")) target = clk_settings.empty_colour;
    else if (a.argc >= 2 && match_abbrev(a.word(2), "occupied")) target = clk_settings.occupied_colour;
    if (target && a.argc >= 3) {
        if (!clk_service_hooks.colour_spec_to_rgb) {
            report_message("!colour names are not available in this build");
            return 1;
        }
        char spec[kWordSize];
        std::snprintf(spec, sizeof spec, "%s", a.word(3));
        double rgb[3];
        if (clk_service_hooks.colour_spec_to_rgb(spec, rgb))
            for (int k = 0; k < 3; k++) target[k] = rgb[k];
    }
    params.dirty = 1;
    return 1;
}

void register_clk_obstacle_commands() {
    CLK_SUBCOMMAND("object", sub_object);
    CLK_SUBCOMMAND("image", sub_image);
    CLK_SUBCOMMAND("ldslab", sub_ldslab);
    CLK_SUBCOMMAND("wall", sub_wall);
    CLK_SUBCOMMAND("color", sub_colour);
    CLK_SUBCOMMAND("colour", sub_colour);
}
