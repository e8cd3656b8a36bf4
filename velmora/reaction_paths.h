// Reaction paths to the unknot: the tree of rational knots one crossing change apart, and its view.
#pragma once

void find_reaction_pathway(int P, int Q, int MAXX, int nargs);
void read_reaction_path_children(int n, const char* file);
