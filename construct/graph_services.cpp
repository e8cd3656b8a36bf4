// Graph mode's relaxation before graph mode exists: there is no graph, so nothing moves.
#include "construct/graph_services.h"

void relax_graph(unsigned) {}
