// Owns show_flags and the special elements no other module owns: axes, fancy axes, attitude
// arrows, tangle-holder glyphs, grids and the control panel in the view; draws all of them in a
// fixed order. The readouts after the scene belong to the information overlay.
#include "render/overlays/specials.h"

#include <GL/gl.h>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/vec.h"
#include "core/view_requests.h"
#include "fourd/fourd.h"
#include "model/knot_arrays.h"
#include "model/principal_axes.h"
#include "model/tangle_holders.h"
#include "render/lighting/background_image.h"
#include "render/tubes/cones.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/knot_geometry.h"
#include "render/colour/materials.h"
#include "render/objects/rotor_drawing.h"
#include "render/overlays/specials_hooks.h"
#include "render/stereo/stereo.h"
#include "render/scene/three_d_options.h"

// Keeps one word of bit flags for the optional scene elements and draws those whose bits are set.
// The show and special commands pass typed words to set_special_display, which finds a bit in a
// name table, changes show_flags and marks the picture dirty if the result differs from the last
// one. For each frame draw_specials tests the bits in a fixed order and either draws with GL here
// or calls through specials_hooks, where an unset hook means the element is skipped. Grid heights
// and colours come from shared settings, so commands that move the grid only store a value and ask
// for a redraw.
unsigned int show_flags = 0;
// Flags as the last command or reset left them. set_special_display clears show_flags while it
// works, so it needs this copy to tell whether anything really changed.
static unsigned int previous_show_flags = 0;
// A single slot, not a stack: a second -push overwrites the first, and -pop before any -push
// restores 0, which turns everything off.
static unsigned int pushed_show_flags = 0;
// Height of both grids, set by "special grz". The rectangular grid adds shadow_plane_z to it.
static double grid_z = 0.0;
// Starts with every hook null, so each use tests its hook first.
SpecialsHooks specials_hooks = {};

namespace {

// A name and the show_flags bit it controls. Two names may share a bit (fps and frames are both
// 0x80000), and a bit of 0 means the name controls no flag.
struct SpecialName {
    const char* name;
    unsigned int bit;
};

// Tried in this order, so one letter means the first name it begins ("s" spin, "a" attitude).
const SpecialName kNames[] = {
    {"spin", 0x20000},      {"labels", 0x1},         {"faxes", 0x8000},       {"command", 0},
    {"attitude", 0x1000},   {"xings", 0x10},         {"monitor", 0x800000},   {"worms", 0x10000000},
    {"axes", 0x2},          {"backdrop", 0x800},     {"vwts", 0},             {"splines", 0x2000000},
    {"sphere", 0x400},      {"grid", 0x4},           {"bgimage", 0x2000},     {"rotors", 0x20000000},
    {"bfacf", 0x40000000},  {"energy", 0x40},        {"euler", 0x80},         {"lenrat", 0x10000},
    {"tholders", 0x20},     {"rog", 0x200},          {"cofmass", 0x40000},    {"frames", 0x80000},
    {"fps", 0x80000},       {"iters", 0x100000},     {"ips", 0x100000},       {"cpanel", 0x200000},
    {"orientation", 0x8},   {"swrithe", 0x100},      {"acn", 0x100},          {"skybox", 0x400000},
    {"clipplane", 0x4000},
};

// Returns the first table entry the word abbreviates, or null for a null, empty or unknown word.
// Reordering the table therefore changes what short abbreviations mean.
const SpecialName* find_name(const char* name) {
    if (!name || !name[0]) return nullptr;
    for (const SpecialName& n : kNames)
        if (match_abbrev(name, n.name)) return &n;
    return nullptr;
}

}  // namespace

// Applies one word to show_flags. A bare word replaces all flags, while a prefix edits them: from
// 0, "axes" gives 0x2, "+grid" then gives 0x6, and "~axes" leaves 0x4.
void set_special_display(const char* word, int, int count) {
    if (!word) word = "";
    if (params.Debug) print_format(">%s< %d\n", word, count);
    // Tested before the flags are cleared for a bare word, so asking for the current value does
    // not alter it.
    if (word[0] == '.') {
        print_formatted_int("%d\n", static_cast<int>(show_flags));
        return;
    }
    char prefix = 0;
    const char* name = word;
    if (word[0] == '+' || word[0] == '-' || word[0] == '!' || word[0] == '~') {
        prefix = word[0];
        name = word + 1;
    } else {
        // No prefix means a fresh selection, so the old flags go before the name is even looked
        // up.
        show_flags = 0;
    }
    const SpecialName* entry = find_name(name);
    if (entry && std::strcmp(entry->name, "command") == 0) {
        print_text("option `command' has been removed\n");
        return;
    }
    // The bit is touched only after the hook reports success, so a failed load does not switch the
    // sky box on.
    if (entry && std::strcmp(entry->name, "skybox") == 0) {
        if (!specials_hooks.load_sky_box || !specials_hooks.load_sky_box()) return;
    }
    // An unknown name counts as 0: with a prefix it leaves the flags as they were, and without one
    // it leaves them all off.
    unsigned int b = entry ? entry->bit : 0;
    switch (prefix) {
        case '+': show_flags |= b; break;
        case '-': show_flags &= ~b; break;
        case '!': case '~': show_flags ^= b; break;
        default: show_flags = b; break;
    }
    // Compares with the stored copy rather than the value just before the switch. Repeating "axes"
    // clears 0x2 and sets it again, which equals the copy, so no redraw is asked for.
    if (show_flags != previous_show_flags) params.dirty = 1;
    previous_show_flags = show_flags;
    if (params.Debug) print_formatted_int("special mode: 0x%x.\n", static_cast<int>(show_flags));
}

// Reaction to a mode value changed by a control; it does not write show_flags itself. The sphere
// hook is told the state of bit 0x400 on each call, but a redisplay is skipped when the old value
// is given and equals the new one.
void set_special_mode_from_control(int new_value, int old_value, int old_given) {
    if (specials_hooks.sphere_shown_changed) specials_hooks.sphere_shown_changed((new_value & 0x400) != 0);
    if (!old_given || old_value != new_value) request_view_redisplay();
}

// ---- drawers ----

static void colour(unsigned int packed) { set_colour_rgba32(packed); }

// Packs the coordinates into the array form the vertex hook takes; with no hook set the point is
// dropped.
static void hook_vertex(double x, double y, double z) {
    double p[3] = {x, y, z};
    if (draw_hooks.vertex) draw_hooks.vertex(p);
}

// Radial lines from f·R to R at angles 2 pi k / n; rings every s while below R (50-vertex loops).
// Through the line hooks so that the exporters receive the grid.
static void draw_pi_grid(int n, double f, double R, double s) {
    // A count below 1 still gives one radial line, at angle 0.
    if (n < 1) n = 1;
    for (int k = 0; k < n; k++) {
        double a = 2 * M_PI * k / n;
        double c = R * std::cos(a), d = R * std::sin(a);
        if (draw_hooks.begin_line_strip) draw_hooks.begin_line_strip();
        hook_vertex(f * c, f * d, 0);
        hook_vertex(c, d, 0);
        if (draw_hooks.end_line_strip) draw_hooks.end_line_strip();
    }
    // A spacing of zero or less would never carry i * s past R, so the ring loop would not end.
    if (s <= 0) return;
    // The 0.001 keeps the ring at R itself despite rounding. With R = 10, a spacing of 5 gives
    // rings at 5 and 10, and 1.02 gives nine, the last at 9.18.
    for (int i = 1; i * s < R + 0.001; i++) {
        double r = i * s;
        if (draw_hooks.begin_line_loop) draw_hooks.begin_line_loop();
        // The points stop one step short of a full turn; the line loop supplies the closing edge.
        for (int j = 0; j < 50; j++) {
            double a = 2 * M_PI * j / 50;
            hook_vertex(r * std::cos(a), r * std::sin(a), 0);
        }
        if (draw_hooks.end_line_loop) draw_hooks.end_line_loop();
    }
}

// N major lines each way across [-S, S]; M minor lines per major cell, skipping major positions.
void draw_rectangular_grid(unsigned int major_colour, unsigned int minor_colour, int N, int M, double S) {
    if (!graphics_enabled) return;
    glPushMatrix();
    // Comes on top of the caller's translation: under draw_grid, a grid_z of 1 and a
    // shadow_plane_z of -3 put the lines at -2.
    glTranslated(0, 0, shadow_plane_z);
    if (N >= 1) {
        glLineWidth(static_cast<float>(params.grlwidth * line_width * params.vscale));
        colour(major_colour);
        glBegin(GL_LINES);
        // Both ends are included, so N cells need N + 1 lines each way: N = 4 and S = 10 give t =
        // -10, -5, 0, 5, 10.
        for (int i = 0; i <= N; i++) {
            double t = -S + i * 2 * S / N;
            glVertex3d(t, -S, 0);
            glVertex3d(t, S, 0);
            glVertex3d(-S, t, 0);
            glVertex3d(S, t, 0);
        }
        glEnd();
        // With M = 1 every position would be a major one, so there is nothing to add.
        if (M >= 2) {
            colour(minor_colour);
            glBegin(GL_LINES);
            for (int i = 0; i <= N * M; i++) {
                // For N = 4, M = 5, S = 10 the step is 1; i = 5 would fall at t = -5, where a
                // major line already lies.
                if (i % M == 0) continue;
                double t = -S + i * 2 * S / (static_cast<double>(N) * M);
                glVertex3d(t, -S, 0);
                glVertex3d(t, S, 0);
                glVertex3d(-S, t, 0);
                glVertex3d(S, t, 0);
            }
            glEnd();
        }
    }
    glPopMatrix();
}

// The low two bits of grmode choose the rectangular and the polar grid independently, so 3 draws
// both, each raised by grid_z.
static void draw_grid() {
    if (!graphics_enabled) return;
    glPushMatrix();
    glTranslated(0, 0, grid_z);
    if (params.grmode & 1)
        draw_rectangular_grid(grid_major_colour, grid_minor_colour, params.grmajor, params.grminor, params.grsize);
    // Four minor spokes are drawn for each major one, starting at a tenth of the radius so they
    // don't crowd the centre. With 6 radials that is 24 spokes 15 degrees apart, followed by 6
    // major ones 60 degrees apart.
    if (params.grmode & 2) {
        colour(grid_minor_colour);
        draw_pi_grid(4 * params.grradials, 0.1, 10, 1.02);
        colour(grid_major_colour);
        draw_pi_grid(params.grradials, 0, 10, 5);
    }
    glPopMatrix();
}

// The axes' labels are drawn in the overlay font, as the readouts are.
static void draw_axes() {
    const Vec3 ends[3] = {{axis_length, 0, 0}, {0, axis_length, 0}, {0, 0, axis_length}};
    glBegin(GL_LINES);
    for (int i = 0; i < 3; i++) {
        colour(axis_colours[i]);
        glVertex3d(0, 0, 0);
        glVertex3d(ends[i].x, ends[i].y, ends[i].z);
    }
    glEnd();
    // Without a text hook the axes are still drawn, only unlabelled.
    if (!specials_hooks.draw_text) return;
    colour(text_colour);
    // The font in use is kept and handed back after the labels, so text drawn later is not left in
    // the overlay font.
    void* saved = specials_hooks.select_text_font ? specials_hooks.select_text_font(overlay_font) : nullptr;
    for (int i = 0; i < 3; i++)
        if (axis_labels[i]) specials_hooks.draw_text(1, axis_labels[i], ends[i].x, ends[i].y, ends[i].z);
    if (specials_hooks.restore_text_font) specials_hooks.restore_text_font(saved);
}

static void draw_axis_arrow(const Vec3& p, const Vec3& a) {
    draw_cone_segment(&p, &a, params.fscale, 7, 22, 42, 12);
}

// Unit vectors along the knot's coordinate axes; axis_length does not apply to these arrows,
// unlike the plain axes.
static void draw_fancy_axes() {
    use_material(2);
    const Vec3 o = {0, 0, 0};
    draw_axis_arrow(o, {1, 0, 0});
    draw_axis_arrow(o, {0, 1, 0});
    draw_axis_arrow(o, {0, 0, 1});
}

// The arrow of a component lies along the major principal axis of its beads about their centroid.
static void draw_attitude_arrows() {
    use_material(2);
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& rec = knot.component_table[c];
        // Both end beads count: beads 10 to 12 make 3.
        int n = rec.last_bead - rec.first_bead + 1;
        // Components of one or two beads get no arrow; the test also keeps n above zero for the
        // division below.
        if (n <= 2) continue;
        Vec3 centre = {0, 0, 0};
        for (int b = rec.first_bead; b <= rec.last_bead; b++) {
            centre.x += knot.bead_positions[b].x;
            centre.y += knot.bead_positions[b].y;
            centre.z += knot.bead_positions[b].z;
        }
        centre = {centre.x / n, centre.y / n, centre.z / n};
        Vec3 major = {0, 0, 0}, second = {0, 0, 0};
        // The function delivers two axes, but only the major one is drawn.
        principal_axes_of_beads(&major, &second, rec.first_bead, rec.last_bead, &centre);
        draw_axis_arrow(centre, major);
    }
}

// Emits four vertices inside the caller's glBegin(GL_QUADS). With x0 < x1 and y0 < y1 they run
// counter-clockwise seen from +z.
static void quad(double x0, double y0, double x1, double y1, double z) {
    glVertex3d(x0, y0, z);
    glVertex3d(x1, y0, z);
    glVertex3d(x1, y1, z);
    glVertex3d(x0, y1, z);
}
// The same corners in the opposite order, so the face is turned towards -z.
static void quad_reversed(double x0, double y0, double x1, double y1, double z) {
    glVertex3d(x0, y0, z);
    glVertex3d(x0, y1, z);
    glVertex3d(x1, y1, z);
    glVertex3d(x1, y0, z);
}

// In the holder's frame: a ring in z = 0, an L-shaped plate (front coloured, back grey) and a
// second, smaller bar turned by -pi/3.
static void draw_holder_glyph() {
    // The ring is black on an exactly white background and white on any other, so that it stands
    // out.
    bool white_background = params.background == 0xFFFFFFFFu;
    glColor3d(white_background ? 0 : 1, white_background ? 0 : 1, white_background ? 0 : 1);
    glBegin(GL_QUADS);
    const int kSteps = 33;
    // Each step's second angle is the next step's first, and the last reaches 2 pi, so the 33
    // quads close into a ring.
    for (int i = 0; i < kSteps; i++) {
        double a0 = 2 * M_PI * i / kSteps, a1 = 2 * M_PI * (i + 1) / kSteps;
        glVertex3d(0.9 * std::cos(a0), 0.9 * std::sin(a0), 0);
        glVertex3d(1.0 * std::cos(a0), 1.0 * std::sin(a0), 0);
        glVertex3d(1.0 * std::cos(a1), 1.0 * std::sin(a1), 0);
        glVertex3d(0.9 * std::cos(a1), 0.9 * std::sin(a1), 0);
    }
    if (anaglyph_mode) glColor3d(0.7, 0.7, 0.7);
    else glColor3d(1.0, 0.7, 0.4);
    // Upright and foot of the L meet along x = 0.08 without overlapping.
    quad(-0.08, -0.72, 0.08, 0.72, 0.04);
    quad(0.08, -0.72, 0.48, -0.56, 0.04);
    quad_reversed(-0.08, -0.72, 0.08, 0.72, 0.04);
    quad_reversed(0.08, -0.72, 0.48, -0.56, 0.04);
    glColor3d(0.5, 0.5, 0.5);
    quad(-0.08, -0.72, 0.08, 0.72, -0.04);
    quad(0.08, -0.72, 0.48, -0.56, -0.04);
    const double bar[4][2] = {{-0.08, -0.72}, {0.08, -0.72}, {0.08, 0.72}, {-0.08, 0.72}};
    const double c = std::cos(-M_PI / 3), s = std::sin(-M_PI / 3);
    for (const auto& p : bar) {
        // Shrinks the upright to three quarters, turns it clockwise by 60 degrees and raises it by
        // 0.18: the corner (0.08, 0.72) becomes (0.06, 0.54) and ends near (0.498, 0.398). It is
        // still inside the grey quads.
        double x = 0.75 * p[0], y = 0.75 * p[1];
        glVertex3d(c * x - s * y, s * x + c * y + 0.18, -0.04);
    }
    glEnd();
}

static void draw_tangle_holders() {
    if (tangle_holder_count <= 0 || !tangle_holders) return;
    // Culling is turned off so the glyph shows from both sides, and the matching pop restores the
    // caller's setting.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_CULL_FACE);
    for (int k = 0; k < tangle_holder_count; k++) {
        const TangleHolder& h = tangle_holders[k];
        glPushMatrix();
        glTranslated(h.centre.x, h.centre.y, h.centre.z);
        // GL applies the latest matrix first: a vertex is turned into the u, v, w frame, then
        // scaled, then moved to the centre. The ring's outer radius of 1 thus becomes h.radius.
        glScaled(h.radius, h.radius, h.radius);
        const double m[16] = {h.u.x, h.u.y, h.u.z, 0, h.v.x, h.v.y, h.v.z, 0, h.w.x, h.w.y, h.w.z, 0, 0, 0, 0, 1};
        glMultMatrixd(m);
        draw_holder_glyph();
        // The colour must be set before glRasterPos, because GL stores the current colour with the
        // raster position and uses that for bitmaps.
        glColor3d(1, 1, 1);
        glRasterPos3d(0.6, 0, 0);
        char text[32];
        std::snprintf(text, sizeof text, "`H%d", k);
        if (specials_hooks.draw_marked_up_text) specials_hooks.draw_marked_up_text(text);
        glPopMatrix();
    }
    glPopAttrib();
}

static void draw_controls_in_view() {
    if (!specials_hooks.draw_controls) return;
    // If no hook gives the extent, these zeros mean the panel is not shifted.
    double w = 0, h = 0;
    if (specials_hooks.controls_extent) specials_hooks.controls_extent(&w, &h);
    glPushMatrix();
    glScaled(0.05, 0.05, 0.05);
    // The shift is in panel units because the scale was set first: a width of 400 moves the panel
    // by -200, which is -10 in the scene.
    glTranslated(-w / 2, -h / 2, 0);
    specials_hooks.draw_controls();
    glPopMatrix();
}

static void call(void (*hook)()) {
    if (hook) hook();
}

// The lighting attribute group is pushed and popped here: the overlay pushes its own, so a caller
// of only one of the two (the knot zoo draws the overlay per cell) keeps the GL stack balanced.
void draw_specials() {
    if (!show_flags || !graphics_enabled) return;
    // One copy serves the whole pass, so a hook that changes show_flags takes effect in the next
    // frame, not halfway through this one.
    const unsigned int f = show_flags;
    if (f & 0x20000) position_spin_plane();
    if (f & 0x400000) call(specials_hooks.draw_sky_box);
    // The sphere hook is called twice, with 1 here while the caller's lighting still holds and
    // with 0 below once lighting is off.
    if ((f & 0x400) && specials_hooks.draw_utility_sphere) specials_hooks.draw_utility_sphere(1);
    if (f & 0x40000) draw_centre_of_mass();
    if (f & 0x8000) draw_fancy_axes();
    if (f & 0x1000) draw_attitude_arrows();
    // The dividing line of the order: elements above keep the caller's lighting, those below use
    // plain colours. Moving a drawer across it changes its look.
    glPushAttrib(GL_LIGHTING_BIT);
    glDisable(GL_LIGHTING);
    if (f & 0x2000) draw_bgimage();
    if (f & 0x2000000) call(specials_hooks.draw_splines);
    if (f & 0x1) call(specials_hooks.draw_component_labels);
    if (f & 0x2) draw_axes();
    if (f & 0x10000000) call(specials_hooks.draw_all_worms);
    if ((f & 0x400) && specials_hooks.draw_utility_sphere) specials_hooks.draw_utility_sphere(0);
    if (f & 0x4) draw_grid();
    if (f & 0x20) draw_tangle_holders();
    if (f & 0x4000) call(specials_hooks.draw_clip_plane);
    if (f & 0x200000) draw_controls_in_view();
    if (f & 0x8) call(specials_hooks.draw_orientation_arrows);
    if (f & 0x20000000) draw_rotors();
    if (f & 0x40000000) call(specials_hooks.draw_lattice_sites);
    glPopAttrib();
}

// ---- commands ----

static const char* const kShowUsage[] = {
    "\nUsage:\n",
    "  show -push | -pop\n",
    "  show MODE1 MODE2 MODE3 ...\n",
    "  where the modes can be one or more of the following:\n",
    "  labels axes backdrop sphere grid bfacf energy euler\n",
    "  rog cofmass fps ips orientation acn vpo clipplane\n",
    "  abbreviations are allowed, prepend ~ or ! to toggle that mode\n",
    "  or + or - to turn that mode on / off\n",
};

// Later words are added to the first: a word starting with a letter gets a '+' in front.
static int show_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    // argc counts the words after the command name, so the last one is argv[argc].
    if (argc < 1) {
        for (const char* line : kShowUsage) print_text(line);
        return 0;
    }
    if (std::strcmp(argv[1], "-push") == 0) {
        pushed_show_flags = show_flags;
        return 0;
    }
    if (std::strcmp(argv[1], "-pop") == 0) {
        show_flags = pushed_show_flags;
        if (show_flags != previous_show_flags) params.dirty = 1;
        previous_show_flags = show_flags;
        return 0;
    }
    // Must follow the two exact tests. It reports a misspelt -push or -pop instead of letting the
    // dash be read as the turn-off prefix.
    if (std::strncmp(argv[1], "-p", 2) == 0) {
        print_formatted_string("unknown option `%s'\n", argv[1]);
        return 0;
    }
    // The first word goes through unchanged, so it decides whether old flags survive: "show axes
    // grid" ends at exactly 0x6, while "show +axes grid" adds both to what was shown.
    set_special_display(argv[1], 0, argc);
    for (int i = 2; i <= argc; i++) {
        // One character longer than an argument, so a word of full length still fits with the
        // added '+'.
        char word[kWordSize + 1];
        // The cast matters because isalpha is undefined for negative char values.
        if (std::isalpha(static_cast<unsigned char>(argv[i][0]))) std::snprintf(word, sizeof word, "+%s", argv[i]);
        else std::snprintf(word, sizeof word, "%s", argv[i]);
        set_special_display(word, 0, argc);
    }
    return 0;
}

static int special_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    // The numbers are indexed from 0 and the words from 1, so the value typed as the second word
    // is doubles[1]. Without exactly two words, grz is treated as a mode name.
    if (argc == 2 && std::strcmp(argv[1], "grz") == 0) {
        grid_z = doubles[1];
        print_formatted_double("grz set to %f\n", grid_z);
        params.dirty = 1;
        return 0;
    }
    set_special_display(argument_word(argv, 1, argc), 0, argc);
    return 0;
}

// Sets the plane height that draw_rectangular_grid uses, or returns it to 0 when no number is
// given. It does not turn the grid on; that takes flag 0x4.
static int grid_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    (void)argv;
    shadow_plane_z = argc >= 1 ? doubles[0] : 0.0;
    params.dirty = 1;
    return 0;
}

// Both flag words are cleared together, so the next show command is compared with an empty display
// rather than with the flags before the reset.
static void reset_specials() {
    show_flags = 0;
    previous_show_flags = 0;
    bgimage_alpha = 0;
}

// The file's commands in their order: the switches, then the 3-D options (the backdrop command,
// registered just before them, is the information overlay's).
void register_special_commands() {
    register_command("special,spec,spe", special_command, kOpenInClosedWorld);
    register_command("show", show_command, kOpenInClosedWorld);
    register_command("grid", grid_command, kOpenInClosedWorld);
    register_3d_option_commands();
    join_reset_place(RESET_STEP_6, reset_specials);
}
