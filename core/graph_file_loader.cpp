// Forwards a graph-file load to graph mode's reader once installed.
#include "core/graph_file_loader.h"

#include "core/output.h"

GraphFileLoader graph_file_loader;

int load_graph_file(const char* path) {
    if (graph_file_loader.load) return graph_file_loader.load(path);
    report_message("!graph files cannot be read in this build");
    return 0;
}
