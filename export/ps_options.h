// The settings every PostScript and EPS page is written with (page size, square box, outlines,
// background, tangle holders, shading pattern) and the psoption and pspattern commands that set
// them. The writers only read this state.
#pragma once
#include <string>
#include <vector>

#include "core/command.h"
#include "core/vec.h"

struct PsPageSize {
    std::string name, width_text, height_text;  // as written in the table file
    double width = 0, height = 0;               // PostScript points
};

// Draw flags: 1 knot, 2 fill, 4 even-odd fill, 8 centre disc, 16 bounding box. A colour whose red
// is negative is not drawn.
struct PsFancySettings {
    int draw_flags = 1;
    double fill[3] = {1, 0, 0}, eofill[3] = {0, 1, 0}, disc[3] = {0, 0, 0};
    double box_fill[3] = {-1, 0, 0}, box_outline[3] = {0, 0, 0};
    double disc_multiplier = 1.02, disc_addend = 1.02;
    double box_line_width = 2.0;
};

// Type 0 off, 2 paths (all paths' points one after another), 3 circle. Colours and widths per path
// belong to the frame record only.
struct PsOutlineRecord {
    int type = 0;
    double radius = 0;
    Vec3 centre{0, 0, 0};
    int path_count = 0;
    std::vector<Vec3> points;
    std::vector<int> path_points;
    std::vector<Vec3> colours;
    std::vector<double> widths;
};
enum { kPsClip = 0, kPsFrame = 1, kPsEoClip = 2 };

// Holder j takes entry j modulo each list's length. A fill colour with red above 1.1 means no fill.
struct PsHolderStyle {
    bool output = false, fill = false;
    std::vector<double> widths, dashes, scales;
    std::vector<Vec3> colours, fills;
};

struct PsShadePattern {
    int rows = -1, columns = -1;
    std::vector<int> cells;  // rows x columns, by rows
};

struct PsOptions {
    int bbox_mode = 0;                     // 0 square, 1 full page, 2 smallest
    std::string number_format = "%.2f %.2f ";  // one coordinate pair
    std::string font = "/Helvetica";
    std::string extension = ".eps";
    char* arrows = nullptr;                // stored and listed only
    std::string xxx = "c fc bd";           // stored and listed only
    std::string texture = "psout.pgm";     // the PGM of psmode 30
    char* phantom = nullptr;               // "xmin ymin xmax ymax" replacing the knot's extent
    int name_flag = 0;                     // the knot's name goes under the picture
    std::string patch_name = "Patch";
    std::string page_name = "letter";
    double page_width = 612, page_height = 792;
    int square_bbox[4] = {36, 126, 576, 666};
    std::vector<PsPageSize> page_sizes;
    PsFancySettings fancy;
    PsOutlineRecord outlines[3];
    PsHolderStyle holders;
    PsShadePattern pattern;
};
extern PsOptions ps_options;

// A length with an optional unit (mm, in, cm, ft; case ignored) in points; 0 after a report.
double parse_ps_dimension(const char* text);
// Sets the page size and the square box (36 points from the shorter side, centred); a zero side
// is refused with a report.
void set_ps_page_size(double width, double height);
// The number format as the data writers use it, taken once per file on the command's thread:
// the plain forms ("%f", "%.2f" ...) go through the fast fixed formatter, any other through printf.
struct PsPairFormat {
    std::string format;  // the pair's printf format
    int decimals = -1;   // of the plain "%.Nf" form (N 0..9), else -1
};
PsPairFormat ps_pair_format();
// Room one pair needs at out: two numbers of the widest format of 8 characters (%.99f).
constexpr int kPsPairRoom = 768;
// One coordinate pair's bytes in the number format at out; returns their length. Safe on any thread.
int put_ps_pair(const PsPairFormat& format, char* out, double x, double y);
// A printf format of one floating conversion and nothing else that printf would read.
bool is_single_number_format(const char* format);

int psoption_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
int pspattern_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
// The pattern command as the writers call it ("pass" resizes quietly to psN x psM).
void run_pspattern(const char* word, int argc);

// Start-up and the reset: the first call reads the page-size table; every call restores the
// PostScript defaults through psoption command lines.
void init_psout_options();
