// The drawing methods: the named sets of draw-hook entries and the selector, the only writer of
// draw_hooks. Screen methods recolour, break up or texture the faces; writer methods send each face
// to an export file through the writers' table (render/scene/writer_methods.h). Also the draw and twfix
// commands and the saving of the method around an export.
#include <GL/gl.h>

#include <string>

#include "core/files.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "dynamics/relax.h"
#include "render/colour/component_style.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/face_hooks.h"
#include "render/scene/gl_state.h"
#include "render/objects/satellites.h"
#include "render/scene/writer_methods.h"

int writer_methods_enabled = 1;
int broken_method_active = 0;
int writer_method_active = 0;
WriterMethodHooks writer_method_hooks = {};

static std::string method_name = "none";
static bool self_emission_selected = false;
static std::string saved_method_name = "normal";

void do_nothing_with_vect(const double*) {}

bool faces_go_nowhere() {
    return draw_hooks.begin_quads == no_op && draw_hooks.end_quads == no_op &&
           draw_hooks.normal == do_nothing_with_vect && draw_hooks.vertex == do_nothing_with_vect;
}

namespace {

const DrawHooks& D() { return default_draw_hooks; }

// An exporter's entry, or a function that writes nothing while the exporter is missing.
void (*face_fn(void (*f)()))() { return f ? f : no_op; }
void (*vect_fn(void (*f)(const double*)))(const double*) { return f ? f : do_nothing_with_vect; }

void set_colour_material(bool on) {
    if (!graphics_enabled) return;
    if (on) glEnable(GL_COLOR_MATERIAL);
    else glDisable(GL_COLOR_MATERIAL);
}

// Slots 5, 6, 2, 1 (begin quads, end quads, vertex, normal); the others keep their entries.
void set_face_slots(void (*begin_quads)(), void (*end_quads)(), void (*vertex)(const double*),
                    void (*normal)(const double*)) {
    draw_hooks.begin_quads = begin_quads;
    draw_hooks.end_quads = end_quads;
    draw_hooks.vertex = vertex;
    draw_hooks.normal = normal;
}

// A begin-quads hook before the default end quads, vertex and normal.
void recolour(void (*begin_quads)()) { set_face_slots(begin_quads, D().end_quads, D().vertex, D().normal); }

// A method that draws or writes the whole face at end quads: the emitter's own calls are swallowed.
void whole_face(void (*end_quads)()) {
    set_face_slots(no_op, face_fn(end_quads), do_nothing_with_vect, do_nothing_with_vect);
}

// Broken methods whose begin-quads hook applies the face transform: slots 4 and 3 get the defaults.
void broken_recolour(void (*begin_quads)()) {
    recolour(begin_quads);
    draw_hooks.end_polygon = D().end_polygon;
    draw_hooks.begin_polygon = D().begin_polygon;
}

enum MethodFlags : unsigned { WRITER = 1, BROKEN = 2, CM_ON = 4, CM_OFF = 8, NO_NAME = 16 };

struct DrawMethod {
    const char* name;
    unsigned flags;
    void (*install)();
};

void run_shadow_script(const char* script) {
    if (secure_mode) {
        report_formatted_string("!secure mode: not running `%s'", script);
        return;
    }
    read_home_script(script);
}

// The matching order is the table's: a word matches the first name it is a prefix of, so "b"
// selects bnormal before broken and "f" forces before flat.
const DrawMethod kMethods[] = {
    {"normal", CM_OFF, [] { draw_hooks = D(); }},
    {"nothing", 0,
     [] {
         draw_hooks = DrawHooks{do_nothing_with_vect, do_nothing_with_vect, no_op, no_op, no_op, no_op, no_op,
                                no_op, no_op, no_op};
     }},
    {"anormal", 0,
     [] {
         DrawHooks h = D();
         h.end_quads = a_end_polygon;
         h.begin_line_strip = draw_hooks.begin_line_strip;
         h.end_line_strip = draw_hooks.end_line_strip;
         h.begin_line_loop = draw_hooks.begin_line_loop;
         h.end_line_loop = draw_hooks.end_line_loop;
         draw_hooks = h;
     }},
    {"bnormal", CM_ON, [] { recolour(b_begin_polygon); }},
    {"spectrum", CM_ON, [] { recolour(b_begin_polygon); }},
    {"forces", 0,
     [] {
         if (params.fmax == 0) fmax_command_body("set");
         recolour(forces_begin_polygon);
     }},
    {"broken", BROKEN,
     [] {
         broken_recolour(broken_begin_polygon);
         draw_hooks.begin_polygon = broken_begin_polygon;
     }},
    {"sbroken", BROKEN | CM_ON, [] { broken_recolour(sbroken_begin_polygon); }},
    {"newbroken", BROKEN, [] { broken_recolour(new_broken_begin_polygon); }},
    {"tbroken", BROKEN,
     [] {
         broken_recolour(texture_broken_begin_polygon);
         draw_hooks.vertex = texture_vertex;
     }},
    {"t2broken", BROKEN,
     [] {
         broken_recolour(texture_broken_begin_polygon);
         face_transform = break_up_stuff_2;
     }},
    {"texture", 0,
     [] {
         recolour(texture_begin_polygon);
         draw_hooks.vertex = texture_vertex;
         face_transform = break_up_stuff;
     }},
    {"rnormal", CM_ON, [] { recolour(r_begin_polygon); }},
    {"snormal", CM_ON, [] { recolour(s_begin_polygon); }},
    {"cnormal", 0, [] { recolour(c_begin_polygon); }},
    {"dnormal", 0,
     [] {
         recolour(d_begin_polygon);
         draw_hooks.end_quads = d_end_polygon;
     }},
    {"circ", 0, [] { recolour(circ_begin_polygon); }},
    {"flat", 0, [] { whole_face(flat_end_polygon); }},
    {"SE", 0,
     [] {
         whole_face(SE_end_polygon);
         self_emission_selected = true;
         params.background = 0;
         if (graphics_enabled) apply_clear_colour(0);
     }},
    {"shadow", NO_NAME, [] { run_shadow_script("draw-shadow.qxs"); }},
    {"wshadow", NO_NAME, [] { run_shadow_script("draw-wshadow.qxs"); }},
    {"hflat", 0, [] { whole_face(half_flat_end_polygon); }},
    {"enormal", 0, [] { recolour(e_begin_polygon); }},
    {"postscript", WRITER,
     [] {
         const WriterMethodHooks& w = writer_method_hooks;
         set_face_slots(face_fn(params.pspersp ? w.ps_pre_draw_persp : w.ps_pre_draw), face_fn(w.ps_patch),
                        do_nothing_with_vect, do_nothing_with_vect);
     }},
    {"broken-postscript", WRITER,
     [] {
         const WriterMethodHooks& w = writer_method_hooks;
         set_face_slots(face_fn(params.pspersp ? w.broken_ps_pre_draw_persp : w.broken_ps_pre_draw),
                        face_fn(w.ps_patch), do_nothing_with_vect, do_nothing_with_vect);
     }},
    // The satellite constructions capture tube points from the vertices while no face-buffer
    // capture is installed.
    {"companion", WRITER,
     [] {
         if (writer_method_hooks.companion_capture) {
             whole_face(writer_method_hooks.companion_capture);
             return;
         }
         draw_hooks = DrawHooks{do_nothing_with_vect, companion_vertex_callback, no_op, no_op, no_op, no_op,
                                no_op, no_op, no_op, no_op};
     }},
    {"optik", WRITER,
     [] {
         const WriterMethodHooks& w = writer_method_hooks;
         set_face_slots(face_fn(w.optik_begin), face_fn(w.optik_end), vect_fn(w.optik_vertex), vect_fn(w.optik_normal));
     }},
    {"NURBS", WRITER, [] { whole_face(writer_method_hooks.nurbs_store); }},
    {"wavefront-1", WRITER, [] { whole_face(writer_method_hooks.obj_vertices); }},
    {"bwavefront-1", WRITER | BROKEN, [] { whole_face(writer_method_hooks.obj_vertices_broken); }},
    {"alias", WRITER, [] { whole_face(writer_method_hooks.sdl_face); }},
    {"wavefront-2", WRITER, [] { whole_face(writer_method_hooks.obj_faces); }},
    {"StL", WRITER, [] { whole_face(writer_method_hooks.stl_facet); }},
    {"bwavefront-2", WRITER | BROKEN, [] { whole_face(writer_method_hooks.obj_faces_broken); }},
    {"raw", WRITER, [] { whole_face(writer_method_hooks.raw_face); }},
    {"path", WRITER, [] { whole_face(writer_method_hooks.dxf_tube_vertex); }},
    {"rawpath", WRITER, [] { whole_face(writer_method_hooks.raw_tube_vertex); }},
    {"vertex", WRITER, [] { whole_face(vertex_end_polygon); }},
    {"polygon-dxf", WRITER, [] { whole_face(writer_method_hooks.polygon_dxf); }},
    {"broken-polygon-dxf", WRITER | BROKEN, [] { whole_face(writer_method_hooks.polygon_dxf_broken); }},
    {"3dface-dxf", WRITER, [] { whole_face(writer_method_hooks.dxf_3dface); }},
    {"broken-3dface-dxf", WRITER | BROKEN, [] { whole_face(writer_method_hooks.dxf_3dface_broken); }},
    {"jvx-generators", WRITER, [] { whole_face(writer_method_hooks.jvx_generators); }},
    {"skipping", 0,
     [] {
         if (params.i + params.j + params.k <= 0) {
             report_message("!i + j + k must be greater than zero.");
             params.k = 102;
         }
         draw_hooks.begin_quads = skipping_begin_polygon;
         draw_hooks.end_quads = no_op;
     }},
};

}  // namespace

int set_draw_method(const char* name) {
    if (graphics_enabled) make_view_window_current();
    broken_method_active = 0;
    for (const DrawMethod& m : kMethods) {
        if ((m.flags & WRITER) && !writer_methods_enabled) continue;
        if (!match_abbrev(name, m.name)) continue;
        if (m.flags & NO_NAME) {
            m.install();
            return 1;
        }
        bool leaving_self_emission = self_emission_selected;
        self_emission_selected = false;
        m.install();
        // Self-emission switches the lighting off for its own faces; leaving it gives it back.
        if (graphics_enabled && leaving_self_emission && !self_emission_selected) glEnable(GL_LIGHTING);
        if (m.flags & BROKEN) broken_method_active = 1;
        if (m.flags & CM_ON) set_colour_material(true);
        if (m.flags & CM_OFF) set_colour_material(false);
        writer_method_active = (m.flags & WRITER) ? 1 : 0;
        method_name = name;
        params.dirty = 1;
        return 1;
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
        writer_method_active = 0;
    } else {
        // The exporter's writer method may be the saved one (a nested export): keep writers reachable.
        int enabled = writer_methods_enabled;
        writer_methods_enabled = 1;
        set_draw_method(saved_method_name.c_str());
        writer_methods_enabled = enabled;
    }
}

// Users pick screen methods only; the writers are selected by the exporters themselves.
static int draw_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    if (argc < 1) {
        report_message("!needs at least one argument");
        return 1;
    }
    if (argc == 1) {
        writer_methods_enabled = 0;
        set_draw_method(argv[1]);
        writer_methods_enabled = 1;
    } else if (match_abbrev(argv[1], "SE")) {
        if (set_draw_method("SE")) set_SE_parameters(ints[4], argc - 1, doubles[1], doubles[2], doubles[3], doubles[5]);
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
