// T-clasps and parallel sites of the lattice knot and the strand passages through them, with the
// counting, the edge dump and the edge CSV; a pass changes the knot type, the moves never do.
#pragma once
#include "lattice/clk_engine.h"

ClkEdge* clk_parsite_partner(const ClkEngine* engine, const ClkEdge* e);
int clk_tclasp_pass(ClkEngine* engine);
int clk_parsite_pass(ClkEngine* engine);

typedef void (*ClkClaspCallback)(const IVec3& a, const IVec3& b);      // the two start points
typedef void (*ClkParsiteCallback)(const ClkEdge* e, const ClkEdge* f);
int clk_count_tclasps(const ClkEngine* engine, ClkClaspCallback callback);
int clk_count_parsites(const ClkEngine* engine, ClkParsiteCallback callback);

void clk_link_edges(ClkEngine* engine, ClkEdge* a, ClkEdge* b);
int write_edge_csv(const ClkEngine* engine, const char* path);
