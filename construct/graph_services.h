// What the relaxation asks of graph mode (parameter HVA): its own relaxation.
#pragma once

// Runs that many steps of the graph-mode relaxation.
void relax_graph(unsigned steps);
