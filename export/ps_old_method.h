// The older PostScript method: fragments as text lines of a scratch file, ordered in the program
// by their leading number, then read back into the data lines.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct PsFragment;

// One fragment as a scratch line: the patch form (key, four corners, four shades, component; the
// angle for psmode 11, the patch index for psmode 30) and the string form (key, previous bead,
// bead, next bead, two zeros, component).
void write_scratch_patch_line(FILE* stream, const PsFragment& f);
void write_scratch_string_line(FILE* stream, const PsFragment& f);

// Lines ordered as "sort -n" orders them in the C locale: ascending leading number (a line
// without one counts as 0), equal numbers by the whole line byte by byte (sort's last resort; for
// numbers written alike that is the rest of the line); with sort false they keep their order.
void order_scratch_lines(std::vector<std::string>& lines, bool sort);
// A scratch line back as a fragment: the patch form when patch is true, else the string form;
// mode is the psmode the line was written with (the angle of 11, the patch index of 30). False
// for a line of neither form.
bool parse_scratch_line(const std::string& line, bool patch, int mode, PsFragment* f);

// Marker lines of the older method, in the family's line form; each returns the lines written.
// The four spin-plane points (only while the spin special is shown), the crossings of the view,
// and one line per bead of a cluster.
int write_spin_plane_lines(FILE* stream);
int write_crossing_lines(FILE* stream);
int write_cluster_lines(FILE* stream);
