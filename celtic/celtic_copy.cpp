// Owns the copy of the Celtic design into the arena: two beads per path point, the strands lifted
// along the cell normal at the crossings so that the 3-D knot has the design as its diagram.
#include "celtic/celtic_copy.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "celtic/celtic_grid.h"
#include "celtic/celtic_paths.h"
#include "celtic/celtic_services.h"
#include "core/command.h"
#include "core/geometry.h"
#include "core/meta.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "model/auto_colour.h"
#include "model/construction_buffer.h"
#include "model/knot_arrays.h"

namespace {

// The mean edge length of the active cells: the scale of the design.
double mean_cell_edge() {
    double sum = 0;
    int n = 0;
    const int count = celtic_cell_count();
    for (int i = 0; i < count; i++) {
        const CelticCell& c = celtic_cells[i];
        if (!c.active) continue;
        for (int k = 0; k < 4; k++) sum += vector_distance(&c.corner[k], &c.corner[(k + 1) % 4]);
        n += 4;
    }
    return n ? sum / n : 0.0;
}

struct CopySegment {
    int a, b;  // bead indices
};

// The least distance between two segments of the copy that share no bead, looked for only below
// limit (segments are sorted into boxes of a segment's mean length, and only neighbours in the
// same box are compared); limit itself when none comes that close. *pair gets the closest one.
double closest_segments_below(const std::vector<Vec3>& beads, const std::vector<CopySegment>& segs, double limit,
                              int pair[2]) {
    double mean = 0;
    for (const CopySegment& s : segs) mean += vector_distance(&beads[s.a], &beads[s.b]);
    mean = segs.empty() ? 1.0 : mean / segs.size();
    const double h = std::max(mean, limit) > 0 ? std::max(mean, limit) : 1.0;
    std::unordered_map<long long, std::vector<int>> boxes;
    auto key = [](long long x, long long y, long long z) { return (x * 73856093LL) ^ (y * 19349663LL) ^ (z * 83492791LL); };
    for (size_t i = 0; i < segs.size(); i++) {
        const Vec3 &p = beads[segs[i].a], &q = beads[segs[i].b];
        long long lo[3], hi[3];
        for (int k = 0; k < 3; k++) {
            lo[k] = static_cast<long long>(std::floor((std::min(p[k], q[k]) - limit) / h));
            hi[k] = static_cast<long long>(std::floor((std::max(p[k], q[k]) + limit) / h));
        }
        for (long long x = lo[0]; x <= hi[0]; x++)
            for (long long y = lo[1]; y <= hi[1]; y++)
                for (long long z = lo[2]; z <= hi[2]; z++) boxes[key(x, y, z)].push_back(static_cast<int>(i));
    }
    double best = limit;
    for (const auto& box : boxes) {
        const std::vector<int>& in = box.second;
        for (size_t u = 0; u < in.size(); u++)
            for (size_t v = u + 1; v < in.size(); v++) {
                const CopySegment &s = segs[in[u]], &t = segs[in[v]];
                if (s.a == t.a || s.a == t.b || s.b == t.a || s.b == t.b) continue;
                Vec3 on_s, on_t;
                double d = closest_points_on_segments(&beads[s.a], &beads[s.b], &beads[t.a], &beads[t.b], &on_s, &on_t);
                if (d < best) {
                    best = d;
                    pair[0] = in[u] < in[v] ? in[u] : in[v];
                    pair[1] = in[u] < in[v] ? in[v] : in[u];
                }
            }
    }
    return best;
}

}  // namespace

// Bead 2i is point i; bead 2i+1 the middle of the segment to the next point, moved by 0.3 times
// the crossing sign along the mean normal: over strands rise above the cell plane, under strands sink.
// The beads are made aside first: a design whose strands meet in space (cells without area or
// without a normal, where the lift is lost or two paths share a point) is no knot, and is refused
// before the user's knot is touched.
void celtic_copy_to_arena() {
    int steps = 0, paths = 0;
    if (!build_knot_paths(&steps, &paths)) return;
    const CelticTraceState& t = celtic_trace;
    // These refusals were silent, which left a user who asked for a copy with no sign of why.
    if (celtic_settings.refuse_nugatories && t.nugatory_count > 0) {
        report_format("!Celtic copy refused: the design has %s (celtic nonugatories is on)",
                      pluralize(t.nugatory_count, "nugatory crossing").c_str());
        return;
    }
    if (t.smallest_component < celtic_settings.smallest_allowed) {
        report_format("!Celtic copy refused: its shortest path has %s, fewer than celtic smallest allows (%d)",
                      pluralize(t.smallest_component, "point").c_str(), celtic_settings.smallest_allowed);
        return;
    }
    std::vector<Vec3> beads;
    std::vector<CopySegment> segs;
    std::vector<int> firsts;
    int overs = 0;
    beads.reserve(2 * static_cast<size_t>(steps));
    for (const CelticPath* path = celtic_paths; path; path = path->next) {
        const int first = static_cast<int>(beads.size());
        firsts.push_back(first);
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
            beads.push_back(p->position);
            beads.push_back({m.x + n.x * lift, m.y + n.y * lift, m.z + n.z * lift});
        }
        const int last = static_cast<int>(beads.size()) - 1;
        for (int b = first; b <= last; b++) segs.push_back({b, b < last ? b + 1 : first});
    }
    const double tolerance = 0.02 * mean_cell_edge();
    int pair[2] = {-1, -1};
    double gap = closest_segments_below(beads, segs, tolerance, pair);
    if (pair[0] >= 0) {
        report_format("!The Celtic design is no knot in space: its strands come within %g of each other (beads %d "
                      "and %d of the copy); cells without area, as an inner radius of 0 makes, put strands together. "
                      "Nothing was copied.",
                      gap, segs[pair[0]].a, segs[pair[1]].a);
        return;
    }
    // Room first: a refused reservation must not cost the user the knot it would have replaced.
    if (!reserve_for_construction(static_cast<int>(beads.size()), paths, 1)) return;
    delete_component(0, "all", 1);
    meta_clear();
    int bead = 0, component = 0;
    for (size_t c = 0; c < firsts.size(); c++) {
        const int first = firsts[c];
        const int end = c + 1 < firsts.size() ? firsts[c + 1] : static_cast<int>(beads.size());
        for (int b = first; b < end; b++) {
            knot.bead_positions[b] = beads[static_cast<size_t>(b)];
            knot.bead_velocities[b] = {0, 0, 0};
            knot.bead_forces[b] = {0, 0, 0};
        }
        bead = end;
        ComponentRecord& r = knot.component_table[component++];
        r.first_bead = first;
        r.last_bead = end - 1;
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
