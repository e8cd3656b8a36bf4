// The road from the current knot onto the lattice: the engine loader, the axis-path embedding of
// knots and links, the lattice command and the tightness test of the `if` command.
#pragma once
#include <vector>

#include "core/vec.h"
#include "lattice/clk_engine.h"

constexpr int kClkLoaderPoolSize = 108000;

// A new engine from a knot whose consecutive beads are one lattice step apart after rounding, or
// null after a reported failure. May centre the knot; does not touch clk_engine.
ClkEngine* clk_load_current_knot();
// Replaces the current knot by axis paths between its rounded beads (1 when done, 0 when there was
// nothing to embed or no room).
int clk_embed_knot();
int clk_embed_link_components();
// Writes the axis path from `from` towards `to` (x, then y, then z; without `to`) at bead_count on;
// 0 as soon as bead_count reaches bead_capacity.
int append_axis_steps_to_beads(const IVec3& from, const IVec3& to);
std::vector<IVec3> lattice_axis_path(const IVec3& a, const IVec3& b);

void register_lattice_commands();
