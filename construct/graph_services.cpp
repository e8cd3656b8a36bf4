// Graph mode before it exists: there is no graph, so nothing is drawn.
#include "construct/graph_services.h"

void draw_a_graph() {}
