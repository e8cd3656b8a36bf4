// Recombination at site pairs: the enumeration (the site index makes each neighbour lookup O(1)),
// the pair list, the selection and the two reconnections. Owns the recombination settings.
#include "lattice/clk_recombination.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/output.h"
#include "core/random.h"

int recombo_direct = 1;
int recombo_limiting = 0;
int recombo_min_distance = 0, recombo_max_distance = 0;
static ClkEdgePair* recombo_pairs = nullptr;
static int recombo_max = 0;
static int recombo_pair_index = 0;

namespace {

constexpr int kFar = 1000000000;

[[noreturn]] void recombo_exit(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
    std::exit(102);
}

IVec3 sub(const IVec3& a, const IVec3& b) { return IVec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
bool same_shape(const IVec3& a, const IVec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

void pair_callback(ClkEdge* e, ClkEdge* f, const IVec3&) { recombo_record_pair(e, f); }

bool closed(const ClkComponent* c) { return (c->flags & kClkOpenChain) == 0; }

// The arc distance of two edges of one ring (as clk_arc_distance), or limit + 1 once both walks
// have gone limit steps: the window needs no more, and on a long ring the full walk is the cost.
int arc_distance_within(const ClkEdge* e1, const ClkEdge* e2, int limit) {
    const ClkEdge* forward = e1;
    const ClkEdge* backward = e1;
    int steps = 0;
    do {
        if (steps >= limit) return limit + 1;
        forward = forward->next;
        backward = backward->prev;
        steps++;
    } while (forward != e2 && backward != e2);
    return steps;
}

void renumber(ClkEngine* engine) {
    int k = 0;
    for (ClkComponent* c = engine->first_component; c; c = c->next) {
        c->index = k++;
        ClkEdge* e = c->first;
        for (int i = 0; i < c->edge_count; i++, e = e->next) e->component = c;
    }
}

int ring_length(ClkEdge* first) {
    int n = 0;
    ClkEdge* e = first;
    do {
        n++;
        e = e->next;
    } while (e != first);
    return n;
}

// The site index is laid out in 8 x 8 x 8 tiles (each 2 KB, x fastest within a tile): a ring and
// the four neighbours of each of its sites then stay within a few tiles, where the lattice's own
// x-fastest layout puts every step along y or z on another cache line and, on a large lattice,
// on another page; on rings of 100 000 edges those misses made the cost per edge grow threefold.
constexpr int kTileBits = 3, kTile = 1 << kTileBits, kTileMask = kTile - 1;

struct SiteTiles {
    int nx, ny;  // tiles along x and y
    int at(const IVec3& p) const {
        int tile = ((p.z >> kTileBits) * ny + (p.y >> kTileBits)) * nx + (p.x >> kTileBits);
        return (tile << (3 * kTileBits)) | ((p.z & kTileMask) << (2 * kTileBits)) | ((p.y & kTileMask) << kTileBits) |
               (p.x & kTileMask);
    }
};

// A zeroed index for the current lattice size (laid out again when the lattice was resized).
bool site_index_ready(ClkEngine* engine) {
    const IVec3 shape{clk_lattice.nx, clk_lattice.ny, clk_lattice.nz};
    if (engine->site_index && same_shape(engine->site_index_shape, shape)) return true;
    std::free(engine->site_index);
    engine->site_index = nullptr;
    size_t tiles = static_cast<size_t>((shape.x + kTile - 1) >> kTileBits) * static_cast<size_t>((shape.y + kTile - 1) >> kTileBits) *
                   static_cast<size_t>((shape.z + kTile - 1) >> kTileBits);
    engine->site_index = static_cast<int*>(std::calloc(tiles << (3 * kTileBits), sizeof(int)));
    if (!engine->site_index) return false;
    engine->site_index_shape = shape;
    return true;
}

}  // namespace

// A direct site: e and the edge f ending at e.start + step run antiparallel side by side; an
// inverted site: e and the edge f starting there run parallel. Each site is listed once, from the
// edge of larger ID. The flags the index pass clears are given back (singly frozen edges keep theirs).
int recombo_enumerate_sites(ClkEngine* engine, ClkSiteCallback callback) {
    if (!engine) return 0;
    if (!site_index_ready(engine)) return 0;
    const SiteTiles tiles{(clk_lattice.nx + kTile - 1) >> kTileBits, (clk_lattice.ny + kTile - 1) >> kTileBits};
    // The sites written, kept apart so that the clearing pass need not walk the rings' edge
    // records again: on long rings those no longer fit the caches and each walk costs a memory pass.
    static std::vector<ClkEdge*> flagged;
    static std::vector<int> written;
    flagged.clear();
    written.clear();
    int* index = engine->site_index;
    for (ClkComponent* c = engine->first_component; c; c = c->next) {
        if (!closed(c)) continue;
        ClkEdge* e = c->first;
        for (int i = 0; i < c->edge_count; i++, e = e->next) {
            if (clk_site_in_lattice(e->start)) {
                const int site = tiles.at(e->start);
                index[site] = e->pool_index + 1;
                written.push_back(site);
            }
            // Written only when set: storing a zero into every record dirties them all.
            if (e->flag) {
                flagged.push_back(e);
                e->flag = 0;
            }
        }
    }
    const int lo = recombo_min_distance;
    const int hi = recombo_max_distance == 0 ? kFar : recombo_max_distance;
    // Every distance (a different component counts as 1000000000) passes the default window.
    const bool windowed = lo > 0 || hi < kFar;
    int count = 0;
    for (ClkComponent* c = engine->first_component; c; c = c->next) {
        if (!closed(c)) continue;
        ClkEdge* e = c->first;
        for (int i = 0; i < c->edge_count; i++, e = e->next) {
            for (int k = 0; k < 4; k++) {
                const IVec3& st = clk_directions.step[clk_directions.perpendicular_list[e->direction][k]];
                IVec3 s{e->start.x + st.x, e->start.y + st.y, e->start.z + st.z};
                if (!clk_site_in_lattice(s)) continue;
                int j = index[tiles.at(s)];
                if (j == 0) continue;
                ClkEdge* g = engine->pool[j - 1];
                ClkEdge* f;
                if (recombo_direct) {
                    f = g->prev;
                    if (recombo_limiting && f->component == e->component && engine->component_count > 1) continue;
                    if (f->direction != clk_directions.opposite[e->direction] || e->id <= f->id) continue;
                } else {
                    f = g;
                    if (f->direction != e->direction || e->id <= f->id) continue;
                }
                if (e->next == f->prev || e->prev == f->next) continue;
                if (windowed) {
                    int d = f->component == e->component ? arc_distance_within(e, f, hi) : kFar;
                    if (d < lo || d > hi) continue;
                }
                count++;
                if (callback) callback(e, f, st);
            }
        }
    }
    for (int site : written) index[site] = 0;
    for (ClkEdge* e : flagged) e->flag = 1;
    return count;
}

void recombo_record_pair(ClkEdge* e1, ClkEdge* e2) {
    if (!e1 || !e2) {
        const char* which = e1 ? "ep2" : "ep1";
        report_formatted_string("!recombo_record_pair(): %s NULL POINTER!", which);
        std::fprintf(stderr, " *** recombo_record_pair(): %s NULL POINTER! recombo_max = %d, recombo_pair_index = %d",
                     which, recombo_max, recombo_pair_index);
        return;
    }
    if (e1 == e2) recombo_exit("recombo_record_pair()");
    if (recombo_pair_index == recombo_max) {
        int capacity = recombo_max * 140 / 100 + 108;
        ClkEdgePair* grown = static_cast<ClkEdgePair*>(std::malloc(sizeof(ClkEdgePair) * static_cast<size_t>(capacity)));
        if (!grown) return;
        if (recombo_pairs) {
            std::fprintf(stderr, "recombo_record_pair(): %d\n", capacity);
            std::memcpy(grown, recombo_pairs, sizeof(ClkEdgePair) * static_cast<size_t>(recombo_pair_index));
            std::free(recombo_pairs);
        }
        recombo_pairs = grown;
        recombo_max = capacity;
    }
    recombo_pairs[recombo_pair_index++] = ClkEdgePair{e1, e2};
}

// One generator draw picks the pair: k = rand_integer(0, n).
int recombo_select_pair(ClkEngine* engine) {
    recombo_pair_index = 0;
    int n = recombo_enumerate_sites(engine, pair_callback);
    if (n < 1) return 0;
    int k = rand_integer(0, n);
    if (k < 0 || k >= recombo_pair_index) {
        report_message("!bad selection!");
        std::fprintf(stderr, "pair = %d, numb = %d\n", k, n);
        return 0;
    }
    perform_recombination(engine, recombo_pairs[k].first, recombo_pairs[k].second);
    return n;
}

// e1 and e2 antiparallel one step apart: e1 now runs to e2's end and e2 to e1's, which cuts one
// ring into two or joins two into one; no site moves.
int perform_recombination(ClkEngine* engine, ClkEdge* e1, ClkEdge* e2) {
    if (!e1 || !e2) {
        report_message("!perform_recombination (): null pointer");
        std::fprintf(stderr, " *** perform_recombination (): null pointer");
        if (!e1) std::fprintf(stderr, "ep1 is null ");
        if (!e2) std::fprintf(stderr, "ep2 is null ");
        return 0;
    }
    if (e1->next == e2->prev || e1->prev == e2->next) return 0;
    if (e1->direction == e2->direction) return perform_recombination_inverted(engine, e1, e2);
    if (!clk_directions.is_opposite[e1->direction][e2->direction]) recombo_exit("edges are not anti-parallel as expected!");
    if (!clk_is_unit_step(sub(e1->next->start, e2->start))) recombo_exit("invalid increment found!");
    ClkComponent* c1 = e1->component;
    ClkComponent* c2 = e2->component;
    bool split = c1 == c2;
    if (split && (c1->edge_count < 5 || (recombo_limiting && engine->component_count >= 2))) return 0;
    ClkEdge* A = e1->next;
    ClkEdge* B = e2->next;
    e1->increment = sub(B->start, e1->start);
    e2->increment = sub(A->start, e2->start);
    e1->direction = clk_direction_index(e1->increment);
    e2->direction = clk_direction_index(e2->increment);
    e1->next = B;
    B->prev = e1;
    e2->next = A;
    A->prev = e2;
    if (split) {
        ClkComponent* fresh = static_cast<ClkComponent*>(std::malloc(sizeof(ClkComponent)));
        if (!fresh) std::abort();
        *fresh = *c1;
        c1->first = e1;
        c1->last = e1->prev;
        fresh->first = e2;
        fresh->last = e2->prev;
        c1->edge_count = ring_length(e1);
        fresh->edge_count = ring_length(e2);
        fresh->next = nullptr;
        fresh->prev = engine->last_component;
        engine->last_component->next = fresh;
        engine->last_component = fresh;
        engine->component_count++;
    } else {
        c1->first = e1;
        c1->last = e1->prev;
        c1->edge_count = ring_length(e1);
        if (c2->prev) c2->prev->next = c2->next;
        else engine->first_component = c2->next;
        if (c2->next) c2->next->prev = c2->prev;
        else engine->last_component = c2->prev;
        std::free(c2);
        engine->component_count--;
    }
    renumber(engine);
    if (engine->step_codes) {
        ClkEdge* touched[6] = {e1, e2, A, B, e1->prev, e2->prev};
        for (ClkEdge* t : touched) clk_refresh_step_code(engine, t);
    }
    return 1;
}

// e1 and e2 parallel one step apart in one ring: the stretch A ... Z between them is traversed
// backwards, e1 -> e2 -> Z -> ... -> A -> B, and the increments from e1 to B recomputed.
int perform_recombination_inverted(ClkEngine* engine, ClkEdge* e1, ClkEdge* e2) {
    if (e1->component != e2->component) return 0;
    if (!clk_is_unit_step(sub(e1->start, e2->start))) recombo_exit("impossible situation perform_recombination_inverted () A");
    if (e2 == e1->next || e2 == e1->prev) recombo_exit("impossible situation perform_recombination_inverted () B");
    const int limit = e1->component->edge_count;
    ClkEdge* A = e1->next;
    ClkEdge* Z = e2->prev;
    ClkEdge* B = e2->next;
    ClkEdge* a_next = A->next;
    int walked = 0;
    for (ClkEdge* x = a_next; x != e2; walked++) {
        if (walked > limit) recombo_exit("infinite loop A");
        ClkEdge* following = x->next;
        x->next = x->prev;
        x->prev = following;
        x = following;
    }
    e1->next = e2;
    e2->prev = e1;
    e2->next = Z;
    A->next = B;
    B->prev = A;
    A->prev = a_next == e2 ? e2 : a_next;
    if (Z == A) Z->prev = e2;
    walked = 0;
    for (ClkEdge* x = e1; x != B; x = x->next, walked++) {
        if (walked > limit) recombo_exit("infinite loop B");
        x->increment = sub(x->next->start, x->start);
        x->direction = clk_direction_index(x->increment);
        if (x->direction < 0) recombo_exit("invalid increment detected");
    }
    if (engine->step_codes) clk_refresh_step_codes(engine);
    int code = clk_check_integrity(engine);
    if (code != 0) {
        std::fprintf(stderr, "fails at %s with code %d\n", "end of perform_recombination_inverted()", code);
        std::fflush(stderr);
        std::exit(102);
    }
    return 1;
}
