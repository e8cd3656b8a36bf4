// Graph mode before it exists: there is no graph, so nothing moves and nothing is drawn.
#include "construct/graph_services.h"

void relax_graph(unsigned) {}
void draw_a_graph() {}
