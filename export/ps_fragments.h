// The PostScript picture as flat fragments in page coordinates: the projection of the view, the
// two drawing passes, the depth markers and crossing markers, the sort, and the psout command.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/vec.h"

// Component values of the markers that travel through the sort with the fragments.
enum { kPsDepthMarker = -1, kPsCrossingMarker = -2, kPsSpinPlaneMarker = -3, kPsClusterMarker = -4 };

struct PsFragment {
    double key;         // ascending key = back to front
    double points[8];   // page x, y of corners 0..3; string: previous bead, bead, next bead; markers: data
    double shades[4];   // 0..1 per corner
    float angle;        // position along the component in degrees (psmode 11)
    int patch_index;    // par-Npoly when the patch was drawn
    int kind;
    int component;      // component index, or a marker value
};

struct PsProjection {
    Vec3 X{1, 0, 0}, Y{0, 1, 0}, D{0, 0, 1};  // screen right, up, towards the viewer
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, xr = 0, yr = 0, range_max = 0;
    double s = 1, xs = 0, ys = 0, xt = 0, yt = 0;  // page = s (view - source centre) + target centre
    std::vector<PsFragment> store;
    size_t capacity = 0;
    size_t count = 0;
    bool collecting = false;
    bool storing = false;  // pass 2 writes into the store
    long patch_counter = 0;
    long comparisons = 0;
    float current_angle = 0;
    int string_kind = 0;     // 1 four-point curves, 2 three-point curves
    double llx = 0, lly = 0, urx = 0, ury = 0;
    int quiet = 0;           // the PDF route asks for no final message
    FILE* scratch = nullptr; // the older method: collected fragments become lines of this file
    bool string_family = false;
};
extern PsProjection ps_projection;

// Page x and y of a point: s (X.P - xs) + xt, s (Y.P - ys) + yt.
void ps_page_point(const Vec3& p, double* x, double* y);
// A point of the knot in view units (X.P, Y.P), as toPS takes it.
void ps_view_point(const Vec3& p, double* x, double* y);

// The whole output: the file name (default "psout", the extension added), the method word (a
// prefix of "broken" takes the old method), the caption of the shaded modes, the number of the
// method word and the argument count. Returns 1 when the document was written.
int write_postscript(std::string& name, const char* method, const char* caption, double number, int argc);

// End-of-patch hooks of the drawing methods "postscript" and "broken-postscript".
void ps_emit_patch_fragment();
void broken_ps_emit_patch_fragment();

// The string family: one fragment per visited bead; without storing only widens the extent.
// Returns the number of beads visited.
int collect_string_fragments();
// 21 depth markers (key 400 + 400 j, j = -10..10); returns 21.
int add_depth_markers(bool store);
// Crossings of the projection onto X, Y; with store, one marker each. Returns the number found.
int add_crossing_markers(bool store);

// The sort's order: a strict less-than on the keys (equal keys keep their drawing order).
bool fragment_key_less(const PsFragment& a, const PsFragment& b);

int psout_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
void register_postscript_commands();

// Hand-overs to the other PostScript methods (bead and cylinder drawings; the older file-based
// method for broken surfaces, spun surfaces, spin planes and clusters).
int write_bead_cylinder_postscript(std::string& name, int argc, double number);
int write_old_postscript(std::string& name, const char* method, const char* caption, double number, int argc);

// The tangle holders' discs drawn on the page: radius and centre in knot coordinates. The tangle
// tool fills the hook; while it is empty there are no holders.
struct PsHolderDisc {
    double radius, x, y;
};
extern std::vector<PsHolderDisc> (*ps_holder_discs_hook)();
std::vector<PsHolderDisc> ps_holder_discs();
