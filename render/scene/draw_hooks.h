// The table of primitive drawing functions through which all hookable knot geometry is emitted.
// On screen the entries call GL; a drawing method (a file writer) installs its own entries.
#pragma once

struct DrawHooks {
    void (*normal)(const double n[3]);
    void (*vertex)(const double p[3]);
    void (*begin_polygon)();
    void (*end_polygon)();
    void (*begin_quads)();
    void (*end_quads)();
    void (*begin_line_strip)();
    void (*end_line_strip)();
    void (*begin_line_loop)();
    void (*end_line_loop)();
};

extern DrawHooks default_draw_hooks; // the screen functions; filled once at start-up
extern DrawHooks draw_hooks;         // the active table; written only by set_draw_method

// While a recorder is set, the screen functions of normals, vertices, quads and ends hand their
// calls to it instead of GL (the screen's mesh cache sets one while it records a mesh).
struct ScreenRecorder {
    void (*normal)(const double n[3]);
    void (*vertex)(const double p[3]);
    void (*begin_quad)();
    void (*end)();
};
extern const ScreenRecorder* screen_recorder;

void OpenGL_normal(const double n[3]);
void OpenGL_vertex(const double p[3]);
void OpenGL_begin_polygon();
void OpenGL_begin_quad();
void OpenGL_begin_triangles();
void OpenGL_end();

// Fills default_draw_hooks with the screen functions (start-up, once).
void init_default_draw_hooks();

// Selects a drawing method by prefix of its name, in the fixed order of the method table
// (render/scene/draw_methods.cpp); file-writer methods are considered only while writer_methods_enabled
// is set. Returns 1 on success; an unknown name reports "!Unknown drawing function." and leaves
// the table and the method's name as they were.
int set_draw_method(const char* name);
// The word given to the last successful selection, as typed ("none" before any).
const char* current_draw_method();
// The active table's face entries (begin and end quads, normal, vertex) are the "nothing"
// method's: a face sent through them has no effect at all.
bool faces_go_nowhere();
extern int writer_methods_enabled;  // 1; the draw command clears it around its own selection
extern int broken_method_active;    // the current method writes a broken surface
extern int writer_method_active;    // the current method writes a file (extra passes must not draw)

// twfix and draw.
void register_draw_method_commands();
