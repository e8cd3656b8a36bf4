// Owns the viewport overlay list and its mode. The list changes only through vpshow and the reset;
// the view frame draws it after the specials through draw_viewport_overlays.
#include "ui/windows/viewport_objects.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "render/colour/colour.h"
#include "render/overlays/specials.h"
#include "render/scene/three_d_options.h"
#include "ui/windows/windows.h"

// Draws a 2D overlay over the view window: nothing in mode 0, a grid in mode 1, a list of moves,
// lines, colours and widths in mode 2. vpshow only edits the mode and the list and marks the view
// dirty; the GL work waits for the frame's call to draw_viewport_overlays. Coordinates are kept as
// text and turned into positions when the viewport size or the object count differs from the last
// layout. A picture has to begin with "vpshow draw", since that word empties the list.
int viewport_overlay_mode = 0;
std::vector<ViewportObject> viewport_objects;
static double viewport_current_point[3] = {0, 0, 0};
// Half the overlay's span on each axis, set equal to the viewport's pixel size, so one pixel is
// two overlay units. convert reads it, so it must be current before a layout.
double viewport_extent[2] = {0, 0};
// No real viewport has size -1, so the first draw lays the list out.
static double viewport_laid_out_size[2] = {-1, -1};
static int viewport_debug = 0;
// First character of a coordinate text to its unit: 'p' 1 percent, '<' 2 pixels from the left or
// bottom edge, '>' 3 pixels from the right or top edge; any other character 0 (overlay units).
static const std::map<char, int> coordinate_unit_table = {{'p', 1}, {'<', 2}, {'>', 3}};

static size_t laid_out_count = 0;  // objects that have positions for viewport_laid_out_size
static bool reset_hook_added = false;

// Drops the unit characters wherever they stand, while convert takes the unit from the first
// character alone: "p50" is 50 percent, "50p" is plain 50.
static std::string without_unit_characters(const char* text) {
    std::string s;
    for (const char* c = text; *c; c++)
        if (*c != '>' && *c != '<' && *c != 'p') s += *c;
    return s;
}

// The whole remaining text must be one finite number: "p" alone, "12x" and "inf" are refused.
static bool viewport_coordinate_valid(const char* text) {
    std::string s = without_unit_characters(text ? text : "");
    if (s.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(v);
}

// Maps a coordinate to the range -h to h. With h = 800, "p25" gives 200 - 600 = -400, "<10" gives
// -800 + 20 = -780, and ">10" gives 780.
double convert(const char* text, bool is_x) {
    double h = viewport_extent[is_x ? 0 : 1];
    auto unit = coordinate_unit_table.find(text[0]);
    int kind = unit == coordinate_unit_table.end() ? 0 : unit->second;
    double v = std::strtod(without_unit_characters(text).c_str(), nullptr);
    switch (kind) {
        case 1: return h * (v / 100) - (1 - v / 100) * h;
        case 2: return -h + 2 * v;
        case 3: return h - 2 * v;
        default: return v;
    }
}

static void adjust_com() {
    for (ViewportObject& o : viewport_objects) {
        if (o.type == VP_MOVETO || o.type == VP_LINETO) {
            o.values[0] = convert(o.text_a.c_str(), true);
            o.values[1] = convert(o.text_b.c_str(), false);
        } else if (o.type == VP_COLOUR && !o.text_a.empty()) {
            // Colours given as three numbers have an empty text and keep their stored values; a
            // colour given by text is worked out again at each layout.
            char spec[kWordSize];
            std::snprintf(spec, sizeof spec, "%s", o.text_a.c_str());
            colour_spec_to_rgb_array(spec, o.values);
        }
    }
    laid_out_count = viewport_objects.size();
}

static void draw_viewport_objects() {
    if (viewport_debug) std::printf("draw_viewport_objects\n");
    const WindowRecord& view = window_table[VIEW_WINDOW];
    // The extent is set before the layout check because adjust_com converts against it.
    viewport_extent[0] = view.viewport_width;
    viewport_extent[1] = view.viewport_height;
    double hx = viewport_extent[0], hy = viewport_extent[1];
    // Objects added after the last layout get their positions before they are drawn.
    if (hx != viewport_laid_out_size[0] || hy != viewport_laid_out_size[1] ||
        laid_out_count != viewport_objects.size())
        adjust_com();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The orthographic projection goes on the model-view stack, over an identity projection, so
    // the single model-view pop below removes it together with the grid's scaling.
    glOrtho(-hx, hx, -hy, hy, -5, 5);
    glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    // Each frame starts in white with width 1; a colour or width object affects only the lines
    // after it in the list.
    glColor3d(1, 1, 1);
    glLineWidth(1.0f);
    if (viewport_overlay_mode == 2) {
        if (viewport_debug) std::printf("size of com is %d\n", static_cast<int>(viewport_objects.size()));
        for (const ViewportObject& o : viewport_objects) {
            switch (o.type) {
                case VP_MOVETO:
                    viewport_current_point[0] = o.values[0];
                    viewport_current_point[1] = o.values[1];
                    break;
                case VP_LINETO:
                    glBegin(GL_LINES);
                    glVertex3d(viewport_current_point[0], viewport_current_point[1], 0);
                    glVertex3d(o.values[0], o.values[1], 0);
                    glEnd();
                    // The end of this line becomes the start of the next, so successive lineto
                    // objects form a connected path.
                    viewport_current_point[0] = o.values[0];
                    viewport_current_point[1] = o.values[1];
                    break;
                case VP_COLOUR: glColor3d(o.values[0], o.values[1], o.values[2]); break;
                case VP_WIDTH: glLineWidth(static_cast<float>(o.values[0])); break;
                default: break;
            }
        }
    } else if (viewport_overlay_mode == 1) {
        // The grid of the specials, sized to the window's smaller side.
        double s = std::min(hx, hy) * 0.095803;
        glScaled(s, s, s);
        draw_rectangular_grid(grid_major_colour, grid_minor_colour, params.grmajor, params.grminor, params.grsize);
    }
    // Model-view must still be the current mode here. The saved attributes do not include the
    // matrix mode, so it is switched by hand for the projection pop.
    glPopMatrix();
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    viewport_laid_out_size[0] = hx;
    viewport_laid_out_size[1] = hy;
}

void draw_viewport_overlays() {
    if (viewport_overlay_mode) draw_viewport_objects();
}

// Reset hook: switches the overlay off, forgets its objects and hands the value back unchanged.
// The debug switch keeps its state.
static uint64_t viewport_reset(uint64_t value) {
    viewport_overlay_mode = 0;
    viewport_objects.clear();
    laid_out_count = 0;
    return value;
}

static bool is_number(unsigned char type) { return (type & (ARG_REAL | ARG_INT)) != 0; }

// Both texts are checked before anything is stored, so a bad y leaves no half-made object. The
// zero values are placeholders until the next layout.
static void add_coordinate_object(int type, const char* x, const char* y) {
    for (const char* text : {x, y})
        if (!viewport_coordinate_valid(text)) {
            report_formatted_string("!vpshow: `%s' is not a coordinate", text);
            return;
        }
    viewport_objects.push_back({{0, 0, 0}, x, y, type});
}

static int vpshow_command(char argv[][kWordSize], int*, double* doubles, unsigned char* types, int argc) {
    // The hook is registered on the first vpshow, and the flag keeps later calls from adding it
    // again.
    if (!reset_hook_added) {
        register_reset_hook(viewport_reset, "viewport_reset");
        reset_hook_added = true;
    }
    const char* word = argument_word(argv, 1, argc);
    if (!std::strcmp(word, "none")) {
        viewport_overlay_mode = 0;
    } else if (!std::strcmp(word, "grid")) {
        viewport_overlay_mode = 1;
    } else if (!std::strcmp(word, "draw")) {
        viewport_overlay_mode = 2;
        viewport_objects.clear();
        // Without this, replacing three objects by three new ones before the next frame would
        // leave the counts equal.
        laid_out_count = 0;
        viewport_laid_out_size[0] = viewport_laid_out_size[1] = -1;
        viewport_current_point[0] = viewport_current_point[1] = viewport_current_point[2] = 0;
    } else if (!std::strcmp(word, "moveto") || !std::strcmp(word, "lineto")) {
        add_coordinate_object(word[0] == 'm' ? VP_MOVETO : VP_LINETO, argument_word(argv, 2, argc),
                              argument_word(argv, 3, argc));
    } else if (!std::strcmp(word, "width")) {
        // argc leaves out the command's name, and types and doubles are indexed one below argv: in
        // "vpshow width 2", argc is 2, argv[2] is "2" and doubles[1] is 2. The negated comparison
        // also refuses a NaN.
        if (argc < 2 || !is_number(types[1]) || !(doubles[1] > 0))
            report_message("!vpshow width needs a positive number");
        else
            viewport_objects.push_back({{doubles[1], 0, 0}, "", "", VP_WIDTH});
    } else if (!std::strcmp(word, "colour")) {
        if (argc == 2) {
            // Checked now on a copy, so a bad specification never reaches the list.
            char spec[kWordSize];
            double rgb[3];
            std::snprintf(spec, sizeof spec, "%s", argv[2]);
            // The text is stored beside the values so that a later layout can resolve it again.
            if (colour_spec_to_rgb_array(spec, rgb)) viewport_objects.push_back({{rgb[0], rgb[1], rgb[2]}, argv[2], "", VP_COLOUR});
        } else if (argc == 4 && is_number(types[1]) && is_number(types[2]) && is_number(types[3])) {
            viewport_objects.push_back({{doubles[1], doubles[2], doubles[3]}, "", "", VP_COLOUR});
        } else {
            report_message("!vpshow colour needs three numbers or one colour");
        }
    } else if (!std::strcmp(word, "debug")) {
        viewport_debug = !viewport_debug;
    } else {
        print_formatted_string("unknown option `%s'\n", word);
    }
    // Reached by every option, refused ones included, so the view is marked for redrawing each
    // time.
    params.dirty = 1;
    return 1;
}

void register_viewport_commands() {
    register_command("vpshow", vpshow_command);
}
