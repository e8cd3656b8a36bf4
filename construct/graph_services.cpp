// The knot draw's way to graph mode's drawing: forwards to the renderer's function once installed.
#include "construct/graph_services.h"

GraphDrawer graph_drawer;

void draw_a_graph() {
    if (graph_drawer.draw) graph_drawer.draw();
}
