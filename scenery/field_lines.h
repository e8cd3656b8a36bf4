// Field lines beside the knot (knot drawing letter F): a field type turns a start point into a curve
// or point set, a tracer method supplies the start points; set up by the `field` command.
#pragma once
#include <vector>

#include "core/vec.h"

struct FieldLineSettings {
    int type = 0;    // "lorenz", "magnetic", "standardmap", "3dstandardmap"
    int tracer = 0;  // "beads", "grid", "cubic", "custom"
    int npoints = 432;
    int ncells = 8;
    double step = 0.02;
    double gsize = 10.0;
    double deltat = 0.001;
    double start = 0.0;  // start-point marker size, drawn above 0.5
    double poff = 0.0, toff = 0.0;
    double K = 0.6;  // not restored by the reset
    std::vector<Vec3> custom;
    int points_drawn = 0, lines_drawn = 0;  // of the last drawing, counted by the magnetic tracer
};

// Where traced geometry goes: the screen by default; tests install a counter.
struct FieldEmitter {
    void (*begin_strip)();
    void (*begin_points)();
    void (*vertex)(double x, double y, double z);
    void (*end)();
};
extern FieldEmitter field_emitter;
void use_screen_field_emitter();

// The field of one segment A to B at P; zero where P lies on the wire's line.
Vec3 segment_field(const Vec3& a, const Vec3& b, const Vec3& p);

void draw_field_lines();
void reset_field_lines();
void register_field_commands();
