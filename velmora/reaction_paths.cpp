// Owns the reaction-path trees: their nodes (each tree freed once, from its root), the depth-first
// expansion through the knot-distance tool, the children it reports, the layout in the plane and
// the six remembered trees. Drawing and the mouse are the window layer's (mode 20).
#include "velmora/reaction_paths.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/clock.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/timespec.h"
#include "core/view_requests.h"
#include "invariants/distance_neighbours.h"
#include "invariants/knot_distance.h"
#include "invariants/rational_knots.h"
#include "velmora/conway_fractions.h"
#include "velmora/knot_distances.h"
#include "velmora/velmora_state.h"

namespace {
constexpr int kPanelWindowSlot = 1;
constexpr double kLinkLength = 102.2;  // every child sits this far from its parent
ReactionTreeHooks tree_hooks;

int label_width(const char* text) {
    if (tree_hooks.label_width) return tree_hooks.label_width(text);
    return 8 * int(std::string(text).size());
}

// The largest crossing number of the distance table: a bound beyond it asks about knots the
// table does not hold.
int table_max_crossings() {
    static int most = -1;
    if (most < 0) {
        rational_knot_slot(1, 1);  // fills the table
        most = 0;
        const RationalKnotSlots& t = rational_knot_slots;
        for (int k = 0; k < kRationalSlots; ++k) {
            if ((t.slot_p[k] == 0 && t.slot_q[k] == 0) || t.slot_q[k] == kPlaceholderQ) continue;
            int x = Nxings(t.slot_p[k], t.slot_q[k], nullptr);
            if (x > most) most = x;
        }
    }
    return most;
}

// Adds the reported fractions as children of the node being expanded, in order, each appended to
// the creation list. child_count counts what was actually added.
void add_children(ReactionPathNode* node, const std::vector<std::pair<int, int>>& pairs) {
    VelmoraState& s = velmora_state;
    for (const auto& pq : pairs) {
        ReactionPathNode* child = new_reaction_path_node(pq.first, pq.second, node);
        node->children.push_back(child);
        if (s.tree_last) s.tree_last->next = child;
        s.tree_last = child;
        if (params.Debug) print_format("%d/%d ", pq.first, pq.second);
    }
    node->child_count = int(node->children.size());
}

void print_tree_debug(const ReactionPathNode* root) {
    print_text("\n");
    for (const ReactionPathNode* n = root; n; n = n->next) {
        std::string line = format_to_string("%d/%d: ", n->p, n->q);
        for (int k = 0; k < n->child_count; k++) line += format_to_string("%d/%d: ", n->children[k]->p, n->children[k]->q);
        print_format("%s\n", line.c_str());
    }
}

}  // namespace

void install_reaction_tree_hooks(const ReactionTreeHooks& hooks) { tree_hooks = hooks; }

ReactionPathNode* new_reaction_path_node(int p, int q, ReactionPathNode* parent) {
    ReactionPathNode* node = new ReactionPathNode();
    node->p = p, node->q = q, node->parent = parent;
    std::string name = fraction_name(p, q);
    node->label = name.empty() ? format_to_string("%d/%d", p, q) : format_to_string("%s %d/%d", name.c_str(), p, q);
    return node;
}

void free_reaction_tree(ReactionPathNode* node) {
    if (!node) return;
    for (ReactionPathNode* child : node->children) free_reaction_tree(child);
    delete node;
}

void free_remembered_reaction_trees() {
    VelmoraState& s = velmora_state;
    for (auto& slot : s.remembered_trees) {
        free_reaction_tree(slot.root);
        slot.root = nullptr;
    }
    s.tree_root = s.tree_last = s.tree_picked = s.tree_expanding = nullptr;
}

// Newest first; the sixth push frees the oldest tree, which no slot holds any more.
static void remember_reaction_tree(ReactionPathNode* root) {
    VelmoraState& s = velmora_state;
    static bool freed_at_exit = false;
    if (!freed_at_exit) {
        std::atexit(free_remembered_reaction_trees);
        freed_at_exit = true;
    }
    free_reaction_tree(s.remembered_trees[5].root);
    for (int k = 5; k > 0; k--) s.remembered_trees[k] = s.remembered_trees[k - 1];
    s.remembered_trees[0].root = root;
    s.remembered_trees[0].distance_format = s.distance_format;
    request_window_redisplay(kPanelWindowSlot);
}

// Children of N(p/q): the knots one crossing change away whose crossing number is at most the
// smaller of the node's and the root's (so a path never climbs above where it started); a knot
// already expanded elsewhere in the tree is not expanded again, so the search ends.
static void reaction_path_add_children(ReactionPathNode* node) {
    VelmoraState& s = velmora_state;
    if (!node) return;
    node->xings = Nxings(node->p, node->q, nullptr);
    if (params.Debug) print_format("finding children of %d/%d (%d xings)", node->p, node->q, node->xings);
    if (node->xings < 2) {
        if (params.Debug) print_text(" unknot\n");
        return;
    }
    for (const ReactionPathNode* n = s.tree_root; n; n = n->next)
        if (n != node && n->p == node->p && n->q == node->q && n->expanded) {
            if (params.Debug) print_text(" already seen\n");
            return;
        }
    node->expanded = 1;
    int root_xings = s.tree_root ? s.tree_root->xings : node->xings;
    int bound = node->xings < root_xings ? node->xings : root_xings;
    s.tree_expanding = node;
    int flags = 1 | knot_distance_common_flags();
    std::vector<std::string> words = {std::to_string(kDistanceGuard), std::to_string(node->p), std::to_string(node->q),
                                      s.distance_file, escaped_distance_preferences(), std::to_string(flags),
                                      std::to_string(bound)};
    std::string line = "construct KnotDistance";
    for (const std::string& w : words) line += " " + w;
    line += " % B";
    print_format("B: %s\n", line.c_str());
    if (s.legacy) {
        run_knot_distance_constructor(words);
    } else {
        print_format("%s\n", line.c_str());
        std::vector<std::pair<int, int>> pairs;
        if (run_knot_distance_in_process({node->p, node->q, flags, bound}) &&
            knot_distance_neighbours(node->p, node->q, bound, &pairs) && node->children.empty()) {
            if (params.Debug) print_format("To node %d/%d adding: ", node->p, node->q);
            add_children(node, pairs);
            if (params.Debug) print_text("\n");
        }
    }
    s.tree_expanding = nullptr;
    if (params.Debug) print_format("adding %d children to %d/%d\n", node->child_count, node->p, node->q);
    for (int k = 0; k < node->child_count; k++) reaction_path_add_children(node->children[k]);
}

void read_reaction_path_children(int n, const char* file) {
    VelmoraState& s = velmora_state;
    ReactionPathNode* node = s.tree_expanding;
    if (!node) {
        report_message("!rpdata: no reaction-path node is being expanded (run tsolver rpath first)");
        return;
    }
    if (!node->children.empty()) {
        report_format("!rpdata: node %d/%d has its children already", node->p, node->q);
        return;
    }
    FILE* f = nullptr;
    if (!open_file_on_search_path_quietly(file, "rb", &f) || !f) {
        report_message("!Can't open temporary file.");
        return;
    }
    if (params.Debug) print_format("To node %d/%d adding: ", node->p, node->q);
    node->child_count = 0;
    if (n < 1) {
        std::fclose(f);
        if (params.Debug) print_text("\n");
        return;
    }
    std::vector<std::pair<int, int>> pairs;
    int got = read_fraction_pairs(f, n, &pairs);
    std::fclose(f);
    add_children(node, pairs);
    if (params.Debug) print_text("\n");
    if (got < n) report_format("!rpdata: `%s' ends after %d of %d pairs", file, got, n);
}

// Polar fan: the children of a node spread evenly over `spread` radians centred on `angle`, each
// kLinkLength from it; the root's children go round the whole circle starting at -pi, and every
// deeper generation fans over a quarter circle about the direction from its parent.
void layout_reaction_tree(ReactionPathNode* node, double x, double y, double angle, double spread) {
    if (!node) return;
    double w = label_width(node->label.c_str());
    node->position = {x, y, 0};
    node->text_offset = {-w / 2, -5, 0};
    node->box_low = {-(w / 2 + 7), -12, 0};
    node->box_high = {w / 2 + 7, 12, 0};
    int c = node->child_count;
    if (c < 1) return;
    double a = angle - spread / 2, step = spread / c;
    for (int k = 0; k < c; k++) {
        layout_reaction_tree(node->children[k], x + kLinkLength * std::cos(a), y + kLinkLength * std::sin(a), a, M_PI / 2);
        a += step;
    }
}

void find_reaction_pathway(int P, int Q, int MAXX, int nargs) {
    VelmoraState& s = velmora_state;
    if (P == 0 && Q == 0) {
        report_message("!rpath needs a fraction P/Q other than 0/0");
        return;
    }
    // The table's knots have small fractions; a term in the billions is expanded crossing by crossing.
    if (P < -100000 || P > 100000 || Q < -100000 || Q > 100000) {
        report_message("!rpath takes fractions of numbers from -100000 to 100000");
        return;
    }
    if (rational_knot_slot(P, Q) < 0) {
        report_format("!N(%d/%d) is not in the knot distance table", P, Q);
        return;
    }
    if (nargs >= 3 && (MAXX < 0 || MAXX > table_max_crossings())) {
        report_format("!maximum crossing number %d is beyond the knot distance table (0 to %d)", MAXX,
                      table_max_crossings());
        return;
    }
    s.tree_picked = nullptr;
    s.tree_root = nullptr;
    for (const auto& slot : s.remembered_trees)
        if (slot.root && slot.root->p == P && slot.root->q == Q && slot.distance_format == s.distance_format) {
            s.tree_root = slot.root;
            request_interaction_mode(20);
            request_view_redisplay();
            return;
        }
    if (!find_distance_file()) return;
    double t0 = elapsed_seconds();
    if (nargs < 3) MAXX = Nxings(P, Q, nullptr);
    s.tree_origin = {kTreeNotPlaced, 0, 0};
    print_format("Reaction pathway from N(%d/%d) to unknot, maximum crossing number of %d\n", P, Q, MAXX);
    ReactionPathNode* root = new_reaction_path_node(P, Q, nullptr);
    s.tree_root = s.tree_last = root;
    root->xings = Nxings(P, Q, nullptr);
    reaction_path_add_children(root);
    if (params.Debug) print_tree_debug(root);
    layout_reaction_tree(root, 0, 0, 0, 2 * M_PI);
    request_interaction_mode(20);
    request_view_redisplay();
    make_view_window_current();
    remember_reaction_tree(root);
    double dt = elapsed_seconds() - t0;
    print_format("found rpath in %s (%f s)\n", format_duration(dt).c_str(), dt);
}
