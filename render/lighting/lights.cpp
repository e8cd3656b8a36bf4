// The fixed-function lights: one record per GL light, the light and glop commands, the lighting
// model and the one-integer preferences file that decides two-sided lighting at the first start.
// Without graphics neither command does anything and no table exists.
#include "render/lighting/lights.h"

#include <GL/freeglut.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "render/scene/display_commands.h"
#include "render/colour/hue_colours.h"
#include "render/scene/render_modes.h"

// Keeps a record for each GL light and carries out the light and glop commands. init_lights must
// run with graphics before the table exists; it fills in the defaults, applies the two-sided
// preference and turns on light 0. Edits go into the record first and reach GL at once if that
// light is on, otherwise when it is turned on. The viewer and sidedness choices made by command
// live in GL alone. Both the lights and the GL options also join the program's reset.
static const char* const kTwosidedPreferenceFile = "macOS_OpenGL_Rendering_Problem_Twosided_Lighting_Workaround";

// Entry i belongs to GL_LIGHT0 + i. The table is sized once and not resized afterwards, so
// pointers and references into it stay valid while their contents change.
static std::vector<LightRecord> light_table;
int current_light = 0;
// The value from the preferences file. `light model` changes GL but not this, so the next
// init_lights brings the file's choice back.
static int twosided_lighting = 0;
static int lights_started = 0;
static bool preferences_read = false;

int light_count() { return static_cast<int>(light_table.size()); }
// Returns null for an index out of range, and so for any index before the table exists. The
// pointer shows the live record, not a copy.
const LightRecord* light_record(int i) { return i >= 0 && i < light_count() ? &light_table[i] : nullptr; }

static const LightRecord kDefaultLight = {{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 1, 0}, 0};

// Sends the whole record to GL whether or not the light is enabled. The index must already have
// been checked.
static void load_light(int i) {
    const LightRecord& r = light_table[i];
    GLenum l = GL_LIGHT0 + static_cast<GLenum>(i);
    glLightfv(l, GL_DIFFUSE, r.diffuse);
    // GL transforms the position by the modelview matrix in force at this call, so loading the
    // same record under another view puts the light elsewhere.
    glLightfv(l, GL_POSITION, r.position);
    glLightfv(l, GL_AMBIENT, r.ambient);
    glLightfv(l, GL_SPECULAR, r.specular);
}

static void turn_on_light(int i, int on) {
    // Indices come straight from user input. With 8 lights, index 9 is reported with the range 0
    // to 7.
    if (i < 0 || i >= light_count()) {
        char msg[120];
        std::snprintf(msg, sizeof msg, "!Odious value of %d for parameter (should be from 0 to %d)", i,
                      light_count() - 1);
        report_message(msg);
        return;
    }
    LightRecord& r = light_table[i];
    if (on) {
        // Loaded before enabling, so that edits made while the light was off appear with it. A
        // light that is already on is simply loaded again.
        load_light(i);
        glEnable(GL_LIGHT0 + static_cast<GLenum>(i));
    } else {
        // A light recorded as off needs no GL call and no redraw.
        if (!r.on) return;
        glDisable(GL_LIGHT0 + static_cast<GLenum>(i));
    }
    r.on = on ? 1 : 0;
    params.dirty = 1;
}

// The start's debugging lines go to the standard output, not the command window.
static void debug_line(const char* text) {
    std::puts(text);
    std::fflush(stdout);
}

// The file holds one integer ("%d"): non-zero turns two-sided lighting on. Read with bounds: an
// absent, empty, overlong or non-numeric file leaves it off.
int read_twosided_preference(const std::string& path) {
    FILE* f = open_regular_file(path, "r");  // read at start: never a FIFO, never waiting
    if (!f) {
        if (params.Debug) debug_line("File not found, using default.");
        return 0;
    }
    if (params.Debug) debug_line("Reading lighting preferences.");
    char text[64] = {0};
    // Reads at most 63 bytes, which leaves room for the terminator.
    size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    // No digits, or a number too large for a long, counts as off. Text after the number is
    // ignored: "1\n" and "2 abc" both give 1, "0" and "yes" give 0.
    if (end == text || errno == ERANGE) return 0;
    return v != 0 ? 1 : 0;
}

std::string twosided_preference_path() { return resource_dir + "/" + kTwosidedPreferenceFile; }

// The next init_lights reads the file again instead of keeping the value from the first start.
void forget_lighting_preferences() { preferences_read = false; }

// Serves as start-up, as a step of the program's reset and as `light reset`, so it must bear
// repeating. User edits to all lights are lost, but the choice of current light is kept.
void init_lights() {
    if (!graphics_enabled) return;
    if (light_table.empty()) {
        // GL promises at least 8 lights, so 8 stands in if the query leaves n alone or gives
        // nothing usable.
        GLint n = 8;
        glGetIntegerv(GL_MAX_LIGHTS, &n);
        light_table.assign(static_cast<size_t>(n > 0 ? n : 8), kDefaultLight);
    }
    for (int i = 0; i < light_count(); i++) {
        light_table[i] = kDefaultLight;
        // Disabled directly: the record was just set to off, so turn_on_light(i, 0) would return
        // early and leave the GL light burning.
        glDisable(GL_LIGHT0 + static_cast<GLenum>(i));
    }
    glEnable(GL_LIGHTING);
    lights_started++;
    bool first = !preferences_read;
    if (first) {
        // Marked before the reading, so a missing file is not looked for again at each reset.
        preferences_read = true;
        std::string path = twosided_preference_path();
        if (params.Debug) std::printf("Looking for lighting preferences in file `%s'.\n", path.c_str());
        twosided_lighting = read_twosided_preference(path);
    }
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, twosided_lighting ? GL_TRUE : GL_FALSE);
    if (first && params.Debug)
        debug_line(twosided_lighting ? " *** Enabling twosided lighting to get around rendering bug!"
                                     : " *** Not using twosided lighting.");
    // Has to follow the loop, which turned every light off.
    turn_on_light(0, 1);
    params.dirty = 1;
}

// Prints the record in the form of light commands, with remarks after a percent sign. Values are
// rounded to two decimals, so finer settings are not reproduced exactly.
static void show_light_info(int i) {
    const LightRecord& r = light_table[i];
    print_format("light define %d %% currently ", i);
    print_text(r.on ? "on\n" : "off\n");
    print_format("light ambient %.2f %.2f %.2f %.2f  %% R G B A\n", r.ambient[0], r.ambient[1], r.ambient[2],
                 r.ambient[3]);
    print_format("light colour %.2f %.2f %.2f %.2f  %% R G B A\n", r.diffuse[0], r.diffuse[1], r.diffuse[2],
                 r.diffuse[3]);
    print_format("light specular %.2f %.2f %.2f %.2f  %% R G B A\n", r.specular[0], r.specular[1], r.specular[2],
                 r.specular[3]);
    print_format("light position %.2f %.2f %.2f %.2f  %% x y z w\n", r.position[0], r.position[1], r.position[2],
                 r.position[3]);
}

// Reads four doubles from v. Callers pass d + 1 because the numbers after the option word start at
// index 1.
static void set_four(float* out, const double* v) {
    for (int k = 0; k < 4; k++) out[k] = static_cast<float>(v[k]);
}

// After an edit, a light that is on shows it at once.
static void reload_if_on(int i) {
    // A light that is off keeps the edit in its record until turn_on_light loads it.
    if (light_table[i].on) load_light(i);
    params.dirty = 1;
}

static void lighting_model(const char* w) {
    if (match_abbrev(w, "local")) {
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
        print_text("Lighting model set to local viewer.\n");
    } else if (match_abbrev(w, "infinite")) {
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
        print_text("Lighting model set to infinite viewer.\n");
    } else if (match_abbrev(w, "twosided")) {
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        print_text("Lighting model set to twosided.\n");
    } else if (match_abbrev(w, "onesided")) {
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
        print_text("Lighting model set to onesided.\n");
    } else {
        print_formatted_string("Unknown option: `%s' (choose from: local infinite twosided onesided)\n", w);
        // An unknown word changes nothing, so it skips the redisplay.
        return;
    }
    request_view_redisplay();
}

// Switches the light named by the word after on/off: a number, `all`, or none for the current one.
static void switch_lights(char argv[][kWordSize], int* ints, unsigned char* types, int argc, int on) {
    if (argc >= 2 && std::strcmp(argv[2], "all") == 0) {
        // Ints and types are indexed one behind the words: for `light on 2` the number is in
        // argv[2] but in ints[1] and types[1]. A word that is neither "all" nor an integer falls
        // through to the current light.
        for (int i = 0; i < light_count(); i++) turn_on_light(i, on);
    } else if (argc >= 2 && types[1] == ARG_INT) {
        turn_on_light(ints[1], on);
    } else {
        turn_on_light(current_light, on);
    }
}

static int light_command(char argv[][kWordSize], int* ints, double* d, unsigned char* types, int argc) {
    if (!graphics_enabled || light_table.empty()) return 1;
    make_view_window_current();
    // current_light is visible outside this file, and the table below is indexed with it
    // unchecked, so it is brought into range first.
    if (current_light < 0 || current_light >= light_count()) current_light = 0;
    if (argc == 0) {
        show_light_info(current_light);
        return 1;
    }
    const char* w = argv[1];
    LightRecord& cur = light_table[current_light];
    if (match_abbrev(w, "ambient")) {
        set_four(cur.ambient, d + 1);
        reload_if_on(current_light);
    } else if (match_abbrev(w, "info")) {
        // Starting with everything off and ending each block with its own "light on" makes the
        // output describe the full on/off state, although just the lit ones are listed.
        print_text("light off all\n");
        for (int i = 0; i < light_count(); i++)
            if (light_table[i].on) {
                show_light_info(i);
                print_format("light on %d\n", i);
            }
    } else if (match_abbrev(w, "colour") || match_abbrev(w, "color") || match_abbrev(w, "diffuse")) {
        set_four(cur.diffuse, d + 1);
        reload_if_on(current_light);
    } else if (match_abbrev(w, "specular")) {
        set_four(cur.specular, d + 1);
        reload_if_on(current_light);
    } else if (match_abbrev(w, "hcolour") || match_abbrev(w, "hcolor")) {
        double r = 0, g = 0, b = 0;
        // Takes hue in degrees, saturation and value through the installed converter; with
        // hsv_to_rgb, 120 1 1 gives pure green. Alpha is always 1 here.
        colour_converter(&r, &g, &b, d[1], d[2], d[3]);
        const double rgba[4] = {r, g, b, 1.0};
        set_four(cur.diffuse, rgba);
        reload_if_on(current_light);
    } else if (match_abbrev(w, "position")) {
        // Three numbers make argc 4 and w becomes 1, a light at that point; a fourth number of 0
        // makes it directional, shining from that direction.
        const double xyzw[4] = {d[1], d[2], d[3], argc >= 5 ? d[4] : 1.0};
        set_four(cur.position, xyzw);
        reload_if_on(current_light);
    } else if (match_abbrev(w, "attenuation") || match_abbrev(w, "spotlight") || match_abbrev(w, "spotdirection")) {
        report_message("!Not implemented yet.");
    } else if (match_abbrev(w, "model")) {
        lighting_model(argv[2]);
    } else if (match_abbrev(w, "define")) {
        int n = ints[1];
        // The number may not exceed 7 even where GL offers more lights. Defining a light selects
        // it for later edits without turning it on.
        if (n < 0 || n > 7 || n >= light_count()) {
            report_message("!Out of range error for parameter.");
        } else {
            current_light = n;
            if (params.verbose >= 2) print_formatted_int("defining light %d\n", n);
        }
    } else if (match_abbrev(w, "on")) {
        switch_lights(argv, ints, types, argc, 1);
    } else if (match_abbrev(w, "bind")) {
        // The light number is the second word after "bind", hence ints[2]; "bind" alone does
        // nothing.
        if (argc == 3) turn_on_light(ints[2], 1);
        else if (argc != 1) report_formatted_int("!wrong number (%d) of parameters", argc);
    } else if (match_abbrev(w, "off") || match_abbrev(w, "unbind")) {
        switch_lights(argv, ints, types, argc, 0);
    } else if (match_abbrev(w, "unsat")) {
        for (int i = 0; i < light_count(); i++) {
            LightRecord& r = light_table[i];
            if (!r.on) continue;
            // The plain mean of the three channels: a diffuse colour of (1, 0.5, 0) becomes 0.5 in
            // each. Alpha, ambient and specular stay, and so do lights that are off.
            float grey = (r.diffuse[0] + r.diffuse[1] + r.diffuse[2]) / 3.0f;
            r.diffuse[0] = r.diffuse[1] = r.diffuse[2] = grey;
            reload_if_on(i);
        }
    } else if (match_abbrev(w, "brighten")) {
        for (int i = 0; i < light_count(); i++) {
            LightRecord& r = light_table[i];
            if (!r.on) continue;
            for (int k = 0; k < 3; k++) {
                float v = r.diffuse[k] + static_cast<float>(d[1]);
                // Clamped to 0..1: adding 0.25 to 0.9 gives 1, and a negative amount darkens, so
                // adding -0.25 to 0.1 gives 0. Because of the clamp, the opposite amount need not
                // restore the old colour.
                r.diffuse[k] = v < 0 ? 0 : v > 1 ? 1 : v;
            }
            reload_if_on(i);
        }
    } else if (match_abbrev(w, "reset")) {
        init_lights();
    }
    return 1;
}

// ---- GL options ----

static void reset_gl_options() {
    // The program's reset calls this directly, without the graphics check that glop_command makes.
    // Culling, silhouette and tessellation are left as they are.
    if (!graphics_enabled) return;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    set_shademodel("smooth", 1);
}

static int glop_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    if (!graphics_enabled) return 1;
    make_view_window_current();
    const char* w = argv[1];
    const char* a = argv[2];
    if (match_abbrev(w, "polygonmode")) {
        // Just the first letter counts, so "l" and "line" are the same. Anything else gives 0,
        // which is none of the three modes, and the command ends quietly without a redraw.
        GLenum mode = a[0] == 'f' ? GL_FILL : a[0] == 'l' ? GL_LINE : a[0] == 'p' ? GL_POINT : 0;
        if (!mode) return 1;
        glPolygonMode(GL_FRONT_AND_BACK, mode);
    } else if (match_abbrev(w, "shademodel")) {
        // The count passed on leaves out the word "shademodel" itself.
        set_shademodel(a, argc - 1);
    } else if (match_abbrev(w, "reset")) {
        reset_gl_options();
    } else if (match_abbrev(w, "backface")) {
        set_backface_culling(ints[1]);
    } else if (match_abbrev(w, "swapbuffers")) {
        glutSwapBuffers();
    } else if (match_abbrev(w, "silhouette")) {
        set_silhouette(ints[1]);
    } else if (match_abbrev(w, "tess")) {
        // A refused rule returns here, before the picture is marked dirty.
        if (!set_tessellation_rule(ints[1])) return 1;
    } else {
        report_message("!Unknown option, choose from: polygonmode  shademodel  backface\nsilhouette  tess  reset");
        return 1;
    }
    params.dirty = 1;
    return 1;
}

// The options and the lights join at separate places of the reset, so other steps can run between
// them.
void install_light_reset_steps() {
    join_reset_place(RESET_STEP_7, reset_gl_options);
    join_reset_place(RESET_STEP_24_GRAPHICS, init_lights);
}

void register_light_commands() {
    register_command("light", light_command, kOpenInClosedWorld);
    register_command("glop,gloption", glop_command, kOpenInClosedWorld);
}
