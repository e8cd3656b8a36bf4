// Draws test_knot and the medial axis as cylinders and beads, when the knot drawing has mode
// letter n on. Everything goes through the renderer's primitives and so through the draw hooks.
#include "model/knot_objects.h"
#include "render/primitives.h"

// The material table is the renderer's; in a build without it no material is selected.
void use_material(int n) __attribute__((weak));

static int object_cylinder_material = 7;
static int object_bead_material = 1;
static double object_cylinder_radius = 0.05;
static double object_bead_radius = 0.05;

static void select_material(int n) {
    if (use_material) use_material(n);
}

void draw_object_filament(const Filament& f) {
    if (f.hidden) return;
    select_material(object_cylinder_material);
    for (const Edge& e : f.edges) draw_cylinder_segment(object_cylinder_radius, &e.a.point, &e.b.point);
    select_material(object_bead_material);
    if (f.vertices.size() == 1) {
        draw_bead_sphere(object_bead_radius, &f.vertices.front().point);
        return;
    }
    for (const Edge& e : f.edges) draw_bead_sphere(object_bead_radius, &e.a.point);
    if (!f.closed && !f.edges.empty()) draw_bead_sphere(object_bead_radius, &f.edges.back().b.point);
}

void draw_object_knots() {
    object_cylinder_material = 7;
    object_bead_material = 1;
    object_cylinder_radius = object_bead_radius = 0.05;
    for (const Filament& f : test_knot.filaments) draw_object_filament(f);
    object_cylinder_material = 10;
    object_bead_material = 4;
    object_cylinder_radius = object_bead_radius = 0.07;
    if (medial_axis.numElements() >= 1) draw_object_filament(medial_axis);
}
