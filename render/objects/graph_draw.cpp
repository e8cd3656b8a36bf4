// Graph mode's drawing in the current GL context; draws nothing without graphics. Reads the graph
// structures of construct/graph_model.h and, while colouring, writes only the beads' hues.
#include "render/objects/graph_draw.h"

#include "construct/graph_model.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "render/tubes/cones.h"
#include "render/scene/knot_geometry.h"
#include "render/colour/materials.h"

// The material is set again only when the class changes, also across frames.
static int last_class_drawn = -1;

// Colouring: the pairs come with i ascending, so in a tree whose parents have lower indices (the
// random trees) every bead gets hstart + depth * hincr within the first frame.
static void draw_matrix_edges(bool colouring) {
    const int n = knot.bead_count;
    if (!fit_pair_table(n)) return;
    const Vec3* pos = knot.bead_positions;
    Vec3* hue = knot.bead_velocities;
    if (colouring) motion_written();
    const uint16_t* pair = graph.pair_table.data();
    size_t k = 0;
    for (int i = 0; i + 1 < n; i++)
        for (int j = i + 1; j < n; j++, k++) {
            if (!pair[k]) continue;
            if (colouring) {
                set_material_hsv("knot", 4, hue[i].x, params.saturation, params.value);
                draw_cylinder_segment(params.cyl_rad, &pos[i], &pos[j]);
                if (hue[j].x < kNoHueBelow) hue[j].x = hue[i].x + params.hincr;
            } else {
                draw_cylinder_segment(params.cyl_rad, &pos[i], &pos[j]);
            }
        }
}

// Class 0 is drawn always, the other classes only with drwksp; each class has hue hstart + class hincr.
static void draw_list_edges() {
    const int n = knot.bead_count;
    const int records = static_cast<int>(graph.lists.size());
    const Vec3* pos = knot.bead_positions;
    for (int i = 0; i < n && i < records; i++) {
        const uint16_t* e = graph.lists[static_cast<size_t>(i)].entry;
        for (int s = 0; s < kListSlots && e[s] != kListEnd; s++) {
            int j = list_neighbour(e[s]);
            if (j <= i || j >= n) continue;
            int c = list_edge_class(e[s]);
            if (c != last_class_drawn) {
                set_material_hsv("knot", 4, params.hstart + c * params.hincr, params.saturation, params.value);
                last_class_drawn = c;
            }
            if (c == 0 || params.drwksp) draw_cylinder_segment(params.cyl_rad, &pos[i], &pos[j]);
        }
    }
}

void draw_graph() {
    if (!graphics_enabled) return;
    const int mode = knot_drawing_mode;
    if (mode & DRAW_CYLINDERS) {
        use_material(7);
        if (graph.representation == kAdjacencyMatrix) draw_matrix_edges(graph.colouring);
        else draw_list_edges();
    }
    if (mode & DRAW_BEADS) {
        use_material(1);
        for (int i = 0; i < knot.bead_count; i++) draw_bead_sphere(params.bradius, &knot.bead_positions[i]);
    }
    if (mode & 0x40)
        for (int i = 0; i < knot.bead_count; i++)
            draw_cone_segment(&knot.bead_positions[i], &knot.bead_forces[i], params.fscale, 7, 22, 42, 12);
    params.dirty = 0;
}
