// The component commands and the name lookup they share.
#pragma once

// 0 for a selection keyword (all, bead, us-bead, minaccel, downto, down, rrob, rrobin, open,
// random, collapse, largest, last, toggle), out untouched. Otherwise, with out: the first
// component of that (non-empty) name gives *out and 1; none gives *out = -1, a report and -1.
// Without out: 1.
int find_component_by_name(const char* word, int* out);

void register_component_commands();
