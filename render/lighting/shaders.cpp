// Owns the GLSL program and its noise texture, the orb records and the orbit state. A program is
// built only from sources that compiled and linked; the knot draw switches it on and off around
// the smooth tubes through glsl_set.
#define GL_GLEXT_PROTOTYPES 1
#include "render/lighting/shaders.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/strings.h"
#include "core/view_requests.h"
#include "model/knot_arrays.h"
#include "render/colour/colour.h"
#include "render/colour/materials.h"
#include "render/lighting/noise.h"
#include "render/lighting/surface_effects.h"

// Three commands drive this code. The glsl command reads a named vertex and fragment source pair,
// links them, gives the uniforms their starting values and leaves the program unselected until
// glsl_set turns it on. The orb command edits the per-bead colour-cycle records, and orbit places
// beads 0 and 1 from the elapsed time. shader_program and shader_texture are shared by the glsl
// functions: release_shader_program clears both before a new program is built and on a reset. The
// uniform setters act on whatever program GL has in use, so they must run while shader_program is
// selected.
static void make_orbs();

unsigned shader_program = 0;
unsigned shader_texture = 0;
// Nonzero while the program takes its colour per knot component. setup_eroded raises it and
// release_shader_program drops it, so set_glsl_component_colours does nothing for the other
// set-ups.
unsigned char component_colour_uniform = 0;
static double shader_colour_1[3], shader_colour_2[3], shader_light_position[3];
static double shader_multiplier = 1;
static int shader_target = 1;  // glsl use: 1 knots, 2 obstacle objects, 3 all

// Whole file "shaders/NAME.EXT" from the read search path, or empty when missing or empty.
static std::string textFileRead(const char* name, const char* extension) {
    std::string path = std::string("shaders/") + name + "." + extension;
    FILE* f = nullptr;
    // The quiet open leaves the message to set_shader, which treats a missing and an empty file
    // alike.
    if (!open_file_on_search_path_quietly(path.c_str(), "r", &f)) return std::string();
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, got);
    std::fclose(f);
    return text;
}

// Returns the compile or link log of a shader or program object, chosen by the flag because GL has
// separate query calls for the two kinds.
static std::string shader_log(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating null in the length, so 1 means an empty log just as 0 does.
    if (length <= 1) return std::string();
    std::string log(static_cast<size_t>(length), '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, &log[0]);
    else
        glGetShaderInfoLog(object, length, nullptr, &log[0]);
    // Cuts off the terminating null that GL wrote into the buffer, so the string holds only the
    // text.
    log.resize(std::strlen(log.c_str()));
    return log;
}

// Returns the new shader object, which the caller must delete, or 0 after printing the log and
// reporting. The name and extension serve only the message.
static GLuint compile_shader(GLenum kind, const std::string& source, const char* name, const char* extension) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    // With no length array GL reads the source up to its null terminator.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log has to be read before the shader is deleted, since it goes with the object.
        print_lines(shader_log(shader, false));
        report_format("!shader `%s.%s' does not compile", name, extension);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Each failure path frees what was made so far, so a return of 0 leaves no GL object behind and
// the caller has nothing to clean up.
static unsigned build_shader_program(const char* name, const std::string& vertex, const std::string& fragment) {
    GLuint vs = compile_shader(GL_VERTEX_SHADER, vertex, name, "vert");
    if (!vs) return 0;
    GLuint fs = compile_shader(GL_FRAGMENT_SHADER, fragment, name, "frag");
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Flagged for deletion: they live on in the program and go with it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    // Linking needs both shaders attached. They still are, because deleting an attached shader
    // only marks it until it is detached.
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        print_lines(shader_log(program, true));
        report_formatted_string("!shader program `%s' does not link", name);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Returns everything to fixed function. It may be called with nothing loaded, and both names are 0
// afterwards, so a second call deletes nothing twice.
static void release_shader_program() {
    // The Gooch set-up turns the silhouette on, so dropping the program turns it off whichever
    // shader was loaded.
    silhouette_on = 0;
    component_colour_uniform = 0;
    // Without graphics there is no context to call into, so the names are only forgotten.
    if (!graphics_enabled) {
        shader_program = shader_texture = 0;
        return;
    }
    // The program and its texture are the view window's: deleted in its context, not in the one
    // a panel callback may have left current.
    make_view_window_current();
    // GL puts off deleting a program that is in use, so it is deselected first.
    glUseProgram(0);
    if (shader_program) {
        // build_shader_program attaches two shaders, so four places are enough. Detaching them
        // lets GL free them, as they are already marked for deletion.
        GLuint attached[4];
        GLsizei n = 0;
        glGetAttachedShaders(shader_program, 4, &n, attached);
        for (GLsizei i = 0; i < n; i++) glDetachShader(shader_program, attached[i]);
        glDeleteProgram(shader_program);
    }
    if (shader_texture) glDeleteTextures(1, &shader_texture);
    shader_program = shader_texture = 0;
}

// Phase 0 selects fixed function, and 1 or 2 selects the program; other values change nothing.
// With no program loaded, phases 1 and 2 select program 0, which is fixed function again.
void glsl_set(int phase) {
    if (!graphics_enabled) return;
    if (phase == 0)
        glUseProgram(0);
    // The program belongs to the view window's context: another window drawing the scene (a
    // portal of the control panel) has no program of that name and draws fixed-function.
    else if ((phase == 1 || phase == 2) && (!shader_program || glIsProgram(shader_program)))
        glUseProgram(shader_program);
}

// Writes to the program in use, so it belongs between glsl_set(1) and glsl_set(0). The value stays
// in the program until the next write.
void set_glsl_component_colours(double r, double g, double b) {
    if (!component_colour_uniform || !shader_program || !graphics_enabled) return;
    glUniform3f(glGetUniformLocation(shader_program, "ComponentColour"), static_cast<float>(r), static_cast<float>(g),
                static_cast<float>(b));
}

// A location of -1 also comes back for a uniform that is declared but not used, since the linker
// may drop it. GL ignores writes to -1, so the message is the only effect of a missing name.
static int getUniLoc(const char* name) {
    GLint loc = glGetUniformLocation(shader_program, name);
    if (loc == -1) report_formatted_string("no such uniform named `%s'", name);
    return loc;
}

// Uniform setters of the set-up table: a reported lookup goes through getUniLoc.
static GLint loc_of(const char* name, bool reported) {
    return reported ? getUniLoc(name) : glGetUniformLocation(shader_program, name);
}
static void uniform1(const char* name, double x, bool reported = false) {
    glUniform1f(loc_of(name, reported), static_cast<float>(x));
}
static void uniform2(const char* name, double x, double y, bool reported = false) {
    glUniform2f(loc_of(name, reported), static_cast<float>(x), static_cast<float>(y));
}
static void uniform3(const char* name, double x, double y, double z, bool reported = false) {
    glUniform3f(loc_of(name, reported), static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}
static void uniform3v(const char* name, const double* v, bool reported = false) { uniform3(name, v[0], v[1], v[2], reported); }
static void sampler_unit0(const char* name, bool reported = false) { glUniform1i(loc_of(name, reported), 0); }

// A 3-D noise texture of four octaves bound to unit 0 for the procedural shaders.
static void make_noise_texture() {
    // Overwrites the stored texture name, so the old texture must have been deleted already;
    // set_shader does that by releasing first. The binding lands on unit 0 because set_shader
    // makes that unit active before the set-up runs.
    glGenTextures(1, &shader_texture);
    glBindTexture(GL_TEXTURE_3D, shader_texture);
    CreateNoise3D();
}

// The first word from the third on that is a prefix of the option (any case) takes the word after
// it as a colour specification; otherwise the default.
static void shader_colour_option(const double* fallback, double* target, const char* option, char argv[][260], int count) {
    // The default goes in first, so a missing option or an unreadable colour leaves it standing.
    for (int k = 0; k < 3; k++) target[k] = fallback[k];
    // Words 1 and 2 are "shader" and the name. Stopping below count keeps argv[i + 1] within the
    // given words: in "glsl shader fire col1 red" count is 4, i = 3 matches and the colour is read
    // from argv[4]. The search ends at the first match, even if its colour cannot be read.
    for (int i = 3; i < count; i++)
        if (match_abbrev_nocase(argv[i], option)) {
            double rgb[3];
            if (colour_spec_to_rgb_array(argv[i + 1], rgb))
                for (int k = 0; k < 3; k++) target[k] = rgb[k];
            break;
        }
    if (params.verbose >= 3) print_format("setting %s to %f %f %f\n", option, target[0], target[1], target[2]);
}

// The optional word after the name picks one of four warm and cool pairs. For "glsl shader gooch
// 2" ints[2] is 2, giving warm 0.5 0.7 0.2 and cool 0 0 0.5; a missing number, or one outside 0 to
// 3, gives pair 0. The choice used is written back to ints[2].
static void setup_gooch(int* ints, int count) {
    static const double warm[4][3] = {{0.6, 0.6, 0.0}, {1.0, 0.7, 0.1}, {0.5, 0.7, 0.2}, {1.0, 0.0, 0.0}};
    static const double cool[4][3] = {{0.0, 0.0, 0.6}, {0.3, 0.1, 0.5}, {0.0, 0.0, 0.5}, {0.0, 0.0, 1.0}};
    int k = count >= 3 ? ints[2] : 0;
    if (k < 0 || k > 3) k = 0;
    ints[2] = k;
    uniform3v("WarmColor", warm[k]);
    uniform3v("CoolColor", cool[k]);
    uniform3("SurfaceColor", 0.75, 0.75, 0.75);
    uniform3("LightPosition", 0, 10, 0);
    uniform1("DiffuseWarm", 0.4);
    uniform1("DiffuseCool", 0.4);
    silhouette_on = 1;
}

// The Fire shader's "Noise" is its noise sampler: it gets unit 0 as an integer, the one form GL
// accepts for a sampler.
static void setup_fire(char argv[][260], int count) {
    static const double col1[3] = {0.8, 0.7, 0.0}, col2[3] = {0.6, 0.1, 0.0};
    // The texture is made before the sampler is pointed at unit 0, and stays bound there when the
    // program is deselected.
    make_noise_texture();
    shader_colour_option(col1, shader_colour_1, "col1", argv, count);
    shader_colour_option(col2, shader_colour_2, "col2", argv, count);
    uniform3("LightPosition", 0, 0, 4, true);
    uniform1("NoiseScale", 1.2, true);
    uniform1("Scale", 0.4, true);
    uniform3v("Color1", shader_colour_1, true);
    uniform3v("Color2", shader_colour_2, true);
    uniform3("Offset", 0, 0, 0, true);
    sampler_unit0("Noise", true);
}

// The two optional numbers after the name replace Scale and Extent in that order: "glsl shader
// inferno 0.5" gives Scale 0.5 and keeps Extent at 0.7.
static void setup_inferno(double* doubles, int count) {
    make_noise_texture();
    uniform1("Scale", count >= 3 ? doubles[2] : 0.6);
    uniform1("Extent", count >= 4 ? doubles[3] : 0.7);
    uniform3("FireColor1", 0.8, 0.7, 0.0);
    uniform3("FireColor2", 0.6, 0.1, 0.0);
    sampler_unit0("sampler3d");
    uniform1("Offset", 0);
}

// The coloured form differs only in taking a ComponentColour, which starts as yellow and holds
// until set_glsl_component_colours or "glsl colour" replaces it.
static void setup_eroded(bool coloured) {
    make_noise_texture();
    uniform3("LightPosition", 0, 0, 4);
    uniform1("Scale", 0.6);
    uniform3("Offset", 0, 0, 0);
    sampler_unit0("sampler3d");
    if (coloured) {
        component_colour_uniform = 1;
        uniform3("ComponentColour", 1, 1, 0);
    }
}

static void setup_cloud(char argv[][260], int count) {
    static const double sky[3] = {0, 0, 0.8}, cloud[3] = {0.8, 0.8, 0.8}, light[3] = {0, 0, 4};
    make_noise_texture();
    shader_colour_option(sky, shader_colour_1, "skycolour", argv, count);
    shader_colour_option(cloud, shader_colour_2, "cloudcolour", argv, count);
    // The light position goes through the colour reader too, so on the command line it must be
    // written in a form that reader accepts.
    shader_colour_option(light, shader_light_position, "lightpos", argv, count);
    uniform3v("LightPos", shader_light_position);
    uniform1("Scale", 0.6);
    uniform3v("SkyColor", shader_colour_1);
    uniform3v("CloudColor", shader_colour_2);
    sampler_unit0("Noise");
}

// Needs the new program in use and texture unit 0 active. The names are compared exactly, in the
// form set_shader leaves them, with the first letter in upper case. A name with no branch here is
// still usable: its uniforms keep the values they got at linking, which GLSL makes zero unless the
// source initialises them.
static void setup_known_shader(const char* name, char argv[][260], int* ints, double* doubles, int count) {
    if (!std::strcmp(name, "Gooch")) {
        setup_gooch(ints, count);
    } else if (!std::strcmp(name, "Orb")) {
        make_orbs();
        uniform3("OrbColour", 1.0, 0.3, 0.0, true);
    } else if (!std::strcmp(name, "Fire")) {
        setup_fire(argv, count);
    } else if (!std::strcmp(name, "Inferno")) {
        setup_inferno(doubles, count);
    } else if (!std::strcmp(name, "Polkadot")) {
        uniform3("LightPosition", 2, 1, 4);
        uniform1("SpecularContribution", 0.36);
        uniform3("Spacing", 0.6, 0.6, 0.5);
        uniform1("DotSize", 0.26);
        uniform3("ModelColour", 0.75, 0.2, 0.1);
        uniform3("PolkaDotColour", 1, 1, 1);
    } else if (!std::strcmp(name, "Eroded-orig")) {
        setup_eroded(false);
    } else if (!std::strcmp(name, "Eroded")) {
        setup_eroded(true);
    } else if (!std::strcmp(name, "Cloud1")) {
        setup_cloud(argv, count);
    } else if (!std::strcmp(name, "Brick")) {
        uniform3("BrickColor", 1.0, 0.3, 0.3, true);
        uniform3("MortarColor", 0.85, 1.0, 0.84, true);
        uniform2("BrickSize", 0.6, 0.3, true);
        uniform2("BrickPct", 0.9, 0.85, true);
        uniform3("LightPosition", 5, 5, 10, true);
    } else if (!std::strcmp(name, "Wood1")) {
        uniform1("GrainSizeRecip", 1.0);
        uniform1("Scale", 1.0);
        uniform3("LightPosition", 0, 0, 4);
        uniform3("DarkColor", 0.6, 0.3, 0.1);
        uniform3("spread", 0.15, 0.075, 0.0);
    } else if (!std::strcmp(name, "Wood2")) {
        make_noise_texture();
        uniform3("LightPos", 0, 0, 4);
        uniform1("Scale", 2.0);
        uniform3("LightWoodColor", 0.6, 0.3, 0.1);
        uniform3("DarkWoodColor", 0.4, 0.2, 0.07);
        uniform1("RingFreq", 4.0);
        uniform3("NoiseScale", 0.5, 0.1, 0.1);
        uniform1("Noisiness", 3.0);
        sampler_unit0("Noise");
        uniform1("GrainThreshold", 0.5);
        uniform1("LightGrains", 1.0);
        uniform1("GrainScale", 27.0);
    } else if (!std::strcmp(name, "Toon")) {
        uniform1("Edge", 0.5);
        uniform1("Phong", 0.98);
        uniform3("DiffuseColor", 0.0, 0.25, 1.0);
        uniform3("PhongColor", 0.75, 0.75, 1.0);
    } else if (!std::strcmp(name, "Lattice")) {
        uniform3("LightPosition", 4, 4, 4);
        uniform3("LightColor", 0.9, 0.8, 0.7);
        uniform3("EyePosition", 0, 0, 4);
        uniform3("Specular", 0.2, 0.2, 0.2);
        uniform3("Ambient", 0.2, 0.2, 0.2);
        uniform1("Kd", 0.8);
        uniform3("SurfaceColor", 0.9, 0.7, 0.25);
        uniform2("Scale", 10, 10);
        uniform2("Threshold", 0.13, 0.13);
        read_home_script("init-lattice-shader.qxs");
    }
}

// A shader name is a file name inside the shaders folder: no folder separators, no "..".
static bool shader_name_is_safe(const char* name) {
    return name[0] && !std::strchr(name, '/') && !std::strstr(name, "..");
}

// Returns 1 when the program is ready or "none" was asked for, and 0 after a report. The old
// program is released before anything is checked, so a failed load also ends in fixed-function
// drawing.
static int set_shader(char argv[][260], int* ints, double* doubles, int count) {
    release_shader_program();
    char name[260];
    std::snprintf(name, sizeof name, "%s", argument_word(argv, 2, count));
    if (!std::strcmp(name, "none")) return 1;
    if (!shader_name_is_safe(name)) {
        report_formatted_string("!bad shader name `%s'", name);
        return 0;
    }
    // The name is known to be non-empty here, so name[0] is a real letter or sign. "fire" becomes
    // "Fire", which is both the file name and the key of the set-up table; the other letters keep
    // their case. The cast matters because toupper is undefined for negative char values.
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    std::string vertex = textFileRead(name, "vert"), fragment = textFileRead(name, "frag");
    if (vertex.empty() || fragment.empty()) {
        report_message("!one or more shaders not found");
        return 0;
    }
    shader_program = build_shader_program(name, vertex, fragment);
    if (!shader_program) return 0;
    glUseProgram(shader_program);
    // The set-up binds its texture to the active unit and points the samplers at unit 0, so the
    // two must agree.
    glActiveTexture(GL_TEXTURE0);
    setup_known_shader(name, argv, ints, doubles, count);
    // The knot draw selects the program around the smooth tubes; until then GL draws fixed-function.
    glUseProgram(0);
    return 1;
}

// Sets a uniform of the current program between selecting it and selecting fixed function again.
static void with_program(void (*set)(const double*), const double* values) {
    if (!shader_program) return;
    glUseProgram(shader_program);
    set(values);
    glUseProgram(0);
}

// argv[1] is the first word after the command, while ints, doubles and types count from 0, so the
// value of argv[k] is at index k - 1. Unknown options and unreadable colours return early without
// asking for a redraw.
static int glsl_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int count) {
    if (!graphics_enabled) return 1;
    make_view_window_current();  // the programs are made, set and freed in the view's context
    const char* w = argv[1];
    if (count >= 1 && match_abbrev(w, "shader")) {
        // The result is not needed: even a failed load has released the old program, so the
        // picture has to be redrawn either way.
        set_shader(argv, ints, doubles, count);
    } else if (count >= 1 && match_abbrev(w, "colour")) {
        if (count < 2) return 1;
        double rgb[3];
        if (!colour_spec_to_rgb_array(argv[2], rgb)) return 1;
        std::printf("%s: %f %f %f\n", argv[2], rgb[0], rgb[1], rgb[2]);
        with_program([](const double* v) { uniform3v("ComponentColour", v); }, rgb);
    } else if (count >= 1 && match_abbrev(w, "moff")) {
        shader_multiplier = doubles[1];
    } else if (count >= 1 && match_abbrev(w, "off")) {
        release_shader_program();
    } else if (count >= 1 && match_abbrev(w, "use")) {
        if (match_abbrev(argv[2], "knots"))
            shader_target = 1;
        else if (match_abbrev(argv[2], "scenery"))
            shader_target = 2;
        else if (match_abbrev(argv[2], "all"))
            shader_target = 3;
        else {
            report_formatted_string("!unknown option `%s'", argv[2]);
            return 1;
        }
    } else if (count >= 1 && match_abbrev(w, "brcl")) {
        double rgb[3] = {doubles[1], doubles[2], doubles[3]};
        with_program([](const double* v) { uniform3v("BrickColor", v, true); }, rgb);
    } else {
        report_formatted_string("!unknown option `%s'", w);
        return 1;
    }
    params.dirty = 1;
    return 1;
}

// ---- orbs: a colour cycle per bead (rise over `in`, hold `hi`, fall over `out`, hold `lo`,
// repeating every `cycle` seconds from the phase `age`).

std::vector<OrbRecord> orbs;
static double orbs_start_time = 0;
double orb_size[3] = {0.07, 0.035, 50.0};
// The cycle must equal the sum of the four times: 3.0 + 5.0 + 0.3 + 1.02 = 9.32.
static const OrbRecord kOrbDefaults = {3.0, 5.0, 0.3, 1.02, 9.32, 0.0, {1, 1, 1}, {0, 0, 0}};

// Makes sure there is a record for each bead the knot has room for, and at least one. Records that
// are already enough are kept. When the capacity has grown, all of them are replaced by defaults,
// so earlier orb settings are lost.
static void make_orbs() {
    const size_t capacity = knot.bead_capacity > 0 ? static_cast<size_t>(knot.bead_capacity) : 0;
    if (orbs.size() >= capacity && !orbs.empty()) return;
    orbs.assign(capacity > 0 ? capacity : 1, kOrbDefaults);
    orbs_start_time = elapsed_seconds();
    if (params.verbose) print_format("allocated %d orbs at time %f\n", static_cast<int>(orbs.size()), orbs_start_time);
}

// The order must match the keys table in orb_key, whose index is cast straight to this type.
enum OrbKey { ORB_AGE, ORB_HI, ORB_LO, ORB_IN, ORB_OUT, ORB_INFO, ORB_HCOLOUR, ORB_LCOLOUR, ORB_NONE };

// The first match wins, so an abbreviation that fits both "hi" and "hcolour" is taken as "hi".
static OrbKey orb_key(const char* word) {
    static const char* const keys[] = {"age", "hi", "lo", "in", "out", "info", "hcolour", "lcolour"};
    for (int k = 0; k < 8; k++)
        if (match_abbrev(word, keys[k])) return static_cast<OrbKey>(k);
    return ORB_NONE;
}

// The times are printed in the order the cycle runs (rise, high hold, fall, low hold), then the
// whole cycle and the phase. The index must be within orbs.
static void print_orb(int i) {
    const OrbRecord& o = orbs[static_cast<size_t>(i)];
    print_format("%d: i %.1f h %.1f o %.1f l %.1f c %.1f a %.1f, hc %.1f %.1f %.1f lc %.1f %.1f %.1f\n", i, o.in, o.hi,
                 o.out, o.lo, o.cycle, o.age, o.hcolour[0], o.hcolour[1], o.hcolour[2], o.lcolour[0], o.lcolour[1],
                 o.lcolour[2]);
}

// The value of a key: "(low/high)", a colour for the colour keys, or a number (low = high).
static bool orb_value(OrbKey key, char* word, unsigned char type, double value, double* low, double* high, double rgb[3]) {
    bool colour_key = key == ORB_HCOLOUR || key == ORB_LCOLOUR;
    if (key == ORB_INFO) return true;
    if (colour_key) {
        if (type & (ARG_INT | ARG_REAL)) {
            report_formatted_string("!a colour is needed, not the number `%s'", word);
            return false;
        }
        return colour_spec_to_rgb_array(word, rgb) != 0;
    }
    if (word[0] == '(') {
        // "(2/5)" gives low 2 and high 5. Both numbers must be read, so "(2)" is refused.
        if (std::sscanf(word, "(%lf/%lf)", low, high) != 2) {
            report_formatted_string("!bad range `%s' (use (low/high))", word);
            return false;
        }
    } else if (type & (ARG_INT | ARG_REAL)) {
        *low = *high = value;
    } else {
        report_formatted_string("!a number or a range (low/high) is needed, not `%s'", word);
        return false;
    }
    // The floor keeps every duration above zero, and so the cycle that is their sum. It applies to
    // the age as well: "age 0" is stored as 0.000001.
    if (*low < 0.000001) *low = 0.000001;
    if (*high < 0.000001) *high = 0.000001;
    return true;
}

static int orb_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int count) {
    if (!graphics_enabled) return 1;
    make_orbs();
    const bool text1 = (types[0] & ARG_TEXT) != 0, text2 = (types[1] & ARG_TEXT) != 0, text3 = (types[2] & ARG_TEXT) != 0;
    if (count >= 1 && text1 && match_abbrev(argv[1], "init")) {
        // make_orbs keeps records that are already enough, so they must be cleared first to get
        // the defaults back.
        orbs.clear();
        make_orbs();
        return 1;
    }
    // The branches below find the bead range and the index of the key word; the value follows the
    // key. "orb 2 5 hi (1/3)" gives first 2, last 5, the key in argv[3] and the value in argv[4].
    int first = 0, last = knot.bead_count - 1, key_word = 0;
    bool radial = false;
    double r_min = 0, r_max = 0;
    // The forms with one bead or "all" are tested before the two-number form, because a text value
    // such as a colour name in third place would also satisfy that test.
    if (count >= 2 && (types[0] & ARG_INT) && text2) {
        first = last = ints[0];
        key_word = 2;
    } else if (count >= 2 && text1 && match_abbrev(argv[1], "all") && text2) {
        key_word = 2;
    } else if (count >= 3 && text3) {
        first = ints[0];
        last = ints[1];
        key_word = 3;
    } else if (count >= 1 && text1 && match_abbrev(argv[1], "size")) {
        for (int k = 0; k < 3; k++) orb_size[k] = doubles[1 + k];
        return 1;
    } else if (count >= 4 && text1 && match_abbrev(argv[1], "radius") && (types[3] & ARG_TEXT)) {
        radial = true;
        r_min = doubles[1];
        r_max = doubles[2];
        key_word = 4;
    } else if (count == 1 && match_abbrev(argv[1], "info")) {
        key_word = 1;
    } else {
        report_message("!inappropriate usage of this command");
        return 1;
    }
    OrbKey key = orb_key(argv[key_word]);
    if (key == ORB_NONE) {
        report_formatted_string("!unknown keyword `%s'", argv[key_word]);
        return 1;
    }
    double low = 0, high = 0, rgb[3] = {0, 0, 0};
    const int value_word = key_word + 1;
    // When the value word is past the last one given, its type is passed as 0, so the missing word
    // is not taken for a number.
    if (key != ORB_INFO && !orb_value(key, argv[value_word], value_word <= count ? types[value_word - 1] : 0,
                                      doubles[value_word - 1], &low, &high, rgb))
        return 1;
    // A knot without beads gives last = -1 and is refused here too. The indexing below relies on
    // the bead count being no larger than the capacity that sized orbs.
    if (first < 0 || first > last || last >= knot.bead_count) {
        report_format("!ridiculous value for one or more parameters (%d and/or %d)", first, last);
        return 1;
    }
    for (int i = first; i <= last; i++) {
        OrbRecord& o = orbs[static_cast<size_t>(i)];
        const Vec3& p = knot.bead_positions[i];
        double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // Distance is measured from the origin and both bounds are exclusive, so a bead exactly at
        // r_min or r_max is left alone.
        if (!radial || (r > r_min && r < r_max)) {
            switch (key) {
            // The draw is made inside the loop, so with a range each bead gets its own value and
            // the beads fall out of step.
            case ORB_AGE: o.age = random_between(low, high); break;
            case ORB_HI: o.hi = random_between(low, high); break;
            case ORB_LO: o.lo = random_between(low, high); break;
            case ORB_IN: o.in = random_between(low, high); break;
            case ORB_OUT: o.out = random_between(low, high); break;
            case ORB_HCOLOUR: std::memcpy(o.hcolour, rgb, sizeof rgb); break;
            case ORB_LCOLOUR: std::memcpy(o.lcolour, rgb, sizeof rgb); break;
            default: break;
            }
        }
        // Recomputed after any change so the sum stays true: setting hi to 4 on a default record
        // gives 4 + 5 + 0.3 + 1.02 = 10.32.
        o.cycle = o.hi + o.lo + o.in + o.out;
        if (key == ORB_INFO || params.verbose > 1) print_orb(i);
    }
    return 1;
}

// ---- orbit: bead 1 goes round a circle of radius SR RE once every ST seconds, bead 0 round one
// of radius SR RV with TE/TV times that angular speed (two bodies of radii RV, RE and periods TV,
// TE; ST seconds stand for the period TE).

static double orbit_first_radius = 0, orbit_first_period = 0, orbit_second_radius = 0, orbit_second_period = 0;
static double orbit_radius_scale = 0, orbit_time_scale = 0, orbit_start_time = 0;
static bool orbit_set_given = false, orbit_scale_given = false;

// The update waits for both set and scale, and for non-zero periods: it would divide by zero.
static void orbit_update() {
    if (!orbit_set_given || !orbit_scale_given || orbit_first_period == 0 || orbit_time_scale == 0) return;
    if (knot.bead_count < 2) return;
    // The angle comes from the whole time since "orbit set" and is not added up step by step, so
    // irregular updates cause no drift. A new ST rescales all that time, and the beads jump to the
    // matching place.
    double t = elapsed_seconds() - orbit_start_time;
    double a = 2 * M_PI * t / orbit_time_scale;
    // With RV 1, TV 2, RE 3, TE 8, SR 0.5 and ST 10, at t = 5 a is pi and a0 is pi * 8 / 2 = 4 pi.
    // Bead 1 is then at (-1.5, 0) and bead 0 at (0.5, 0).
    double a0 = a * orbit_second_period / orbit_first_period;
    double r0 = orbit_radius_scale * orbit_first_radius, r1 = orbit_radius_scale * orbit_second_radius;
    // Both places are worked out before either bead is written, so a refusal cannot leave only one
    // of them moved. The orbits lie in the plane z = 0.
    const Vec3 first{r0 * std::cos(a0), r0 * std::sin(a0), 0}, second{r1 * std::cos(a), r1 * std::sin(a), 0};
    // Radii or periods of inf or 1e308 give NaN or coordinates the measures cannot take.
    for (double v : {first.x, first.y, second.x, second.y})
        if (!(std::fabs(v) <= kLargestCoordinate)) {
            report_message("!numbers out of range: the knot is left as it was");
            return;
        }
    params.locdirty = 1;
    params.dirty = 1;
    knot.bead_positions[0] = first;
    knot.bead_positions[1] = second;
}

// "set" and "scale" may come in either order, and "update" has no effect until both have been
// given. Each "update" computes one position, so the animation needs it to be issued repeatedly.
static int orbit_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int count) {
    if (!graphics_enabled) return 1;
    const char* w = argv[1];
    if (count >= 1 && match_abbrev(w, "set")) {
        if (count != 5) {
            print_text("orbit set RV TV RE TE\n");
            return 1;
        }
        orbit_first_radius = doubles[1];
        orbit_first_period = doubles[2];
        orbit_second_radius = doubles[3];
        orbit_second_period = doubles[4];
        orbit_set_given = true;
        print_format("%f %f %f %f\n", orbit_first_radius, orbit_first_period, orbit_second_radius, orbit_second_period);
        execute_command_line("line numb 2");
        execute_command_line("line");
        // The clock starts after the two line commands, so their running time is not part of the
        // angle. Both beads begin at angle 0, on the x axis.
        orbit_start_time = elapsed_seconds();
    } else if (count >= 1 && match_abbrev(w, "scale")) {
        if (count != 3) {
            print_text("orbit scale SR ST\n");
            return 1;
        }
        orbit_radius_scale = doubles[1];
        orbit_time_scale = doubles[2];
        orbit_scale_given = true;
        print_format("%f %f\n", orbit_radius_scale, orbit_time_scale);
    } else if (count >= 1 && match_abbrev(w, "update")) {
        orbit_update();
    }
    return 1;
}

// Hands the value back unchanged; the hook is there only to drop the program, its texture and the
// flags that go with them.
static uint64_t reset_shaders(uint64_t value) {
    release_shader_program();
    return value;
}

void register_shader_commands() {
    register_command("orbit", orbit_command);
    register_command("orb", orb_command);
    register_command("glsl", glsl_command);
    register_reset_hook(reset_shaders, "glsl");
}
