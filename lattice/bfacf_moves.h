// The BFACF moves on the lattice engine (+2, 0, -2), the step that picks an edge and a move, the
// move probabilities from the fugacity z, and the census of available moves.
#pragma once

#include "core/random.h"
#include "lattice/clk_engine.h"

// ---- Settings ----

extern double clk_z;                // fugacity, 0.20815 by default
extern double clk_p_minus2;         // probabilities last computed from z or set by hand
extern double clk_p_zero;
extern double clk_p_plus2;
extern unsigned char clk_probabilities_quiet;  // set around clk_set_move_probabilities to silence it

// The energy filter's vertex energy: a site, the engine and the chain's edges into and out of the
// vertex (records that exist only for the move's trial configuration may be temporary). The
// installed function is the zero energy, under which the filter never refuses.
typedef double (*ClkVertexEnergy)(const IVec3& site, const ClkEngine* engine, const ClkEdge* in, const ClkEdge* out);
void set_clk_vertex_energy(ClkVertexEnergy energy);  // null restores the zero energy

// ---- Moves (1 when made, 0 when refused; a refusal changes nothing but the wall-hit count and,
// when the recentring succeeded, the knot's place) ----

int bfacf_move_plus_two(ClkEngine* engine, ClkComponent* component, ClkEdge* edge, const IVec3& step, int direction);
int bfacf_plus_two_random_dir(ClkEngine* engine, ClkComponent* component, ClkEdge* edge);
int bfacf_move_zero(ClkEngine* engine, ClkEdge* edge);
int bfacf_move_minus_two(ClkEngine* engine, ClkComponent* component, ClkEdge* edge);
int clk_hits_wall(ClkEngine* engine, int direction, const IVec3& site);
// 1 when a +2 move in the direction would put a new site into the wall layer on that side.
int clk_site_in_wall_layer(int direction, const IVec3& site);

// One attempted move: an edge drawn among the movable ones, u, then perpendicular-list indices.
int bfacf_step(ClkEngine* engine);
// n attempted moves with the generator's state held in a register; the draws are exactly those of
// n calls of bfacf_step. Returns the number of moves made.
long long bfacf_steps(ClkEngine* engine, long long n);

// ---- Draws on the raw generator state ----

// The smallest state s in 0 .. 2^31 - 1 whose uniform s / (2^31 - 1) is not below t (0 for a NaN t):
// the uniform of s is below t exactly when s is below this.
int clk_raw_threshold(double t);
// rand_integer (lo, hi) from the state s that its uniform came from, for 0 <= lo <= hi < 2^20: then
// lo + floor((hi - lo) s / (2^31 - 1)) equals the double arithmetic's truncation, because the
// quotient is never an integer (2^31 - 1 is prime) and lies at least 1 / (2^31 - 1) from one while the
// double rounding errors stay below 3 (hi - lo + lo) 2^-53. Other ranges take the double arithmetic.
// The quotient by m = 2^31 - 1 of x = (hi - lo) s below 2^51 is (x + (x >> 31) + 1) >> 31: with
// x = q m + r (0 <= r < m, q < 2^31), x >> 31 is q or q - 1, so the sum is q 2^31 + r + 1 or
// q 2^31 + r, and r + 1 <= m < 2^31. Two shifts and two additions where a division by a constant
// is a wide multiplication and a fixup, on the path from the draw to the step's choice.
inline int clk_integer_from_raw(int s, int lo, int hi) {
    if (lo >= 0 && hi >= lo && hi < (1 << 20)) {
        unsigned long long x = static_cast<unsigned long long>(hi - lo) * static_cast<unsigned int>(s);
        return lo + static_cast<int>((x + (x >> 31) + 1) >> 31);
    }
    return random_integer_from(s / 2147483647.0, lo, hi);
}

// The edge pick's quotient floor(span s / m) (m = 2^31 - 1, 0 < s < m, 0 < span < 2^30) as the high
// half of one 64 x 64 product s M with M = floor(span 2^64 / m) + 1: s M / 2^64 exceeds span s / m
// by less than s / 2^64 < 2^-33, while span s / m (never an integer, m being prime) lies at least
// 1 / m > 2^-31 below the next integer. `set` makes M for a span; with 2^64 = K m + R it is
// span K + floor(span R / m) + 1, no wide division. One multiplication where
// clk_integer_from_raw has a multiplication and two shifts, on the path from the draw to the edge.
__extension__ typedef unsigned __int128 clk_u128;
struct ClkSpanQuotient {
    static constexpr unsigned long long kK = static_cast<unsigned long long>((static_cast<clk_u128>(1) << 64) / 2147483647u);
    static constexpr unsigned long long kR =
        static_cast<unsigned long long>((static_cast<clk_u128>(1) << 64) - static_cast<clk_u128>(kK) * 2147483647u);
    unsigned long long mult = 0;
    void set(int new_span) {
        const unsigned long long x = static_cast<unsigned long long>(new_span) * kR;
        mult = static_cast<unsigned long long>(new_span) * kK + ((x + (x >> 31) + 1) >> 31) + 1;
    }
    // floor(span s / m) for the span last set.
    int kept_quotient(int s) const { return static_cast<int>((static_cast<clk_u128>(static_cast<unsigned>(s)) * mult) >> 64); }
};

// ---- Probabilities ----

// from_z: p(+2) = z^2 / d, p(0) = (1 + z^2) / 2d, p(-2) = 1 / d with d = 1 + 3 z^2.
void clk_set_move_probabilities(ClkEngine* engine, int from_z, int all_components, int component_index);
void clk_apply_probabilities();

// ---- Census ----

void clk_move_census(const ClkEngine* engine, int* minus2, int* zero, int* plus2);
int clk_count_corners(const ClkEngine* engine);
void clk_classify_edges(const ClkEngine* engine, int* case1, int* case2, int* case3, int* case4);
int clk_news_if_few_corners(int limit, const ClkEngine* engine);
