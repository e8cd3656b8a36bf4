// The runtime's way to read a graph file (the test command's load word): the one reader lives
// above this layer and is installed at start-up.
#pragma once

struct GraphFileLoader {
    int (*load)(const char* path) = nullptr;  // 1 when the graph was loaded
};
extern GraphFileLoader graph_file_loader;

// Loads the graph file through the installed reader; 0 with a message when there is none.
int load_graph_file(const char* path);
