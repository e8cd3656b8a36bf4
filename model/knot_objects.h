// The object-knot workbench: the program-wide test knot and medial axis with the copy, iquery
// and ijoin commands, the medial-axis tracer and the component builder (the objects are drawn in a
// layer above).
#pragma once
#include <vector>

#include "core/vec.h"
#include "model/knot.h"

// ---- The workbench (knot_objects.cpp) ----
extern Knot test_knot;
// Runs the operation named by the word's first character on test_knot and medial_axis.
void run_knot_copy_operations(const char* word);
void register_knot_object_commands();

// ---- The medial-axis tracer (medial_axis.cpp) ----
// The tracer grows a path inside a planar closed boundary in steps of 0.2, each to the point of
// the circle about its end farthest from both the boundary and the path itself.
extern Filament medial_axis;
extern unsigned char axis_verbose;
void reset_medial_axis();
int choose_axis_step(const Filament& boundary, Vec3& best, const Vec3& end, const Vec3& previous, bool has_direction,
                     bool check_angle);
int grow_medial_axis(const Filament& boundary, bool at_end, bool check_angle);
void seed_medial_axis(const Filament& boundary);
void grow_medial_axis_fully(const Filament& boundary);
void print_axis_distances();
void trace_medial_axes(); // one axis for each filament of test_knot, in their place
char* axis_text(); // the tracer's 2222-byte message buffer (made on first use)

// ---- Building knots from outside (knot_builders.cpp) ----
// Modes: 1 begins a new component (after the current knot's), any value without bit 4 adds the
// point, bit 4 finishes (bit 8 also closes the component) and writes the knot back.
enum BuildMode { BUILD_BEGIN = 1, BUILD_POINT = 2, BUILD_FINISH = 4, BUILD_CLOSE = 8 };
void build_component(const Vec3& point, int mode);
extern Knot builder_knot;
void clearKnot();
void add_filament_to_api_knot(const std::vector<Vec3>& points, int close);
void copy_api_knot_to_arena();

// ---- Point utilities of the object module ----
inline Vec3 point_from_floats(float x, float y, float z) { return Vec3{x, y, z}; }
inline Vec3* point_copy(Vec3* out, const Vec3* v) { return copy_vector(out, v); }
inline Vec3* point_init_zero(Vec3* out) { return zero_vector(out); }
inline Vec3* point_set(Vec3* out, double x, double y, double z) { return set_vector(out, x, y, z); }
// The mean x of the edge's two points lies strictly between -1 and 1.
inline bool edge_centre_in_slab(const Edge& e) {
    double x = (e.a.point.x + e.b.point.x) / 2;
    return x > -1 && x < 1;
}
// The point's distance from the z axis is below 5.
inline bool point_within_cylinder(const Vec3& p) { return p.x * p.x + p.y * p.y < 25.0; }
inline bool edge_within_cylinder(const Edge& e) { return point_within_cylinder(e.a.point) && point_within_cylinder(e.b.point); }
template <typename T>
inline T pass_through(T value) {
    return value;
}
