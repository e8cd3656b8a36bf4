// Owns the lattice engine's records: the lattice size, the direction tables, the edge arena with its
// frozen/movable/free pool regions, the chains and the occupancy. Moves never allocate here.
#include "lattice/clk_engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// A loader makes an engine, adds chains and appends edges as separately allocated build records;
// clk_init_engine_pool then copies them into one arena, centres the knot in the lattice and fills
// the step codes. From then on an edge in use is reached through its ring links or through its
// pool position: frozen edges first, then movable ones up to edge_count, then spare records.
// Starts are kept in lattice coordinates (knot point plus offset) and the occupancy bytes mirror
// them, so a change to one view calls for the matching change in the others. clk_check_integrity
// compares these views.
static void clk_place_knot(ClkEngine* engine, const IVec3& centre);

ClkLattice clk_lattice = {256, 256, 256, 256 * 256, 256 * 256 * 256, {256, 256, 256}};
ClkEngine* clk_engine = nullptr;
int clk_default_min_edges = 0;
int clk_default_max_edges = 2000000000;

// The occupancy is allocated with nxyz bytes and indexed through nx and nxy, so a change while an
// engine exists would make its site indices disagree with its own array. The product must fit an
// int: 1290 cubed does, 1291 cubed does not.
void clk_set_lattice_dimensions(int x, int y, int z) {
    clk_lattice.nx = x;
    clk_lattice.ny = y;
    clk_lattice.nz = z;
    clk_lattice.nxy = x * y;
    clk_lattice.nxyz = x * y * z;
    clk_lattice.requested[0] = x;
    clk_lattice.requested[1] = y;
    clk_lattice.requested[2] = z;
}

// ---- Directions ----

// The code 2^(x+1) | 2^(y+3) | 2^(z+5) is unique for each unit step; components beyond -1..1 are
// no unit step (and would shift out of range).
int clk_direction_index(const IVec3& s) {
    if (s.x < -1 || s.x > 1 || s.y < -1 || s.y > 1 || s.z < -1 || s.z > 1) return kClkNoDirection;
    // Each component sets one bit in its own group of bits. North (0, 1, 0) gives 2 + 16 + 32 =
    // 50; the zero step gives 2 + 8 + 32 = 42, which no case matches, as with diagonal steps.
    int code = (1 << (s.x + 1)) | (1 << (s.y + 3)) | (1 << (s.z + 5));
    switch (code) {
    case 50: return CLK_NORTH;
    case 44: return CLK_EAST;
    case 41: return CLK_WEST;
    case 38: return CLK_SOUTH;
    case 74: return CLK_UP;
    case 26: return CLK_DOWN;
    default: return kClkNoDirection;
    }
}

int clk_is_unit_step(const IVec3& s) { return std::abs(s.x) + std::abs(s.y) + std::abs(s.z) == 1 ? 1 : 0; }

[[noreturn]] void clk_consistency_exit(int status, const char* message) {
    std::fputs(message, stderr);
    std::fflush(stderr);
    std::exit(status);
}

static_assert(sizeof(void*) != 8 || sizeof(ClkEdge) == 64, "an edge record fills one cache line");

// ---- Building ----

ClkEngine* clk_new_engine() {
    // The result is null when memory runs out, so the caller has to test it; the later building
    // steps exit the program instead.
    ClkEngine* e = static_cast<ClkEngine*>(std::calloc(1, sizeof(ClkEngine)));
    if (e) e->auto_centre = 1;
    return e;
}

ClkComponent* clk_new_component(ClkEngine* engine) {
    ClkComponent* c = static_cast<ClkComponent*>(std::calloc(1, sizeof(ClkComponent)));
    if (!c) return nullptr;
    c->engine = engine;
    c->min_edges = clk_default_min_edges;
    c->max_edges = clk_default_max_edges;
    // The index is the count before this chain is added, so chains are numbered 0, 1, 2 in list
    // order.
    c->index = engine->component_count;
    c->prev = engine->last_component;
    if (engine->last_component) engine->last_component->next = c;
    else engine->first_component = c;
    engine->last_component = c;
    engine->component_count++;
    return c;
}

static IVec3 add(const IVec3& a, const IVec3& b) { return IVec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
static IVec3 sub(const IVec3& a, const IVec3& b) { return IVec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
static bool same(const IVec3& a, const IVec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The edge is stored even when b - a is no unit step: its direction is then kClkNoDirection and
// the result is 0. The closing edge of an open chain relies on this, as its two points may lie far
// apart.
int clk_append_edge(ClkEngine* engine, ClkComponent* c, const IVec3& a, const IVec3& b) {
    if (engine->build_count == engine->build_capacity) {
        int cap = engine->build_capacity ? 2 * engine->build_capacity : 64;
        // Only the array of pointers may move when it grows (64, 128, 256 entries); the records
        // stay put, so ring links already made remain valid.
        void* grown = std::realloc(engine->build_edges, sizeof(ClkEdge*) * cap);
        if (!grown) clk_consistency_exit(11, "lattice engine: out of memory while building\n");
        engine->build_edges = static_cast<ClkEdge**>(grown);
        engine->build_capacity = cap;
    }
    ClkEdge* e = static_cast<ClkEdge*>(std::calloc(1, sizeof(ClkEdge)));
    if (!e) clk_consistency_exit(11, "lattice engine: out of memory while building\n");
    engine->build_edges[engine->build_count++] = e;
    e->increment = sub(b, a);
    e->direction = clk_direction_index(e->increment);
    e->start = a;
    e->component = c;
    if (!c->first) {
        c->first = c->last = e;
        // The ring is closed after every append. A lone edge is its own neighbour, and each later
        // one goes between the last edge and the first.
        e->prev = e->next = e;
    } else {
        e->prev = c->last;
        e->next = c->first;
        c->last->next = e;
        c->first->prev = e;
        c->last = e;
    }
    c->edge_count++;
    engine->edge_count++;
    return clk_is_unit_step(e->increment);
}

// The edge changes places with the first movable one and the frozen region then grows over it.
// With frozen_count 2 and the edge at position 7, it goes to position 2 and the count becomes 3.
// An edge already frozen is left alone, so a repeated call does not count it twice.
static void freeze_edge(ClkEngine* engine, ClkEdge* e) {
    if (e->pool_index < engine->frozen_count) return;
    clk_swap_pool(engine, e->pool_index, engine->frozen_count);
    engine->frozen_count++;
}

// The reverse of freeze_edge: the edge trades places with the last frozen one, and the shrinking
// count leaves it as the first movable edge.
static void thaw_edge(ClkEngine* engine, ClkEdge* e) {
    if (e->pool_index >= engine->frozen_count) return;
    clk_swap_pool(engine, e->pool_index, engine->frozen_count - 1);
    engine->frozen_count--;
}

// Pool position k holds the k-th edge in component order walked from each first edge; the build
// records are copied into the arena at those positions and their links translated, so the rings of
// a fresh engine lie contiguously in memory.
void clk_init_engine_pool(ClkEngine* engine, int centre_at_origin, int pool_size, const IVec3& box_min,
                          const IVec3& box_max) {
    engine->auto_centre = 1;
    engine->pool_size = pool_size;
    int k = 0;
    for (ClkComponent* c = engine->first_component; c; c = c->next) {
        ClkEdge* e = c->first;
        for (int i = 0; i < c->edge_count; i++, e = e->next) {
            // pool_size must cover all edges built, closing edges included. What it has beyond
            // that becomes the spare records at the end of the pool.
            if (k >= pool_size) {
                char text[64];
                std::snprintf(text, sizeof text, "yikes! %d %d\n", k, pool_size);
                clk_consistency_exit(11, text);
            }
            e->pool_index = k++;
        }
    }
    // At least one element is requested, because calloc may return null for a size of zero and the
    // check below would take that for lack of memory.
    engine->pool = static_cast<ClkEdge**>(std::calloc(pool_size > 0 ? pool_size : 1, sizeof(ClkEdge*)));
    size_t arena_bytes = sizeof(ClkEdge) * static_cast<size_t>(pool_size > 0 ? pool_size : 1);
    // aligned_alloc expects a size that is a multiple of the alignment, hence the rounding up to
    // 64: 100 bytes would become 128. It does not clear the block, so memset follows.
    arena_bytes = (arena_bytes + 63) / 64 * 64;
    engine->arena = static_cast<ClkEdge*>(std::aligned_alloc(64, arena_bytes));
    if (engine->arena) std::memset(static_cast<void*>(engine->arena), 0, arena_bytes);
    engine->occupancy = static_cast<unsigned char*>(std::calloc(clk_lattice.nxyz, 1));
    engine->step_codes = static_cast<unsigned char*>(std::calloc(pool_size > 0 ? pool_size : 1, 1));
    if (!engine->pool || !engine->arena || !engine->occupancy || !engine->step_codes)
        clk_consistency_exit(11, "lattice engine: out of memory for the edge pool\n");
    for (int i = 0; i < pool_size; i++) engine->pool[i] = &engine->arena[i];
    for (ClkComponent* c = engine->first_component; c; c = c->next) {
        if (!c->first) continue;
        ClkEdge* e = c->first;
        for (int i = 0; i < c->edge_count; i++, e = e->next) {
            ClkEdge& r = engine->arena[e->pool_index];
            r = *e;
            // All build records were numbered in the first pass, so a link can be translated even
            // when the neighbour has not been copied yet, as with the first edge's link back to
            // the last.
            r.prev = &engine->arena[e->prev->pool_index];
            r.next = &engine->arena[e->next->pool_index];
        }
        // Until here first and last point to build records, whose pool_index names the arena slot.
        // This has to happen before those records are freed below.
        c->first = &engine->arena[c->first->pool_index];
        c->last = &engine->arena[c->last->pool_index];
    }
    for (int i = 0; i < engine->build_count; i++) std::free(engine->build_edges[i]);
    std::free(engine->build_edges);
    engine->build_edges = nullptr;
    engine->build_count = engine->build_capacity = 0;
    // Spare records get their position and id here too, so that position and pool_index agree over
    // the whole pool and not just for the edges in use.
    for (int i = 0; i < pool_size; i++) engine->arena[i].pool_index = engine->arena[i].id = i;

    IVec3 centre = {0, 0, 0};
    if (!centre_at_origin)
        centre = IVec3{round_to_int((box_min.x + box_max.x) / 2.0), round_to_int((box_min.y + box_max.y) / 2.0),
                       round_to_int((box_min.z + box_max.z) / 2.0)};
    clk_place_knot(engine, centre);
    // The codes must be complete before the loop below, since releasing and freezing swap codes
    // along with pool entries and refresh only those of the neighbours.
    clk_refresh_step_codes(engine);

    for (ClkComponent* c = engine->first_component; c; c = c->next) {
        // The last edge starts at the chain's final point, so this difference is the closing step.
        // From (3, 0, 0) back to (0, 0, 0) it is (-3, 0, 0) and the chain is open; a chain whose
        // ends lie one unit apart counts as closed.
        if (!c->first || clk_is_unit_step(sub(c->first->start, c->last->start))) continue;
        // The closing edge of an open chain: its start, the chain's end point, stays occupied.
        clk_release_edge(engine, c, c->last);
        c->flags |= kClkOpenChain;
        // After the release c->last is the last real edge. In a chain with a single real edge,
        // first and last are the same record and the second freeze does nothing.
        freeze_edge(engine, c->first);
        freeze_edge(engine, c->last);
        c->first->flag = 1;
        c->last->flag = 1;
    }
}

void clk_destroy_engine(ClkEngine* engine) {
    if (!engine) return;
    // This frees build records only when clk_init_engine_pool never ran; that function leaves the
    // count at 0 and the array null. Afterwards all edges belong to the arena block and must not
    // be freed one by one.
    for (int i = 0; i < engine->build_count; i++) std::free(engine->build_edges[i]);
    std::free(engine->build_edges);
    ClkComponent* c = engine->first_component;
    while (c) {
        ClkComponent* next = c->next;
        std::free(c);
        c = next;
    }
    std::free(engine->arena);
    std::free(engine->pool);
    std::free(engine->occupancy);
    std::free(engine->edge_map);
    std::free(engine->site_index);
    std::free(engine->q_table);
    std::free(engine->step_codes);
    std::free(engine);
}

void clk_free_engine() {
    // clk_destroy_engine does not touch the global pointer, so it is cleared here; otherwise it
    // would keep pointing to freed memory.
    clk_destroy_engine(clk_engine);
    clk_engine = nullptr;
}

// ---- Placing ----

static void clk_place_knot(ClkEngine* engine, const IVec3& centre) {
    // Starts must be in knot coordinates on entry, since the new offset is added to them. The
    // centre lands on the middle site: with nx = 256 and a knot spanning x = 10 to 20, the centre
    // is 15, the offset 113 and the sites run from 123 to 133.
    engine->offset = IVec3{clk_lattice.nx / 2 - centre.x, clk_lattice.ny / 2 - centre.y, clk_lattice.nz / 2 - centre.z};
    // An extent of n - 2 still fits after the centre is rounded: for n = 256, a span from 0 to 254
    // has centre 127 and offset 1, and fills sites 1 to 255.
    engine->max_extent = IVec3{clk_lattice.nx - 2, clk_lattice.ny - 2, clk_lattice.nz - 2};
    for (int i = 0; i < engine->edge_count; i++) {
        ClkEdge* e = engine->pool[i];
        e->start = add(e->start, engine->offset);
        if (clk_site_in_lattice(e->start)) engine->occupancy[clk_site_index(e->start)] = 1;
    }
    // An open chain's end point is no edge start but a site of the chain all the same; during the
    // first placement it is still the start of the closing edge, marked above.
    for (ClkComponent* c = engine->first_component; c; c = c->next) {
        if (!(c->flags & kClkOpenChain) || !c->last) continue;
        IVec3 end = add(c->last->start, c->last->increment);
        if (clk_site_in_lattice(end)) engine->occupancy[clk_site_index(end)] = 1;
    }
}

static void widen_box(IVec3* min, IVec3* max, const IVec3& p) {
    if (p.x < min->x) min->x = p.x;
    if (p.y < min->y) min->y = p.y;
    if (p.z < min->z) min->z = p.z;
    if (p.x > max->x) max->x = p.x;
    if (p.y > max->y) max->y = p.y;
    if (p.z > max->z) max->z = p.z;
}

// An open chain's end point starts no edge in use (its closing edge is released) but is a site of
// the chain: left out, a recentring could place it one site beyond the lattice, where the corner
// test of the edge before it reads past the occupancy bytes.
void clk_bounding_box(IVec3* min, IVec3* max, const ClkEngine* engine) {
    *min = IVec3{0, 0, 0};
    *max = IVec3{0, 0, 0};
    for (int i = 0; i < engine->edge_count; i++) {
        IVec3 p = sub(engine->pool[i]->start, engine->offset);
        // The box starts from the first point; starting from zero would stretch it to the origin
        // for a knot that lies elsewhere.
        if (i == 0) *min = *max = p;
        widen_box(min, max, p);
    }
    if (engine->edge_count == 0) return;
    for (const ClkComponent* c = engine->first_component; c; c = c->next)
        if ((c->flags & kClkOpenChain) && c->last)
            widen_box(min, max, sub(add(c->last->start, c->last->increment), engine->offset));
}

void clk_knot_extent(int* dx, int* dy, int* dz, const ClkEngine* engine) {
    IVec3 lo, hi;
    clk_bounding_box(&lo, &hi, engine);
    *dx = hi.x - lo.x;
    *dy = hi.y - lo.y;
    *dz = hi.z - lo.z;
}

// Moves the knot to the middle of the lattice by changing the offset and all starts together, so
// its knot coordinates stay the same. The extent is tested before anything is written, so a
// refusal leaves the engine as it was. A null engine is refused as well.
int clk_recentre(ClkEngine* engine) {
    if (!engine) return 1;
    IVec3 lo, hi;
    clk_bounding_box(&lo, &hi, engine);
    if (hi.x - lo.x > engine->max_extent.x || hi.y - lo.y > engine->max_extent.y || hi.z - lo.z > engine->max_extent.z)
        return 1;
    // The old bytes are cleared while the starts still hold the old lattice coordinates; after the
    // shift the old sites could no longer be found and would stay marked as occupied.
    for (int i = 0; i < engine->edge_count; i++) {
        ClkEdge* e = engine->pool[i];
        if (clk_site_in_lattice(e->start)) engine->occupancy[clk_site_index(e->start)] = 0;
    }
    for (ClkComponent* c = engine->first_component; c; c = c->next) {
        if (!(c->flags & kClkOpenChain) || !c->last) continue;
        IVec3 end = add(c->last->start, c->last->increment);
        if (clk_site_in_lattice(end)) engine->occupancy[clk_site_index(end)] = 0;
    }
    // Back to knot coordinates, because clk_place_knot adds the new offset; without this step both
    // offsets would add up.
    for (int i = 0; i < engine->edge_count; i++) engine->pool[i]->start = sub(engine->pool[i]->start, engine->offset);
    IVec3 centre = {round_to_int((lo.x + hi.x) / 2.0), round_to_int((lo.y + hi.y) / 2.0), round_to_int((lo.z + hi.z) / 2.0)};
    clk_place_knot(engine, centre);
    return 0;
}

// ---- Pool and rings ----

void clk_refresh_step_codes(ClkEngine* engine) {
    if (!engine->step_codes) return;
    for (int i = 0; i < engine->edge_count; i++) clk_refresh_step_code(engine, engine->pool[i]);
}

// Takes an edge out of its ring and moves its record to the first spare position. The edge must
// not be frozen: the swap would bring the last edge in use into the frozen region without a change
// of frozen_count. Occupancy is left to the caller.
void clk_release_edge(ClkEngine* engine, ClkComponent* c, ClkEdge* e) {
    e->prev->next = e->next;
    e->next->prev = e->prev;
    clk_swap_pool(engine, e->pool_index, engine->edge_count - 1);
    engine->edge_count--;
    // The neighbours now adjoin each other, so their codes have changed. In a ring of one edge the
    // neighbours are the edge itself, and there is nothing to refresh.
    if (engine->step_codes && c->edge_count > 1) {
        clk_refresh_step_code(engine, e->prev);
        clk_refresh_step_code(engine, e->next);
    }
    c->edge_count--;
    // The released record keeps its own links, which still name the neighbours that take over as
    // first and last.
    if (c->first == e) c->first = c->edge_count > 0 ? e->next : nullptr;
    if (c->last == e) c->last = c->edge_count > 0 ? e->prev : nullptr;
}

ClkComponent* clk_component_at(const ClkEngine* engine, int index) {
    for (ClkComponent* c = engine->first_component; c; c = c->next)
        if (c->index == index) return c;
    return nullptr;
}

// Thawing leaves an open chain's end edges frozen: the moves assume they are never chosen.
int clk_freeze_thaw_component(ClkEngine* engine, int component_index, int freeze) {
    ClkComponent* c = clk_component_at(engine, component_index);
    if (!c) return 0;
    ClkEdge* e = c->first;
    // Freezing and thawing reorder the pool but not the ring, so the walk along next meets each
    // edge of the chain once.
    for (int i = 0; i < c->edge_count; i++, e = e->next) {
        if (freeze) {
            freeze_edge(engine, e);
        } else {
            bool open_end = (c->flags & kClkOpenChain) && (e == c->first || e == c->last);
            if (!open_end) thaw_edge(engine, e);
        }
    }
    return 1;
}

int clk_freeze_edge_at(ClkEngine* engine, IVec3* point) {
    ClkEdge* e = clk_find_edge_at(engine, point);
    if (!e) return 0;
    freeze_edge(engine, e);
    // Freezing keeps the edge from being drawn; the flag also keeps it out of 0 and -2 moves.
    e->flag = 1;
    return 1;
}

void clk_set_edge_limits(ClkEngine* engine, int min, int max, int component_index) {
    for (ClkComponent* c = engine->first_component; c; c = c->next) {
        // A negative index selects all chains. The limits are just stored: no edge is added or
        // removed, and the defaults for new chains stay as they are.
        if (component_index >= 0 && c->index != component_index) continue;
        c->min_edges = min;
        c->max_edges = max;
    }
}

// The point comes in as knot coordinates and goes back to the caller as lattice coordinates, even
// when nothing is found. Only edge starts are compared, so the end point of an open chain gives
// null.
ClkEdge* clk_find_edge_at(ClkEngine* engine, IVec3* point) {
    *point = add(*point, engine->offset);
    for (ClkComponent* c = engine->first_component; c; c = c->next) {
        ClkEdge* e = c->first;
        for (int i = 0; i < c->edge_count; i++, e = e->next)
            if (same(e->start, *point)) return e;
    }
    return nullptr;
}

// ---- Measures and checks ----

int clk_arc_distance(const ClkEdge* e1, const ClkEdge* e2) {
    if (e1->component != e2->component) return 1000000000;
    const ClkEdge* forward = e1;
    const ClkEdge* backward = e1;
    int steps = 0;
    // Two walkers leave e1 in opposite directions and the first to meet e2 gives the shorter way:
    // in a ring of 10, positions 0 and 7 are 3 apart. The test follows the step, so equal edges
    // give the full ring length and not 0. In an open chain the link from last to first counts as
    // one step.
    do {
        forward = forward->next;
        backward = backward->prev;
        steps++;
    } while (forward != e2 && backward != e2);
    return steps;
}

int clk_point_arc_distance(ClkEngine* engine, const IVec3& a, const IVec3& b) {
    // Copies are searched with, because clk_find_edge_at overwrites its point. The result -1 means
    // that a starts no edge, -2 that b does not.
    IVec3 pa = a, pb = b;
    ClkEdge* ea = clk_find_edge_at(engine, &pa);
    if (!ea) return -1;
    ClkEdge* eb = clk_find_edge_at(engine, &pb);
    if (!eb) return -2;
    return clk_arc_distance(ea, eb);
}

int clk_check_integrity(const ClkEngine* engine) {
    for (int i = 0; i < engine->edge_count; i++)
        if (engine->pool[i]->pool_index != i) return 1;
    if (!engine->first_component) return engine->edge_count != 0 ? 6 : 0;
    int total = 0;
    for (const ClkComponent* c = engine->first_component; c; c = c->next) {
        // Four edges make the smallest closed polygon on the cubic lattice, the unit square.
        if (c->edge_count < 4) return 7;
        const ClkEdge* e = c->first;
        for (int i = 0; i < c->edge_count; i++, e = e->next) {
            if (e->prev->next != e) return 2;
            if (e->next->prev != e) return 3;
            if (e->component != c) return 5;
            if (!clk_site_in_lattice(e->start) || engine->occupancy[clk_site_index(e->start)] != 1) return 8;
            if (!same(add(e->start, e->increment), e->next->start)) return 9;
            if (e->direction != clk_direction_index(e->increment)) return 10;
        }
        // After edge_count steps the walk must be back at the first edge; a longer or shorter ring
        // ends elsewhere.
        if (e != c->first) return 4;
        total += c->edge_count;
    }
    // The pool and the rings must hold the same number of edges, which reveals an edge in use that
    // belongs to no chain.
    if (total != engine->edge_count) return 6;
    if (engine->step_codes)
        for (int i = 0; i < engine->edge_count; i++)
            if (engine->step_codes[i] != clk_step_code(engine->pool[i])) return 12;
    return 0;
}
