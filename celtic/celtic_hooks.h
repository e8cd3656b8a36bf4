// What the Celtic designer asks of the layers above it: colours, whether its own page is shown, the
// drawing's point primitive and the view's simulated click. Filled once at start-up; an empty
// slot gives the stand-in answer noted beside it.
#pragma once

struct Vec3;

struct CelticHooks {
    // HSV (h in degrees) to r, g, b in 0..1.                          stand-in: white
    void (*hsv_to_rgb)(double h, double s, double v, double rgb[3]);
    // A colour specification into r, g, b; 0 after the reader's own report. stand-in: refused
    int (*colour_spec_to_rgb)(char* spec, double rgb[3]);
    // The designer's own page is the one shown now.                  stand-in: false
    bool (*own_page_shown)();
    // One point of the drawing's current primitive (nugatory marks).  stand-in: nothing
    void (*emit_point)(const Vec3& p);
    // A click at design coordinates (x, y), as the view would take it. stand-in: not available
    void (*click)(double x, double y);
};

// Replaces the whole table (once at start-up; tests put back what they change).
void install_celtic_hooks(const CelticHooks& hooks);
const CelticHooks& celtic_hooks();
