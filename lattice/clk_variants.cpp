// Owns the variant move sets (KJC, move 0, pivot, BFACFq, xBFACF), the q table and the projected-edge
// map. They reuse the elementary moves of bfacf_moves; nothing here allocates per move or prints.
#include "lattice/clk_variants.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/random.h"
#include "lattice/bfacf_moves.h"

double clk_q = 2.0;

static inline IVec3 add(const IVec3& a, const IVec3& b) { return IVec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
static inline bool same(const IVec3& a, const IVec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// ---- A step with given thresholds and moves ----

// The case analysis and draws of bfacf_step: an edge among the movable ones, u, then the case's
// move. Thresholds, by case: straight 4 p(+2); U-turn p(-2), p(-2) + 3 p(+2); in line with one
// neighbour p(0), p(0) + 3 p(+2); otherwise 2 p(0) (p(0) picks the corner), 2 p(0) + 2 p(+2).
struct StepProbabilities {
    double p_zero, p_minus2, straight, corner, uturn, two_zero, generic;
};
struct MoveSet {
    int (*plus_two)(ClkEngine*, ClkComponent*, ClkEdge*, const IVec3&, int);
    int (*plus_two_random_dir)(ClkEngine*, ClkComponent*, ClkEdge*);
    int (*zero)(ClkEngine*, ClkEdge*);
    int (*minus_two)(ClkEngine*, ClkComponent*, ClkEdge*);
};

static int step_with(ClkEngine* engine, ClkEdge* e, const StepProbabilities& t, const MoveSet& moves) {
    ClkComponent* c = e->component;
    double u = rand_uniform();
    int d = e->direction, p = e->prev->direction, n = e->next->direction;
    const ClkDirectionTables& dirs = clk_directions;
    if (d == p && d == n) {
        if (u >= t.straight) return 0;
        int k = dirs.perpendicular_list[d][rand_integer(0, 4)];
        return moves.plus_two(engine, c, e, dirs.step[k], k);
    }
    if (dirs.perpendicular[n][d] && dirs.is_opposite[p][n]) {
        if (u < t.p_minus2) return moves.minus_two(engine, c, e);
        return u < t.uturn ? moves.plus_two_random_dir(engine, c, e) : 0;
    }
    if (d == p || d == n) {
        if (u < t.p_zero) return moves.zero(engine, d == p ? e : e->prev);
        return u < t.corner ? moves.plus_two_random_dir(engine, c, e) : 0;
    }
    if (u < t.two_zero) return moves.zero(engine, u < t.p_zero ? e->prev : e);
    return u < t.generic ? moves.plus_two_random_dir(engine, c, e) : 0;
}

static ClkEdge* draw_movable_edge(ClkEngine* engine) {
    return engine->pool[rand_integer(engine->frozen_count, engine->edge_count)];
}

// ---- KJC and move 0 ----

// The corner flip of step 4: u < 1/2 tries the corner before e, else the corner after it.
static int corner_flip(ClkEngine* engine, ClkEdge* e) {
    int d = e->direction;
    double u = rand_uniform();
    if (u < 0.5) return clk_directions.perpendicular[e->prev->direction][d] ? bfacf_move_zero(engine, e->prev) : 0;
    return clk_directions.perpendicular[e->next->direction][d] ? bfacf_move_zero(engine, e) : 0;
}

// A kink jump is a -2 move followed at once by a +2 move of the same edge, so the length never
// changes: when the -2 is refused nothing happens, and when the drawn +2 is refused the kink goes
// back where it was (with the energy filter off for that move, which only restores the old state).
// A kink whose return would enter the wall layer is not jumped: there the return could be refused.
int kjc_step(ClkEngine* engine) {
    if (engine->frozen_count == engine->edge_count) return 0;
    ClkEdge* e = draw_movable_edge(engine);
    ClkComponent* c = e->component;
    rand_uniform();
    int d = e->direction, p = e->prev->direction, n = e->next->direction;
    if (clk_directions.perpendicular[n][d] && clk_directions.is_opposite[p][n]) {
        if (c->edge_count < 5 || clk_site_in_wall_layer(p, e->start)) return 0;
        if (!bfacf_move_minus_two(engine, c, e)) return 0;
        int k = clk_directions.perpendicular_list[e->direction][rand_integer(0, 4)];
        if (bfacf_move_plus_two(engine, c, e, clk_directions.step[k], k)) return 1;
        unsigned char filter = engine->energy_filter;
        engine->energy_filter = 0;
        int back = bfacf_move_plus_two(engine, c, e, clk_directions.step[p], p);
        engine->energy_filter = filter;
        if (!back) clk_consistency_exit(223, "kink could not be put back");
        return 0;
    }
    if (!clk_directions.perpendicular[p][d] && !clk_directions.perpendicular[n][d]) return 0;
    return corner_flip(engine, e);
}

int move0_step(ClkEngine* engine) {
    if (engine->frozen_count == engine->edge_count) return 0;
    ClkEdge* e = draw_movable_edge(engine);
    rand_uniform();
    int d = e->direction;
    if (!clk_directions.perpendicular[e->prev->direction][d] && !clk_directions.perpendicular[e->next->direction][d])
        return 0;
    return corner_flip(engine, e);
}

// ---- Pivot ----

static int pivot_count = 0;

static int largest_abs(const IVec3& v) {
    int m = std::abs(v.x);
    if (std::abs(v.y) > m) m = std::abs(v.y);
    if (std::abs(v.z) > m) m = std::abs(v.z);
    return m;
}
static int zero_components(const IVec3& v) { return (v.x == 0) + (v.y == 0) + (v.z == 0); }
static int sign(int v) { return (v > 0) - (v < 0); }

// A symmetry of the lattice fixing the line through a.start and b.start: k = 1, 2, 3 quarter
// turns about it (axis x e, applied k times), k = 4 .. 7 the reflection in the plane perpendicular
// to the (k - 4)th perpendicular direction.
static int pivot_map(int direction, int axis, int k) {
    if (k >= 4) return clk_directions.reflection[clk_directions.perpendicular_list[axis][k - 4]][direction];
    for (int i = 0; i < k; i++) direction = clk_directions.cross_or_self[axis][direction];
    return direction;
}

int pivot_step(ClkEngine* engine) {
    rand_uniform();
    if (engine->edge_count - engine->frozen_count < 2) return 0;
    ClkEdge *a = nullptr, *b = nullptr;
    IVec3 diff{0, 0, 0};
    int draws = 0;
    for (;; draws++) {
        if (draws == kPivotPairDraws) return 0;
        a = draw_movable_edge(engine);
        b = draw_movable_edge(engine);
        diff = IVec3{a->start.x - b->start.x, a->start.y - b->start.y, a->start.z - b->start.z};
        if (a != b && largest_abs(diff) >= 4 && zero_components(diff) == 2) break;
    }
    int axis = clk_direction_index(IVec3{sign(diff.x), sign(diff.y), sign(diff.z)});
    int k = rand_integer(1, 8);
    ClkComponent* c = a->component;
    if (b->component != c) return 0;
    // b must follow a along the chain, inside an open chain too, and no flagged end may turn.
    int span = 0;
    for (ClkEdge* e = a; e != b; e = e->next, span++) {
        if (span >= c->edge_count || (e->flag & 1)) return 0;
        if ((c->flags & kClkOpenChain) && e == c->last) return 0;
    }
    unsigned char* occ = engine->occupancy;
    for (ClkEdge* e = a;; e = e->next) {
        occ[clk_site_index(e->start)] = 0;
        if (e == b) break;
    }
    IVec3 pos = a->start;
    for (ClkEdge* e = a; e != b; e = e->next) {
        e->pending_direction = static_cast<signed char>(pivot_map(e->direction, axis, k));
        pos = add(pos, clk_directions.step[e->pending_direction]);
        if (!clk_site_in_lattice(pos) || occ[clk_site_index(pos)] == 1) {
            for (ClkEdge* f = a;; f = f->next) {
                occ[clk_site_index(f->start)] = 1;
                if (f == b) break;
            }
            return 0;
        }
    }
    occ[clk_site_index(a->start)] = 1;
    for (ClkEdge* e = a; e != b; e = e->next) {
        e->direction = e->pending_direction;
        e->increment = clk_directions.step[e->direction];
        e->next->start = add(e->start, e->increment);
        occ[clk_site_index(e->next->start)] = 1;
    }
    for (ClkEdge* e = a->prev;; e = e->next) {
        clk_refresh_step_code(engine, e);
        if (e == b) break;
    }
    if (!same(b->start, pos)) clk_consistency_exit(224, "pivot moved the end of its segment");
    int old = pivot_count++;
    if (old % 10 == 0) clk_recentre(engine);
    return 1;
}

// ---- BFACFq ----

// Detailed balance with weights n^(q-1) z^n over polygons of n edges: with e = q - 1,
// p(+2) = z^2 (n+2)^e / (n^e + 3 z^2 (n+2)^e), p(-2) = (n-2)^e / ((n-2)^e + 3 z^2 n^e) and
// p(0) their mean; q = 1 gives the probabilities from z. Row n: p(+2), p(0), p(-2), then the five
// cumulative thresholds of the step.
void clk_init_q_prob_table(ClkEngine* engine, int rows, int report, double z, double q) {
    if (report) std::printf("*** initializing q_prob with S = %d, z = %f, q = %f\n", rows, z, q);
    if (!engine->q_table || engine->q_length != rows) {
        std::free(engine->q_table);
        engine->q_table = static_cast<double*>(std::calloc(static_cast<size_t>(rows > 0 ? rows : 1) * 8, sizeof(double)));
    }
    engine->q_length = rows;
    if (rows < 5) return;
    double e = q - 1, z2 = z * z;
    for (int n = 4; n < rows; n++) {
        double up = std::pow(n + 2.0, e), here = std::pow(static_cast<double>(n), e), down = std::pow(n - 2.0, e);
        double p2 = z2 * up / (here + 3 * z2 * up);
        double m2 = down / (down + 3 * z2 * here);
        double p0 = (p2 + m2) / 2;
        double* row = engine->q_table + 8 * n;
        row[0] = p2;
        row[1] = p0;
        row[2] = m2;
        row[3] = 4 * p2;
        row[4] = p0 + 3 * p2;
        row[5] = m2 + 3 * p2;
        row[6] = 2 * p0;
        row[7] = 2 * p0 + 2 * p2;
    }
}

const double* clk_q_row(const ClkEngine* engine, int n) {
    if (!engine->q_table || n < 0 || n >= engine->q_length) return nullptr;
    return engine->q_table + 8 * n;
}

static const MoveSet plain_moves = {bfacf_move_plus_two, bfacf_plus_two_random_dir, bfacf_move_zero,
                                    bfacf_move_minus_two};

int bfacfq_step(ClkEngine* engine) {
    if (engine->frozen_count == engine->edge_count || !engine->q_table || engine->edge_count >= engine->q_length)
        return 0;
    ClkEdge* e = draw_movable_edge(engine);
    const double* row = clk_q_row(engine, e->component->edge_count);
    if (!row) return 0;
    StepProbabilities t{row[1], row[2], row[3], row[4], row[5], row[6], row[7]};
    return step_with(engine, e, t, plain_moves);
}

// ---- The projected-edge map ----

static int slot_of(const IVec3& site, int direction) {
    int layer = 0, x = site.x, y = site.y;
    switch (direction) {
    case CLK_EAST: break;
    case CLK_WEST: x -= 1; break;
    case CLK_NORTH: layer = 1; break;
    case CLK_SOUTH: layer = 1; y -= 1; break;
    default: layer = 2; break;
    }
    if (x < 0 || y < 0 || x >= clk_lattice.nx || y >= clk_lattice.ny) return -1;
    return layer * clk_lattice.nxy + x + clk_lattice.nx * y;
}

// Only the first three layers of nx ny slots are ever addressed, so only they are allocated. A slot
// holds the number of edges projecting onto it: a knot loaded with overlapping projections keeps
// them counted, and the moves can only remove such overlaps, never add one.
void clk_build_edge_map(ClkEngine* engine) {
    std::free(engine->edge_map);
    engine->edge_map = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(clk_lattice.nxy) * 3, 1));
    if (!engine->edge_map) return;
    for (int i = 0; i < engine->edge_count; i++) {
        int s = slot_of(engine->pool[i]->start, engine->pool[i]->direction);
        if (s >= 0 && engine->edge_map[s] < 255) engine->edge_map[s]++;
    }
}

int clk_edge_map_consistent(const ClkEngine* engine) {
    if (!engine->edge_map) return 0;
    std::vector<int> count(static_cast<size_t>(clk_lattice.nxy) * 3, 0);
    for (int i = 0; i < engine->edge_count; i++) {
        int s = slot_of(engine->pool[i]->start, engine->pool[i]->direction);
        if (s < 0) return 0;
        count[s]++;
    }
    for (size_t i = 0; i < count.size(); i++)
        if (count[i] != engine->edge_map[i]) return 0;
    return 1;
}

// ---- xBFACF ----

// The projection onto the xy-plane gains no overlap: a move is allowed when each slot its new edges
// take is free or freed by the move itself, and no two new edges share one.
// The elementary move then runs its own tests; a recentring inside it moves the whole knot, so the
// map is rebuilt then.
struct SlotChange {
    int removed[3];
    int nr;
    int added[3];
    int na;
};

static bool slots_allow(const ClkEngine* engine, const SlotChange& ch) {
    for (int i = 0; i < ch.na; i++) {
        int s = ch.added[i];
        if (s < 0) return false;
        for (int j = 0; j < i; j++)
            if (ch.added[j] == s) return false;
        int left = engine->edge_map[s];
        for (int j = 0; j < ch.nr; j++) left -= ch.removed[j] == s;
        if (left > 0) return false;
    }
    return true;
}

static void apply_slots(ClkEngine* engine, const SlotChange& ch) {
    for (int j = 0; j < ch.nr; j++)
        if (ch.removed[j] >= 0 && engine->edge_map[ch.removed[j]] > 0) engine->edge_map[ch.removed[j]]--;
    for (int i = 0; i < ch.na; i++) engine->edge_map[ch.added[i]]++;
}

template <class Move>
static int with_slots(ClkEngine* engine, const SlotChange& ch, Move move) {
    if (!engine->edge_map) clk_build_edge_map(engine);
    if (!slots_allow(engine, ch)) return 0;
    IVec3 offset = engine->offset;
    int made = move();
    if (!same(offset, engine->offset)) clk_build_edge_map(engine);
    else if (made) apply_slots(engine, ch);
    return made;
}

static int xbfacf_move_plus_two(ClkEngine* engine, ClkComponent* c, ClkEdge* e, const IVec3& step, int direction) {
    IVec3 p1 = add(e->start, step), p2 = add(e->next->start, step);
    SlotChange ch{{slot_of(e->start, e->direction), -1, -1}, 1,
                  {slot_of(e->start, direction), slot_of(p1, e->direction), slot_of(p2, clk_directions.opposite[direction])},
                  3};
    return with_slots(engine, ch, [&] { return bfacf_move_plus_two(engine, c, e, step, direction); });
}

static int xbfacf_plus_two_random_dir(ClkEngine* engine, ClkComponent* c, ClkEdge* e) {
    const int* perp = clk_directions.perpendicular_list[e->direction];
    int skip_next = e->next->direction;
    int skip_prev = clk_directions.opposite[e->prev->direction];
    int k;
    do {
        k = perp[rand_integer(0, 4)];
    } while (k == skip_next || k == skip_prev);
    return xbfacf_move_plus_two(engine, c, e, clk_directions.step[k], k);
}

static int xbfacf_move_zero(ClkEngine* engine, ClkEdge* e) {
    ClkEdge* n = e->next;
    IVec3 s = add(e->start, n->increment);
    SlotChange ch{{slot_of(e->start, e->direction), slot_of(n->start, n->direction), -1}, 2,
                  {slot_of(e->start, n->direction), slot_of(s, e->direction), -1}, 2};
    return with_slots(engine, ch, [&] { return bfacf_move_zero(engine, e); });
}

static int xbfacf_move_minus_two(ClkEngine* engine, ClkComponent* c, ClkEdge* e) {
    ClkEdge* p = e->prev;
    ClkEdge* n = e->next;
    SlotChange ch{{slot_of(p->start, p->direction), slot_of(e->start, e->direction), slot_of(n->start, n->direction)}, 3,
                  {slot_of(p->start, e->direction), -1, -1}, 1};
    return with_slots(engine, ch, [&] { return bfacf_move_minus_two(engine, c, e); });
}

static const MoveSet projected_moves = {xbfacf_move_plus_two, xbfacf_plus_two_random_dir, xbfacf_move_zero,
                                        xbfacf_move_minus_two};

int xbfacf_step(ClkEngine* engine) {
    if (engine->frozen_count == engine->edge_count) return 0;
    ClkEdge* e = draw_movable_edge(engine);
    const ClkComponent* c = e->component;
    StepProbabilities t{c->p_zero, c->p_minus2, c->thr_straight, c->thr_corner, c->thr_uturn, c->thr_two_zero,
                        c->thr_generic};
    return step_with(engine, e, t, projected_moves);
}
