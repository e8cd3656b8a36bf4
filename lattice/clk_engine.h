// The cubic-lattice engine: the lattice size, the six directions, the edge records in one arena,
// the chains (rings of edges) and the occupancy bytes. Moves live in bfacf_moves; nothing here prints
// except the consistency exits, which correct operation never reaches.
#pragma once
#include <cstdint>

#include "core/vec.h"

// ---- Lattice ----

// The lattice size and its products; site (x, y, z) has index x + nx y + nxy z. The requested
// size is what the loader checks a knot against (set together with the size).
struct ClkLattice {
    int nx, ny, nz;
    int nxy;
    int nxyz;
    int requested[3];
};
extern ClkLattice clk_lattice;

// Sets the size and its copies (no checks: the size command validates). Only between engines.
void clk_set_lattice_dimensions(int x, int y, int z);

inline int clk_site_index(const IVec3& p) { return p.x + clk_lattice.nx * p.y + clk_lattice.nxy * p.z; }
inline bool clk_site_in_lattice(const IVec3& p) {
    return p.x >= 0 && p.y >= 0 && p.z >= 0 && p.x < clk_lattice.nx && p.y < clk_lattice.ny && p.z < clk_lattice.nz;
}

// ---- Directions ----

enum ClkDirection { CLK_NORTH = 0, CLK_EAST = 1, CLK_WEST = 2, CLK_SOUTH = 3, CLK_UP = 4, CLK_DOWN = 5 };
constexpr int kClkNoDirection = -1;

struct ClkDirectionTables {
    char names[6][6];          // "North" ... "Down"; the NEWS letter is the first character
    IVec3 step[6];
    int opposite[6];
    int perpendicular_list[6][4];  // the order random choices index into
    unsigned char perpendicular[6][6];
    unsigned char is_opposite[6][6];
    int cross[6][6];           // direction of d x e, kClkNoDirection when parallel
    int cross_or_self[6][6];   // as cross, e itself when parallel
    int reflection[6][6];      // row d: d <-> opposite(d), the others fixed
};

// N E W S U D with their unit steps: the one home of the direction rows, every other table of the
// engine and its move sets is made from them. The perpendicular lists are fixed by the move sets'
// random choices (an index drawn in 0..3 picks from them), so their order is part of a run's record.
constexpr ClkDirectionTables clk_make_direction_tables() {
    ClkDirectionTables t{};
    const char* names[6] = {"North", "East", "West", "South", "Up", "Down"};
    const IVec3 steps[6] = {{0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const int opposite[6] = {3, 2, 1, 0, 5, 4};
    const int perp[6][4] = {{2, 4, 1, 5}, {0, 4, 3, 5}, {0, 4, 3, 5}, {2, 4, 1, 5}, {0, 1, 2, 3}, {0, 1, 2, 3}};
    for (int d = 0; d < 6; d++) {
        for (int k = 0; names[d][k] != 0; k++) t.names[d][k] = names[d][k];
        t.step[d] = steps[d];
        t.opposite[d] = opposite[d];
        for (int k = 0; k < 4; k++) t.perpendicular_list[d][k] = perp[d][k];
    }
    for (int d = 0; d < 6; d++) {
        for (int e = 0; e < 6; e++) {
            const IVec3& a = steps[d];
            const IVec3& b = steps[e];
            int dot = a.x * b.x + a.y * b.y + a.z * b.z;
            t.perpendicular[d][e] = dot == 0 ? 1 : 0;
            t.is_opposite[d][e] = dot == -1 ? 1 : 0;
            IVec3 c = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
            int cross = kClkNoDirection;
            for (int f = 0; f < 6; f++)
                if (steps[f].x == c.x && steps[f].y == c.y && steps[f].z == c.z) cross = f;
            t.cross[d][e] = cross;
            t.cross_or_self[d][e] = cross == kClkNoDirection ? e : cross;
            t.reflection[d][e] = e == d ? opposite[d] : (e == opposite[d] ? d : e);
        }
    }
    return t;
}
inline constexpr ClkDirectionTables clk_directions = clk_make_direction_tables();

// The index of a unit step, -1 for any other step.
int clk_direction_index(const IVec3& step);
int clk_is_unit_step(const IVec3& step);

// ---- Records ----

struct ClkComponent;
struct ClkEngine;

// 64 bytes, the arena aligned to them: a move reads one cache line per edge record.
struct ClkEdge {
    ClkEdge* prev;
    ClkEdge* next;
    int direction;
    IVec3 increment;
    IVec3 start;
    int pool_index;
    unsigned char flag;        // bit 0: takes part in no 0 move and no -2 move
    signed char pending_direction;  // scratch of the pivot move
    int id;                    // pool position at creation, never changed
    ClkComponent* component;
};

constexpr int kClkOpenChain = 1;

struct ClkComponent {
    int index;
    int flags;                 // bit 0: open chain
    int edge_count;
    int min_edges, max_edges;
    ClkEngine* engine;
    ClkEdge* first;
    ClkEdge* last;
    ClkComponent* prev;
    ClkComponent* next;
    double z;
    // p(-2), p(0), p(+2) and the cumulative thresholds of the step's case analysis.
    double p_minus2, p_zero, p_plus2;
    double thr_straight;       // 4 p(+2)
    double thr_corner;         // p(0) + 3 p(+2)
    double thr_uturn;          // p(-2) + 3 p(+2)
    double thr_two_zero;       // 2 p(0)
    double thr_generic;        // 2 p(0) + 2 p(+2)
    // The same seven thresholds on the generator's raw state s: u < t exactly when s < raw (the
    // uniform s / (2^31 - 1) is nondecreasing in s), so the step compares integers.
    int raw_minus2, raw_zero, raw_straight, raw_corner, raw_uturn, raw_two_zero, raw_generic;
    // Per step code (clk_step_code), the raw thresholds of its case (straight, U-turn, straight
    // before, straight after, other): of its first move (0 for a straight edge, which has none)
    // and of its +2 move, then the one below which a 0 move flips the corner before the edge
    // rather than the one at it (all u for an edge in line with its next edge, none for one in
    // line with its previous edge, below p(0) for the other corners), and a fourth for the row's
    // alignment. By code, so that the step reaches them in one read from the code, not two.
    int raw_by_code[256][4];
};

struct ClkEngine {
    IVec3 offset;              // lattice point = knot point + offset
    int edge_count;
    ClkEdge** pool;
    int pool_size;
    ClkEdge* arena;            // all pool_size records, one block, after clk_init_engine_pool
    int frozen_count;
    unsigned char auto_centre;
    unsigned char energy_filter;
    unsigned char* occupancy;
    unsigned char* edge_map;
    int* site_index;
    IVec3 site_index_shape;    // the lattice size the site index was laid out for
    IVec3 max_extent;
    ClkComponent* first_component;
    ClkComponent* last_component;
    int component_count;
    // 64 bits: the engine accepts tens of millions of moves a second, so an int would overflow
    // within a minute of an ordinary run.
    int64_t wall_hits[6];
    int64_t accepted[3];       // -2, 0, +2 moves
    int64_t attempted;
    double* q_table;
    int q_length;
    // Edges appended before the arena exists (the loader's build), moved into it by the finish.
    ClkEdge** build_edges;
    int build_count, build_capacity;
    // By pool position, the edge's step code (clk_step_code): the step finds its case here without
    // reading three edge records, which on a long chain are three cache misses. Every change of a
    // direction, a link or a pool position refreshes the codes it touches.
    unsigned char* step_codes;
};

// The one engine, null when nothing is loaded.
extern ClkEngine* clk_engine;
// Edge limits given to new components (the nedges settings of the lattice command).
extern int clk_default_min_edges;
extern int clk_default_max_edges;

// ---- Building ----

ClkEngine* clk_new_engine();                        // zero-filled, no components
ClkComponent* clk_new_component(ClkEngine* engine); // appended at the end of the list
// An edge from knot point a to knot point b after the component's last edge; 1 when b - a is a
// unit step. Only before clk_init_engine_pool.
int clk_append_edge(ClkEngine* engine, ClkComponent* component, const IVec3& a, const IVec3& b);
// Moves the edges into the arena in pool order, places the knot, releases the closing edge of
// every open chain and freezes and flags its ends.
void clk_init_engine_pool(ClkEngine* engine, int centre_at_origin, int pool_size, const IVec3& box_min,
                          const IVec3& box_max);
void clk_destroy_engine(ClkEngine* engine);         // frees everything it owns
void clk_free_engine();                             // destroys clk_engine and sets it null

// ---- Placing ----

int clk_recentre(ClkEngine* engine);                // 0 done, 1 refused
void clk_bounding_box(IVec3* min, IVec3* max, const ClkEngine* engine);  // knot coordinates, open chains' ends included
void clk_knot_extent(int* dx, int* dy, int* dz, const ClkEngine* engine);

// ---- Pool and rings ----

// 36 d + 6 p + n for the directions d of the edge, p of its previous and n of its next edge (0 ..
// 215), the index of the step's case table; 255 when a direction is not one of the six.
inline int clk_step_code(const ClkEdge* e) {
    unsigned d = static_cast<unsigned>(e->direction), p = static_cast<unsigned>(e->prev->direction),
             n = static_cast<unsigned>(e->next->direction);
    return d < 6 && p < 6 && n < 6 ? static_cast<int>(36 * d + 6 * p + n) : 255;
}
inline void clk_refresh_step_code(ClkEngine* engine, const ClkEdge* e) {
    engine->step_codes[e->pool_index] = static_cast<unsigned char>(clk_step_code(e));
}
void clk_refresh_step_codes(ClkEngine* engine);  // every edge in use, after a change of many

// Swaps the pool entries at positions i and j (pool indices and step codes follow).
inline void clk_swap_pool(ClkEngine* engine, int i, int j) {
    ClkEdge* a = engine->pool[i];
    ClkEdge* b = engine->pool[j];
    engine->pool[i] = b;
    engine->pool[j] = a;
    b->pool_index = i;
    a->pool_index = j;
    if (unsigned char* codes = engine->step_codes) {
        unsigned char t = codes[i];
        codes[i] = codes[j];
        codes[j] = t;
    }
}
void clk_release_edge(ClkEngine* engine, ClkComponent* component, ClkEdge* edge);
int clk_freeze_thaw_component(ClkEngine* engine, int component_index, int freeze);
int clk_freeze_edge_at(ClkEngine* engine, IVec3* point);
void clk_set_edge_limits(ClkEngine* engine, int min, int max, int component_index);
ClkEdge* clk_find_edge_at(ClkEngine* engine, IVec3* point);
ClkComponent* clk_component_at(const ClkEngine* engine, int index);

// ---- Measures and checks ----

int clk_arc_distance(const ClkEdge* e1, const ClkEdge* e2);
int clk_point_arc_distance(ClkEngine* engine, const IVec3& a, const IVec3& b);
// 0 consistent, else the first failure code (12: a step code differs from its edge's directions).
int clk_check_integrity(const ClkEngine* engine);

// The lattice engine's consistency exit: the message on standard error, then the status.
[[noreturn]] void clk_consistency_exit(int status, const char* message);
