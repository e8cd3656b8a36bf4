// The HOMFLY-PT polynomial of the current knot or link, computed outside the program: the
// crossing file of the current projection goes to an outside program ("homfly" in the home
// folder's execute folder) on its standard input, and its reply is printed and recorded. Also
// the arc crossing file of the Alexander polynomial tool.
#pragma once
#include <cstdio>

// The raw projection may have many more crossings than the simplified diagram the HOMFLY program
// is handed (which has its own limit); this bounds only the simplification's time (seconds).
constexpr int kMostRawHomflyCrossings = 1000;

void homfly_command(const char* word1, const char* word2, const char* word3, int count);

// The crossing file of a diagram in signed Gauss code: components, per component its passages as
// crossing index and 1 over / -1 under, then every live crossing's index and sign.
struct GaussDiagram;

// The arc crossing file: the crossing count, then per under passage along the knot the number
// of the arc passing over it and its sign. unknot_out is set for fewer than three crossings
// (the file is then left empty). False after a report when the knot does not qualify.
bool write_arc_crossing_file(const char* name, bool* unknot_out);

// Registers the crossing commands: crossing, lnknum, dowker, writhe, homfly, gauss, clwrithe,
// signature.
void register_crossing_commands();
