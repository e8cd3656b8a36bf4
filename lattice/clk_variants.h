// The lattice engine's variant move sets beside plain BFACF: the fixed-length KJC and corner-flip
// steps, the pivot, BFACFq with its length-dependent table and xBFACF with its projected-edge map.
#pragma once

#include "lattice/clk_engine.h"

extern double clk_q;  // exponent q of BFACFq (2.0)

// Each step takes the engine and returns 1 when it made a move.
int kjc_step(ClkEngine* engine);
int move0_step(ClkEngine* engine);
int pivot_step(ClkEngine* engine);
int bfacfq_step(ClkEngine* engine);
int xbfacf_step(ClkEngine* engine);

// Pair draws of one pivot attempt before it gives up (no two movable edges on one lattice line
// four or more apart would otherwise draw for ever).
constexpr int kPivotPairDraws = 10000;

constexpr int kClkQTableRows = 16008;
void clk_init_q_prob_table(ClkEngine* engine, int rows, int report, double z, double q);
// Row n of the q table (eight doubles), or null beyond it.
const double* clk_q_row(const ClkEngine* engine, int n);

// The projected-edge map: a slot per edge of the square grid of the xy-plane (layers 0 and 1) and
// per vertical column (layer 2), holding the number of edges that project onto it.
void clk_build_edge_map(ClkEngine* engine);
// 1 when every slot holds exactly the number of edges in use that project onto it.
int clk_edge_map_consistent(const ClkEngine* engine);
