// The draw-hook tables and the drawing-method selector, the only writer of draw_hooks. A method is
// a named set of entries; writers install theirs here and the geometry never knows where its
// faces go.
#include "render/draw_hooks.h"

#include <GL/gl.h>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "render/satellites.h"
#include "render/component_style.h"
#include "render/face_hooks.h"
#include "render/tube_cache.h"

DrawHooks default_draw_hooks;
DrawHooks draw_hooks;
int writer_methods_enabled = 1;
int broken_method_active = 0;
void (*face_transform)() = nullptr;

static std::string method_name = "none";
static std::string saved_method_name = "normal";

// While the screen's tube cache records a mesh, the quads the screen functions receive go into the
// mesh instead of GL; the cache draws the mesh when the recording ends.
void OpenGL_normal(const double n[3]) {
    if (tube_cache_recording()) tube_cache_record_normal(n);
    else glNormal3dv(n);
}
void OpenGL_vertex(const double p[3]) {
    if (tube_cache_recording()) tube_cache_record_vertex(p);
    else glVertex3dv(p);
}
void OpenGL_begin_polygon() { glBegin(GL_POLYGON); }
void OpenGL_begin_quad() {
    if (tube_cache_recording()) tube_cache_record_begin();
    else glBegin(GL_QUADS);
}
void OpenGL_begin_lines() { glBegin(GL_LINE_STRIP); }
void OpenGL_closedline() { glBegin(GL_LINE_LOOP); }
void OpenGL_begin_triangles() { glBegin(GL_TRIANGLES); }
void OpenGL_end() {
    if (tube_cache_recording()) tube_cache_record_end();
    else glEnd();
}

static void do_nothing_with_vect(const double*) {}
static void do_nothing() {}

void init_default_draw_hooks() {
    default_draw_hooks = DrawHooks{OpenGL_normal,     OpenGL_vertex, OpenGL_begin_polygon, OpenGL_end,
                                   OpenGL_begin_quad, OpenGL_end,    OpenGL_begin_lines,   OpenGL_end,
                                   OpenGL_closedline, OpenGL_end};
}

static void set_colour_material(bool on) {
    if (!graphics_enabled) return;
    if (on) glEnable(GL_COLOR_MATERIAL);
    else glDisable(GL_COLOR_MATERIAL);
}

// A face writer: nothing on begin, the writer on end-quads, vertices and normals dropped (the
// writer reads the whole face from the face buffer).
static void install_face_writer(void (*end_quads)()) {
    draw_hooks.begin_quads = do_nothing;
    draw_hooks.end_quads = end_quads;
    draw_hooks.vertex = do_nothing_with_vect;
    draw_hooks.normal = do_nothing_with_vect;
}

int writer_method_active = 0;

namespace {
struct DrawMethod {
    const char* name;
    bool writer;
    void (*install)();
};

const DrawMethod kMethods[] = {
    {"normal", false,
     [] {
         draw_hooks = default_draw_hooks;
         set_colour_material(false);
     }},
    {"nothing", false,
     [] {
         draw_hooks = DrawHooks{do_nothing_with_vect, do_nothing_with_vect, do_nothing, do_nothing, do_nothing,
                                do_nothing,           do_nothing,           do_nothing, do_nothing, do_nothing};
     }},
    // Only the vertices matter: the satellite constructions capture tube points from them. Not
    // for the draw command: it would write the capture into the velocity and force arrays.
    {"companion", true,
     [] {
         draw_hooks = DrawHooks{do_nothing_with_vect, companion_vertex_callback, do_nothing, do_nothing, do_nothing,
                                do_nothing,           do_nothing,                do_nothing, do_nothing, do_nothing};
     }},
};

// Constant-initialised, so the exporters may register from a static initialiser.
struct FaceWriterMethod {
    const char* name;
    void (*end_quads)();
    int broken;
};
constexpr int kMaxFaceWriters = 32;
FaceWriterMethod face_writers[kMaxFaceWriters] = {};
int face_writer_count = 0;

int selected(const char* name, bool writer) {
    writer_method_active = writer ? 1 : 0;
    method_name = name;
    params.dirty = 1;
    return 1;
}
}  // namespace

int register_face_writer_method(const char* name, void (*end_quads)(), int broken) {
    if (!name || !end_quads || face_writer_count == kMaxFaceWriters) return 0;
    for (int i = 0; i < face_writer_count; i++)
        if (std::strcmp(face_writers[i].name, name) == 0) return 0;
    face_writers[face_writer_count++] = FaceWriterMethod{name, end_quads, broken};
    return 1;
}

int set_draw_method(const char* name) {
    if (graphics_enabled) make_view_window_current();
    broken_method_active = 0;
    for (const DrawMethod& m : kMethods) {
        if (m.writer && !writer_methods_enabled) continue;
        if (!match_abbrev(name, m.name)) continue;
        m.install();
        return selected(name, m.writer);
    }
    for (int i = 0; i < face_writer_count && writer_methods_enabled; i++) {
        const FaceWriterMethod& w = face_writers[i];
        if (!match_abbrev(name, w.name)) continue;
        install_face_writer(w.end_quads);
        if (w.broken) broken_method_active = 1;
        return selected(name, true);
    }
    report_message("!Unknown drawing function.");
    return 0;
}

const char* current_draw_method() { return method_name.c_str(); }

// Before any method was selected there is no name to select again: the table itself comes back.
static DrawHooks saved_hooks;
static bool saved_before_any_method = false;

void stash_draw_method(int restore) {
    if (!restore) {
        saved_method_name = method_name;
        saved_hooks = draw_hooks;
        saved_before_any_method = method_name == "none";
    } else if (saved_before_any_method) {
        draw_hooks = saved_hooks;
        method_name = "none";
        broken_method_active = 0;
    } else {
        set_draw_method(saved_method_name.c_str());
    }
}

// Users pick screen methods only; the writers are selected by the exporters themselves.
static int draw_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc < 1) {
        report_message("!needs at least one argument");
        return 1;
    }
    if (argc == 1) {
        writer_methods_enabled = 0;
        set_draw_method(argv[1]);
        writer_methods_enabled = 1;
    }
    return 1;
}

static int twfix_command(char[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    fix_component_twists(argc, doubles[0]);
    return 1;
}

void register_draw_method_commands() {
    register_command("twfix", twfix_command);
    register_command("draw", draw_command);
}
