// What the knot draw asks of graph mode (parameter HVA): its own drawing, which needs GL and is
// installed at start-up from above this layer. (Graph mode's relaxation is reached through
// dynamics/relax_services.h, its listing and file through io's service tables.)
#pragma once

struct GraphDrawer {
    void (*draw)() = nullptr;  // draws the graph in the current GL context
};
extern GraphDrawer graph_drawer;

// With HVA set the beads are the vertices of a graph and are drawn as one; nothing without a hook.
void draw_a_graph();
