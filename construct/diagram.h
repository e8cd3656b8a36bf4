// The diagram command: a knot drawn from its DT code by the outside diagram constructor.
#pragma once

void register_diagram_commands();
