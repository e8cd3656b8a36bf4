// What the knot draw asks of graph mode (parameter HVA): its own drawing, which needs the renderer
// above this layer and is installed at start-up. (Graph mode's relaxation is reached through
// dynamics/relax_services.h, its listing and file through io's service tables.)
#pragma once

struct GraphDrawHook {
    void (*draw)() = nullptr;  // draws the graph in the current GL context
};
extern GraphDrawHook graph_draw_hook;

// With HVA set the beads are the vertices of a graph and are drawn as one; nothing without a hook.
void draw_a_graph();
