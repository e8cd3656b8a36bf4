// Owns the copy of the Celtic design into the arena: two beads per path point, the strands lifted
// along the cell normal at the crossings so that the 3-D knot has the design as its diagram.
#include "celtic/celtic_copy.h"

#include <cmath>

#include "celtic/celtic_paths.h"
#include "celtic/celtic_services.h"
#include "core/command.h"
#include "core/meta.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/auto_colour.h"
#include "model/construction_buffer.h"
#include "model/knot_arrays.h"

// Bead 2i is point i; bead 2i+1 the middle of the segment to the next point, moved by 0.3 times
// the crossing sign along the mean normal: over strands rise above the cell plane, under strands sink.
void celtic_copy_to_arena() {
    int steps = 0, paths = 0;
    if (!build_knot_paths(&steps, &paths)) return;
    const CelticTraceState& t = celtic_trace;
    if (celtic_settings.refuse_nugatories && t.nugatory_count > 0) return;
    if (t.smallest_component < celtic_settings.smallest_allowed) return;
    // Room first: a refused reservation must not cost the user the knot it would have replaced.
    if (!reserve_for_construction(2 * steps, paths, 1)) return;
    delete_component(0, "all", 1);
    meta_clear();
    int bead = 0, component = 0, overs = 0;
    for (const CelticPath* path = celtic_paths; path; path = path->next) {
        const int first = bead;
        for (const PathPoint* p = path->first; p; p = p->next) {
            const PathPoint* q = p->next ? p->next : path->first;
            Vec3 m = {(p->position.x + q->position.x) * 0.5, (p->position.y + q->position.y) * 0.5,
                      (p->position.z + q->position.z) * 0.5};
            Vec3 n = {(p->normal.x + q->normal.x) * 0.5, (p->normal.y + q->normal.y) * 0.5,
                      (p->normal.z + q->normal.z) * 0.5};
            double len = vector_length(&n);
            if (len > 0) mult_vector(&n, &n, 1.0 / len);
            if (p->crossing == 1) overs++;
            const double lift = p->crossing * 0.3;
            knot.bead_positions[bead] = p->position;
            knot.bead_positions[bead + 1] = {m.x + n.x * lift, m.y + n.y * lift, m.z + n.z * lift};
            for (int b = bead; b < bead + 2; b++) {
                knot.bead_velocities[b] = {0, 0, 0};
                knot.bead_forces[b] = {0, 0, 0};
            }
            bead += 2;
        }
        ComponentRecord& r = knot.component_table[component++];
        r.first_bead = first;
        r.last_bead = bead - 1;
        r.closed = 1;
    }
    knot.bead_count = bead;
    knot.component_count = component;
    rebuild_bead_links();
    params.locdirty = 1;
    params.dirty = 1;
    knot_changed();
    if (params.verbose != 0) {
        print_format("Celtic knot copied to Quixoran arena, %d beads, %d component%s, %d crossings.\n", bead, component,
                     component >= 2 ? "s" : "", overs);
    }
    if (t.celtic_crossing_count != overs) report_message("!WARNING: crossing miscount!!");
    const int actions = celtic_options.after_copy_actions;
    if (actions & 4) {
        execute_command_line("Drawing = false");
        execute_command_line("ago 15");
        execute_command_line("Drawing = true");
    }
    if (actions & 1) {
        params.sradius = 0.3;
        execute_command_line("panel update main");
    }
    if (actions & 2) execute_command_line("scale 2");
    if (params.auto_colour) auto_colour_components();
}
