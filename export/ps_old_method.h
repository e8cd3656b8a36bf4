// The older PostScript method: fragments as text lines of a scratch file, ordered in the program
// by their leading number, then read back into the data lines.
#pragma once
#include <cstdio>
#include <string>

// Marker lines of the older method, in the family's line form; each returns the lines written.
// The four spin-plane points (only while the spin special is shown), the crossings of the view,
// and one line per bead of a cluster.
int write_spin_plane_lines(FILE* stream);
int write_crossing_lines(FILE* stream);
int write_cluster_lines(FILE* stream);

// The older method's whole psout (the fragment dispatcher chooses it).
int write_old_postscript(std::string& name, const char* method, const char* caption, double number, int argc);
