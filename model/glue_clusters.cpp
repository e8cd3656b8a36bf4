// Glue clusters: gluing beads into clusters held at one point, the automatic gluing of close
// open ends, and the cluster listings. Owns nothing but the cluster marks in the knot arrays.
#include "model/glue_clusters.h"

#include <cstdlib>
#include <cstring>

#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "model/knot_arrays.h"

static constexpr int kMaxClusters = 127; // cluster numbers must fit the int8 marks

static bool clusters_exist() { return knot.cluster_count > 0 && knot.cluster_ids; }

// The first (lowest-index) member of each cluster; -1 where a cluster has none.
static void first_members(int* first) {
    for (int k = 0; k <= kMaxClusters; k++) first[k] = -1;
    for (int b = 0; b < knot.bead_count; b++) {
        int k = knot.cluster_ids[b];
        if (k > 0 && first[k] < 0) first[k] = b;
    }
}

// Prints the position of each cluster's first member.
static void show_clusters() {
    if (!clusters_exist()) return;
    int first[kMaxClusters + 1];
    first_members(first);
    for (int k = 1; k <= knot.cluster_count; k++) {
        if (first[k] < 0) continue;
        const Vec3& p = knot.bead_positions[first[k]];
        print_format("%f %f %f\n", p.x, p.y, p.z);
    }
}

static void fix_clusters() {
    if (!clusters_exist()) return;
    int first[kMaxClusters + 1];
    first_members(first);
    for (int b = 0; b < knot.bead_count; b++) {
        int k = knot.cluster_ids[b];
        if (k > 0) knot.bead_positions[b] = knot.bead_positions[first[k]];
    }
    params.dirty = 1;
}

static void list_clustered_beads() {
    if (!clusters_exist()) {
        print_text("Identity clusters not enabled.\n");
        return;
    }
    int count = 0;
    for (int b = 0; b < knot.bead_count; b++) {
        if (knot.cluster_ids[b] == 0) continue;
        print_format("Bead #%d in cluster %d. ", b, knot.cluster_ids[b]);
        if (++count % 4 == 0) print_text("\n");
    }
    if (count % 4 != 0) print_text("\n");
}

// Writes value into the cluster marks of the beads next to bead (along its component; not past
// the ends of an open one).
static void mark_cluster_neighbours(int bead, int value) {
    const int c = component_holding_bead(bead);
    const ComponentRecord& r = knot.component_table[c];
    if (params.verbose >= 2) print_format("bead #%d in component #%d\n", bead, c);
    auto mark = [value](int n) {
        // A member keeps its own mark: the ends of a two-bead component are each other's
        // neighbours, and a neighbour may belong to another cluster.
        if (knot.cluster_ids[n] > 0) return;
        knot.cluster_ids[n] = static_cast<int8_t>(value);
        if (params.verbose >= 2) print_format("setting bead #%d to %d\n", n, value);
    };
    if (r.closed || bead != r.first_bead) mark(knot.prev_bead[bead]);
    if (r.closed || bead != r.last_bead) mark(knot.next_bead[bead]);
}

// A refusal is reported only while verbose is not 0; it is a refusal either way.
static int refuse(const char* text) {
    if (params.verbose != 0) report_message(text);
    return 0;
}

int glue_beads(const char* word, int i, int j, int argc) {
    if (match_abbrev(word, "initialize")) {
        knot.cluster_count = 0;
        if (params.verbose >= 2) print_text("freeing clusters...\n");
        return 1;
    }
    if (match_abbrev(word, "show")) {
        list_clustered_beads();
        return 1;
    }
    if (i < 0) i = rand_integer(0, knot.bead_count);
    if (j < 0) j = rand_integer(0, knot.bead_count);
    if (argc < 2 || i == j || i >= knot.bead_count || j >= knot.bead_count) {
        if (params.verbose != 0) report_format("!invalid arguments (2): %d %d", i, j);
        return 0;
    }
    if (knot.next_bead[j] == i || knot.prev_bead[j] == i) {
        const ComponentRecord& r = knot.component_table[component_holding_bead(i)];
        bool ends = !r.closed && ((i == r.first_bead && j == r.last_bead) || (i == r.last_bead && j == r.first_bead));
        if (!ends) return refuse("!beads can't be adjacent");
    }
    if (knot.cluster_count == 0 && !allocate_cluster_array()) return 0;
    if (knot.cluster_count >= kMaxClusters) return refuse("!too many clusters");
    const int ci = knot.cluster_ids[i], cj = knot.cluster_ids[j];
    if (ci < 0 || cj < 0) return refuse("!one of those beads is already adjacent to a cluster");
    if (ci > 0 && cj > 0) return refuse("!union of clusters not yet implemented");
    const int k = ci > 0 ? ci : cj > 0 ? cj : ++knot.cluster_count;
    knot.cluster_ids[i] = knot.cluster_ids[j] = static_cast<int8_t>(k);
    mark_cluster_neighbours(i, -k);
    mark_cluster_neighbours(j, -k);
    knot.bead_positions[j] = knot.bead_positions[i];
    params.dirty = 1;
    return 1;
}

// Every end pair of open components (a component with itself included) closer than the
// threshold, in the order first-first, first-last, last-first, last-last.
void glue_auto(const char* threshold_text) {
    const float t = std::strtof(threshold_text, nullptr);
    const double limit = static_cast<double>(t * t);
    save_undo_state();
    const int saved_verbose = params.verbose;
    params.verbose = 0;
    int count = 0;
    for (int c = 0; c < knot.component_count; c++) {
        if (knot.component_table[c].closed) continue;
        for (int c2 = c; c2 < knot.component_count; c2++) {
            if (knot.component_table[c2].closed) continue;
            const ComponentRecord& a = knot.component_table[c];
            const ComponentRecord& b = knot.component_table[c2];
            const struct {
                int i, j;
                const char* text;
            } pairs[4] = {{a.first_bead, b.first_bead, "glue f%d f%d\n"},
                          {a.first_bead, b.last_bead, "glue f%d l%d\n"},
                          {a.last_bead, b.first_bead, "glue l%d f%d\n"},
                          {a.last_bead, b.last_bead, "glue l%d l%d\n"}};
            for (const auto& p : pairs) {
                if (distance_squared(&knot.bead_positions[p.i], &knot.bead_positions[p.j]) < limit &&
                    glue_beads("", p.i, p.j, 2)) {
                    print_format(p.text, c, c2);
                    count++;
                }
            }
        }
    }
    print_format("glue count was %d\n", count);
    params.verbose = saved_verbose;
}

void glue_command(char argv[][kWordSize], int* ints, int argc) {
    const char* w1 = argc >= 1 ? argv[1] : "";
    if (std::strlen(w1) >= 3 && match_abbrev(w1, "fixclusters")) {
        fix_clusters();
    } else if (std::strcmp(w1, "auto") == 0) {
        if (argc == 2) glue_auto(argv[2]);
        else print_text("Usage: glue auto THRESHOLD-DISTANCE\n");
    } else if (std::strcmp(w1, "list") == 0) {
        show_clusters();
    } else {
        int i = ints[0], j = ints[1];
        if (argc >= 1 && !parse_component_bead_spec(&i, w1)) return;
        if (argc >= 2 && !parse_component_bead_spec(&j, argv[2])) return;
        glue_beads(w1, i, j, argc);
    }
}
