// The wiring of graph mode (HVA): the bead allocation, the relaxation step, the knot draw, the
// listings, the save command and the graph-file load each reach graph mode's own version.
#include "app/wiring.h"

#include "construct/graph.h"
#include "construct/graph_model.h"
#include "construct/graph_services.h"
#include "core/graph_file_loader.h"
#include "dynamics/relax_services.h"
#include "io/knot_file_services.h"
#include "io/knot_info.h"
#include "model/knot_arrays.h"
#include "render/objects/graph_draw.h"

static void graph_listing(const char* name, int count) { dump_graph(name, count > 0 && name && name[0]); }

void wire_graph_hooks() {
    knot_events.beads_allocated.join(graph_beads_allocated);
    relax_services.relax_vertex_graph = relax_graph;
    graph_drawer.draw = draw_graph;
    knot_info_services.dump_graph = graph_listing;
    knot_file_services.save_graph = write_graph_file;
    graph_file_loader.load = read_graph_file;
}
