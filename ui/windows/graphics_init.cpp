// GL error checks, the capability report, the live text buffers and the small graphics commands.
// Nothing here touches GL without graphics.
#include "ui/windows/graphics_init.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/gl_state.h"
#include "render/colour/materials.h"
#include "ui/windows/windows.h"

// Reports on the state of OpenGL and registers the console commands that query or adjust it. Each
// command handler ignores the arguments it has no use for and returns 1, also when graphics are
// off. Handlers that read or change the view's GL state select the view window first, because GLUT
// gives each window its own context. The file also keeps two text buffer pointers that other
// modules set and fetch.
static int gl_error_count = 0;
// Stays false until gl_info has run with graphics on and found at least 8 green bits in the
// accumulation buffer.
bool accum_buffer_usable = false;
static int triptych_mode = 0;
// Only the pointer is kept, with no copy made, so a registered buffer must outlive its use; null
// means none is registered.
static char* dowker_text_buffer = nullptr;
static char* xinginfo_text_buffer = nullptr;

void set_dowker_text_buffer(char* buffer) { dowker_text_buffer = buffer; }
void set_xinginfo_text_buffer(char* buffer) { xinginfo_text_buffer = buffer; }
char* registered_dowker_text_buffer() { return dowker_text_buffer; }
char* registered_xinginfo_text_buffer() { return xinginfo_text_buffer; }

// Fetches one pending error, which also clears it, and reports it with the caller's place name and
// a running total. The error may stem from any GL call since the last check, so closely spaced
// checks narrow down the source. Must not be called between glBegin and glEnd.
void check_gl_error(const char* place) {
    if (!graphics_enabled) return;
    GLenum e = glGetError();
    if (e == GL_NO_ERROR) return;
    gl_error_count++;
    char msg[300];
    // gluErrorString can return null for a code it does not know; an empty text is printed then.
    const GLubyte* what = gluErrorString(e);
    std::snprintf(msg, sizeof msg, "*** OpenGL Error in %s: %d %s %d\n\n", place, static_cast<int>(e),
                  what ? reinterpret_cast<const char*>(what) : "", gl_error_count);
    std::fputs(msg, stderr);
    std::fputs(msg, stdout);
    print_text(msg);
}

// glGetString returns null on failure, for instance with no current context; the empty string
// keeps the result fit for %s.
static const char* gl_string(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}

static void print_bits(const char* label, GLenum r, GLenum g, GLenum b, GLenum a) {
    GLint v[4];
    glGetIntegerv(r, &v[0]);
    glGetIntegerv(g, &v[1]);
    glGetIntegerv(b, &v[2]);
    glGetIntegerv(a, &v[3]);
    print_format("%s%d %d %d %d (bits in red, green, blue, alpha channels)\n", label, v[0], v[1], v[2], v[3]);
}

// With count below 1 only the version, vendor and renderer are printed; a word matching "ext"
// lists the extensions instead of the limits.
void gl_info(int count, const char* word) {
    if (!graphics_enabled) {
        print_text("Not running in graphics mode.\n");
        return;
    }
    print_format("OpenGL version: %s\n", gl_string(GL_VERSION));
    print_format("Vendor: %s\n", gl_string(GL_VENDOR));
    print_format("Renderer: %s\n", gl_string(GL_RENDERER));
    GLint accum_green = 0;
    glGetIntegerv(GL_ACCUM_GREEN_BITS, &accum_green);
    // Set before the early returns below, so even the short report refreshes it.
    accum_buffer_usable = accum_green > 7;
    if (count < 1) return;
    if (match_abbrev(word, "ext")) {
        print_text("Extensions: ");
        print_std_string(gl_string(GL_EXTENSIONS));
        print_text("\n");
        return;
    }
    GLfloat range[2], gran;
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    glGetFloatv(GL_POINT_SIZE_GRANULARITY, &gran);
    print_format("Point sizes from %f to %f with granularity %f.\n", range[0], range[1], gran);
    glGetFloatv(GL_LINE_WIDTH_RANGE, range);
    glGetFloatv(GL_LINE_WIDTH_GRANULARITY, &gran);
    print_format("Line widths from %f to %f with granularity %f.\n", range[0], range[1], gran);
    print_bits("draw buffer: ", GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS);
    GLint v = 0;
    glGetIntegerv(GL_DEPTH_BITS, &v);
    print_format("depth buffer: %d bits,  ", v);
    glGetIntegerv(GL_STENCIL_BITS, &v);
    print_format("stencil buffer: %d bits\n", v);
    print_bits("accumulation buffer: ", GL_ACCUM_RED_BITS, GL_ACCUM_GREEN_BITS, GL_ACCUM_BLUE_BITS, GL_ACCUM_ALPHA_BITS);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
    print_format("max texture size: %d,  ", v);
    glGetIntegerv(GL_MAX_LIGHTS, &v);
    print_format("max hardware lights: %d,  ", v);
    glGetIntegerv(GL_AUX_BUFFERS, &v);
    print_format("number aux buffers: %d\n", v);
    print_text("use the command `GLinfo ext' to see supported extensions\n");
}

// OpenGL stores matrices by column, so row r is m[r], m[4 + r], m[8 + r], m[12 + r]; a translation
// shows up in the last printed column.
static void print_gl_matrix(const char* title, const double* m) {
    print_text(title);
    for (int r = 0; r < 4; r++) print_format("%f %f %f %f\n", m[r], m[4 + r], m[8 + r], m[12 + r]);
}

static void print_gl_matrices() {
    if (!graphics_enabled) return;
    select_view_window();
    double m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    print_gl_matrix("Projection matrix:\n", m);
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    print_gl_matrix("Viewing matrix:\n", m);
    double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    print_gl_matrix("Rotation matrix:\n", identity);
}

// Stores the mode even without graphics. A nonzero mode replaces the view's projection with one
// whose aspect is that of a third of the window's width: 1200 by 400 pixels gives 1200 / (3 * 400)
// = 1. A zero height falls back to aspect 1 rather than dividing by 0.
static int triptych_command(char[][kWordSize], int* ints, double*, unsigned char*, int) {
    triptych_mode = ints[0];
    if (!graphics_enabled) return 1;
    select_view_window();
    if (triptych_mode) {
        GLint mode;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const WindowRecord& v = window_table[VIEW_WINDOW];
        gluPerspective(45.0, v.height > 0 ? v.width / (3.0 * v.height) : 1.0, 1.0, 44.0);
        glMatrixMode(GL_MODELVIEW);
    }
    glutPostRedisplay();
    return 1;
}

// glFinish blocks until the GL commands issued so far have completed, unlike glFlush, which only
// starts them on their way.
static int gflush_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    if (!graphics_enabled) return 1;
    select_view_window();
    glFinish();
    return 1;
}

// Accepted as a command but has no effect.
static int pzoo_command(char[][kWordSize], int*, double*, unsigned char*, int) { return 1; }

// Passes the argument count on, so that the bare command gives the short report.
static int glinfo_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    std::string word = argv[1];
    gl_info(argc, word.c_str());
    return 1;
}

static int glmatrix_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    print_gl_matrices();
    return 1;
}

void register_graphics_commands() {
    register_command("triptych", triptych_command);
    register_command("gflush", gflush_command);
    register_command("pzoo", pzoo_command);
    register_command("GLinfo", glinfo_command);
    register_command("glmatrix", glmatrix_command);
}
