// Graph mode's commands: the representation, the colouring seed, and the two generators (random
// trees and layered pentagon graphs). Generators replace the graph; they never touch components.
#include <algorithm>
#include <utility>
#include <vector>

#include "construct/graph.h"
#include "construct/graph_model.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "model/knot_arrays.h"
#include "model/transformations.h"

static void print_representation() {
    print_text("Graph representation is ");
    print_text(graph.representation == kAdjacencyMatrix ? "ADJACENCY_MATRIX.\n" : "ADJACENCY_LIST.\n");
}

static int graph_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc >= 1) {
        if (match_abbrev(argv[1], "matrix")) graph.representation = kAdjacencyMatrix;
        else if (match_abbrev(argv[1], "list")) graph.representation = kAdjacencyLists;
        else report_message("Unknown parameter, use one of (matrix, list).");
    }
    print_representation();
    return 1;
}

// Bead 0 gets the starting hue and every other bead none; the drawing then passes hues along the
// edges, each bead hue(parent) + hincr.
static int cgraph_command(char[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    if (argc == 1 || argc == 2) set_parameter("hstart", 0, doubles[0]);
    if (argc == 2) set_parameter("hincr", 0, doubles[1]);
    if (!knot.bead_velocities) return 1;
    motion_written();  // the graph drawing keeps its hues in the velocities
    knot.bead_velocities[0].x = params.hstart;
    for (int i = 1; i < knot.bead_count; i++) knot.bead_velocities[i].x = kNoHue;
    graph.colouring = true;
    params.dirty = 1;
    return 1;
}

// Every bead at a random point of the cube of half-width pgsize, x, y, z drawn in that order.
static void random_position(int b) {
    double g = params.pgsize;
    Vec3& p = knot.bead_positions[b];
    p.x = random_between(-g, g);
    p.y = random_between(-g, g);
    p.z = random_between(-g, g);
}

// The graph's beads replace whatever the arrays held; graph mode keeps no components.
// The parameters that mirror the counts follow at once, as after any knot change.
static void set_graph_bead_count(int n) {
    knot.bead_count = n;
    knot.component_count = 0;
    params.nbeads = n;
    params.ncomps = 0;
}

// A Galton-Watson-like tree: from the bead being grown a new bead k is joined; with probability
// con the branch goes on from k, with probability bra k branches in two, otherwise k is a leaf.
// Growth stops at the bead limit. The explicit stack visits the branches in the order of the
// recursive definition (the first branch to its end before the second), so a seed reproduces it.
void construct_random_tree(int roots, int limit, int count, double con, double bra) {
    if (!params.HVA) {
        report_message("!Must be in graph mode.");
        return;
    }
    if (graph.representation != kAdjacencyMatrix) {
        report_message("This command only works for MATRIX repr.");
        return;
    }
    // N is at least 3 whatever the capacity, so arrays too small for that count as none.
    if (!graph.matrix_allocated || !knot.bead_positions || knot.bead_capacity < 3) {
        report_message("Memory not allocated.");
        return;
    }
    if (count < 4) limit = 102;
    int N = limit == 0 ? knot.bead_capacity - 1 : std::min(limit, knot.bead_capacity - 1);
    N = std::max(N, 3);
    const int bead_limit = N - 1;
    const double branch_threshold = con + bra;
    print_format("Constructing a random tree with P (con, bra) =  (%.3g, %.3g).\n", con, bra);
    print_format("Number of branches at root is %d.  Bead limit set to %d.\n", roots, N);

    std::vector<std::pair<int, int>> edges;
    // A root call makes a bead or nothing, so calls beyond the bead limit are left out (a huge
    // count would otherwise be a huge stack).
    std::vector<int> pending(static_cast<size_t>(std::max(std::min(roots, bead_limit), 0)), 0);
    int next = 1, branchings = 0;
    while (!pending.empty()) {
        int p = pending.back();
        pending.pop_back();
        for (;;) {
            int k = next;
            if (k >= bead_limit) break;
            next = k + 1;
            edges.emplace_back(p, k);
            double u = rand_uniform();
            if (u < con) {
                p = k;
                continue;
            }
            if (u < branch_threshold) {
                pending.push_back(k);
                pending.push_back(k);
                branchings++;
            }
            break;
        }
    }
    // Each edge joins a bead to one of higher index, so it is pair (parent, bead) of the triangle.
    const int n = next;
    if (!reset_pair_table(n)) return;
    for (const auto& e : edges) set_pair_edge(e.first, e.second, 1);

    set_graph_bead_count(n);
    print_format("Number of binary branches is %d.\n", branchings);
    print_format("Number of beads is %d.\n", n);
    if (n > 0) print_format("Branch to bead ratio is %.3g\n", static_cast<double>(branchings) / n);
    for (int b = 0; b < n; b++) random_position(b);
    knot_changed();
}

// Layer l of the pentagon graph: 5 * 2^l beads from bead 5 (2^l - 1).
static int layer_start(int l) { return 5 * ((1 << l) - 1); }
static int layer_size(int l) { return 5 << l; }

constexpr int kPentaLayerLimit = 12;

// The neighbours above bead i, ascending: its successor and (for the first bead) the last bead of
// its cycle, and the one bead of the next layer with an even index whose position halves to i's.
static int penta_higher_neighbours(int i, int l, int layers, int out[3]) {
    int s = layer_size(l), p = i - layer_start(l), k = 0;
    if (p + 1 < s) out[k++] = i + 1;
    if (p == 0) out[k++] = i + s - 1;
    if (l + 1 < layers) {
        int child = layer_start(l + 1) + 2 * p;
        out[k++] = child % 2 == 0 ? child : child + 1;
    }
    return k;
}

void construct_penta_graph(int layers, const char* word, int count) {
    if (!params.HVA) {
        report_message("!Must be in graph mode.");
        return;
    }
    if (count < 1) layers = 3;
    if (layers < 1 || layers > kPentaLayerLimit) {
        report_format("!bad number of layers (%d), use 1 to %d", layers, kPentaLayerLimit);
        return;
    }
    const int n = layer_start(layers);
    if (n > knot.bead_capacity) {
        report_format("!%d beads do not fit in the bead capacity of %d", n, knot.bead_capacity);
        return;
    }
    const bool lists = graph.representation == kAdjacencyLists;
    if (lists && n > kListBeadLimit) {
        report_format("!the list representation holds at most %d beads (%d asked)", kListBeadLimit, n);
        return;
    }
    const bool constrain = match_abbrev(word, "constrain");
    const bool join = lists && match_abbrev(word, "join");

    if (lists ? !reset_lists(n) : !reset_pair_table(n)) return;
    if (lists) graph.lists.resize(static_cast<size_t>(n));
    graph.flattening_limit = kNoFlattening;
    graph.edge_class = 0;

    for (int l = 0; l < layers; l++) {
        const int start = layer_start(l), s = layer_size(l);
        for (int p = 0; p < s; p++) {
            const int bead = start + p;
            if (constrain && l < layers - 1) graph.flattening_limit = bead;
            if (join && l == layers - 1) {
                int q = (p + s / 2) % s;
                if (p < q) {
                    print_format("Making adjacent: (%d, %d).\n", bead, start + q);
                    graph.edge_class = 1;
                    add_graph_edge(bead, start + q);
                    graph.edge_class = 0;
                }
            }
            random_position(bead);
        }
    }
    set_graph_bead_count(n);
    print_format("Number of beads is %d.\n", n);

    for (int l = 0; l < layers; l++)
        for (int i = layer_start(l); i < layer_start(l + 1); i++) {
            int up[3];
            int k = penta_higher_neighbours(i, l, layers, up);
            for (int m = 0; m < k; m++) {
                if (lists) add_graph_edge(up[m], i);
                else set_pair_edge(i, up[m], 1);
            }
        }
    centre_knot();
}

static int tree_handler(char[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    construct_random_tree(ints[2], ints[3], argc, doubles[0], doubles[1]);
    return 1;
}

static int penta_handler(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    construct_penta_graph(ints[0], argv[2], argc);
    return 1;
}

void register_graph_commands() {
    register_command("cgraph", cgraph_command);
    register_command("penta", penta_handler);
    register_command("tree", tree_handler);
    register_command("graph", graph_command);
}
