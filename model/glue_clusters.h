// Glue clusters: beads held at one point. Members of cluster k carry k in cluster_ids, the beads
// next to them -k; the automatic form glues the loose ends of open components that lie close.
#pragma once
#include "core/command.h"

// The glue command: fixclusters, auto THRESHOLD, list, initialize, show, or two beads (numbers,
// or F/L/M and a component number).
void glue_command(char argv[][kWordSize], int* ints, int argc);
// Glues bead j to bead i: 1 on success, 0 on refusal (reported only while verbose is not 0).
int glue_beads(const char* word, int i, int j, int argc);
// Glues every pair of open-component ends closer than the threshold; prints each glue and the
// count.
void glue_auto(const char* threshold_text);
