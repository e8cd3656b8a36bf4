// The STL facets of the knot's smooth tubes, meshed straight from the tube geometry (mesh/) and
// written as they are made: no drawing, no GL. A tube whose frames the twist fix kept is cut into
// pieces made each from its index alone; any other a window of rings at a time. Memory for the
// frames or a window of rings and the pieces on their way, not for the file.
#pragma once
#include <cstdint>

#include "core/vec.h"

class MeshText;

enum { kStlAscii = 1, kStlBinary = 2, kStlColour = 4 };
enum { kStlClockwise = 1, kStlCounterClockwise = 2 };

struct StlFacets {
    int flavour = kStlAscii;
    int ordering = kStlCounterClockwise;
    double scale = 1.0;
    Vec3 origin{0, 0, 0};  // a vertex is scale (p - origin)
    // What was written: facets, and the extent of their shifted and scaled corners.
    long long written = 0;
    Vec3 lo{1e8, 1e8, 1e8}, hi{-1e8, -1e8, -1e8};
};

// The colour attribute of a component's facets: bit 15 set, then 5 bits each of red, green, blue.
uint16_t stl_colour_attribute(int component);
// One facet of corners already shifted and scaled: normal unit((b - a) x (c - a)); counter-clockwise
// writes a b c, clockwise a c b, with the same normal. The caller takes the corners into the extent.
void write_stl_facet(MeshText& out, StlFacets& f, const Vec3& a, const Vec3& b, const Vec3& c, uint16_t attribute);
// What the view's drawing sets before component i's smooth tube (its own resolution when that is
// in force, its radius with multi-valued cylinders, HVC and HVB, its twist with itw, par-Npoly 0),
// and the beads its path runs over. The run's resolution is set before the first component.
void begin_component_tube(int i, int* start, int* end);
// What the view's drawing leaves after a component's tube: the twist its closing measured (when it
// measured one) and the last HVB.
void end_component_tube(bool twist_measured, double best_twist, double test_twist, double final_hvb);
// The tubes of the visible components as the view draws them in smooth-tube mode (each component's
// own radius and resolution when those are in force, its twist with itw), two facets per face. Sets
// the parameters the drawing sets (nsegments and ncurve, HVB and HVC, the twist, par-Npoly, the
// measured best and test twists).
void write_stl_tubes(MeshText& out, StlFacets& f);

namespace stl_detail {
// The binary records of faces first .. first + count - 1 of a band of n faces at q (100 bytes a
// face; see write_stl_tubes; first + count at most n) from its
// rings' points ps, cs (shifted and scaled) and their singles fp, fc, one facet after another; and
// the same made with the points in vector registers where the processor has AVX2 (null where
// this build or processor has none), the same bytes: the two ways the writer chooses between.
void binary_band_one_by_one(unsigned char* q, const Vec3* ps, const Vec3* cs, const float* fp, const float* fc, int n,
                            int offset, int first, int count, bool clockwise, uint16_t attribute);
using BinaryBandWay = void (*)(unsigned char* q, const Vec3* ps, const Vec3* cs, const float* fp, const float* fc,
                               int n, int offset, int first, int count, bool clockwise, uint16_t attribute);
BinaryBandWay vector_binary_band();
}  // namespace stl_detail
