// The diagram command: a knot drawn from its DT code by the outside diagram constructor.
#pragma once
#include <vector>

void register_diagram_commands();
// Draws the knot of the DT code given as integers (as "diagram N1 N2 ..." does), so a caller
// holding numbers read from a file never composes a command line from that file's text.
void build_diagram_from_code(const std::vector<int>& code);
