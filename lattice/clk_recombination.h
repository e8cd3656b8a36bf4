// Site-specific recombination on the lattice knot: site pairs (two edges side by side one step
// apart), their enumeration through the engine's site index, uniform selection and reconnection.
#pragma once
#include "lattice/clk_engine.h"

extern int recombo_direct;     // 1: antiparallel (direct) sites, 0: parallel (inverted) sites
extern int recombo_limiting;   // 1: no split once the engine has two or more components
extern int recombo_min_distance, recombo_max_distance;  // a maximum of 0 means 1000000000

struct ClkEdgePair {
    ClkEdge* first;
    ClkEdge* second;
};

typedef void (*ClkSiteCallback)(ClkEdge* e, ClkEdge* f, const IVec3& step);
int recombo_enumerate_sites(ClkEngine* engine, ClkSiteCallback callback);
void recombo_record_pair(ClkEdge* e1, ClkEdge* e2);
int recombo_select_pair(ClkEngine* engine);
int perform_recombination(ClkEngine* engine, ClkEdge* e1, ClkEdge* e2);
int perform_recombination_inverted(ClkEngine* engine, ClkEdge* e1, ClkEdge* e2);
