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

void OpenGL_normal(const double n[3]);
void OpenGL_vertex(const double p[3]);
void OpenGL_begin_polygon();
void OpenGL_begin_quad();
void OpenGL_begin_lines();
void OpenGL_closedline();
void OpenGL_begin_triangles();
void OpenGL_end();

// Fills default_draw_hooks with the screen functions (start-up, once).
void init_default_draw_hooks();

// Selects a drawing method by prefix of its name, in table order: the screen methods "normal" and
// "nothing", and the file-writer methods (considered only while writer_methods_enabled is set),
// among them "companion" (every vertex to the satellite capture) and the face writers below.
// Returns 1 on success; an unknown name reports "!Unknown drawing function." and changes nothing.
int set_draw_method(const char* name);

// The export formats' face writers, owned here so the exporters above render can add theirs: a
// writer method of that name whose end-quads writes the whole face from the face buffer; `broken`
// marks the broken-surface form (broken_method_active while selected). Registered by app/ at
// start-up; they follow the built-in methods in the order registered. A name already present is
// not added again; returns 0 when the name is not added (present, or the table is full). The name
// is kept, not copied: a literal.
int register_face_writer_method(const char* name, void (*end_quads)(), int broken);
const char* current_draw_method();
extern int writer_methods_enabled;  // 1; the draw command clears it around its own selection
extern int broken_method_active;    // the current method writes a broken surface
extern int writer_method_active;    // the current method writes a file (extra passes must not draw)

void register_draw_method_commands();
