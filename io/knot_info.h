// The file module's reports on the current knot and its components (info, cominf, coords, ca,
// getnews), the table-name label of pictures, and the services they ask of the layers above.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "core/command.h"

struct Vec3;

// What the information commands ask of higher layers; installed at start-up. An empty slot
// leaves the item as zeros (v, h) or reports that the service is missing.
struct KnotInfoServices {
    // Window x, y and depth of a world point through the view's projection.
    void (*world_to_window)(const double world[3], double window[3]) = nullptr;
    // Hue in degrees (-1 when undefined), saturation and value of an rgb colour.
    void (*rgb_to_hsv)(double* h, double* s, double* v, double r, double g, double b) = nullptr;
    // With HVA, the graph's vertex listing, to the console or (with a name) to that file.
    void (*dump_graph)(const char* name, int count) = nullptr;
    // A PostScript picture of the view into the named file; 1 when written.
    int (*write_postscript)(const char* name) = nullptr;
};
extern KnotInfoServices knot_info_services;

// The table-name label of PostScript pictures.
struct TableNameLabel {
    int nmnum = 0, nmsb = 0, nmsp = 0;
    bool shown = false;
};
extern TableNameLabel table_name_label;
// count 0 hides the label; 2: nmnum a, nmsb b, nmsp 0; 3: nmnum a, nmsp b, nmsb c; else hidden
// with a message.
void set_table_name(int a, int b, int c, int count);
// Forgets the table identity of the knot: numbers 0, label hidden (every load does this).
void clear_table_name();
// The file name letter of the next nload picture ('a' at start).
extern char picture_letter;

// The knot summary: the short form (mode a prefix of "short") or the long one, each line of the
// long one led by prefix; to stream, or the console when stream is null. The centre's x and y,
// R and the whole centre are handed back through the pointers that are not null. known, when
// given, holds the knot's extents found already (knot_extents() of the knot as it is).
struct KnotExtents;
void knot_summary(const char* mode, FILE* stream, const char* prefix, double* centre_x = nullptr,
                  double* centre_y = nullptr, double* radius = nullptr, Vec3* centre = nullptr,
                  const KnotExtents* known = nullptr);
// The summary and a line per component (box, centre, its window position, colour, radius) into
// a file; false with a message when the name is refused or the file cannot be written.
bool write_component_info_file(const char* name);
// Corners of the whole knot: 1 at the first bead of each open component and at each bead whose
// two edges are not parallel (|cross product| >= 1e-5), 0 elsewhere.
std::vector<char> mark_corners();
// Beads of component k that turn by a right angle (interior angle 89.9 to 90.1 degrees).
int right_angle_count(int k);
// Shortest and longest run of parallel edges that starts at a corner of component k, and the
// beads where they start: 1022 0 0 0 for fewer than four beads.
struct EdgeRuns {
    int shortest = 1022, longest = 0, shortest_bead = 0, longest_bead = 1022;
};
EdgeRuns component_edge_runs(int k, const std::vector<char>& corners);
// Angle in radians between the unit directions to and from bead i (0 for a zero edge).
double bend_at_bead(int i);
// Writes a text to an open file; false on a write error.
bool write_text_to_file(FILE* stream, const char* text);

// The canonical NEWSUD code of a one-component lattice knot: the least text in byte order over
// the 24 turns of the cube, both directions and every starting bead; empty when the knot's
// steps are not unit lattice steps. With all_out, every candidate text too (unsorted).
std::string canonical_newsud_text(std::vector<std::string>* all_out = nullptr);

void register_file_commands();

// Handlers of the module's commands, registered by register_file_commands.
int info_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
int cominf_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
int coords_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
int ca_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
int getnews_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
