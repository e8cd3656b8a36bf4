// The knot draw's way to graph mode's drawing: forwards to the renderer's function once installed.
#include "construct/graph_services.h"

GraphDrawHook graph_draw_hook;

void draw_a_graph() {
    if (graph_draw_hook.draw) graph_draw_hook.draw();
}
