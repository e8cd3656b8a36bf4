// Owns the BFACF move set: the three elementary moves, the step's case analysis and its order of
// draws, the probabilities from z and the census. The step allocates nothing and prints nothing.
#include "lattice/bfacf_moves.h"

#include <algorithm>
#include <cmath>

#include "core/interrupt_check.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"

double clk_z = 0.20815;
double clk_p_minus2 = 0.0;
double clk_p_zero = 0.0;
double clk_p_plus2 = 0.0;
unsigned char clk_probabilities_quiet = 0;

static double zero_vertex_energy(const IVec3&, const ClkEngine*, const ClkEdge*, const ClkEdge*) { return 0.0; }
static ClkVertexEnergy vertex_energy = zero_vertex_energy;

void set_clk_vertex_energy(ClkVertexEnergy energy) { vertex_energy = energy ? energy : zero_vertex_energy; }

// The program's generator, one draw per call, for moves made outside the step.
struct SharedRandom {
    double uniform() { return rand_uniform(); }
    int integer(int lo, int hi) { return rand_integer(lo, hi); }
};

// A copy of the generator's state for a batch of steps: the same arithmetic, no call per draw.
// Integer draws and the step's threshold tests use the raw state, which gives the same results
// without the division.
struct LocalRandom {
    int seed;
    double uniform() {
        seed = park_miller_step(seed);
        return seed / 2147483647.0;
    }
    int raw() {
        seed = park_miller_step(seed);
        return seed;
    }
    int integer(int lo, int hi) { return clk_integer_from_raw(raw(), lo, hi); }
};

// The generator two draws ahead: a draw returns a state made two draws before, so the step's
// arithmetic on it never waits for the multiplication that makes it, also right after a guessed
// jump went wrong. The chain runs on states not yet brought below m = 2^31 - 1: one fold of the
// product (2^31 = 1 mod m) leaves a number below m + 2^15 of the same class, which 16807 times
// still fits in 64 bits, so each link is a multiplication, a shift and an addition; a draw
// subtracts m once where needed. The states are the serial generator's, draw for draw. Where the
// generator stands (the state of the last draw taken) is kept in no register: next is 16807 times
// it mod m, so `standing` finds it once, at the end of a batch, with the inverse multiplier.
struct AheadRandom {
    unsigned next, after;  // the next two states, each below m + 2^15, congruent to the state mod m
    static constexpr unsigned long long kInverse = 1407677000ULL;  // 16807 kInverse = 1 mod m
    static unsigned fold(unsigned x) {
        const unsigned long long p = 16807ULL * x;
        return static_cast<unsigned>((p & 0x7fffffffULL) + (p >> 31));
    }
    static int reduced(unsigned x) { return static_cast<int>(x >= 0x7fffffffu ? x - 0x7fffffffu : x); }
    explicit AheadRandom(int seed) : next(fold(static_cast<unsigned>(seed))), after(fold(next)) {}
    int raw() {
        const int drawn = reduced(next);
        next = after;
        after = fold(after);
        return drawn;
    }
    int standing() const { return static_cast<int>(kInverse * static_cast<unsigned>(reduced(next)) % 2147483647ULL); }
    double uniform() { return raw() / 2147483647.0; }
    int integer(int lo, int hi) { return clk_integer_from_raw(raw(), lo, hi); }
    // rand_integer (0, 4) drawn until it lands on an index whose bit is set in allowed (at least
    // one is). The first two draws are made at once and the generator advanced by one or two by
    // selection: the loop's jump on a draw refused at random (a quarter or half of them) is then
    // taken only when both are refused.
    int index_of_four_in(unsigned allowed) {
        const int s1 = reduced(next), s2 = reduced(after);
        const int j1 = clk_integer_from_raw(s1, 0, 4), j2 = clk_integer_from_raw(s2, 0, 4);
        const bool ok1 = (allowed >> j1) & 1u, ok2 = (allowed >> j2) & 1u;
        if (ok1 || ok2) {
            const unsigned after2 = fold(after), after3 = fold(after2);
            next = ok1 ? after : after2;
            after = ok1 ? after2 : after3;
            return ok1 ? j1 : j2;
        }
        raw();
        raw();
        int j;
        do {
            j = integer(0, 4);
        } while (!((allowed >> j) & 1u));
        return j;
    }
    // Skips the steps, at most limit, whose u (every second draw) is not in lo .. lo + width - 1,
    // stopping before the first whose u is, and returns their number. Only the u decides such a
    // step, so the pairs of draws advance as two chains of 16807^2 mod m each (2^31 = 1 mod m
    // folds the product as in fold): one link a step on the path from one u to the next, not two.
    // Values below 2 m stay below it (16807^2 < 2^29), so one subtraction reduces them.
    long long skip_pairs_outside(int lo, unsigned width, long long limit) {
        constexpr unsigned long long kSquare = 282475249ULL;  // 16807^2 mod (2^31 - 1)
        const auto fold_square = [](unsigned x) {
            const unsigned long long p = kSquare * x;
            return static_cast<unsigned>((p & 0x7fffffffULL) + (p >> 31));
        };
        unsigned draw_a = next, draw_b = after;
        long long k = 0;
        for (; k < limit; k++) {
            const int u = reduced(draw_b);
            if (static_cast<unsigned>(u - lo) < width) break;
            draw_a = fold_square(draw_a);
            draw_b = fold_square(draw_b);
        }
        next = draw_a;
        after = draw_b;
        return k;
    }
};

int clk_raw_threshold(double t) {
    if (t != t) return 0;
    // The first s with !(s / m < t); "below t" holds for a prefix of 0 .. m - 1.
    int lo = 0, hi = 2147483647;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (mid / 2147483647.0 < t) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

static inline IVec3 add(const IVec3& a, const IVec3& b) { return IVec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
static inline IVec3 neg(const IVec3& a) { return IVec3{-a.x, -a.y, -a.z}; }
static inline int site_of(const IVec3& p) { return p.x + clk_lattice.nx * p.y + clk_lattice.nxy * p.z; }
static inline bool occupied(const ClkEngine* engine, const IVec3& p) { return engine->occupancy[site_of(p)] == 1; }

// The step and its moves are expanded into the batch loop so the generator's state stays in a
// register across a whole batch.
#if defined(__GNUC__)
#define QX_HOT_INLINE static inline __attribute__((always_inline))
#else
#define QX_HOT_INLINE static inline
#endif

// ---- Energy filter ----

struct VertexTerm {
    IVec3 site;
    const ClkEdge* in;
    const ClkEdge* out;
};

static ClkEdge trial_edge(const IVec3& start, const IVec3& increment, const ClkEdge* like) {
    ClkEdge e = *like;
    e.start = start;
    e.increment = increment;
    e.direction = clk_direction_index(increment);
    return e;
}

// The vertex energies that the move removes or displaces (before) and creates or displaces (after).
static void energy_sums(const ClkEngine* engine, const VertexTerm* before, int nb, const VertexTerm* after, int na,
                        double* eb, double* ea) {
    *eb = *ea = 0.0;
    for (int i = 0; i < nb; i++) *eb += vertex_energy(before[i].site, engine, before[i].in, before[i].out);
    for (int i = 0; i < na; i++) *ea += vertex_energy(after[i].site, engine, after[i].in, after[i].out);
}

// Metropolis: an increase is taken with probability exp(before - after). The draw is made here,
// inlined, so that the generator's state is never handed to a call and stays in registers.
template <class Rng>
QX_HOT_INLINE bool energy_allows(const ClkEngine* engine, Rng& rng, const VertexTerm* before, int nb,
                                 const VertexTerm* after, int na) {
    double eb, ea;
    energy_sums(engine, before, nb, after, na, &eb, &ea);
    if (ea <= eb) return true;
    return !(rng.uniform() > std::exp(eb - ea));
}

// ---- Wall ----

// The boundary layer on the side the direction points to: beyond n - 2 on the positive sides, below
// 2 on the negative ones. The coordinate along the direction's axis is signed so that the layer is
// the values above one limit: no jump on the direction, which the +2 move draws at random.
// By direction, from its unit step: the axis it runs along, its sign there, and 1 on the positive
// side (where the limit is n - 2), 0 on the negative one (where it is 2).
struct WallAxes {
    int axis[6], sign[6], positive[6];
};
static constexpr WallAxes make_wall_axes() {
    WallAxes t{};
    for (int d = 0; d < 6; d++) {
        const IVec3& v = clk_directions.step[d];
        const int c[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; a++)
            if (c[a] != 0) {
                t.axis[d] = a;
                t.sign[d] = c[a];
                t.positive[d] = c[a] > 0 ? 1 : 0;
            }
    }
    return t;
}
static constexpr WallAxes wall_axes = make_wall_axes();

static inline bool in_wall_layer(int direction, const IVec3& s) {
    const int k = static_cast<unsigned>(direction) < 6 ? direction : CLK_DOWN;
    const int c[3] = {s.x, s.y, s.z};
    const int n[3] = {clk_lattice.nx, clk_lattice.ny, clk_lattice.nz};
    const int a = wall_axes.axis[k];
    // North: y > ny - 2; South: -y > -2, that is y < 2. The limit is a product, not a choice,
    // which the compiler would make a jump.
    return wall_axes.sign[k] * c[a] > wall_axes.positive[k] * n[a] - 2;
}

int clk_site_in_wall_layer(int direction, const IVec3& site) { return in_wall_layer(direction, site) ? 1 : 0; }

int clk_hits_wall(ClkEngine* engine, int direction, const IVec3& site) {
    if (!in_wall_layer(direction, site)) return 0;
    engine->wall_hits[direction]++;
    return 1;
}

// ---- Moves ----

// A step code moved by delta after a change of directions around the edge; recomputed when it is
// not one of the 216.
static inline void shift_step_code(ClkEngine* engine, const ClkEdge* x, int delta) {
    unsigned char* code = &engine->step_codes[x->pool_index];
    if (*code < 216) *code = static_cast<unsigned char>(*code + delta);
    else clk_refresh_step_code(engine, x);
}

// The same at a known pool position, with the code bytes' address at hand.
static inline void shift_code_at(ClkEngine* engine, unsigned char* codes, int at, const ClkEdge* x, int delta) {
    unsigned char* code = &codes[at];
    if (*code < 216) *code = static_cast<unsigned char>(*code + delta);
    else clk_refresh_step_code(engine, x);
}

// +2: prev -> e -> next becomes prev -> e1 -> e -> e2 -> next with e pushed one step along v.
// kInChain: e is a movable edge, so its next edge starts where e ends (only the released closing
// edge of an open chain breaks that, and its ends are frozen): the second new site then comes from
// e's own record, not from a read through its link.
template <bool kInChain = false, class Rng>
QX_HOT_INLINE int plus_two(ClkEngine* engine, ClkComponent* c, ClkEdge* e, const IVec3& v, int d, Rng& rng) {
    if (engine->edge_count > engine->pool_size - 3 || c->edge_count > c->max_edges) return 0;
    IVec3 p1 = add(e->start, v);
    if (in_wall_layer(d, p1) && clk_hits_wall(engine, d, p1)) {
        if (engine->auto_centre != 1 || clk_recentre(engine) != 0) return 0;
        p1 = add(e->start, v);
        // A knot as wide as the lattice allows recentres onto the same place: the new site would
        // still leave the lattice.
        if (in_wall_layer(d, p1)) return 0;
    }
    ClkEdge* prev = e->prev;
    ClkEdge* next = e->next;
    IVec3 p2 = kInChain ? add(p1, e->increment) : add(next->start, v);
    const int at_p1 = site_of(p1), at_p2 = site_of(p2);
    if (engine->occupancy[at_p1] == 1 || engine->occupancy[at_p2] == 1) return 0;
    if (engine->energy_filter == 1) {
        ClkEdge t1 = trial_edge(e->start, v, e), te = trial_edge(p1, e->increment, e), t2 = trial_edge(p2, neg(v), e);
        VertexTerm before[2] = {{e->start, prev, e}, {next->start, e, next}};
        VertexTerm after[4] = {{e->start, prev, &t1}, {p1, &t1, &te}, {p2, &te, &t2}, {next->start, &t2, next}};
        if (!energy_allows(engine, rng, before, 2, after, 4)) return 0;
    }
    ClkEdge* e1 = engine->pool[engine->edge_count];
    ClkEdge* e2 = engine->pool[engine->edge_count + 1];
    prev->next = e1;
    e1->prev = prev;
    e1->next = e;
    e->prev = e1;
    e->next = e2;
    e2->prev = e;
    e2->next = next;
    next->prev = e2;
    e1->increment = v;
    e1->direction = d;
    e2->increment = neg(v);
    e2->direction = clk_directions.opposite[d];
    e1->component = e2->component = c;
    e1->flag = e2->flag = 0;
    c->edge_count += 2;
    engine->edge_count += 2;
    e1->start = add(prev->start, prev->increment);
    e->start = add(e1->start, e1->increment);
    e2->start = add(e->start, e->increment);
    // The three edges of the new U have their codes from the four directions at hand; prev's next
    // and next's previous direction change, so theirs move by a multiple of the change.
    const unsigned dp = static_cast<unsigned>(prev->direction), de = static_cast<unsigned>(e->direction),
                   dn = static_cast<unsigned>(next->direction), dv = static_cast<unsigned>(d);
    if (dp < 6 && de < 6 && dn < 6 && dv < 6) {
        const unsigned back = static_cast<unsigned>(clk_directions.opposite[dv]);
        // The five positions before the first byte store, which may alias them.
        unsigned char* const codes = engine->step_codes;
        const int at_prev = prev->pool_index, at_e1 = e1->pool_index, at_e = e->pool_index, at_e2 = e2->pool_index,
                  at_next = next->pool_index;
        shift_code_at(engine, codes, at_prev, prev, static_cast<int>(dv) - static_cast<int>(de));
        codes[at_e1] = static_cast<unsigned char>(36 * dv + 6 * dp + de);
        codes[at_e] = static_cast<unsigned char>(36 * de + 6 * dv + back);
        codes[at_e2] = static_cast<unsigned char>(36 * back + 6 * de + dn);
        shift_code_at(engine, codes, at_next, next, 6 * (static_cast<int>(back) - static_cast<int>(de)));
    } else {
        clk_refresh_step_code(engine, prev);
        clk_refresh_step_code(engine, e1);
        clk_refresh_step_code(engine, e);
        clk_refresh_step_code(engine, e2);
        clk_refresh_step_code(engine, next);
    }
    engine->occupancy[at_p1] = 1;
    engine->occupancy[at_p2] = 1;
    engine->accepted[2]++;
    return 1;
}

// The directions excluded are those whose +2 move would meet the neighbouring edges' own sites.
template <class Rng>
QX_HOT_INLINE int plus_two_random_dir(ClkEngine* engine, ClkComponent* c, ClkEdge* e, Rng& rng) {
    const int* perp = clk_directions.perpendicular_list[e->direction];
    int skip_next = e->next->direction;
    int skip_prev = clk_directions.opposite[e->prev->direction];
    int k;
    do {
        k = perp[rng.integer(0, 4)];
    } while (k == skip_next || k == skip_prev);
    return plus_two(engine, c, e, clk_directions.step[k], k, rng);
}

// By step code (below 216), a bit for each index into the edge's perpendicular list whose
// direction the +2 move may take: neither the next edge's direction nor the previous one's opposite.
struct AllowedPushes {
    unsigned char bits[216];
};
static constexpr AllowedPushes make_allowed_pushes() {
    AllowedPushes t{};
    const auto& opposite = clk_directions.opposite;
    const auto& perp = clk_directions.perpendicular_list;
    for (int code = 0; code < 216; code++) {
        const int d = code / 36, skip_prev = opposite[code / 6 % 6], skip_next = code % 6;
        unsigned bits = 0;
        for (int j = 0; j < 4; j++)
            if (perp[d][j] != skip_next && perp[d][j] != skip_prev) bits |= 1u << j;
        t.bits[code] = static_cast<unsigned char>(bits);
    }
    return t;
}
static constexpr AllowedPushes allowed_pushes = make_allowed_pushes();

// The perpendicular-list index drawn until allowed, one draw at a time.
template <class Rng>
QX_HOT_INLINE int push_index(Rng& rng, unsigned allowed) {
    int j;
    do {
        j = rng.integer(0, 4);
    } while (!((allowed >> j) & 1u));
    return j;
}
QX_HOT_INLINE int push_index(AheadRandom& rng, unsigned allowed) { return rng.index_of_four_in(allowed); }

// The same for a movable edge whose step code (below 216) gives the three directions. A U-turn
// or an edge in line with one neighbour excludes one direction of its four, another corner two;
// the drawn edge's own list always keeps two at least.
template <class Rng>
QX_HOT_INLINE int plus_two_random_dir_coded(ClkEngine* engine, ClkComponent* c, ClkEdge* e, int code, Rng& rng) {
    const int k = clk_directions.perpendicular_list[code / 36][push_index(rng, allowed_pushes.bits[code])];
    return plus_two<true>(engine, c, e, clk_directions.step[k], k, rng);
}

// 0: the corner e, n = e.next flips across its unit square: the increments swap and n starts at
// the square's fourth corner s. at_s and at_n are the site indices of s and of n's start, found
// empty and taken. The records' fields it needs are read before the site and code bytes are
// written: a byte store may alias anything, and the compiler would read them again after it.
template <class Rng>
QX_HOT_INLINE int zero_move_at(ClkEngine* engine, ClkEdge* e, int at_s, int at_n, Rng& rng) {
    ClkEdge* n = e->next;
    if ((e->flag & 1) || (n->flag & 1)) return 0;
    const IVec3 inc_e = e->increment, inc_n = n->increment;
    const IVec3 s = add(e->start, inc_n);
    if (engine->energy_filter == 1) {
        ClkEdge te = trial_edge(e->start, inc_n, e), tn = trial_edge(s, inc_e, n);
        IVec3 n_end = add(n->start, inc_n);
        VertexTerm before[3] = {{e->start, e->prev, e}, {n->start, e, n}, {n_end, n, n->next}};
        VertexTerm after[3] = {{e->start, e->prev, &te}, {s, &te, &tn}, {n_end, &tn, n->next}};
        if (!energy_allows(engine, rng, before, 3, after, 3)) return 0;
    }
    ClkEdge* const before_e = e->prev;
    ClkEdge* const after_n = n->next;
    const int d = e->direction, dn = n->direction;
    const int at_before = before_e->pool_index, at_e = e->pool_index, at_next = n->pool_index,
              at_after = after_n->pool_index;
    unsigned char* const sites = engine->occupancy;
    unsigned char* const codes = engine->step_codes;
    e->increment = inc_n;
    n->increment = inc_e;
    e->direction = dn;
    n->direction = d;
    n->start = s;
    sites[at_n] = 0;
    sites[at_s] = 1;
    engine->accepted[1]++;
    // The flip swaps the directions d of e and n of its next edge, so each of the four codes it
    // touches (36 d + 6 p + n) moves by a multiple of n - d: no record beyond e's neighbours is
    // read. A code that is not one of the 216 is recomputed.
    if (static_cast<unsigned>(d) < 6 && static_cast<unsigned>(dn) < 6) {
        const int change = dn - d;
        shift_code_at(engine, codes, at_before, before_e, change);
        shift_code_at(engine, codes, at_e, e, 35 * change);
        shift_code_at(engine, codes, at_next, n, -30 * change);
        shift_code_at(engine, codes, at_after, after_n, -6 * change);
    } else if (d != dn) {
        clk_refresh_step_code(engine, before_e);
        clk_refresh_step_code(engine, e);
        clk_refresh_step_code(engine, n);
        clk_refresh_step_code(engine, after_n);
    }
    return 1;
}

template <class Rng>
QX_HOT_INLINE int zero_move(ClkEngine* engine, ClkEdge* e, Rng& rng) {
    const IVec3 s = add(e->start, e->next->increment);
    const int at_s = site_of(s);
    if (engine->occupancy[at_s] == 1) return 0;
    return zero_move_at(engine, e, at_s, site_of(e->next->start), rng);
}

// a when which holds, else b, by arithmetic: the compiler makes a jump of a conditional choice.
static inline ClkEdge* chosen_edge(bool which, ClkEdge* a, ClkEdge* b) {
    const uintptr_t ua = reinterpret_cast<uintptr_t>(a), ub = reinterpret_cast<uintptr_t>(b);
    return reinterpret_cast<ClkEdge*>(ub ^ ((ua ^ ub) & (0 - static_cast<uintptr_t>(which))));
}

// x leaves the pool's edges in use (swapped with the last one, whose code byte moves into its
// place; a free record's code is written when a +2 move takes it) and the component's ends; its
// own links still name its old neighbours.
static inline void unlink_released(ClkEngine* engine, unsigned char* codes, ClkComponent* c, ClkEdge* x) {
    ClkEdge** const pool = engine->pool;
    const int at = x->pool_index, last_at = engine->edge_count - 1;
    ClkEdge* const moved = pool[last_at];
    pool[at] = moved;
    pool[last_at] = x;
    moved->pool_index = at;
    x->pool_index = last_at;
    engine->edge_count = last_at;
    // On a short chain the released edge is the first or the last one often and at random: the
    // two ends are chosen by selection, not by a guessed jump.
    ClkEdge* const first = c->first;
    ClkEdge* const last = c->last;
    const bool was_first = first == x;
    const bool was_last = !was_first && last == x;
    c->first = chosen_edge(was_first, x->next, first);
    c->last = chosen_edge(was_last, x->prev, last);
    codes[at] = codes[last_at];
}

// -2: the U-turn p, e, n (p and n antiparallel) loses p and n; e moves back onto p's line.
template <class Rng>
QX_HOT_INLINE int minus_two(ClkEngine* engine, ClkComponent* c, ClkEdge* e, Rng& rng) {
    ClkEdge* p = e->prev;
    ClkEdge* n = e->next;
    if (c->edge_count < 5 || c->edge_count < c->min_edges || (n->flag & 1) || (p->flag & 1)) return 0;
    if (engine->energy_filter == 1) {
        ClkEdge te = trial_edge(p->start, e->increment, e);
        VertexTerm before[4] = {{p->start, p->prev, p}, {e->start, p, e}, {n->start, e, n}, {n->next->start, n, n->next}};
        VertexTerm after[2] = {{p->start, p->prev, &te}, {n->next->start, &te, n->next}};
        if (!energy_allows(engine, rng, before, 4, after, 2)) return 0;
    }
    // The records' fields first, the site and code bytes last (a byte store may alias any field).
    ClkEdge* const before_p = p->prev;
    ClkEdge* const after_n = n->next;
    const int at_e = site_of(e->start), at_n = site_of(n->start);
    const IVec3 start_e = add(before_p->start, before_p->increment);
    const unsigned dpp = static_cast<unsigned>(before_p->direction), de = static_cast<unsigned>(e->direction),
                   dnn = static_cast<unsigned>(after_n->direction), dp = static_cast<unsigned>(p->direction),
                   dn = static_cast<unsigned>(n->direction);
    unsigned char* const sites = engine->occupancy;
    unsigned char* const codes = engine->step_codes;
    before_p->next = e;
    e->prev = before_p;
    e->next = after_n;
    after_n->prev = e;
    e->start = start_e;
    c->edge_count -= 2;
    engine->accepted[0]++;
    unlink_released(engine, codes, c, p);
    unlink_released(engine, codes, c, n);
    sites[at_e] = 0;
    sites[at_n] = 0;
    // e's new neighbours' directions give its code; theirs move by the change of the direction
    // next to them, from p's or n's to e's. The releases have moved pool positions: they are read
    // now.
    if (dpp < 6 && de < 6 && dnn < 6 && dp < 6 && dn < 6) {
        shift_code_at(engine, codes, before_p->pool_index, before_p, static_cast<int>(de) - static_cast<int>(dp));
        codes[e->pool_index] = static_cast<unsigned char>(36 * de + 6 * dpp + dnn);
        shift_code_at(engine, codes, after_n->pool_index, after_n, 6 * (static_cast<int>(de) - static_cast<int>(dn)));
    } else {
        clk_refresh_step_code(engine, before_p);
        clk_refresh_step_code(engine, e);
        clk_refresh_step_code(engine, after_n);
    }
    return 1;
}

int bfacf_move_plus_two(ClkEngine* engine, ClkComponent* c, ClkEdge* e, const IVec3& step, int direction) {
    SharedRandom rng;
    return plus_two(engine, c, e, step, direction, rng);
}

int bfacf_plus_two_random_dir(ClkEngine* engine, ClkComponent* c, ClkEdge* e) {
    SharedRandom rng;
    return plus_two_random_dir(engine, c, e, rng);
}

int bfacf_move_zero(ClkEngine* engine, ClkEdge* e) {
    SharedRandom rng;
    return zero_move(engine, e, rng);
}

int bfacf_move_minus_two(ClkEngine* engine, ClkComponent* c, ClkEdge* e) {
    SharedRandom rng;
    return minus_two(engine, c, e, rng);
}

// ---- The step ----

// The step's five cases by the directions of the edge, its previous and its next edge, tested in
// the order straight, U-turn, in line with the previous edge, in line with the next edge, other.
enum EdgeKind { kStraight = 0, kUTurn = 1, kAfterStraight = 2, kBeforeStraight = 3, kGeneric = 4 };
struct EdgeKinds {
    unsigned char kind[6][6][6];
};
static constexpr EdgeKinds make_edge_kinds() {
    EdgeKinds t{};
    const auto& opposite = clk_directions.opposite;
    for (int d = 0; d < 6; d++)
        for (int p = 0; p < 6; p++)
            for (int n = 0; n < 6; n++) {
                bool perp_nd = n != d && n != opposite[d];
                int k = kGeneric;
                if (d == p && d == n) k = kStraight;
                else if (perp_nd && p == opposite[n]) k = kUTurn;
                else if (d == p) k = kAfterStraight;
                else if (d == n) k = kBeforeStraight;
                t.kind[d][p][n] = static_cast<unsigned char>(k);
            }
    return t;
}
// The same table by step code (36 d + 6 p + n); codes past 215 (a direction that is none of the
// six) fall in the generic case.
struct EdgeKindsByCode {
    unsigned char kind[256];
};
static constexpr EdgeKindsByCode make_edge_kinds_by_code() {
    EdgeKindsByCode t{};
    EdgeKinds k = make_edge_kinds();
    for (int code = 0; code < 256; code++)
        t.kind[code] = code < 216 ? k.kind[code / 36][code / 6 % 6][code % 6] : static_cast<unsigned char>(kGeneric);
    return t;
}
static constexpr EdgeKindsByCode edge_kind_by_code = make_edge_kinds_by_code();

// What no move changes during a batch of steps, read once: the frozen count, the pool and step
// codes arrays, the one component when there is one, and whether every edge count stays in the
// range where the edge pick's one-product quotient holds (the pool size bounds the edge count).
struct StepInvariants {
    int frozen;
    bool small_pool;
    ClkComponent* single;
    ClkEdge* const* pool;
    const unsigned char* codes;
    const unsigned char* occupancy;
    int nx, nxy;
    int site_step[6];  // the change of the site index along each direction
    explicit StepInvariants(const ClkEngine* engine)
        : frozen(engine->frozen_count),
          small_pool(engine->frozen_count >= 0 && engine->pool_size < (1 << 20)),
          single(engine->first_component == engine->last_component ? engine->first_component : nullptr),
          pool(engine->pool),
          codes(engine->step_codes),
          occupancy(engine->occupancy),
          nx(clk_lattice.nx),
          nxy(clk_lattice.nxy) {
        for (int k = 0; k < 6; k++) site_step[k] = site_of(clk_directions.step[k]);
    }
};

// The corner sites of a step code's 0 moves as changes of the site index from the edge's start:
// the corner before the edge is prev.start + e.increment = e.start - step p + step d, the one at
// the edge e.start + step n (the directions' steps are the increments). By code, for the lattice
// of the batch; codes past 215 have none. Made again only when the lattice's size changes, so a
// single step pays a comparison for it.
struct CornerSites {
    int before[216], at_edge[216];
    int along[216];  // the edge's own step: from its start to its next edge's start
    int nx, nxy;
};
static const CornerSites& corner_sites(const int* site_step) {
    static CornerSites made{{}, {}, {}, -1, -1};
    if (made.nx != clk_lattice.nx || made.nxy != clk_lattice.nxy) {
        for (int code = 0; code < 216; code++) {
            made.before[code] = site_step[code / 36] - site_step[code / 6 % 6];
            made.at_edge[code] = site_step[code % 6];
            made.along[code] = site_step[code / 36];
        }
        made.nx = clk_lattice.nx;
        made.nxy = clk_lattice.nxy;
    }
    return made;
}

// With a uniform edge pick every elementary move has probability p(+2), p(0) or p(-2) per edge,
// so detailed balance gives the law n z^n on the polygons of one knot type (n edges).
// The caller makes sure that some edge is movable; after a -2 move that leaves none, *end, the
// caller's bound on its steps, becomes 0.
template <class Rng>
QX_HOT_INLINE int step_once(ClkEngine* engine, Rng& rng, ClkSpanQuotient& pick, const StepInvariants& fixed,
                            const CornerSites& corners, long long* end) {
    const int lo = fixed.frozen, hi = engine->edge_count;
    // rand_integer (lo, hi): the quotient below equals its double arithmetic in this range (see
    // ClkSpanQuotient). Its multiplier is set again after every +2 and -2 move made, the only
    // changes of the span in a batch, so the pick itself asks nothing.
    int position = fixed.small_pool ? lo + pick.kept_quotient(rng.raw()) : rng.integer(lo, hi);
    int code = fixed.codes[position];
    // One component needs no record for its thresholds: a refused draw then reads only the codes.
    ClkComponent* c = fixed.single ? fixed.single : fixed.pool[position]->component;
    int u = rng.raw();
    // Below the first threshold the case's first move, below the second its +2 move, else nothing:
    // one jump on the outcome instead of a chain of guessed branches.
    const int* t = c->raw_by_code[code];
    int kind = edge_kind_by_code.kind[code];
    // A straight edge has no first move (its first threshold is 0): its +2 move is the others'
    // coded one, every perpendicular direction allowed, which draws the direction's index once as
    // the straight case's own draw does.
    int outcome = (u >= t[0]) * (1 + (u >= t[1]));
    if (outcome == 2) return 0;
    ClkEdge* e = fixed.pool[position];
    if (outcome == 1) {
        if (!(code < 216 ? plus_two_random_dir_coded(engine, c, e, code, rng) : plus_two_random_dir(engine, c, e, rng)))
            return 0;
        pick.set(engine->edge_count - lo);
        return 1;
    }
    if (kind == kUTurn) {
        if (!minus_two(engine, c, e, rng)) return 0;
        pick.set(engine->edge_count - lo);
        // The released edges may have been frozen ones (the pool then swaps movable edges into
        // their places): then no edge may be left to draw, the count even below the frozen one,
        // and the batch ends there.
        if (engine->edge_count <= lo) *end = 0;
        return 1;
    }
    // The three corner cases share one 0-move: the corner before e (in line with the next edge,
    // or the generic case's first half) or at e, chosen by u against the code's third threshold,
    // so that the generic case's even choice between its two corners is never guessed at a jump.
    const uintptr_t before = static_cast<uintptr_t>(u < t[2]);
    // The common refusal, a taken corner site, from e's start and the code alone: known before
    // the neighbours' records are read.
    const uintptr_t at_e = reinterpret_cast<uintptr_t>(e), at_prev = reinterpret_cast<uintptr_t>(e->prev);
    ClkEdge* const corner = reinterpret_cast<ClkEdge*>(at_e ^ ((at_e ^ at_prev) & (0 - before)));
    if (code >= 216) return zero_move(engine, corner, rng);
    // The corner's next edge starts at e's start (the corner before e) or at e's end.
    const int mask = 0 - static_cast<int>(before);
    const int delta = (corners.before[code] & mask) | (corners.at_edge[code] & ~mask);
    const IVec3& a = e->start;
    const int at_a = a.x + fixed.nx * a.y + fixed.nxy * a.z;
    if (fixed.occupancy[at_a + delta] == 1) return 0;
    return zero_move_at(engine, corner, at_a + delta, at_a + (corners.along[code] & ~mask), rng);
}

int bfacf_step(ClkEngine* engine) {
    LocalRandom rng{current_seed()};
    ClkSpanQuotient pick;
    pick.set(engine->edge_count - engine->frozen_count);
    const StepInvariants fixed(engine);
    const CornerSites& corners = corner_sites(fixed.site_step);
    if (engine->frozen_count >= engine->edge_count) return 0;
    long long end = 1;
    int made = step_once(engine, rng, pick, fixed, corners, &end);
    resume_random_state(rng.seed);
    return made;
}

// One component of fewer than 5 edges, each movable edge a U-turn (a unit square): a step then
// refuses its -2 move for the length, whichever edge it drew, so it is decided by u alone and
// does nothing unless u falls below the U-turn's +2 threshold and not below the -2 one.
static bool at_refusing_square(const ClkEngine* engine, const StepInvariants& fixed) {
    if (!fixed.single || !fixed.small_pool || fixed.single->edge_count >= 5 || engine->edge_count <= fixed.frozen)
        return false;
    for (int i = fixed.frozen; i < engine->edge_count; i++)
        if (edge_kind_by_code.kind[fixed.codes[i]] != kUTurn) return false;
    return true;
}

long long bfacf_steps(ClkEngine* engine, long long n) {
    AheadRandom rng{current_seed()};
    ClkSpanQuotient pick;
    pick.set(engine->edge_count - engine->frozen_count);
    const StepInvariants fixed(engine);
    const CornerSites& corners = corner_sites(fixed.site_step);
    // Every move made counts itself once among the accepted ones: the batch's count is their
    // growth, which keeps one more register free in the loop for the moves.
    const int64_t accepted_before = engine->accepted[0] + engine->accepted[1] + engine->accepted[2];
    // The clock is read every 1024 moves (a move is a few tens of nanoseconds); between readings
    // the loop counts one number down, the steps left to the next one. A -2 move that leaves no
    // movable edge sets it to 0, and nothing more is drawn.
    long long i = 0;
    while (i < n && engine->edge_count > fixed.frozen) {
        if (!long_loop_may_go_on("lattice moves")) break;
        long long left = std::min(n - i, 1024LL);
        i += left;
        while (left > 0) {
            // At the shortest unknot about nine steps in ten are refused -2 moves: they pass as
            // draws only, up to the next step that does something or the next reading of the clock.
            if (engine->edge_count < 5 && at_refusing_square(engine, fixed)) {
                // The thresholds step_once reads for these edges (every U-turn code has the same).
                const int* t = fixed.single->raw_by_code[fixed.codes[fixed.frozen]];
                const unsigned width = t[1] > t[0] ? static_cast<unsigned>(t[1] - t[0]) : 0u;
                left -= rng.skip_pairs_outside(t[0], width, left);
                if (left == 0) break;
            }
            step_once(engine, rng, pick, fixed, corners, &left);
            left--;
        }
    }
    resume_random_state(rng.standing());
    return engine->accepted[0] + engine->accepted[1] + engine->accepted[2] - accepted_before;
}

// ---- Probabilities ----

static void clk_set_component_probabilities(ClkComponent* c, double p_minus2, double p_zero, double p_plus2) {
    c->p_minus2 = p_minus2;
    c->p_zero = p_zero;
    c->p_plus2 = p_plus2;
    c->thr_straight = 4 * p_plus2;
    c->thr_corner = p_zero + 3 * p_plus2;
    c->thr_uturn = p_minus2 + 3 * p_plus2;
    c->thr_two_zero = 2 * p_zero;
    c->thr_generic = 2 * p_zero + 2 * p_plus2;
    c->raw_minus2 = clk_raw_threshold(c->p_minus2);
    c->raw_zero = clk_raw_threshold(c->p_zero);
    c->raw_straight = clk_raw_threshold(c->thr_straight);
    c->raw_corner = clk_raw_threshold(c->thr_corner);
    c->raw_uturn = clk_raw_threshold(c->thr_uturn);
    c->raw_two_zero = clk_raw_threshold(c->thr_two_zero);
    c->raw_generic = clk_raw_threshold(c->thr_generic);
    const int by_kind[5][2] = {{0, c->raw_straight},
                               {c->raw_minus2, c->raw_uturn},
                               {c->raw_zero, c->raw_corner},
                               {c->raw_zero, c->raw_corner},
                               {c->raw_two_zero, c->raw_generic}};
    for (int code = 0; code < 256; code++) {
        const int kind = edge_kind_by_code.kind[code];
        for (int j = 0; j < 2; j++) c->raw_by_code[code][j] = by_kind[kind][j];
        c->raw_by_code[code][2] = kind == kBeforeStraight ? 2147483647 : kind == kGeneric ? c->raw_zero : 0;
        c->raw_by_code[code][3] = 0;
    }
}

// With these values p(-2) + 3 p(+2) = 2 p(0) + 2 p(+2) = 1: a U-turn edge and a generic corner edge
// always attempt a move.
void clk_set_move_probabilities(ClkEngine* engine, int from_z, int all_components, int component_index) {
    if (from_z) {
        double z2 = clk_z * clk_z;
        double d = 1 + 3 * z2;
        clk_p_plus2 = z2 / d;
        clk_p_zero = (1 + z2) / (2 * d);
        clk_p_minus2 = 1 / d;
    }
    const ClkComponent* set = nullptr;
    if (engine) {
        for (ClkComponent* c = engine->first_component; c; c = c->next) {
            if (!all_components && c->index != component_index) continue;
            c->z = clk_z;
            clk_set_component_probabilities(c, clk_p_minus2, clk_p_zero, clk_p_plus2);
            set = c;
        }
    }
    if (!clk_probabilities_quiet && params.verbose != 0 && set)
        print_format("z = %f,  p(-2) = %.3f, p(0) = %.3f, p(+2) = %.3f\n", set->z, set->p_minus2, set->p_zero, set->p_plus2);
}

void clk_apply_probabilities() {
    if (!clk_engine) return;
    for (ClkComponent* c = clk_engine->first_component; c; c = c->next) {
        c->z = clk_z;
        clk_set_component_probabilities(c, clk_p_minus2, clk_p_zero, clk_p_plus2);
    }
}

// ---- Census ----

// Sites outside the lattice count as taken: a knot loaded to the lattice's full width has starts on
// the outermost layer.
static bool site_empty(const ClkEngine* engine, const IVec3& p) {
    return clk_site_in_lattice(p) && engine->occupancy[clk_site_index(p)] == 0;
}

static int clk_count_plus_two_options(const ClkEngine* engine, const ClkEdge* e) {
    int count = 0;
    for (int i = 0; i < 4; i++) {
        int k = clk_directions.perpendicular_list[e->direction][i];
        if (k == e->next->direction || k == clk_directions.opposite[e->prev->direction]) continue;
        const IVec3& v = clk_directions.step[k];
        if (site_empty(engine, add(e->start, v)) && site_empty(engine, add(e->next->start, v))) count++;
    }
    return count;
}

void clk_move_census(const ClkEngine* engine, int* minus2, int* zero, int* plus2) {
    *minus2 = *zero = *plus2 = 0;
    if (engine->edge_count == 4) {
        *plus2 = 12;
        return;
    }
    for (const ClkComponent* c = engine->first_component; c; c = c->next) {
        const ClkEdge* e = c->first;
        for (int i = 0; i < c->edge_count; i++, e = e->next) {
            *plus2 += clk_count_plus_two_options(engine, e);
            if (!clk_directions.perpendicular[e->direction][e->next->direction]) continue;
            if (site_empty(engine, add(e->start, e->next->increment))) (*zero)++;
            if (clk_directions.is_opposite[e->next->next->direction][e->direction]) (*minus2)++;
        }
    }
}

int clk_count_corners(const ClkEngine* engine) {
    int corners = 0;
    for (const ClkComponent* c = engine->first_component; c; c = c->next) {
        const ClkEdge* e = c->first;
        for (int i = 0; i < c->edge_count; i++, e = e->next)
            if (e->direction != e->prev->direction) corners++;
    }
    return corners;
}

void clk_classify_edges(const ClkEngine* engine, int* case1, int* case2, int* case3, int* case4) {
    *case1 = *case2 = *case3 = *case4 = 0;
    for (const ClkComponent* c = engine->first_component; c; c = c->next) {
        const ClkEdge* e = c->first;
        for (int i = 0; i < c->edge_count; i++, e = e->next) {
            int d = e->direction, p = e->prev->direction, n = e->next->direction;
            if (d == p && d == n) (*case1)++;
            else if (clk_directions.perpendicular[n][d] && clk_directions.is_opposite[p][n]) (*case2)++;
            else if ((d == p) != (d == n)) (*case3)++;
            else (*case4)++;
        }
    }
}

int clk_news_if_few_corners(int limit, const ClkEngine* engine) {
    if (!engine) {
        if (limit >= 0) execute_command_line("bfacf news");
        return 0;
    }
    int corners = clk_count_corners(engine);
    if (corners > limit) return 0;
    execute_command_line("bfacf news");
    return corners;
}
