// The lattice command's site sub-commands: filling and clearing boxes and balls, hollow boxes,
// cavities, slabs, inversion, dilation, moving walls and curbs, and the display box. The site
// operations themselves live in lattice_sites; this file only says which is called with what.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "lattice/clk_command.h"
#include "lattice/clk_subcommand.h"
#include "lattice/clk_engine.h"
#include "lattice/clk_obstacles.h"
#include "lattice/lattice_sites.h"

namespace {

// Marks a plane slot that holds no wall: `curb init` writes it to all six slots and print_curbs
// passes over them.
constexpr int kNoWall = 1123123;
// Kept between commands, since clk_move_wall gets its address on each `curb` call.
ClkWallRecord wall_record = {{0, 0, 0, 0, 0, 0}};

using Args = ClkSubArgs;

bool verbose() { return params.verbose != 0; }
// The refresh flag is left alone here, so a caller that cleared sites sets it itself.
void obstacle_placed() {
    params.dirty = 1;
    clk_settings.auto_centring = 0;
}
// The casts drop any fraction toward zero, so 2.7 becomes 2 and -2.7 becomes -2.
IVec3 fill_offset() {
    return IVec3{static_cast<int>(clk_settings.fill_offset[0]), static_cast<int>(clk_settings.fill_offset[1]),
                 static_cast<int>(clk_settings.fill_offset[2])};
}

}  // namespace

// Reads a box from the words after the sub-command: S, X Y Z or the six corners; fill, clear and
// box are shifted by the fill offset. 0 when it printed the usage text.
static int clk_show_box(const char* word, IVec3* lo, IVec3* hi, const int* values, int count) {
    // True for latshow and show, and for squish as well, which is why the "sq" tests below have to
    // single it out.
    bool display = word[0] == 'l' || word[0] == 's';
    // The count includes the sub-command word, so 1 means no numbers were given. The corners are
    // then left as the caller set them, which sub_show relies on; squish has no such default and
    // falls through to the usage text. A size is a half-width: `box 5` runs from -5 to 5 on each
    // axis.
    if (count == 1 && display && std::strncmp(word, "sq", 2) != 0) {
        // the display box as it stands
    } else if (count == 2) {
        *lo = IVec3{-values[1], -values[1], -values[1]};
        *hi = IVec3{values[1], values[1], values[1]};
    } else if (count == 4) {
        *lo = IVec3{-values[1], -values[2], -values[3]};
        *hi = IVec3{values[1], values[2], values[3]};
    } else if (count == 7) {
        *lo = IVec3{values[1], values[2], values[3]};
        *hi = IVec3{values[4], values[5], values[6]};
    } else {
        print_format("Usage: clk %s SIZE\n       clk %s XSIZE YSIZE ZSIZE\n       clk %s XMIN YMIN ZMIN XMAX YMAX ZMAX\n",
                     word, word, word);
        return 0;
    }
    // With an offset of (10, 0, 0), `fill 2` covers (8, -2, -2) to (12, 2, 2).
    if (!display) {
        IVec3 off = fill_offset();
        *lo = IVec3{lo->x + off.x, lo->y + off.y, lo->z + off.z};
        *hi = IVec3{hi->x + off.x, hi->y + off.y, hi->z + off.z};
    }
    // Squish stays silent because it takes its z planes from the knot, so the z range read here is
    // not the one it fills.
    if (verbose() && std::strncmp(word, "sq", 2) != 0) {
        const char* what = word[0] == 'b' ? "Creating box" : word[0] == 'c' ? "Clearing lattice"
                         : word[0] == 'f' ? "Filling lattice" : "Showing lattice";
        print_format("%s from (%d, %d, %d) to (%d, %d, %d)\n", what, lo->x, lo->y, lo->z, hi->x, hi->y, hi->z);
    }
    return 1;
}

// Slots 0 to 2 and 3 to 5 share the letters x, y, z, so two walls on one axis print the same
// letter twice, as in "x=-5 x=7". An item needs at most 14 characters, well within its buffer.
static void print_curbs() {
    static const char letters[6] = {'x', 'y', 'z', 'x', 'y', 'z'};
    std::string line = "curbs at: ";
    for (int i = 0; i < 6; i++)
        if (wall_record.plane[i] != kNoWall) {
            char item[32];
            std::snprintf(item, sizeof item, "%c=%d ", letters[i], wall_record.plane[i]);
            line += item;
        }
    line += "\n";
    print_text(line.c_str());
}

// Serves both fill and clear, told apart by the first letter. The keyword forms are tried before
// the box form, which would otherwise answer them with a usage text or read them as sizes.
static int sub_fill_clear(const Args& a) {
    const bool fill = a.word(1)[0] == 'f';
    ClkEngine* e = clk_engine;
    // A bare `fill` just marks the knot's sites again. A bare `clear` has no such meaning and ends
    // in the usage text of clk_show_box.
    if (fill && a.argc == 1) {
        clk_mark_knot_sites(e);
        params.dirty = 1;
        if (e) e->auto_centre = 0;
        clk_settings.refresh_pending = 0;
        return 1;
    }
    if (a.argc == 2 && match_abbrev(a.word(2), "0moves")) {
        if (!e) return 1;
        clk_set_flip_sites(e, fill ? 1 : 0);
        // Marking the knot last means its sites end up marked even after the flip sites were
        // cleared. With that done, no refresh is left pending.
        clk_mark_knot_sites(e);
        params.dirty = 1;
        e->auto_centre = 0;
        clk_settings.refresh_pending = 0;
        return 1;
    }
    if (a.argc == 2 && match_abbrev(a.word(2), "tube")) return clk_fill_clear_tube(fill ? 1 : 0);
    if (a.argc >= 2 && match_abbrev(a.word(2), "sphere")) {
        char text[160];
        // The words after `sphere` are the radius and then the centre x, y, z. The fill offset is
        // not added here, unlike for a box.
        fill_lattice_sphere(e, fill ? 1 : 0, text, a.d(3), a.d(4), a.d(5), a.d(6));
        print_text(text);
        if (!fill) clk_settings.refresh_pending = 1;
        obstacle_placed();
        return 1;
    }
    IVec3 lo, hi;
    if (!clk_show_box(a.word(1), &lo, &hi, a.ints, a.argc)) return 1;
    if (fill) {
        clk_fill_box(e, lo, hi);
    } else {
        clk_clear_box(e, lo, hi);
        // Clearing may have wiped sites the knot itself occupies, so a refresh is requested;
        // filling needs none.
        clk_settings.refresh_pending = 1;
    }
    obstacle_placed();
    return 1;
}

// Lays one-site-thick floors directly below and above the knot. The huge x and y bounds stand for
// the whole layer. A knot from z = 3 to 6 gets layers at 2 and 7 and a reported height of 3, the
// difference in z and not the number of site layers.
static int sub_fitslab(const Args&) {
    if (clk_engine_guard()) return 1;
    IVec3 lo, hi;
    clk_bounding_box(&lo, &hi, clk_engine);
    clk_fill_box(clk_engine, IVec3{-2000000000, -2000000000, lo.z - 1}, IVec3{2000000000, 2000000000, lo.z - 1});
    clk_fill_box(clk_engine, IVec3{-2000000000, -2000000000, hi.z + 1}, IVec3{2000000000, 2000000000, hi.z + 1});
    print_format("knot extends from z = %d to z = %d and fits in slab of height %d\n", lo.z, hi.z, hi.z - lo.z);
    params.dirty = 1;
    return 1;
}

// A one-site shell just outside the ball: fill the ball, grow it by a layer, clear the ball again.
static int sub_sphere(const Args& a) {
    ClkEngine* e = clk_engine;
    char text[160];
    double r = a.d(2), x = a.d(3), y = a.d(4), z = a.d(5);
    fill_lattice_sphere(e, 1, text, r, x, y, z);
    if (verbose()) print_text(text);
    // Growth applies to whatever is occupied in the lattice, not just the ball. The clearing that
    // follows must use the same radius and centre, or the shell would not be one site thick.
    clk_dilate_sites(e);
    if (verbose()) print_text("dilating lattice\n");
    fill_lattice_sphere(e, 0, text, r, x, y, z);
    if (verbose()) print_text(text);
    // Has to be counted before clk_mark_knot_sites runs, since after that the knot's sites are
    // occupied whatever the shell does.
    int k = clk_count_knot_sites(e, 1);
    if (k != 0) report_format("!knot path intersects sphere boundary (%d sites)", k);
    if (verbose()) print_text("refilling knot paths\n");
    clk_mark_knot_sites(e);
    params.dirty = 1;
    if (e) e->auto_centre = 0;
    clk_settings.refresh_pending = 0;
    clk_settings.auto_centring = 0;
    return 1;
}

static int sub_box(const Args& a) {
    IVec3 lo, hi;
    if (!clk_show_box(a.word(1), &lo, &hi, a.ints, a.argc)) return 1;
    ClkEngine* e = clk_engine;
    clk_fill_box(e, lo, hi);
    // Shrinking each corner by one leaves walls one site thick: a box from -3 to 3 is cleared from
    // -2 to 2. The knot is marked afterwards because this step can wipe its sites.
    clk_clear_box(e, IVec3{lo.x + 1, lo.y + 1, lo.z + 1}, IVec3{hi.x - 1, hi.y - 1, hi.z - 1});
    clk_mark_knot_sites(e);
    params.dirty = 1;
    if (e) e->auto_centre = 0;
    clk_settings.refresh_pending = 0;
    clk_settings.auto_centring = 0;
    return 1;
}

static int sub_invert(const Args&) {
    clk_invert_sites(clk_engine);
    // The knot's own sites are inverted too, hence the refresh.
    clk_settings.refresh_pending = 1;
    params.dirty = 1;
    return 1;
}

static int sub_dilate(const Args& a) {
    // `curb` must be spelled in full here; without it the knot's sites grow like the others.
    if (a.argc == 2 && std::strcmp(a.word(2), "curb") == 0) {
        print_text("dilating, avoiding the knot\n");
        clk_set_knot_sites(clk_engine, 3);  // the knot's sites hold 3, so they do not grow
        clk_dilate_sites(clk_engine);
        clk_set_knot_sites(clk_engine, 1);
    } else {
        clk_dilate_sites(clk_engine);
    }
    params.dirty = 1;
    return 1;
}

// Builds a hollow box around the knot with margin m, 1 if none is given, by running the box
// command with six corners. A knot spanning 0 to 4 with margin 2 gives -2 to 6.
static int sub_smbox(const Args& a) {
    if (!clk_engine) return 1;
    int m = a.argc >= 2 ? a.n(2) : 1;
    IVec3 lo, hi;
    clk_bounding_box(&lo, &hi, clk_engine);
    char line[200];
    std::snprintf(line, sizeof line, "bfacf box %d %d %d %d %d %d", lo.x - m, lo.y - m, lo.z - m, hi.x + m, hi.y + m,
                  hi.z + m);
    execute_command_line(line);
    return 1;
}

// Puts a plate just below and just above the knot, taking x and y from the typed box and z from
// the knot. For `squish 10` and a knot from z = 3 to 6, the plates lie at z = 2 and 7 and span -10
// to 10. The display box is set to reach from one plate to the other.
static int sub_squish(const Args& a) {
    IVec3 lo, hi;
    if (!clk_show_box(a.word(1), &lo, &hi, a.ints, a.argc)) return 1;
    if (!clk_engine) return 1;
    IVec3 klo, khi;
    clk_bounding_box(&klo, &khi, clk_engine);
    clk_fill_box(clk_engine, IVec3{lo.x, lo.y, klo.z - 1}, IVec3{hi.x, hi.y, klo.z - 1});
    clk_site_display.box_lo = IVec3{lo.x, lo.y, klo.z - 1};
    clk_fill_box(clk_engine, IVec3{lo.x, lo.y, khi.z + 1}, IVec3{hi.x, hi.y, khi.z + 1});
    clk_site_display.box_hi = IVec3{hi.x, hi.y, khi.z + 1};
    obstacle_placed();
    return 1;
}

static int sub_curb(const Args& a) {
    if (a.argc == 2 && match_abbrev(a.word(2), "init")) {
        // Forgets the wall positions only; the lattice sites are not changed, so this works
        // without an engine.
        for (int& p : wall_record.plane) p = kNoWall;
        return 1;
    }
    if (clk_engine_guard()) return 1;
    if (a.argc < 2) {
        print_curbs();
        return 1;
    }
    int moved = 0;
    if (!clk_move_wall(clk_engine, a.word(2), a.n(3), &wall_record, &moved)) {
        report_formatted_string("!unknown option `%s'", a.word(2));
        return 1;
    }
    // The note goes to the sound layer's play command; until that layer exists it stays silent.
    if (moved != 0 && command_exists("play")) {
        char line[32];
        // The note rises or falls by two for each unit of movement around 74: moved = 3 plays 80,
        // moved = -3 plays 68.
        std::snprintf(line, sizeof line, "play %d", 2 * moved + 74);
        execute_command_line(line);
    }
    obstacle_placed();
    return 1;
}

// The bits combine, 2 for occupied and 4 for empty, so both is 6. Any other words are read as a
// display box.
static int sub_show(const Args& a) {
    if (a.argc >= 2 && match_abbrev(a.word(2), "occupied")) {
        clk_settings.show_bits = 2;
    } else if (a.argc >= 2 && match_abbrev(a.word(2), "empty")) {
        clk_settings.show_bits = 4;
    } else if (a.argc >= 2 && match_abbrev(a.word(2), "both")) {
        clk_settings.show_bits = 6;
    } else {
        // Loaded with the current box first, so a bare `show` keeps it. The result is stored only
        // on success, so a usage error leaves the display box as it was.
        IVec3 lo = clk_site_display.box_lo, hi = clk_site_display.box_hi;
        if (clk_show_box(a.word(1), &lo, &hi, a.ints, a.argc)) {
            clk_site_display.box_lo = lo;
            clk_site_display.box_hi = hi;
        }
    }
    params.dirty = 1;
    return 1;
}

static int sub_fcoffset(const Args& a) {
    // All three numbers are needed to change the offset; with fewer, the current one is just
    // printed.
    if (a.argc >= 4) {
        clk_settings.fill_offset[0] = a.n(2);
        clk_settings.fill_offset[1] = a.n(3);
        clk_settings.fill_offset[2] = a.n(4);
    }
    IVec3 off = fill_offset();
    print_format("fill/clear offset set to (%d, %d, %d)\n", off.x, off.y, off.z);
    return 1;
}

// Handlers that use clk_show_box depend on the first letters of these names: l or s skips the fill
// offset, and b, c and f choose the message. A renamed or added sub-command must fit that scheme.
void register_clk_site_commands() {
    CLK_SUBCOMMAND("fill", sub_fill_clear);
    CLK_SUBCOMMAND("clear", sub_fill_clear);
    CLK_SUBCOMMAND("fitslab", sub_fitslab);
    CLK_SUBCOMMAND("sphere", sub_sphere);
    CLK_SUBCOMMAND("box", sub_box);
    CLK_SUBCOMMAND("invert", sub_invert);
    CLK_SUBCOMMAND("dilate", sub_dilate);
    CLK_SUBCOMMAND("smbox", sub_smbox);
    CLK_SUBCOMMAND("squish", sub_squish);
    CLK_SUBCOMMAND("curb", sub_curb);
    CLK_SUBCOMMAND("latshow", sub_show);
    CLK_SUBCOMMAND("show", sub_show);
    CLK_SUBCOMMAND("fcoffset", sub_fcoffset);
}
