// Owns the loading of the current knot into the lattice engine, the axis-path embedding of knots and
// links, the lattice command and the tightness test; it never keeps an engine itself.
#include "lattice/lattice_loading.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "io/knot_file_services.h"
#include "io/load_save.h"
#include "lattice/lattice_services.h"
#include "model/auto_colour.h"
#include "model/construction_buffer.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "model/knot_memory.h"
#include "model/transformations.h"

static IVec3 rounded(const Vec3& p) { return IVec3{round_to_int(p.x), round_to_int(p.y), round_to_int(p.z)}; }

// ---- Loader ----

// Every bead b goes to round(b + d), where d puts bead 0 exactly on a lattice point. Refused before
// anything is built: too few beads, a knot too wide for the lattice, more edges than the pool, a
// component too short to be a chain, a step that is not a unit step, and a site visited twice (a
// later move could pass a strand through it).
ClkEngine* clk_load_current_knot() {
    if (knot.bead_count < 4 || knot.component_count < 1) {
        report_message("!can't do it for one reason or another");
        return nullptr;
    }
    Vec3 hi, lo;
    bounding_box(&hi, &lo);
    const char axis_letter[3] = {'x', 'y', 'z'};
    for (int k = 0; k < 3; k++) {
        int n = clk_lattice.requested[k];
        if (hi[k] - lo[k] > n - 2) {
            report_format("!too big (%.0f) in the %c-direction, maximum is %d!", hi[k] - lo[k], axis_letter[k], n - 2);
            return nullptr;
        }
    }
    bool centre = false;
    for (int k = 0; k < 3; k++) {
        int h = clk_lattice.requested[k] / 2 - 2;
        if (lo[k] < -h || hi[k] > h) centre = true;
    }
    if (centre) {
        print_text("centering knot before loading it into BFACF engine\n");
        centre_knot();
    }
    if (knot.bead_count > kClkLoaderPoolSize) {
        report_format("!too many edges (%d) for the lattice engine, at most %d", knot.bead_count, kClkLoaderPoolSize);
        return nullptr;
    }
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        if (r.last_bead - r.first_bead + 1 < 3) {
            report_format("!component %d has %d beads; a lattice chain needs at least 3", c, r.last_bead - r.first_bead + 1);
            return nullptr;
        }
    }
    const Vec3& b0 = knot.bead_positions[0];
    Vec3 shift = {std::round(b0.x) - b0.x, std::round(b0.y) - b0.y, std::round(b0.z) - b0.z};
    std::vector<IVec3> points(knot.bead_count);
    for (int b = 0; b < knot.bead_count; b++) {
        const Vec3& p = knot.bead_positions[b];
        points[b] = rounded(Vec3{p.x + shift.x, p.y + shift.y, p.z + shift.z});
        int c[3] = {points[b].x, points[b].y, points[b].z};
        for (int k = 0; k < 3; k++) {
            int half = clk_lattice.requested[k] / 2;
            if (c[k] < -half || c[k] > clk_lattice.requested[k] - 1 - half) {
                report_format("!bead #%d leaves the lattice in the %c-direction after rounding", b, axis_letter[k]);
                return nullptr;
            }
        }
    }

    ClkEngine* engine = clk_new_engine();
    std::map<std::tuple<int, int, int>, int> visited;
    IVec3 box_min = points[0], box_max = points[0];
    for (int ci = 0; ci < knot.component_count; ci++) {
        const ComponentRecord& r = knot.component_table[ci];
        ClkComponent* c = clk_new_component(engine);
        IVec3 first = points[r.first_bead];
        IVec3 previous = first;
        for (int b = r.first_bead; b <= r.last_bead; b++) {
            IVec3 q = points[b];
            if (b > r.first_bead && !clk_append_edge(engine, c, previous, q)) {
                report_format("!bad increment of (%d, %d, %d) seen at bead #%d\n", q.x - previous.x, q.y - previous.y,
                              q.z - previous.z, b);
                clk_destroy_engine(engine);
                return nullptr;
            }
            auto seen = visited.emplace(std::make_tuple(q.x, q.y, q.z), b);
            if (!seen.second) {
                report_format("!bead #%d visits the lattice site (%d, %d, %d) of bead #%d again", b, q.x, q.y, q.z,
                              seen.first->second);
                clk_destroy_engine(engine);
                return nullptr;
            }
            box_min = IVec3{std::min(box_min.x, q.x), std::min(box_min.y, q.y), std::min(box_min.z, q.z)};
            box_max = IVec3{std::max(box_max.x, q.x), std::max(box_max.y, q.y), std::max(box_max.z, q.z)};
            previous = q;
        }
        clk_append_edge(engine, c, previous, first);
    }
    clk_init_engine_pool(engine, 1, kClkLoaderPoolSize, box_min, box_max);
    return engine;
}

// ---- Axis paths ----

std::vector<IVec3> lattice_axis_path(const IVec3& a, const IVec3& b) {
    std::vector<IVec3> path;
    IVec3 p = a;
    path.push_back(p);
    while (p.x != b.x) {
        p.x += b.x > p.x ? 1 : -1;
        path.push_back(p);
    }
    while (p.y != b.y) {
        p.y += b.y > p.y ? 1 : -1;
        path.push_back(p);
    }
    while (p.z != b.z) {
        p.z += b.z > p.z ? 1 : -1;
        path.push_back(p);
    }
    return path;
}

int append_axis_steps_to_beads(const IVec3& from, const IVec3& to) {
    IVec3 p = from;
    int* axis[3] = {&p.x, &p.y, &p.z};
    const int target[3] = {to.x, to.y, to.z};
    for (int k = 0; k < 3; k++) {
        while (*axis[k] != target[k]) {
            if (knot.bead_count >= knot.bead_capacity) return 0;
            knot.bead_positions[knot.bead_count++] = Vec3{double(p.x), double(p.y), double(p.z)};
            *axis[k] += target[k] > *axis[k] ? 1 : -1;
        }
    }
    return 1;
}

// L1 length of the walks of one component: the beads its embedding writes.
static long long embedded_bead_count(const std::vector<IVec3>& p, bool closed) {
    auto l1 = [](const IVec3& a, const IVec3& b) {
        return std::llabs(static_cast<long long>(b.x) - a.x) + std::llabs(static_cast<long long>(b.y) - a.y) +
               std::llabs(static_cast<long long>(b.z) - a.z);
    };
    long long m = 0;
    size_t n = p.size();
    for (size_t k = 0; k + 1 < n; k++) m += l1(p[k], p[k + 1]);
    if (closed) m += l1(p[n - 1], p[0]);
    else m += 1;  // the last bead's own point
    return m;
}

static void run_if_registered(const char* word, const char* line) {
    if (command_exists(word)) execute_command_line(line);
}

// ---- Embedding ----

// A closed component walks p0 -> p1 -> ... -> p(n-1) -> p0, each walk writing its start and the
// points before its end, so every point of the closed path is written once. An open one walks its
// n - 1 segments and ends on the last bead's own point. Lattice points already used are not avoided.
int clk_embed_knot() {
    if (knot.component_count >= 2) return clk_embed_link_components();
    if (knot.component_count < 1) return 0;
    const ComponentRecord& r = knot.component_table[0];
    int n = r.last_bead - r.first_bead + 1;
    int closed = r.closed;
    std::vector<IVec3> p;
    for (int b = r.first_bead; b <= r.last_bead; b++) p.push_back(rounded(knot.bead_positions[b]));
    long long m = n >= 2 ? embedded_bead_count(p, closed != 0) : 0;
    if (n < 2 || m < 2) {
        report_format("!component %d is too short to embed on the lattice; skipped", 0);
        return 0;
    }
    // Room first, so a knot whose path does not fit is refused whole instead of lost.
    if (m > 2000000000LL || !ensure_knot_capacity(static_cast<int>(m), 1)) {
        report_format("!no room for the %lld beads of the lattice path", m);
        return 0;
    }
    execute_command_line("snap");
    for (int b = 0; b < knot.bead_count; b++) knot.saved_bead_positions[b] = knot.bead_positions[b];
    knot.bead_count = 0;
    bool full = false;
    for (int k = 0; k + 1 < n && !full; k++) full = !append_axis_steps_to_beads(p[k], p[k + 1]);
    if (!full && closed) full = !append_axis_steps_to_beads(p[n - 1], p[0]);
    if (!full && !closed) {
        if (knot.bead_count >= knot.bead_capacity) full = true;
        else knot.bead_positions[knot.bead_count++] = Vec3{double(p[n - 1].x), double(p[n - 1].y), double(p[n - 1].z)};
    }
    if (full) {
        execute_command_line("delete all");
        return 0;
    }
    int written = knot.bead_count;
    knot.bead_count = 0;
    knot.component_count = 0;
    append_component(written, 1);
    knot.component_table[0].closed = closed;
    rebuild_component_links(0);
    run_if_registered("bfacf", "bfacf init knotmode");
    run_if_registered("safe", "safe");
    run_if_registered("length", "length");
    return 1;
}

// Each component is embedded alone (from the stored copy ".tmp") and stored as ".i"; the embedded
// components are then combined in order. A component too short to embed is left out.
int clk_embed_link_components() {
    int components = knot.component_count;
    int silent = params.silent;
    save_knot_to_memory(".tmp");
    std::vector<int> embedded;
    char name[32];
    for (int i = 0; i < components; i++) {
        load_knot_from_memory(".tmp", 0, 1, 0);
        keep_only_component(i, 1);
        if (!clk_embed_knot()) continue;
        std::snprintf(name, sizeof name, ".%d", i);
        save_knot_to_memory(name);
        embedded.push_back(i);
    }
    if (embedded.empty()) {
        load_knot_from_memory(".tmp", 0, 1, 0);
        knot_changed();
        set_parameter("silent", silent, silent);
        return 0;
    }
    knot.bead_count = 0;
    knot.component_count = 0;
    std::snprintf(name, sizeof name, ".%d", embedded[0]);
    load_knot_from_memory(name, 0, 1, 0);
    for (size_t k = 1; k < embedded.size(); k++) {
        std::snprintf(name, sizeof name, "|.%d", embedded[k]);
        load_knot_file("comb", name, 2);
    }
    if (params.auto_colour) auto_colour_components();
    else set_loaded_component_hue_colours(0);
    knot_changed();
    set_parameter("silent", silent, silent);
    return 1;
}

// ---- The lattice command ----

static void print_lattice_path(const double* values, int n) {
    if (n != 6) {
        print_text("Usage:\n  lattice path XSTART YSTART ZSTART XEND YEND ZEND\n");
        return;
    }
    IVec3 a = {round_to_int(values[0]), round_to_int(values[1]), round_to_int(values[2])};
    IVec3 b = {round_to_int(values[3]), round_to_int(values[4]), round_to_int(values[5])};
    // The path holds every site between the ends: its length is checked, in 64 bits, before it is made.
    constexpr long long kMaxPathSites = 1000000;
    long long sites = 1 + std::llabs(static_cast<long long>(b.x) - a.x) + std::llabs(static_cast<long long>(b.y) - a.y) +
                      std::llabs(static_cast<long long>(b.z) - a.z);
    if (sites > kMaxPathSites) {
        report_format("!a lattice path of %lld sites is more than %lld", sites, kMaxPathSites);
        return;
    }
    for (const IVec3& p : lattice_axis_path(a, b)) print_format("%d %d %d\n", p.x, p.y, p.z);
}

static int lattice_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    if (argc < 1 || std::strcmp(argv[1], "path") == 0) {
        double values[6] = {};
        for (int k = 0; k < 6 && k + 1 < argc; k++) values[k] = ints[k + 1];
        print_lattice_path(values, argc - 1);
    } else {
        // The engine's own words (fill, load, run ...) belong to clk; a user who tries them here
        // is told where they are rather than left with silence.
        report_formatted_string("!unknown option `%s' (lattice has only `path'; the lattice engine is `clk')", argv[1]);
    }
    return 1;
}

void register_lattice_commands() { register_command("lattice", lattice_command); }

// ---- Tightness ----

// A corner e, e.next spans a unit square; its fourth site is e.start + next.increment. The knot is
// tight when every such site is taken: no corner flip is possible anywhere.
int clk_knot_is_tight() {
    if (!clk_engine) {
        report_message("!nothing loaded to check, do a `bfacf load' first");
        return 0;
    }
    for (const ClkComponent* c = clk_engine->first_component; c; c = c->next) {
        const ClkEdge* e = c->first;
        for (int i = 0; i < c->edge_count; i++, e = e->next) {
            if (!clk_directions.perpendicular[e->direction][e->next->direction]) continue;
            IVec3 s = {e->start.x + e->next->increment.x, e->start.y + e->next->increment.y,
                       e->start.z + e->next->increment.z};
            if (clk_site_in_lattice(s) && clk_engine->occupancy[clk_site_index(s)] == 0) return 0;
        }
    }
    return 1;
}
