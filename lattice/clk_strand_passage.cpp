// T-clasps, parallel sites and strand passage on the lattice engine. The partner tests only read;
// the passes take and give back pool records like the moves, and never touch a frozen or flagged
// edge (an open chain's end edges and the frozen pool region must stay as they are).
#include "lattice/clk_strand_passage.h"

#include <cstdio>
#include <cstdlib>

#include "core/files.h"
#include "core/random.h"

static void clk_dump_edge(const char* label, const ClkEdge* e);

namespace {

IVec3 add(const IVec3& a, const IVec3& b) { return IVec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
IVec3 sub(const IVec3& a, const IVec3& b) { return IVec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
bool same(const IVec3& a, const IVec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
const IVec3& step(int d) { return clk_directions.step[d]; }

bool occupied(const ClkEngine* engine, const IVec3& p) {
    return clk_site_in_lattice(p) && engine->occupancy[clk_site_index(p)] != 0;
}
bool empty_site(const ClkEngine* engine, const IVec3& p) {
    return clk_site_in_lattice(p) && engine->occupancy[clk_site_index(p)] == 0;
}
void clear_site(ClkEngine* engine, const IVec3& p) {
    if (clk_site_in_lattice(p)) engine->occupancy[clk_site_index(p)] = 0;
}

// The first edge (components in list order, edges from each first edge) that starts at p.
ClkEdge* first_edge_at(const ClkEngine* engine, const IVec3& p) {
    for (ClkComponent* c = engine->first_component; c; c = c->next) {
        ClkEdge* e = c->first;
        for (int i = 0; i < c->edge_count; i++, e = e->next)
            if (same(e->start, p)) return e;
    }
    return nullptr;
}

// Whether the edge lies in the hairpin shape pp -> p -> e -> n with e.start the bottom's middle.
bool is_hairpin(const ClkEdge* e) {
    int d = e->direction, n = e->next->direction;
    return e->prev->direction == d && clk_directions.perpendicular[d][n] &&
           e->prev->prev->direction == clk_directions.opposite[n];
}

bool untouchable(const ClkEngine* engine, const ClkEdge* e) {
    return (e->flag & 1) || e->pool_index < engine->frozen_count;
}

[[noreturn]] void panick_exit(const char* what) {
    std::fprintf(stderr, "\n\n *** panick exit!  %s\n", what);
    std::fflush(stderr);
    std::exit(343);
}

}  // namespace

// A T-clasp: e's hairpin (width 2, depth 1) opens towards n = e.next's direction; its mouth s =
// e.start + n holds the bottom middle of a second hairpin f opening back onto e.start, the two
// interlocked across w = d x n (the sites beside both bottoms occupied).
static ClkEdge* clk_tclasp_partner(const ClkEngine* engine, const ClkEdge* e) {
    if (!engine || !e || !is_hairpin(e)) return nullptr;
    int d = e->direction, n = e->next->direction;
    IVec3 s = add(e->start, e->next->increment);
    if (!occupied(engine, s)) return nullptr;
    int w = clk_directions.cross[d][n];
    if (w == kClkNoDirection) return nullptr;
    if (!occupied(engine, add(e->start, step(w))) || !occupied(engine, sub(e->start, step(w))) ||
        !occupied(engine, add(s, step(w))) || !occupied(engine, sub(s, step(w))))
        return nullptr;
    ClkEdge* f = first_edge_at(engine, s);
    if (!f || !is_hairpin(f)) return nullptr;
    return same(add(f->start, f->next->increment), e->start) ? f : nullptr;
}

// Pulls e's hairpin straight through its mouth: p takes pp's start, e the mouth, pp and n go back
// to the free region.
static void pass_hairpin(ClkEngine* engine, ClkEdge* e) {
    ClkEdge* p = e->prev;
    ClkEdge* pp = p->prev;
    ClkEdge* n = e->next;
    clear_site(engine, p->start);
    clear_site(engine, n->start);
    p->start = pp->start;
    e->start = add(p->start, p->increment);
    clk_release_edge(engine, e->component, pp);
    clk_release_edge(engine, e->component, n);
}

// The eight edges of the two hairpins must be distinct (a 2 x 1 rectangle can pass the partner
// test as its own partner) and all free to move.
static bool clasp_passable(const ClkEngine* engine, ClkEdge* e, ClkEdge* f) {
    ClkEdge* edges[8] = {e->prev->prev, e->prev, e, e->next, f->prev->prev, f->prev, f, f->next};
    for (int i = 0; i < 8; i++) {
        if (untouchable(engine, edges[i])) return false;
        for (int j = 0; j < i; j++)
            if (edges[i] == edges[j]) return false;
    }
    return e->component->edge_count >= 8 && f->component->edge_count >= 8;
}

int clk_tclasp_pass(ClkEngine* engine) {
    if (!engine || engine->edge_count < 24 || !engine->first_component) return 0;
    for (ClkComponent* c = engine->first_component; c; c = c->next) {
        int count = c->edge_count;
        if (count < 1) continue;
        ClkEdge* e = c->first;
        for (int k = static_cast<int>(count * rand_uniform()); k > 0; k--) e = e->next;
        for (int i = 0; i < count; i++, e = e->next) {
            ClkEdge* f = clk_tclasp_partner(engine, e);
            if (!f || !clasp_passable(engine, e, f)) continue;
            pass_hairpin(engine, e);
            pass_hairpin(engine, f);
            if (engine->step_codes) clk_refresh_step_codes(engine);
            return 1;
        }
    }
    return 0;
}

// The outward side of a straight stretch: away from the knot's centre line in the plane of the
// lattice's x-y layers; vertical stretches have none.
static int outward_direction(const ClkEngine* engine, const ClkEdge* e) {
    int d = e->direction;
    IVec3 k = sub(e->start, engine->offset);
    if (d == CLK_EAST || d == CLK_WEST) return k.y < 1 ? CLK_SOUTH : CLK_NORTH;
    if (d == CLK_NORTH || d == CLK_SOUTH) return k.x < 1 ? CLK_WEST : CLK_EAST;
    return kClkNoDirection;
}

static bool walk_empty(const ClkEngine* engine, IVec3 p, const int* steps, const int* signs, int count) {
    for (int i = 0; i < count; i++) {
        const IVec3& s = step(steps[i]);
        p = signs[i] > 0 ? add(p, s) : sub(p, s);
        if (!empty_site(engine, p)) return false;
    }
    return true;
}

// A parallel site: e and f run the same way d two sites apart on the outer side o, with room above
// e, beside it and below f for e's strand to loop round f.
ClkEdge* clk_parsite_partner(const ClkEngine* engine, const ClkEdge* e) {
    if (!engine || !e) return nullptr;
    int d = e->direction;
    if (d < 0 || d > 5 || e->prev->direction != d) return nullptr;
    int o = outward_direction(engine, e);
    if (o == kClkNoDirection) return nullptr;
    const IVec3& ps = e->prev->start;
    const int s1[3] = {o, d, d}, g1[3] = {1, 1, 1};
    if (!walk_empty(engine, ps, s1, g1, 3)) return nullptr;
    const int s2[4] = {CLK_UP, d, o, o}, g2[4] = {1, 1, 1, 1};
    if (!walk_empty(engine, ps, s2, g2, 4)) return nullptr;
    IVec3 q = add(add(e->start, step(o)), step(o));
    const int s3[4] = {CLK_DOWN, o, o, d}, g3[4] = {1, -1, -1, 1};
    if (!walk_empty(engine, q, s3, g3, 4)) return nullptr;
    ClkEdge* f = first_edge_at(engine, q);
    if (!f || f->prev->direction != f->direction || f->direction != d) return nullptr;
    return f;
}

void clk_link_edges(ClkEngine* engine, ClkEdge* a, ClkEdge* b) {
    a->next = b;
    b->prev = a;
    a->increment = sub(b->start, a->start);
    a->direction = clk_direction_index(a->increment);
    if (!clk_is_unit_step(a->increment)) {
        std::fprintf(stderr, "fails increment check!\n");
        std::fflush(stderr);
        std::exit(1);
    }
    if (clk_site_in_lattice(a->start)) engine->occupancy[clk_site_index(a->start)] = 1;
}

// e's strand is lifted, carried over f's (moved one site inwards), down through f's old start,
// back under f and up through e's old start a: ten new edges, the crossing of the strands changed.
static int bfacf_parsite_pass(ClkEngine* engine, ClkComponent* c, ClkEdge* e) {
    ClkEdge* f = clk_parsite_partner(engine, e);
    if (!f) return 0;
    int d = e->direction;
    ClkEdge* P = e->prev;
    ClkEdge* E = e->next;
    ClkEdge* Q = f->prev;
    ClkEdge* F = f->next;
    if (untouchable(engine, e) || untouchable(engine, P) || untouchable(engine, f) || untouchable(engine, Q))
        return 0;
    if (engine->edge_count + 10 > engine->pool_size) return 0;
    if (P->direction != d) panick_exit("bfacf_parsite_pass(): 1");
    if (f->direction != d) panick_exit("bfacf_parsite_pass(): 2");
    if (Q->direction != d) panick_exit("bfacf_parsite_pass(): 3");
    if (d == CLK_DOWN) panick_exit("bfacf_parsite_pass(): 5");
    if (d == CLK_UP) panick_exit("bfacf_parsite_pass(): 4");
    clk_dump_edge("ep", e);
    static const int search[6] = {CLK_NORTH, CLK_EAST, CLK_WEST, CLK_SOUTH, CLK_UP, CLK_DOWN};
    IVec3 gap = sub(f->start, e->start);
    int x = kClkNoDirection;
    for (int k : search) {
        const IVec3& s = step(k);
        if (same(IVec3{2 * s.x, 2 * s.y, 2 * s.z}, gap)) {
            x = k;
            break;
        }
    }
    if (x == kClkNoDirection) {
        std::fprintf(stderr, "\n\n *** bfacf_parsite_pass(): xchange_dir not found!\n");
        std::fflush(stderr);
        std::exit(934);
    }
    ClkEdge* R[10];
    for (int k = 0; k < 10; k++) {
        R[k] = engine->pool[engine->edge_count + k];
        R[k]->component = c;
        R[k]->flag = 0;
        R[k]->pending_direction = 0;
    }
    const IVec3 up = step(CLK_UP), xs = step(x), ds = step(d);
    e->start = add(P->start, up);
    R[0]->start = add(e->start, ds);
    R[1]->start = add(R[0]->start, xs);
    R[2]->start = add(R[1]->start, xs);
    R[3]->start = sub(R[2]->start, up);
    R[4]->start = sub(R[3]->start, up);
    R[5]->start = sub(R[4]->start, xs);
    R[6]->start = sub(R[5]->start, xs);
    R[7]->start = add(R[6]->start, up);
    f->start = sub(Q->start, xs);
    R[8]->start = add(f->start, ds);
    R[9]->start = add(R[8]->start, ds);
    clk_link_edges(engine, P, e);
    clk_link_edges(engine, e, R[0]);
    for (int k = 0; k < 7; k++) clk_link_edges(engine, R[k], R[k + 1]);
    clk_link_edges(engine, R[7], E);
    clk_link_edges(engine, Q, f);
    clk_link_edges(engine, f, R[8]);
    clk_link_edges(engine, R[8], R[9]);
    clk_link_edges(engine, R[9], F);
    c->edge_count += 10;
    engine->edge_count += 10;
    if (engine->step_codes) clk_refresh_step_codes(engine);
    return 1;
}

int clk_parsite_pass(ClkEngine* engine) {
    if (!engine || engine->edge_count < 24 || engine->component_count != 1 || !engine->first_component) return 0;
    ClkComponent* c = engine->first_component;
    int count = c->edge_count;
    ClkEdge* e = c->first;
    for (int k = static_cast<int>(count * rand_uniform()); k > 0; k--) e = e->next;
    for (int i = 0; i < count; i++) {
        ClkEdge* next = e->next;
        if (bfacf_parsite_pass(engine, c, e)) return 1;
        e = next;
    }
    return 0;
}

int clk_count_tclasps(const ClkEngine* engine, ClkClaspCallback callback) {
    if (!engine) return 0;
    int count = 0;
    for (ClkComponent* c = engine->first_component; c; c = c->next) {
        const ClkEdge* e = c->first;
        for (int i = 0; i < c->edge_count; i++, e = e->next) {
            const ClkEdge* f = clk_tclasp_partner(engine, e);
            if (!f || f->id >= e->id) continue;
            count++;
            if (callback) callback(e->start, f->start);
        }
    }
    return count;
}

int clk_count_parsites(const ClkEngine* engine, ClkParsiteCallback callback) {
    if (!engine) return 0;
    int count = 0;
    for (ClkComponent* c = engine->first_component; c; c = c->next) {
        const ClkEdge* e = c->first;
        for (int i = 0; i < c->edge_count; i++, e = e->next) {
            const ClkEdge* f = clk_parsite_partner(engine, e);
            if (!f) continue;
            count++;
            if (callback) callback(e, f);
        }
    }
    return count;
}

// Locations are shown 128 below the lattice coordinates; the four letters are the link checks
// next.prev, prev.next, start + increment = next.start and prev's end = start.
static void clk_dump_edge(const char* label, const ClkEdge* e) {
    const IVec3& s = e->start;
    const IVec3& i = e->increment;
    const char* name = e->direction >= 0 && e->direction < 6 ? clk_directions.names[e->direction] : "none";
    std::printf("%s, ID %d, loc %d %d %d, dir %d %d %d : %s, prev %d, next %d, ", label, e->id, s.x - 128, s.y - 128,
                s.z - 128, i.x, i.y, i.z, name, e->prev->id, e->next->id);
    std::printf("%c%c%c%c\n", e->next->prev == e ? 'Y' : 'N', e->prev->next == e ? 'Y' : 'N',
                same(add(s, i), e->next->start) ? 'Y' : 'N',
                same(add(e->prev->start, e->prev->increment), s) ? 'Y' : 'N');
    std::fflush(stdout);
}

// Through the shared opener (which refuses writing in secure mode); the caller reports a failure.
int write_edge_csv(const ClkEngine* engine, const char* path) {
    FILE* f = nullptr;
    if (!engine || !open_file_on_search_path_quietly(path, "w", &f) || !f) return 0;
    std::fprintf(f, "ID, component, xstart, ystart, zstart, direction, locpool, prev, next, tclasp, parsite\n");
    for (ClkComponent* c = engine->first_component; c; c = c->next) {
        const ClkEdge* e = c->first;
        for (int i = 0; i < c->edge_count; i++, e = e->next) {
            const ClkEdge* t = clk_tclasp_partner(engine, e);
            const ClkEdge* p = clk_parsite_partner(engine, e);
            IVec3 k = sub(e->start, engine->offset);
            const char* name = e->direction >= 0 && e->direction < 6 ? clk_directions.names[e->direction] : "none";
            std::fprintf(f, "%d, %d, %d, %d, %d, %s, %d, %d, %d, %d, %d\n", e->id, c->index, k.x, k.y, k.z, name,
                         e->pool_index, e->prev->id, e->next->id, t ? t->id : -1, p ? p->id : -1);
        }
    }
    return std::fclose(f) == 0;
}
