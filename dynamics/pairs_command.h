// The pairs command: the segment-pair listings of the knot-keeping bead deletion.
#pragma once

void register_pairs_command();
