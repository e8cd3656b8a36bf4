// Owns the 3-D display options and the 3dop command that sets them; other modules only read them.
// Nothing here draws: the options take effect in the drawers that read them.
#include "render/scene/three_d_options.h"

#include <GL/gl.h>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <strings.h>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "model/world.h"
#include "render/lighting/background_image.h"
#include "render/colour/colour.h"
#include "render/colour/hue_colours.h"
#include "render/scene/knot_geometry.h"
#include "mesh/ring_tables.h"
#include "render/overlays/specials_hooks.h"
#include "render/stereo/stereo.h"

// Holds the display settings that drawers read as globals and turns option words into values for
// them. A command line reaches set_3d_display_options through threedop_command, and the defaults
// reach it through option(), so both follow the same parsing and storing rules. Branches that
// change something set params.dirty. init_3d_options runs again at a reset, with the stereo mode
// then in force. Point size, line width and smoothing go straight into GL state, so those helpers
// need graphics and make the view window current first.
unsigned int points_colour = 0xFFFFFFFFu;
int shadow_component = 0;
double shadow_plane_z = 0.0;
double open_hue_maximum = 254.0;
double line_width_factor = 1.0;
double line_width = 1.0;

// Null until init_3d_options first runs, then strings from strdup owned by this array. A
// replacement must also come from malloc or strdup, because the axes option frees the old label.
char* axis_labels[3] = {nullptr, nullptr, nullptr};
int overlay_font = 0;
double axis_length = 0.0;
// Zero is only the value before init_3d_options has run; the axis, grid and text colours get their
// real defaults there.
unsigned int axis_colours[3] = {0, 0, 0};
unsigned int grid_minor_colour = 0, grid_major_colour = 0;
unsigned int overlay_text_colour = 0;
unsigned int selection_colour = 0xFFFFFFFFu;
unsigned int text_colour = 0;
// Packed with red in the lowest byte, so 0xFF99CCFF is red 255, green 204, blue 153, with 255 in
// the top byte.
unsigned int label_colours[4] = {0xFFFFCC99u, 0xFF336699u, 0xFFFFCC99u, 0xFF99CCFFu};
static unsigned int delaunay_colour = 0xFFFFFFFFu, voronoi_colour = 0xFFFFFFFFu;  // colD, colV
unsigned int vector_field_colour = 0xFFFFFF00u, utility_sphere_colour = 0xFFFFFFFFu;
unsigned int orientation_arrow_colour = 0;
double arrow_scale = 1.0, arrow_offset = 0.1;
int arrow_step = 20, arrow_start = 3;
static unsigned char anaglyph_textures = 0;
Vec3 overlay_position = {0, 0, 0};
Vec3 label_offset = {0, 0, 0};

static int int_value(const char* word) {
    // Both outputs start at 0, so a word for which the parser stores nothing reads as 0. A null
    // word is passed as the empty string.
    int i = 0;
    double d = 0;
    parse_argument_value(word ? word : "", &i, &d);
    return i;
}
static double real_value(const char* word) {
    int i = 0;
    double d = 0;
    parse_argument_value(word ? word : "", &i, &d);
    return d;
}

// The numbers of an option read as atof reads them, all or none: a word out of range (nan, inf,
// 1e999) is refused with its message and nothing is stored, so no setting holds one.
static bool finite_reals(std::initializer_list<const char*> words, double* out) {
    // Values are written to out as they are read, so a refusal at the third word leaves the first
    // two in out. Callers with three words therefore pass a local array and copy it to the setting
    // only after success; a single word can go straight to its setting.
    for (const char* w : words) {
        double v = std::atof(w ? w : "");
        if (!std::isfinite(v)) {
            report_formatted_string("!number out of range: %s", w);
            return false;
        }
        *out++ = v;
    }
    return true;
}

// One colour word is a colour specification; three words are hue (degrees), saturation and value
// through the colour converter, so a colour mode's converter also colours the decorations.
static void set_3dop_colour(unsigned int* target, const char* w1, const char* w2, const char* w3, int count) {
    // count includes the option key, so 2 means one value word: "colx red" has count 2, "colx 60
    // .5 1" has count 4.
    if (count == 2) {
        char spec[kWordSize];
        std::snprintf(spec, sizeof spec, "%s", w1 ? w1 : "");
        int r = 0, g = 0, b = 0;
        // A specification that cannot be read leaves the target as it was, though the caller still
        // marks the view dirty.
        if (!colour_spec_to_rgb_ints(spec, &r, &g, &b)) return;
        *target = static_cast<unsigned>(r) | static_cast<unsigned>(g) << 8 | static_cast<unsigned>(b) << 16 |
                  0xFF000000u;
        return;
    }
    // The converter is looked up at this moment, so the stored colour is fixed by the mode in
    // force when the option is set and does not follow a later change of mode. The top byte is
    // forced to 255 here as in the one-word form.
    unsigned int packed = colour_converter(nullptr, nullptr, nullptr, real_value(w1), real_value(w2), real_value(w3));
    *target = packed | 0xFF000000u;
}

// Returns 1 when the caller should mark the view dirty and 0 after a refusal. Without graphics it
// returns 1 and does nothing. Here count is the sub-option plus its value, so 2 is the complete
// form.
static int set_3d_point_options(const char* word, const char* value, int count) {
    if (!graphics_enabled) return 1;
    make_view_window_current();
    if (word && word[0] && match_abbrev(word, "size") && count == 2) {
        double v = std::atof(value);
        // Not a number (or infinity) would pass a test for <= 0 and reach GL.
        if (!(v > 0) || !std::isfinite(v)) {
            report_formatted_double("!point size must be positive, not something like %f", v);
            return 0;
        }
        // Converting a double beyond the float range is undefined in C++, so a finite word such as
        // 1e300 is capped at FLT_MAX before the cast.
        glPointSize(static_cast<float>(std::min(v, static_cast<double>(FLT_MAX))));
        print_formatted_double("point size set to %f\n", v);
        return 1;
    }
    if (word && word[0] && match_abbrev(word, "smooth") && count == 2) {
        print_text("point antialiasing ");
        if (int_value(value) == 0) {
            print_text("disabled\n");
            glDisable(GL_POINT_SMOOTH);
        } else {
            print_text("enabled\n");
            glEnable(GL_POINT_SMOOTH);
        }
        return 1;
    }
    report_formatted_string("!unrecognized options `%s'", word ? word : "");
    return 0;
}

static int set_3d_line_options(const char* word, const char* value, int count) {
    if (!graphics_enabled) return 1;
    make_view_window_current();
    // Unlike the point options, the line options must be written out in full.
    if (word && std::strcmp(word, "width") == 0 && count == 2) {
        double v = std::atof(value);
        // Not a number (or infinity) would pass a test for <= 0 and reach GL.
        if (!(v > 0) || !std::isfinite(v)) {
            report_formatted_double("!line width must be positive, not something like %f", v);
            return 0;
        }
        glLineWidth(static_cast<float>(std::min(v, static_cast<double>(FLT_MAX))));
        // Keeps the requested width for the drawers, before the cap that GL gets. Without graphics
        // the function has already returned, so the factor stays as it was.
        line_width_factor = v;
        print_formatted_double("line width set to %f\n", v);
        return 1;
    }
    if (word && std::strcmp(word, "smooth") == 0 && count == 2) {
        print_text("line antialiasing ");
        if (int_value(value) == 0) {
            print_text("disabled\n");
            glDisable(GL_LINE_SMOOTH);
        } else {
            print_text("enabled\n");
            glEnable(GL_LINE_SMOOTH);
        }
        return 1;
    }
    report_formatted_string("!unrecognized options `%s'", word ? word : "");
    return 0;
}

static bool ends_with_txt(const std::string& s) {
    // The length test comes first so that the pointer never lands before the start of a short
    // name. Case is ignored: "a.TXT" passes as it is, while "a" gets ".txt" added by the caller.
    return s.size() >= 4 && strcasecmp(s.c_str() + s.size() - 4, ".txt") == 0;
}

// Pairs a key with the setting it writes, so a new colour option needs only a table row and no
// branch of its own.
struct ColourKey {
    const char* key;
    unsigned int* target;
};

// Keys are whole words tried in a fixed order (only bgimage takes a prefix). Without a value the
// font, ascale, ochmax and shadow options print what is set and store nothing: evaluating the empty
// word would silently store 0.
void set_3d_display_options(const char* key, const char* w1, const char* w2, const char* w3, int count) {
    if (!key) key = "";
    if (!w1) w1 = "";
    if (!w2) w2 = "";
    if (!w3) w3 = "";
    const ColourKey colours[] = {
        {"colx", &axis_colours[0]}, {"coly", &axis_colours[1]}, {"colz", &axis_colours[2]},
        {"colg", &grid_minor_colour}, {"colG", &grid_major_colour}, {"cole", &overlay_text_colour},
        {"cols", &selection_colour}, {"colt", &text_colour}, {"colp", &points_colour},
        {"cola", &label_colours[0]}, {"colb", &label_colours[1]}, {"colc", &label_colours[2]},
        {"cold", &label_colours[3]}, {"colD", &delaunay_colour}, {"colV", &voronoi_colour},
        {"colF", &vector_field_colour}, {"colus", &utility_sphere_colour}, {"colo", &orientation_arrow_colour},
    };
    // The comparison is case-sensitive, which keeps colg apart from colG and cold apart from colD.
    auto is = [key](const char* k) { return std::strcmp(key, k) == 0; };
    if (is("axes") || is("axis")) {
        if (count != 4) {
            report_message("needs three labels");
        } else {
            const char* words[3] = {w1, w2, w3};
            for (int i = 0; i < 3; i++) {
                // The words belong to the caller, so each label is a fresh copy. Freeing the
                // initial null pointer does nothing.
                std::free(axis_labels[i]);
                axis_labels[i] = strdup(words[i]);
            }
        }
    } else if (is("font")) {
        if (count < 2) print_formatted_int("%d\n", overlay_font);
        else overlay_font = int_value(w1);
    } else if (is("ascale")) {
        if (count < 2) print_formatted_double("%f\n", axis_length);
        else axis_length = real_value(w1);
    } else {
        // Colour keys are tried before the remaining options and leave at once, with the view
        // marked dirty.
        for (const ColourKey& c : colours) {
            if (is(c.key)) {
                set_3dop_colour(c.target, w1, w2, w3, count);
                params.dirty = 1;
                return;
            }
        }
        if (is("oscale")) {
            if (count == 1) print_formatted_double("%f\n", arrow_scale);
            else finite_reals({w1}, &arrow_scale);
        } else if (is("ostep")) {
            // The value is held at 1 or more: "0", "-5" and a word that is not a number all give
            // 1. ostart is held at 0 or more in the same way.
            if (count == 1) print_formatted_int("%d\n", arrow_step);
            else arrow_step = std::max(1, std::atoi(w1));
        } else if (is("ostart")) {
            if (count == 1) print_formatted_int("%d\n", arrow_start);
            else arrow_start = std::max(0, std::atoi(w1));
        } else if (is("ooffset")) {
            if (count == 1) print_formatted_double("%f\n", arrow_offset);
            else finite_reals({w1}, &arrow_offset);
        } else if (is("oshape")) {
            if (count == 2) {
                std::string name = w1;
                if (!ends_with_txt(name)) name += ".txt";
                if (specials_hooks.load_arrow_shape) specials_hooks.load_arrow_shape(name.c_str());
                else report_message("!orientation arrow shapes cannot be loaded in this build");
            }
        } else if (is("anagtex")) {
            anaglyph_textures = count > 1;
            print_text(anaglyph_textures ? "on\n" : "off\n");
        } else if (is("gravity") || is("grav")) {
            if (count == 4) {
                double v[3];
                if (!finite_reals({w1, w2, w3}, v)) return;
                Vec3 g = {v[0], v[1], v[2]};
                // Only the direction is kept: 0 -2 0 has length 2 and is stored as 0 -1 0. A zero
                // vector is stored undivided, which avoids 0/0.
                double n = std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z);
                if (n > 0) g = {g.x / n, g.y / n, g.z / n};
                gravity_direction = g;
            } else {
                print_format("gravity direction: (%f, %f, %f)\n", gravity_direction.x, gravity_direction.y,
                             gravity_direction.z);
            }
        } else if (is("ipos")) {
            // The third number is optional: "ipos 10 20" gives a depth of 0.1.
            overlay_position = {real_value(w1), real_value(w2), count >= 4 ? real_value(w3) : 0.1};
        } else if (is("point")) {
            // The key is dropped from the count: "3dop point size 4" arrives here with count 3 and
            // goes on as "size", "4" and 2. A refused setting does not mark the view dirty.
            if (set_3d_point_options(w1, w2, count - 1)) params.dirty = 1;
            return;
        } else if (is("line")) {
            if (set_3d_line_options(w1, w2, count - 1)) params.dirty = 1;
            // The test for a non-empty key sends a bare command on to the unknown-option message
            // instead of the prefix match.
            return;
        } else if (key[0] && match_abbrev(key, "bgimage")) {
            if (graphics_enabled) set_bgimage(w1, w2, w3, count - 1);
        } else if (is("bead")) {
            if (graphics_enabled) make_bead_dlist(std::atoi(w1), std::atoi(w2));
        } else if (is("maxnseg")) {
            // set_max_par_nseg refuses values below 3, so a missing word, read as 0, changes
            // nothing. An accepted value reallocates the ring tables and lowers params.nsegments
            // if it is above the new maximum.
            set_max_par_nseg(std::atoi(w1));
        } else if (is("maxncur")) {
            set_max_par_ncur(std::atoi(w1));
        } else if (is("ochmax")) {
            if (count >= 2) open_hue_maximum = real_value(w1);
            print_formatted_double("open component hue maximum set to %f\n", open_hue_maximum);
        } else if (is("shadow")) {
            if (count < 2) print_formatted_int("%d\n", shadow_component);
            else shadow_component = int_value(w1);
        } else if (is("labcol")) {
            // Another name for colc: both write the third label colour.
            set_3dop_colour(&label_colours[2], w1, w2, w3, count);
        } else if (is("laboff")) {
            double v[3];
            // Missing words read as 0, so "laboff 5" gives 5 0 0 and a bare "laboff" clears the
            // offset.
            if (!finite_reals({w1, w2, w3}, v)) return;
            label_offset = {v[0], v[1], v[2]};
        } else {
            report_formatted_string("!unknown option `%s'", key);
            return;
        }
    }
    params.dirty = 1;
}

static void option(const char* key, const char* w1, const char* w2 = nullptr, const char* w3 = nullptr) {
    // Counts the key and the non-null words, as the command does: "ascale" with one value gives 2,
    // "axes" with three labels gives 4. Words must be filled from the left, without gaps.
    int count = 1 + (w1 != nullptr) + (w2 != nullptr) + (w3 != nullptr);
    set_3d_display_options(key, w1, w2, w3, count);
}

void init_3d_options(int anaglyph) {
    // The user's silent setting is put back at the end; a return added in between would leave the
    // program silent. Settings not assigned in this function, such as label_offset,
    // shadow_component and line_width_factor, keep their values through a reset.
    int saved_silent = params.silent;
    params.silent = 1;
    option("axes", "x", "y", "z");
    option("ascale", "8.0");
    option("font", "4");
    anaglyph_textures = 0;
    open_hue_maximum = 254.0;
    if (!anaglyph) {
        option("cola", "xffffcc99");
        option("colb", "xff336699");
        option("colc", "xffffcc99");
        option("cold", "xff99ccff");
        option("colD", "xffffffff");
    } else {
        option("cola", "xffcccccc");
        option("colb", "xff666666");
        option("colc", "xffcccccc");
        option("cold", "xffcccccc");
    }
    // These are saturations. In hue, saturation and value terms, 0 removes the hue, so under
    // anaglyph the hues 0, 60 and 120 of the axes all give the same white; otherwise they are pale
    // red, yellow and green.
    const char* s1 = anaglyph ? "0" : ".5";
    const char* s2 = anaglyph ? "0" : ".7";
    const char* s3 = anaglyph ? "0" : ".3";
    option("colx", "0", s1, "1");
    option("coly", "60", s1, "1");
    option("colz", "120", s1, "1");
    option("colg", "33", s2, "1");
    option("colG", "33", "0", "1");
    option("cole", "33", s3, "1");
    option("colt", "xffffff");
    option("colF", anaglyph ? "x999999" : "xffff00");
    // Assigned directly because the colo option forces the top byte to 255 and so cannot store a
    // plain 0.
    orientation_arrow_colour = 0;
    option("gravity", "0", "-1", "0");
    option("ipos", "10.0", "10.0", ".1");
    arrow_step = 20;
    arrow_start = 3;
    arrow_scale = 1.0;
    arrow_offset = 0.1;
    option("colp", "#fff");
    selection_colour = 0xFFFFFFFFu;
    params.silent = saved_silent;
}

// Words 1 to 4 and the number of words after the command word; words beyond the fourth are ignored.
static int threedop_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    // argc is passed on even when it exceeds the four words handed over. Options that test for an
    // exact count then take their other branch: "gravity 0 -1 0 7" has count 5 and prints the
    // direction instead of setting it.
    set_3d_display_options(argument_word(argv, 1, argc), argument_word(argv, 2, argc), argument_word(argv, 3, argc),
                           argument_word(argv, 4, argc), argc);
    return 0;
}

static void reset_3d_options() { init_3d_options(anaglyph_mode); }

// From the closed world no file is read: an arrow shape or a background image is the user's to
// load; the background image's numbers (alpha, depth, scale, multiplier) stay open.
static const char* threedop_closed_form(char argv[][kWordSize], int argc) {
    // Returns the name of the form that is closed, or null when the command may run.
    const char* key = argument_word(argv, 1, argc);
    if (!std::strcmp(key, "oshape")) return "oshape";
    // Must accept the same prefixes as set_3d_display_options; otherwise a shortened key would run
    // there as bgimage without being recognised here.
    if (!key[0] || !match_abbrev(key, "bgimage")) return nullptr;
    const char* what = argument_word(argv, 2, argc);
    if (!std::strcmp(what, "alpha") || (what[0] && match_abbrev(what, "depth"))) return nullptr;
    // Scale and multiplier are open only with exactly one value: "bgimage scale 2" has argc 3. A
    // bare "bgimage scale", or one with further words, is closed.
    if (argc == 3 && what[0] && (match_abbrev(what, "scale") || match_abbrev(what, "multiplier"))) return nullptr;
    return "bgimage";
}

void register_3d_option_commands() {
    register_command("3dop,3doptions,set", threedop_command, open_except(nullptr, threedop_closed_form));
    // Makes a reset reapply the defaults at its fixed step, a place that the arrow heads and the
    // non-proportional scaling also join.
    join_reset_place(RESET_STEP_17, reset_3d_options);
}
