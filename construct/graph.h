// Graph mode's commands and workers: the generators (random trees, layered pentagon graphs), the
// relaxation, the listing and the graph file. The structures they fill are in graph_model.h.
#pragma once
#include <cstdio>

#include "core/command.h"

// tree: roots calls from bead 0, limit beads (102 when count < 4), continue probability con and
// cumulative branch threshold con + bra. Matrix representation only.
void construct_random_tree(int roots, int limit, int count, double con, double bra);
// penta: layers (3 when count < 1) of pentagon-born cycles; word "constrain" flattens the outer
// layer, "join" (list representation) joins its opposite beads with class-1 edges.
void construct_penta_graph(int layers, const char* word, int count);

// Force-directed layout steps; stops early when the program is stopping.
void relax_graph(unsigned iterations);

// The vertex listing on the console, and into the named file when write is set (0 when the file
// cannot be opened, else 1).
int dump_graph(const char* name, int write);
// The save command in graph mode: writes the named file whole or not at all (1 when written).
int write_graph_file(const char* name);
// Reads a graph file in the current representation; on any fault reports and loads nothing (0).
int read_graph_file(const char* name);

// graph, cgraph, tree, penta.
void register_graph_commands();
