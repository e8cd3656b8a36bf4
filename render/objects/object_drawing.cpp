// Draws test_knot and the medial axis as cylinders and beads, when the knot drawing has mode
// letter n on. Everything goes through the renderer's primitives and so through the draw hooks.
#include "render/objects/object_drawing.h"

#include "model/knot_objects.h"
#include "render/colour/materials.h"
#include "render/scene/primitives.h"

static int object_cylinder_material = 7;
static int object_bead_material = 1;
static double object_cylinder_radius = 0.05;
static double object_bead_radius = 0.05;

static void draw_object_filament(const Filament& f) {
    if (f.hidden) return;
    use_material(object_cylinder_material);
    for (const Edge& e : f.edges) draw_cylinder_segment(object_cylinder_radius, &e.a.point, &e.b.point);
    use_material(object_bead_material);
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
