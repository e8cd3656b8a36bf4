// Per-bead colours, opacities and radii of beads and cylinders (the cbc command), their drawing,
// and the CBC1 section of the native knot file that carries them.
#pragma once
#include <cstdio>
#include <vector>

struct BeadColourRecord {
    double bead_colour[3] = {1, 1, 1};
    double cyl_colour[3] = {1, 1, 1};
    double bead_alpha = 1, cyl_alpha = 1;
    double bead_radius = 0.18, cyl_radius = 0.1;
    // The file form: cylinder R G B A, bead R G B A, bead radius, cylinder radius, reserved.
    unsigned char bytes[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};
enum BeadColourByte { CBC_CYL_R = 0, CBC_BEAD_R = 4, CBC_BEAD_RADIUS = 8, CBC_CYL_RADIUS = 9, CBC_RESERVED = 10 };

extern std::vector<BeadColourRecord> bead_colour_records;
extern float maxRadius;

// Appends default records until there is one per bead slot; never shrinks or resets.
void cbcAlloc();
// The bead range of a cbc option: 1 with first..last, or 0 after a message. count is the number of
// arguments; word3/word4 with their argument types.
int getminmax(int count, const char* word3, unsigned char type3, int int3, const char* word4, unsigned char type4,
              int int4, int* first, int* last);
int handle_CBC1_section(FILE* stream);
int save_CBC1_section(FILE* stream);

void register_bead_colour_commands();
