// The utility sphere's state, its three lazily built display lists, the sphere command and the
// panel callback; and the sky box loader that turns six PPM images into textures.
#include "render/objects/utility_sphere.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "render/colour/colour.h"
#include "render/objects/icosahedron.h"
#include "render/scene/image_hooks.h"
#include "render/colour/materials.h"
#include "render/overlays/specials.h"
#include "render/stereo/stereo.h"
#include "render/lighting/textures.h"
#include "render/scene/three_d_options.h"

// Draws a unit sphere as a latitude-longitude net, a wire icosphere or a solid icosphere, and
// places it by translating and scaling the matrix. The sphere command and the panel callback
// change shared state: a mode, two drawer pointers, the grid numbers and one built flag per
// display list. Clearing a built flag makes the next draw recompile that list, so code that
// changes a list's parameters must clear its flag too. Centre, radius and colour stay outside the
// lists and can change without a rebuild. The sky box loader at the end shares none of this state.
static void draw_unit_sphere_solid();

// Bit 1 selects the solid pass, and bits 2 (net) and 4 (wire icosphere) the line pass;
// draw_utility_sphere tests them with masks 1 and 6.
int utility_sphere_mode = 2;
// Subdivision level shared by the wire and solid icospheres: level 2 gives 20 x 4^2 = 320
// triangles.
int utility_sphere_refine = 2;
int utility_sphere_colatitudes = 9, utility_sphere_longitudes = 20;
double utility_sphere_colatitude_start = 10.0;
void (*utility_sphere_line_drawer)() = draw_unit_sphere;
static void (*utility_sphere_solid_drawer)() = draw_unit_sphere_solid;
// A 0 or 1 copy of show flag 0x400, refreshed after a sphere command and read back by the panel
// callback to decide between showing and hiding.
int utility_sphere_shown_mirror = 0;
// Values seen by the previous panel callback; comparing against them tells it which control moved.
int last_control_refine = 2, last_control_mode = 2;
unsigned char write_icos_vertices = 0;
// Zero means the list must be compiled again; the list ids are kept and reused.
int sphere_net_built = 0, sphere_solid_built = 0, sphere_icos_built = 0;
static unsigned int net_list = 0, solid_list = 0, icos_list = 0;

unsigned int sky_box_textures[6] = {0, 0, 0, 0, 0, 0};
int sky_box_loaded = 0;

static const char* kIcosFile = "__icos-tmp.txt";

// Lists whose parameters keep their defaults stay built: the reset does not throw them away.
void utility_sphere_init() {
    utility_sphere_centre = {0, 0, 0};
    utility_sphere_radius = 6.0;
    // The comparison has to come before the assignments below, which would otherwise hide that the
    // list was built with other numbers.
    if (utility_sphere_colatitudes != 9 || utility_sphere_longitudes != 20 || utility_sphere_colatitude_start != 10.0)
        sphere_net_built = 0;
    if (utility_sphere_refine != 2) sphere_solid_built = sphere_icos_built = 0;
    utility_sphere_refine = 2;
    utility_sphere_colatitudes = 9;
    utility_sphere_longitudes = 20;
    utility_sphere_colatitude_start = 10.0;
    utility_sphere_line_drawer = draw_unit_sphere;
    utility_sphere_mode = 2;
    utility_sphere_solid_drawer = draw_unit_sphere_solid;
}

// A point at colatitude t, longitude p is (cos p sin t, sin p sin t, cos t).
static void sphere_vertex(double t_deg, double p_deg) {
    double t = t_deg * M_PI / 180, p = p_deg * M_PI / 180;
    glVertex3d(std::cos(p) * std::sin(t), std::sin(p) * std::sin(t), std::cos(t));
}

// Meridian arcs and parallels of a unit sphere, angles in degrees.
static void draw_spherical_patch(double c0, double dc, double l0, double dl, int nc, int nl) {
    for (int j = 0; j < nl; j++) {
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i < nc; i++) sphere_vertex(c0 + i * dc, l0 + j * dl);
        glEnd();
    }
    // GL_LINE_LOOP joins the last longitude back to the first, so the point at 360 degrees is not
    // emitted; the meridians above are open strips because they stop short of the poles.
    for (int i = 0; i < nc; i++) {
        glBegin(GL_LINE_LOOP);
        for (int j = 0; j < nl; j++) sphere_vertex(c0 + i * dc, l0 + j * dl);
        glEnd();
    }
}

// Calls the list when it is built; otherwise (re)compiles it while drawing. Returns true when the
// caller must emit the geometry (and then call glEndList).
static bool begin_lazy_list(unsigned int* list, int* built) {
    if (*built && *list) {
        glCallList(*list);
        return false;
    }
    *built = 1;
    if (!*list) *list = glGenLists(1);
    // Compiling and executing together makes the sphere appear in the same frame that builds its
    // list.
    glNewList(*list, GL_COMPILE_AND_EXECUTE);
    return true;
}

void draw_unit_sphere() {
    if (!graphics_enabled) return;
    if (!begin_lazy_list(&net_list, &sphere_net_built)) return;
    double start = utility_sphere_colatitude_start;
    int nc = utility_sphere_colatitudes;
    // One parallel alone has no step between parallels.
    double dc = nc > 1 ? (180 - 2 * start) / (nc - 1) : 0;
    double dl = 360.0 / utility_sphere_longitudes;
    if (params.verbose > 1)
        print_format("colatitude / longitude increment = %f / %f, colatitude start = %f\n", dc, dl, start);
    draw_spherical_patch(start, dc, 0, dl, nc, utility_sphere_longitudes);
    glEndList();
}

static void draw_unit_sphere_solid() {
    if (!graphics_enabled) return;
    // Set before the list is called or compiled, so the material is applied on every draw and is
    // not only part of the build.
    use_material(11);
    if (!begin_lazy_list(&solid_list, &sphere_solid_built)) return;
    // The push and pop are recorded in the list as well, so each replay restores the caller's
    // culling state.
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_CULL_FACE);
    glBegin(GL_TRIANGLES);
    draw_icosphere(utility_sphere_refine, 1);
    glEnd();
    glPopAttrib();
    glEndList();
}

// Writes the triangles of one wire icosahedron build through the file opener (so secure mode
// refuses it like every other write).
void draw_unit_icos_sphere() {
    if (!graphics_enabled) return;
    if (!begin_lazy_list(&icos_list, &sphere_icos_built)) return;
    FILE* out = nullptr;
    bool writing = write_icos_vertices != 0;
    // A failed open leaves out null, and the sphere is still drawn, just without the file.
    if (writing && !open_file_on_search_path(kIcosFile, "w", &out)) out = nullptr;
    set_icosphere_output(out);
    glPushAttrib(GL_POLYGON_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glBegin(GL_TRIANGLES);
    draw_icosphere(utility_sphere_refine, 0);
    glEnd();
    glPopAttrib();
    glEndList();
    // Detached before the file is closed, so that later triangles are not written through a closed
    // handle.
    set_icosphere_output(nullptr);
    if (writing) {
        // The request serves one build and is dropped even when the file could not be opened.
        // Replaying a built list returns earlier and leaves it pending.
        write_icos_vertices = 0;
        if (out && close_file(out)) print_format("vertices written to file `%s'\n", kIcosFile);
    }
}

// Accepts abbreviations: word must be a leading part of keyword, and an empty word matches
// nothing.
static bool is_prefix(const char* word, const char* keyword) {
    return word[0] && std::strncmp(word, keyword, std::strlen(word)) == 0;
}

static int clamp_refine(int r) { return r < 0 ? 0 : r > 7 ? 7 : r; }
// A net of more lines than pixels draws nothing more; 2^31 of them would fill the display list
// until the memory ran out.
static int clamp_net_lines(int n) { return n < 1 ? 1 : n > 1000 ? 1000 : n; }

// values and ints hold the numbers of the words after the command word (index 0 the first word);
// count the word count.
static void set_utility_sphere_parameters(const char* word, const char* second_word, const double* values, const int* ints,
                                   int count) {
    if (std::strcmp(word, "eobj") == 0) {
        write_icos_vertices = 1;
        print_text("will write vertices\n");
        return;
    }
    if (is_prefix(word, "on")) {
        show_flags |= 0x400;
    } else if (is_prefix(word, "off")) {
        show_flags &= ~0x400u;
    } else if (is_prefix(word, "toggle")) {
        show_flags ^= 0x400;
    } else if (is_prefix(word, "cheapo")) {
        utility_sphere_line_drawer = draw_unit_sphere;
        utility_sphere_mode = 2;
        if (count >= 2) {
            sphere_net_built = 0;
            utility_sphere_colatitudes = clamp_net_lines(ints[1]);
            request_view_redisplay();
        }
        if (count >= 3) utility_sphere_longitudes = clamp_net_lines(ints[2]);
        if (count >= 4) utility_sphere_colatitude_start = values[3];
    } else if (is_prefix(word, "icos")) {
        utility_sphere_line_drawer = draw_unit_icos_sphere;
        utility_sphere_mode = 4;
        if (count >= 2) {
            sphere_icos_built = 0;
            utility_sphere_refine = clamp_refine(ints[1]);
            request_view_redisplay();
        }
    } else if (is_prefix(word, "luxo")) {
        utility_sphere_mode = 1;
        utility_sphere_solid_drawer = draw_unit_sphere_solid;
        if (count >= 2) {
            sphere_solid_built = 0;
            utility_sphere_refine = clamp_refine(ints[1]);
            request_view_redisplay();
        }
    } else if (is_prefix(word, "reset") || is_prefix(word, "init")) {
        utility_sphere_init();
    } else if (is_prefix(word, "colour") || is_prefix(word, "color")) {
        char spec[kWordSize];
        std::snprintf(spec, sizeof spec, "%s", second_word);
        int r = 0, g = 0, b = 0;
        if (colour_spec_to_rgb_ints(spec, &r, &g, &b)) {
            int alpha = count >= 3 ? static_cast<int>(std::lround(values[2] * 255)) : 255;
            alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
            utility_sphere_colour = static_cast<unsigned int>(r) | static_cast<unsigned int>(g) << 8 |
                                    static_cast<unsigned int>(b) << 16 | static_cast<unsigned int>(alpha) << 24;
        }
        request_view_redisplay();
    } else {
        if (count == 1) {
            utility_sphere_radius = values[0];
        } else if (count == 2 || count == 3) {
            utility_sphere_centre = {values[0], values[1], count == 3 ? values[2] : 0.0};
        } else if (count == 4) {
            utility_sphere_radius = values[0];
            utility_sphere_centre = {values[1], values[2], values[3]};
        }
        if (show_flags & 0x400) params.dirty = 1;
    }
    if (params.verbose > 1)
        print_format("Utility sphere of radius %.2f at (%.2f, %.2f, %.2f) %s", utility_sphere_radius,
                     utility_sphere_centre.x, utility_sphere_centre.y, utility_sphere_centre.z,
                     (show_flags & 0x400) ? "on\n" : "off\n");
    request_view_redisplay();
    utility_sphere_shown_mirror = (show_flags & 0x400) ? 1 : 0;
}

static void set_packed_colour(unsigned int c) {
    glColor4ub(static_cast<GLubyte>(c & 0xFF), static_cast<GLubyte>((c >> 8) & 0xFF),
               static_cast<GLubyte>((c >> 16) & 0xFF), static_cast<GLubyte>((c >> 24) & 0xFF));
}

void draw_utility_sphere(int solid) {
    if (!graphics_enabled) return;
    // The caller makes separate solid and line passes, and each returns at once unless the mode
    // has a bit for it.
    if (solid ? !(utility_sphere_mode & 1) : !(utility_sphere_mode & 6)) return;
    glPushMatrix();
    glTranslated(utility_sphere_centre.x, utility_sphere_centre.y, utility_sphere_centre.z);
    // The lists hold a sphere of radius 1, so this scale, applied after the translation, gives it
    // its size about its own centre.
    glScaled(utility_sphere_radius, utility_sphere_radius, utility_sphere_radius);
    if (solid) {
        if (utility_sphere_solid_drawer) utility_sphere_solid_drawer();
    } else {
        // Anaglyph mode replaces the chosen colour by an opaque neutral grey.
        set_packed_colour(anaglyph_mode ? 0xFF999999u : utility_sphere_colour);
        if (utility_sphere_line_drawer) utility_sphere_line_drawer();
    }
    glPopMatrix();
}

void utility_sphere_controls_changed() {
    execute_command_line(utility_sphere_shown_mirror ? "spec +sphere" : "spec -sphere");
    if (utility_sphere_mode != last_control_mode) {
        // The mode alone does not choose between net and wire sphere, so the change is replayed as
        // a command word, which also sets the drawer pointer. Other mode values have no word and
        // leave the drawers alone.
        const char* kind = utility_sphere_mode == 2 ? "cheapo" : utility_sphere_mode == 4 ? "icos"
                           : utility_sphere_mode == 1 ? "luxo" : nullptr;
        static const double no_values[8] = {0};
        static const int no_ints[8] = {0};
        // A count of 1 skips the branches that read numbers, so the zero arrays only fill the
        // parameters and the current refinement survives.
        if (kind) set_utility_sphere_parameters(kind, "", no_values, no_ints, 1);
    }
    // Clamped before the comparison, so a panel value of 9 is stored and compared as 7. Both
    // icosphere lists depend on it and are dropped together.
    utility_sphere_refine = clamp_refine(utility_sphere_refine);
    if (utility_sphere_refine != last_control_refine) sphere_solid_built = sphere_icos_built = 0;
    request_view_redisplay();
    last_control_refine = utility_sphere_refine;
    last_control_mode = utility_sphere_mode;
}

// Up, down, back, front, left, right; the first image that cannot be read ends the load, the
// textures made so far are kept. A new load replaces the textures of an earlier one (deleted,
// not leaked), and the box counts as loaded only once all six are new: a half-replaced box of old
// and new faces is never drawn.
int init_skybox() {
    static const char* names[6] = {"up.ppm", "dn.ppm", "bk.ppm", "ft.ppm", "lf.ppm", "rt.ppm"};
    // Cleared first, so each early return below leaves the box marked as not loaded.
    sky_box_loaded = 0;
    for (int k = 0; k < 6; k++) {
        int w = 0, h = 0;
        unsigned char* pixels = read_ppm_pgm_image(names[k], &w, &h);
        if (!pixels) return 0;
        // The old texture goes only after its replacement image has been read, so a missing file
        // leaves that face's texture in place.
        if (graphics_enabled && sky_box_textures[k]) glDeleteTextures(1, &sky_box_textures[k]);
        sky_box_textures[k] = graphics_enabled ? make_mipmapped_rgb_texture(pixels, w, h) : 0;
        // The pixel buffer belongs to this function once read and is released on every pass, with
        // or without graphics.
        std::free(pixels);
    }
    sky_box_loaded = 1;
    return 1;
}

static int sphere_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    // The words start at argv[1] but the numbers at index 0, so doubles[1] is the value of
    // argv[2].
    set_utility_sphere_parameters(argv[1], argv[2], doubles, ints, argc);
    return 1;
}

// Restores the defaults and hands the hook's value back unchanged.
static uint64_t reset_utility_sphere(uint64_t value) {
    utility_sphere_init();
    return value;
}

void register_utility_sphere_commands() {
    register_command("sphere", sphere_command);
    register_reset_hook(reset_utility_sphere, "utility sphere");
}
