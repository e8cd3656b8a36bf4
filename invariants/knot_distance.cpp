// The rational knot distance tool: owns the one-move matrix (loaded once, discarded by any error),
// the breadth-first searches and the script that draws the graph. The script goes to
// distance_script_stream; messages for the caller go to distance_error and distance_output_lines.
#include "invariants/knot_distance.h"

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "core/output.h"
#include "core/preferences.h"
#include "core/safe_file.h"
#include "invariants/rational_knots.h"
#include "io/lzw.h"

// Declared ahead because the script writer calls it and its body stands at the end of the file.
static void write_missing_label(FILE* stream, char end_letter, int component);

// Holds the latest failure message. knot_distance_main empties it at the start of a call, and
// set_distance_error overwrites it.
std::string distance_error;
std::vector<std::string> distance_output_lines;
// Set anew from flag bit 2 on each call of knot_distance_main. The loader, the path search and the
// unescaping read it.
static bool distance_verbose = false;
// True: the script starts the edges at random and relaxes them. False (flag 0x80): the computed
// straight layout is written as coordinates, and the node limit does not apply.
static bool settle_embedding = true;
std::string distance_scratch_dir;
FILE* distance_script_stream = stdout;

namespace {

// Number of slots in the rational knot table, and so also the side of the one-move matrix.
constexpr int N = kRationalSlots;
constexpr char kVersion[] = "2026.12";
// Checked against beads per edge times edges: at 5 beads this allows 6000 edges, at 2 beads 15000.
constexpr int kBeadLimit = 30000;
// Tested with >=, so 126 nodes is the largest graph accepted for relaxing.
constexpr int kMaxRelaxedNodes = 127;

// Entry (i, j) sits at i*N + j. Being empty is the one sign that the data is not loaded, so it
// must not be left partly filled.
std::vector<unsigned char> distance_data;  // N*N entries when loaded, empty when absent
std::string glue_word = "glue";
// The search queue is threaded through GraphNode::next and owns nothing. The nodes live in the
// caller's vector, which must not grow or move while a search runs. Head and tail are both null
// when the queue is empty.
GraphNode* queue_head = nullptr;
GraphNode* queue_tail = nullptr;

// The attribute makes the compiler check the arguments against the format string, as it does for
// printf.
void out(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void out(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(distance_script_stream, fmt, ap);
    va_end(ap);
}

void fout(FILE* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void fout(FILE* f, const char* fmt, ...) {
    // A null stream is accepted, so the script writer can send lines to a side file that was not
    // opened without testing each time.
    if (!f) return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(f, fmt, ap);
    va_end(ap);
}

// Returns false so that callers can write "return fail(...)". It also discards the matrix through
// set_distance_error, so code after a failure must not read distance_data.
bool fail(const std::string& message) {
    set_distance_error(message);
    return false;
}

// A slot is without a knot when it is 0/0 or when its q is the placeholder. Zero in just one of p
// and q still counts as a knot here.
bool holds_knot(const int* sp, const int* sq, int k) { return !(sp[k] == 0 && sq[k] == 0) && sq[k] != kPlaceholderQ; }

const char* level_colour(int level) {
    static const char* colours[8] = {"red", "orange", "yellow", "green", "blue", "purple", "SaddleBrown", "SlateGray"};
    // Clamps at both ends: level -1 gives red and level 12 gives SlateGray.
    return colours[level < 0 ? 0 : level > 7 ? 7 : level];
}

// Straight layout of nodes by level: each level a row centred on x = 0, rows 9 apart.
void layout_levels(const std::vector<int>& level_of, double top, std::vector<double>& x, std::vector<double>& y) {
    x.assign(N, 0);
    y.assign(N, 0);
    // Two passes are needed: the first numbers the nodes within their row, and the centring in the
    // second needs the finished row totals. A negative level means the node is not drawn and stays
    // at (0, 0).
    std::vector<int> count(N + 1, 0), order(N, 0);
    for (int k = 0; k < N; ++k)
        if (level_of[k] >= 0) order[k] = count[level_of[k]]++;
    for (int k = 0; k < N; ++k)
        if (level_of[k] >= 0) {
            // Nodes stand 4 apart. A row of three gets x = -4, 0, 4 and a row of two gets -2, 2.
            x[k] = 4.0 * order[k] - 2.0 * (count[level_of[k]] - 1);
            y[k] = top - 9.0 * level_of[k];
        }
}

}  // namespace

bool distance_data_loaded() { return !distance_data.empty(); }
bool distance_one_move(int i, int j) {
    // Indices out of range and a missing matrix both answer false, so a false does not prove that
    // two knots are more than one move apart.
    if (distance_data.empty() || i < 0 || j < 0 || i >= N || j >= N) return false;
    return distance_data[size_t(i) * N + j] != 0;
}

void set_distance_error(const std::string& message) {
    distance_error = message;
    // Emptying the vector is what makes the next knot_distance_main load the file again.
    // shrink_to_fit asks for the memory, about 2.2 MB, to be given back as well.
    distance_data.clear();
    distance_data.shrink_to_fit();
}

// Bit k of the data (byte k/8, least significant bit first) is entry k = i*1504 + j.
bool load_distance_data(const std::string& path) {
    int count = 0;
    uint8_t* bytes = read_lzwe_file(path.c_str(), &count, distance_verbose);
    // A buffer of the wrong length is refused whole, because the unpacking below reads exactly
    // kDistanceDataBytes bytes without further checks.
    if (!bytes || count != kDistanceDataBytes) {
        // The buffer belongs to this function once it is returned, so it is released on this path
        // and again after unpacking; delete[] on null does nothing.
        delete[] bytes;
        std::string m = format_to_string("!oh no! %d != %d!!\n", bytes ? count : 0, kDistanceDataBytes);
        report_format("!oh no! %d != %d!!", bytes ? count : 0, kDistanceDataBytes);
        return fail(m);
    }
    // Each packed byte (bit k = entry k) becomes eight entries of 0 or 1 in one store.
    static const std::array<std::array<unsigned char, 8>, 256> spread = [] {
        // Built once, on the first load that gets this far. Byte 0x05 maps to 1,0,1,0,0,0,0,0, the
        // lowest bit first.
        std::array<std::array<unsigned char, 8>, 256> t{};
        for (int v = 0; v < 256; ++v)
            for (int bit = 0; bit < 8; ++bit) t[v][bit] = (v >> bit) & 1;
        return t;
    }();
    distance_data.resize(size_t(N) * N);
    unsigned char* to = distance_data.data();
    // 1504 * 1504 / 8 is 282752, a whole number equal to the length checked above, so no bits are
    // left over at the end.
    for (size_t b = 0; b < size_t(N) * N / 8; ++b, to += 8) std::memcpy(to, spread[bytes[b]].data(), 8);
    delete[] bytes;
    distance_output_lines.push_back(format_to_string("echo data unpacked (bindex = %d)\n", kDistanceDataBytes));
    return true;
}

// The node must not be in the queue already: resetting its next pointer would cut off whatever
// followed it.
static void graph_queue_push(GraphNode* node) {
    node->next = nullptr;
    if (queue_tail) queue_tail->next = node;
    else queue_head = node;
    queue_tail = node;
}

static GraphNode* graph_queue_pop() {
    GraphNode* node = queue_head;
    if (!node) return nullptr;
    queue_head = node->next;
    // Without this the tail would still point at the removed node, and the next push would hang
    // its node there instead of setting the head.
    if (!queue_head) queue_tail = nullptr;
    node->next = nullptr;
    // The start node is pushed unmarked, so this mark is what keeps its neighbours from
    // discovering it again.
    node->mark = 1;
    return node;
}

// Neighbours are marked when they are queued, not when they are taken out. Each therefore enters
// the queue once, and its parent and distance come from the first, shortest, way to reach it.
static void graph_expand_node(std::vector<GraphNode>& nodes, GraphNode* node) {
    for (int j = 0; j < N; ++j) {
        GraphNode& other = nodes[j];
        if (&other == node || other.mark || !other.rational) continue;
        // Reads the column of the current node, while the edge tests elsewhere read rows. The two
        // agree because the search treats a move as working in both directions;
        // shortest_path_graph tests this for its two ends.
        if (!distance_data[size_t(j) * N + node->slot]) continue;
        other.parent = node;
        other.mark = 1;
        other.distance = node->distance + 1;
        graph_queue_push(&other);
    }
}

namespace {
void reset_search(std::vector<GraphNode>& nodes) {
    for (GraphNode& g : nodes) {
        // Slots without a knot start out marked, so a search cannot pass through them.
        g.mark = g.rational ? 0 : 1;
        // Zero is also what an unreached node keeps, so distance alone does not tell the start
        // from a node out of reach.
        g.distance = 0;
        g.parent = g.next = nullptr;
    }
    queue_head = queue_tail = nullptr;
}

void breadth_first(std::vector<GraphNode>& nodes, int start) {
    // Must come before the push, since it also empties the queue and clears marks left by the
    // search before.
    reset_search(nodes);
    graph_queue_push(&nodes[start]);
    while (GraphNode* g = graph_queue_pop()) graph_expand_node(nodes, g);
}
}  // namespace

// Both searches; a node lies on a shortest path when distance_a + distance_b equals the distance.
bool shortest_path_graph(int A, int B, std::vector<GraphNode>& nodes, std::vector<char>& path, int* distance,
                         int* node_count) {
    const RationalKnotSlots& t = rational_knot_slots;
    // Sized once here, before any search, so the pointers kept in next and parent stay valid. A
    // and B index this vector directly and must lie in 0..N-1.
    nodes.assign(N, GraphNode());
    for (int k = 0; k < N; ++k) {
        GraphNode& g = nodes[k];
        g.p = t.slot_p[k];
        g.q = t.slot_q[k];
        g.slot = k;
        g.rational = (g.p || g.q) && g.q != kPlaceholderQ;
    }
    // Both ends are tested before searching, since a search started from an empty slot would still
    // give distances.
    for (int s : {A, B})
        if (!nodes[s].rational)
            return fail(format_to_string("Knot %d/%d with index %d is non-rational!", nodes[s].p, nodes[s].q, s));
    out("echo -f\n");
    breadth_first(nodes, A);
    // Saved now because the second search resets distance in every node.
    for (GraphNode& g : nodes) g.distance_a = g.distance;
    out("echo -f\n");
    breadth_first(nodes, B);
    for (GraphNode& g : nodes) {
        g.distance_b = g.distance;
        // The sum is the length of the shortest route from A to B through this node. If A and B
        // are 3 apart, a node 1 from A and 2 from B gets 3 and is kept, while one 2 from each gets
        // 4 and is not.
        g.distance = g.distance_a + g.distance_b;
        // From here on the mark means "on a shortest path" instead of "visited".
        g.mark = 0;
    }
    if (distance_verbose)
        out("echo \"distances are %d/%d: %d %d %d   %d/%d: %d %d %d\"\n", nodes[A].p, nodes[A].q, nodes[A].distance_a,
            nodes[A].distance_b, nodes[A].distance, nodes[B].p, nodes[B].q, nodes[B].distance_a, nodes[B].distance_b,
            nodes[B].distance);
    out("echo -f\n");
    int D = nodes[A].distance;
    // A's sum is the distance found from B, and B's sum is the distance found from A. They can
    // differ only if the matrix is not symmetric.
    if (nodes[B].distance != D) return fail("Distances don't match!");
    // Zero comes up when the ends are the same slot and also when neither search reaches the other
    // end, because unreached nodes keep distance 0.
    if (D == 0) return fail("non rat r found");
    path.assign(size_t(N) * N, 0);
    for (int i = 0; i < N; ++i) {
        if (!nodes[i].rational || nodes[i].distance != D) continue;
        for (int j = i + 1; j < N; ++j) {
            if (!nodes[j].rational || nodes[j].distance != D || !distance_data[size_t(i) * N + j]) continue;
            // A move between two nodes equally far from A makes no progress towards B, so it
            // belongs to no shortest path even when both nodes do.
            if (std::abs(nodes[i].distance_a - nodes[j].distance_a) != 1) continue;
            nodes[i].mark = nodes[j].mark = 1;
            // Stored both ways round, so a caller may scan either half of the matrix.
            path[size_t(i) * N + j] = path[size_t(j) * N + i] = 1;
        }
    }
    int count = 0;
    for (const GraphNode& g : nodes) count += g.mark ? 1 : 0;
    if (settle_embedding && count >= kMaxRelaxedNodes)
        return fail(format_to_string("Graph is excessively large with %d knots!", count));
    *distance = D;
    *node_count = count;
    return true;
}

// The meaning of a and b depends on the mode. Neighbours: a slot and a positive count.
// ShortestPaths: p and q of the first knot, with c and d for the second, or two slots under flag
// 0x40. RandomPath: the number of knots and the beads per edge. The matrix must be loaded, as it
// is read without a test.
static bool distance_graph_script(int a, int b, const int* slot_p, const int* slot_q, int flags, int c, int d,
                           const std::string& scratch_dir, int n) {
    // Bit 0x10 wins over 0x20, so flags 0x30 draw neighbours; with neither bit set the random path
    // is drawn.
    enum Mode { Neighbours, ShortestPaths, RandomPath } mode =
        (flags & 0x10) ? Neighbours : (flags & 0x20) ? ShortestPaths : RandomPath;
    std::vector<GraphEdge> edges;
    std::vector<double> px, py;
    int beads_per_edge = 5, anchor = 0, A = 0, B = 0, D = 0, node_count = 0;
    // The pair of knots named in the reverse, mode and memo commands near the end of the script.
    // Each mode has to fill all four.
    int Ap = 0, Aq = 0, Bp = 0, Bq = 0;
    std::string nameA, nameB;

    if (mode == Neighbours) {
        if (a < 0 || a >= N) return fail(format_to_string("bad value of %d for knot index", a));
        if (b <= 0) return fail(format_to_string("bad value of %d for distance", b));
        out("%% Quixoran\n%% no temp files\n");
        std::vector<int> level(N, -1);
        level[a] = 0;
        for (int k = 0; k < N; ++k)
            if (k != a && distance_data[size_t(a) * N + k]) level[k] = 1;
        // Added in 64 bits so that a large b cannot overflow, then capped at N. With a = 5 and b =
        // 10, slots 0 to 14 are printed and joined; neighbours beyond them still take up a place
        // in the row.
        long long m_ll = (long long)a + b;
        int m = int(m_ll < N ? m_ll : N);
        if (m < 1) m = 1;
        for (int k = 0; k < m; ++k)
            if (level[k] >= 0) std::fprintf(stderr, "%d/%d:%d ", slot_p[k], slot_q[k], level[k]);
        layout_levels(level, 0.0, px, py);
        for (int i = 0; i < m; ++i)
            for (int j = i + 1; j < m; ++j)
                if (level[i] >= 0 && level[j] >= 0 && distance_data[size_t(i) * N + j]) {
                    GraphEdge e;
                    e.from = i;
                    e.to = j;
                    // The lower of the two levels: edges that touch the chosen knot get 0 (red),
                    // and edges between two of its neighbours get 1 (orange).
                    e.level = std::min(std::min(level[i], level[j]), 7);
                    edges.push_back(e);
                }
        anchor = a;
        Ap = slot_p[a];
        Aq = slot_q[a];
        Bp = Ap;
        Bq = Aq;
    } else if (mode == ShortestPaths) {
        if (flags & 0x40) {
            for (int s : {a, b})
                if (s < 0 || s >= N) return fail(format_to_string("bad value of %d for knot index", s));
            Ap = slot_p[a];
            Aq = slot_q[a];
            Bp = slot_p[b];
            Bq = slot_q[b];
        } else {
            Ap = a;
            Aq = b;
            Bp = c;
            Bq = d;
        }
        out("%% Quixoran\n%% no temp files\n");
        // Not applied to slots, where 0 is a valid index.
        if (!(flags & 0x40) && (a == 0 || b == 0 || c == 0 || d == 0))
            return fail("Illegal value of 0 for one or more parameters");
        // Compares the fractions by cross products, in 64 bits against overflow: 1/2 and 2/4 both
        // give 4 and count as one knot.
        if ((long long)Ap * Bq == (long long)Aq * Bp)
            return fail(format_to_string("Knot %d/%d is the same as knot %d/%d\n", Ap, Aq, Bp, Bq));
        bool ok = true;
        if (Ap < 0) {
            Ap = -Ap;
            Aq = -Aq;
        }
        // Slots given as slots are used as they are; the search refuses those without a knot.
        if (flags & 0x40) {
            A = a;
            B = b;
        } else {
            // The pair is passed by pointer, so the names and commands below use Ap and Aq as the
            // lookup leaves them.
            A = find_rational_knot(slot_p, slot_q, &Ap, &Aq, &ok);
            if (!ok) return false;
            B = find_rational_knot(slot_p, slot_q, &Bp, &Bq, &ok);
            if (!ok) return false;
        }
        // Two unequal fractions can still lead to the same slot, which the cross product above
        // cannot see.
        if (A == B) return fail(format_to_string("Knot %d/%d is the same as knot %d/%d\n", Ap, Aq, Bp, Bq));
        rational_knot_name_paren(&nameA, Ap, Aq);
        rational_knot_name_paren(&nameB, Bp, Bq);
        out("echo\necho \"Finding paths between %s and %s (knots #%d and #%d in table)\"\n", nameA.c_str(),
            nameB.c_str(), A, B);
        std::vector<GraphNode> nodes;
        std::vector<char> path;
        if (!shortest_path_graph(A, B, nodes, path, &D, &node_count)) return false;
        std::vector<int> level(N, -1);
        for (int k = 0; k < N; ++k)
            if (nodes[k].mark) level[k] = nodes[k].distance_a;
        // The top of 4.5 * D centres the rows on y = 0. For D = 2 they lie at 9, 0 and -9, with A
        // in the top row and B in the bottom one.
        layout_levels(level, 4.5 * D, px, py);
        for (int i = 0; i < N; ++i)
            for (int j = i + 1; j < N; ++j)
                if (path[size_t(i) * N + j]) {
                    GraphEdge e;
                    // Edges are directed away from A. A tie cannot occur, because joined nodes
                    // differ by exactly 1 in distance_a.
                    bool i_nearer = nodes[i].distance_a < nodes[j].distance_a;
                    e.from = i_nearer ? i : j;
                    e.to = i_nearer ? j : i;
                    e.level = 3;
                    edges.push_back(e);
                }
        beads_per_edge = (flags & 0x80) ? 2 : 5;
        anchor = 0;
    } else {
        int knots = a < 3 ? 3 : a > N ? N : a;
        beads_per_edge = b == 0 ? 5 : b;
        // Zero has already become the default of 5, so at least 4 beads are needed. This refusal
        // and the size check below write to the script itself: they return false without setting
        // distance_error, and the matrix stays loaded.
        if ((b >= 1 && b <= 3) || b < 0) {
            out("echo;echo Usage: velmora 3drpath nknots nbeads\n");
            out("echo nknots is the number of knots examined\n");
            out("echo nbeads is number of beads per component (defaults to 5 if omitted)\n");
            return false;
        }
        out("%% Quixoran\n%% no temp files\n");
        if (settle_embedding && knots >= kMaxRelaxedNodes) {
            out("echo\necho\necho *** nknots should be less than 127\necho\n");
            return false;
        }
        // Straight layout: the knots on a circle in slot order.
        px.assign(N, 0);
        py.assign(N, 0);
        // The circumference comes to 4 * knots, so knots next to each other stand about 4 apart
        // along the circle, the same spacing as in the rows.
        double radius = 2.0 * knots / M_PI;
        for (int k = 0; k < knots; ++k) {
            px[k] = radius * std::cos(2 * M_PI * k / knots);
            py[k] = radius * std::sin(2 * M_PI * k / knots);
        }
        for (int i = 0; i < knots; ++i)
            for (int j = i + 1; j < knots; ++j)
                if (distance_data[size_t(i) * N + j]) {
                    GraphEdge e;
                    e.from = i;
                    e.to = j;
                    // Coloured by the lower slot: slots 0 to 6 have a colour each and the rest
                    // share the last. As i rises through the loop, edges of equal level stay next
                    // to each other, which keeps the colour ranges below few.
                    e.level = std::min(i, 7);
                    edges.push_back(e);
                }
        anchor = 0;
        Ap = slot_p[0];
        Aq = slot_q[0];
        Bp = slot_p[knots - 1];
        Bq = slot_q[knots - 1];
    }
    // Only x and y are copied; z keeps its initial 0, so the straight layout is flat.
    for (GraphEdge& e : edges) {
        e.from_pos[0] = px[e.from];
        e.from_pos[1] = py[e.from];
        e.to_pos[0] = px[e.to];
        e.to_pos[1] = py[e.to];
    }

    if (edges.empty()) return fail("Graph has no edges!");
    // Multiplied in 64 bits and checked before anything is narrowed, so the int conversions of
    // beads and of the edge count below cannot overflow.
    long long beads = (long long)beads_per_edge * (long long)edges.size();
    if (beads > kBeadLimit) return fail("bead limit exceeded");
    int nedges = int(edges.size());

    std::string dir = scratch_dir.empty() ? preferences_dir : scratch_dir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    // The number n is part of every file name of a run: n = 3 gives __3drpImages03.qxs. The script
    // refers to these files as "&" and the bare name, without the folder.
    std::string images_name = format_to_string("%s%02d.qxs", "__3drpImages", n);
    std::string annote_name = format_to_string("%s%02d.qxs", "__3drpAnnote", n);
    // Without a folder the side scripts are not written (never into the working directory).
    FILE* images = dir.empty() ? nullptr : open_output_path(dir + images_name);
    if (!images) std::fprintf(stderr, "Can't open images file `%s'\n", (dir + images_name).c_str());
    FILE* annote = dir.empty() ? nullptr : open_output_path(dir + annote_name);
    if (!annote) std::fprintf(stderr, "Can't open annote file `%s'\n", (dir + annote_name).c_str());

    // Finds the first edge end that lies at the anchor slot, for the trans command in func 1. If
    // no edge touches that slot, the start of edge 0 is used.
    int anchor_edge = 0;
    char anchor_end = 'b';
    for (int e = 0; e < nedges; ++e) {
        if (edges[e].from == anchor) {
            anchor_edge = e;
            anchor_end = 'b';
            break;
        }
        if (edges[e].to == anchor) {
            anchor_edge = e;
            anchor_end = 'e';
            break;
        }
    }

    int bead_alloc = std::max(int(beads), 3000);
    out("reset all\nsilent=t\nverbose=f\n");
    out("txt init\ntxt font %d\ntxt centre\ndelete all\nsilent=t\n\nfixcofm=t\ncyl-rad=.1\nclust=.4\n\n", 2);
    out("alloc bead %d\nalloc comp %d\n", bead_alloc, std::max(nedges, 1000));
    out("go beadlimit %d\n\n", bead_alloc);
    out("dstep=7\nitsave=t\n");
    if (!(flags & 0x80)) out("force 1\ncoll a\nvelf=t\n");
    out("new=f\nline num %d\n", beads_per_edge);
    // In both branches component e of the drawing is edges[e]. Labels, glue, colours and click
    // actions below rely on that numbering, so the edges must not be reordered after this point.
    if (settle_embedding) {
        out("mode sk\nline\n");
        if (nedges > 1) out("#%d dupl\n", nedges - 1);
        out("jitter 999999\nfitto 12\n");
    } else {
        out("mode ck\n");
        for (const GraphEdge& e : edges)
            out("line %f %f %f %f %f %f\n", e.from_pos[0], e.from_pos[1], e.from_pos[2], e.to_pos[0], e.to_pos[1],
                e.to_pos[2]);
    }
    out("func silent\nfunc 1 \"go 0;%s fix;align ax;trans %ccomp %d 0 0 0;select on;untran;save &__3drpTemp%02d.k LOCC\"\n",
        glue_word.c_str(), anchor_end, anchor_edge, n);

    fout(images, "%% Knot Distance Version %s\n", kVersion);
    if (mode == RandomPath) fout(images, "%% %s%03d\n", "rpath", a < 3 ? 3 : a > N ? N : a);
    else if (mode == Neighbours) {
        fout(images, "%% %s%03d-%d\n", "neigh", a, b);
        fout(images, "%% %d %d\n", slot_p[a], slot_q[a]);
    } else {
        fout(images, "%% %s\n", "spath");
        fout(images, "%% %d %d %d %d\n", Ap, Aq, Bp, Bq);
        fout(images, "%% %d %d %d\n", D, node_count, nedges);
    }
    fout(images, "save &__3drpTemp%02d.k LOCC\nparsave\ncolour off\nscenery init\nscenery offset 0 0 .5\n", n);

    fout(annote, "%% Knot Distance Version %s\n", kVersion);
    fout(annote, "txt init\ntxt font %d\ntxt centre\n\n", 2);
    fout(annote, "txt voff 0.0 0.6 .6\n");
    out("txt voff 0.0 0.6 .6\nselect init\n");
    fout(annote, "select init\n");

    // For each knot, these remember whether it has appeared, on which edge, and at which end. The
    // first appearance carries the label, and later ones are tied to it.
    std::vector<char> seen(N, 0), at_start(N, 0);
    std::vector<int> component(N, 0);
    for (int e = 0; e < nedges; ++e) {
        int i = edges[e].from, j = edges[e].to;
        bool i_knot = holds_knot(slot_p, slot_q, i), j_knot = holds_knot(slot_p, slot_q, j);
        std::string line;
        // Matrix entries may join slots that hold no knot. Such an edge is still drawn, but
        // clicking it gives this message instead of a command to solve.
        if (!i_knot || !j_knot)
            line = format_to_string("select action %d \"not solvable\"\n", e);
        else
            line = format_to_string(
                "select action %d \"set A/B to %d/%d and Z/V to %d/%d and solve\" \"txt init;scenery off;select off;mode "
                "s;colour off;velmora %d %d %d %d\"\n",
                e, slot_p[i], slot_q[i], slot_p[j], slot_q[j], slot_p[i], slot_q[i], slot_p[j], slot_q[j]);
        out("%s", line.c_str());
        fout(annote, "%s", line.c_str());
        for (int end = 0; end < 2; ++end) {
            int k = end == 0 ? i : j;
            char letter = end == 0 ? 'b' : 'e';
            bool knot = end == 0 ? i_knot : j_knot;
            if (!seen[k]) {
                seen[k] = 1;
                component[k] = e;
                at_start[k] = end == 0;
                if (!knot) {
                    write_missing_label(distance_script_stream, letter, e);
                    write_missing_label(annote, letter, e);
                } else {
                    std::string name, command;
                    rational_knot_name(&name, &command, flags & 0x100, slot_p[k], slot_q[k]);
                    out("txt %ccomp %d \"%s\"\n", letter, e, name.c_str());
                    fout(annote, "txt %ccomp %d \"%s\"\n", letter, e, name.c_str());
                    fout(images, "%s\nfitto 10\nscenery snapshot %ccomp %d\n", command.c_str(), letter, e);
                }
            } else {
                // Ends are called b and e in label commands but f and l here. If edge 0 joins
                // slots 0 and 1 and edge 1 joins slots 0 and 2, slot 0 comes up again at the start
                // of edge 1 and the line is "glue f0 f1".
                out("%s %c%d %c%d\n", glue_word.c_str(), at_start[k] ? 'f' : 'l', component[k], end == 0 ? 'f' : 'l', e);
            }
        }
    }

    out("\n%% colours\n\n");
    // Writes one command per run of equal levels: levels 0, 0, 1 give "colour 0 1 red" and "colour
    // 2 2 orange".
    for (int e = 0; e < nedges;) {
        int last = e;
        while (last + 1 < nedges && edges[last + 1].level == edges[e].level) ++last;
        out("colour %d %d %s\n", e, last, level_colour(edges[e].level));
        e = last + 1;
    }

    out("\ntxt on\nselect on\n");
    if (settle_embedding) out("go\n");
    out("\n%% %d components, %d beads\n", nedges, int(beads));
    out("txt clobber on\ntxt left\ntxt font 2\ntxt fcolour hsv:102.2/.4/.4 .6\ntxt fill on\ntxt lineskip -22\n");
    if (images) out("txt 20 20 \"load images\" \"<&%s\"\n", images_name.c_str());
    if (settle_embedding) {
        out("txt 20 a \"fix positions\" \"func exec 1;func exec c 2\"\n");
        out("txt 20 a \"relax more\" \"go;func exec c 1\"\n");
        out("txt 20 a \"jitter\" \"jitter 11;go;func exec c 1\"\n");
    }
    out("txt right;txt -20 20 \"random knot pair\" \"velmora 3dr short \\ri%d \\ri%d\"\n", N - 1, N - 1);
    out("txt -20 45 \"reverse\" \"pars;velmora 3dr short  %d %d %d %d;parr\"\n", Bp, Bq, Ap, Aq);
    // The letter completes the word in "%cat" below: flag 0x100 gives "rat", otherwise it is
    // "cat".
    char cat = (flags & 0x100) ? 'r' : 'c';
    // Offered only when the images file was opened, because the command ends by loading it.
    if (images)
        out("txt centre\n;txt c 20 \"show in %cat mode\" \"velmora option %cat;pars;velmora 3dr short %d %d %d %d;parr;<&%s\"\n",
            cat, cat, Ap, Aq, Bp, Bq, images_name.c_str());
    out("func c 1 \"echo *** Click the `fix positions' button to stop relaxing and fix positions\"\n");
    out("func c 2 \"echo *** Click the `relax more' button if the knot is not sufficiently relaxed\"\n");
    out("func c 3 \"echo *** Quixoran suggests clicking the `relax more' button now\"\n");

    if (mode != ShortestPaths) {
        out("silent=f\n");
        if (settle_embedding) out("echo;echo;echo *** Click the `fix positions' button to stop relaxing and fix positions\necho\n");
    } else {
        const char* edge_word = nedges == 1 ? "edge" : "edges";
        out("txt fill off\ncolour all SwedishBlue\ntxt font %d\ntxt centre\ntxt c -20 \"Paths between knots %s and %s\"\n", 4,
            nameA.c_str(), nameB.c_str());
        out("txt font %d\ntxt c -50 \"Distance is %d\"\n", 3, D);
        out("txt c -68 \"Graph has %d nodes and %d %s\"\n", node_count, nedges, edge_word);
        fout(annote,
             "txt fill off\ncolour all SwedishBlue\ntxt font %d\ntxt centre\ntxt c -20 \"Shortest paths between knots %d/%d "
             "and %d/%d\"\n",
             4, Ap, Aq, Bp, Bq);
        fout(annote, "txt font %d\ntxt c -50 \"Distance is %d\"\n", 3, D);
        fout(annote, "txt c -68 \"Graph has %d nodes and %d %s\"\n", node_count, nedges, edge_word);
        // Writes func 1 a second time for this mode, without the trans step and with a turn about
        // z. It has to come before the "func exec 1" below.
        out("func 1 \"go 0;%s fix;align ax;select on;untran;about z 45;save &__3drpTemp%02d.k LOCC\"\n", glue_word.c_str(),
            n);
        out("save &__3drpTemp%02d.k LOCC\n", n);
        out("silent=f\n");
        if (settle_embedding) {
            out("echo -n \"Embedding graph, please wait...  \"\necho -f\n");
            out("Draw=f\ntimer start\n");
            out("ago until 333 6\n");
            out("Draw=t\nfunc exec 1\necho -n \"Took \"\ntimer check\npar iter\n");
            out("func exec c 2\n");
        }
    }
    // There is no return between opening the side files and this point, so both get closed. A new
    // early exit in between would have to close them itself.
    if (images) {
        fout(images, "\nparrestore\nload &__3drpTemp%02d.k\nscenery on\ntex mode norm\n", n);
        std::fclose(images);
    }
    if (annote) {
        fout(annote, "\ntxt on\nselect on\n");
        std::fclose(annote);
    }
    out("%%velmora action copy\n");
    out("velmora action memo %d %d %d %d\n", Ap, Aq, Bp, Bq);
    out("history update\n");
    return true;
}

// The arguments are a, b, flags, c, d, n, with missing ones taken as 0. Flag 2 is verbose, 8 asks
// for the script, 0x10 and 0x20 choose the mode, 0x40 means slots, 0x80 turns relaxing off and
// 0x100 selects the other naming mode.
bool knot_distance_main(const std::vector<int>& args, const std::string& data_path) {
    distance_output_lines.clear();
    distance_error.clear();
    if (args.size() < 2) return fail("needs at least two arguments");
    // The table is filled once per process and must be ready before the script writer reads slot_p
    // and slot_q.
    static bool table_filled = false;
    if (!table_filled) {
        fill_rational_knot_table();
        table_filled = true;
    }
    int flags = args.size() > 2 ? args[2] : 0;
    distance_verbose = (flags & 2) != 0;
    // Velmora calls this in the session's own process: a call's choice must not outlive it.
    settle_embedding = !(flags & 0x80);
    // With relaxing off the ends already coincide in the layout, so the glue commands are written
    // with "nop" in their place.
    glue_word = (flags & 0x80) ? "nop" : "glue";
    // The matrix stays in memory between calls, and is read again only on the first call or after
    // a failure has discarded it.
    if (distance_data.empty() && !load_distance_data(data_path)) return false;
    // Without bit 8 the call just makes sure the data is loaded and reports success.
    if (!(flags & 8)) return true;
    // c and d count only as a pair: with four arguments the fourth is ignored and both are 0,
    // which the p/q form of the path mode refuses.
    int c = args.size() >= 5 ? args[3] : 0;
    int d = args.size() >= 5 ? args[4] : 0;
    int n = args.size() >= 6 ? args[5] : 0;
    return distance_graph_script(args[0], args[1], rational_knot_slots.slot_p, rational_knot_slots.slot_q, flags, c, d,
                                 distance_scratch_dir, n);
}

// Writes a complete script that shows the message both in the command window and in the picture.
// The argument list goes to stderr, and a null entry prints as empty text.
void write_distance_error_script(const std::string& message, int argc, char** argv, bool temp_files_in_use,
                                 bool show_whereis) {
    out("%% Quixoran\nsilent=f\necho;echo;echo;echo *** KnotDistance error: %s\n", message.c_str());
    if (!temp_files_in_use) out("%% no temp files\n");
    out("reset all\ntxt font 4\ntxt centre\ntxt c -30 \"KnotDistance error: %s\"\ntxt font 3\n", message.c_str());
    if (show_whereis) out("cons -whereis KnotDistance\ntxt c a \"(see command window for diagnostic)\"\n");
    out("txt c a \" \";txt c a \"(arguments to constructor written to stderr)\"\ntxt on\n");
    if (argc > 0 && argv) {
        std::fprintf(stderr, "\nArguments to constructor:\n");
        for (int i = 0; i < argc; ++i) std::fprintf(stderr, "%d: %s\n", i, argv[i] ? argv[i] : "");
        std::fprintf(stderr, "\n");
    }
}

// "#hh" gives the byte 0xhh; a '#' without two hex digits after it stays as it is.
std::string unescape_hex_argument(const std::string& text) {
    auto hex = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
    };
    std::string r;
    for (size_t i = 0; i < text.size(); ++i) {
        // "#41b" becomes "Ab", while "#4" at the end of the text stays as it is. Decoded bytes are
        // not scanned again: "#2341" gives "#41".
        if (text[i] == '#' && i + 2 < text.size() + 0 && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            r += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            r += text[i];
        }
    }
    if (distance_verbose) std::fprintf(stderr, "KnotDistance: unescaped %s to %s\n", text.c_str(), r.c_str());
    return r;
}

static void write_missing_label(FILE* stream, char end_letter, int component) {
    // The annotation file may not have been opened, so a null stream is passed over quietly.
    if (stream) std::fprintf(stream, "txt %ccomp %d nr\n", end_letter, component);
}
