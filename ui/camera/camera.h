// The camera of the view window: the look-at, the perspective or orthographic projection, the
// cached matrices and the mapping between world points and window coordinates.
#pragma once
#include "core/vec.h"

extern Matrix4 base_view_matrix;    // the modelview right after the last look-at: the camera alone
extern Matrix4 cached_modelview, cached_projection;
extern int cached_viewport[4];      // x, y, width, height
// 0 the cached matrices are valid; 1 rebuild the modelview from the camera state; 2 take the GL
// modelview as it stands. Every change of camera, projection, pan, rotation or scale sets 1.
extern int matrices_stale;
extern int projection_kind;         // 1 orthographic, 2 perspective
extern double perspective_settings[3];  // the last angle, near and far given to set_perspective
extern double near_plane, far_plane;
extern double viewport_rotation;    // degrees about the viewing axis
extern int frustum_kind;            // 0 perspective, 1 orthographic, 2 stereo frustum
extern double ortho_extent[3];
extern double frustum_planes[6];
// Camera page state.
extern int fov_distance_coupling;   // 1 uncoupled, 2 coupled
extern double saved_fov, saved_distance;

constexpr double kFovSliderMin = 5.0, kFovSliderMax = 75.0;
constexpr double kDistanceSliderMin = 7.0, kDistanceSliderMax = 102.2;

void update_projection_matrices();
// Window x, y (pixels, origin bottom left) and depth (0 near plane, 1 far plane) of a world point.
// Each mapping answers false when there is no such point: no view window, a view that cannot be
// inverted, a point in the eye's plane, or a result that is not finite.
bool world_to_screen(Vec3* window, const Vec3* world);
bool screen_to_world(Vec3* world, const Vec3* window);
// The same on plain arrays of three doubles.
bool world_to_screen(const double world[3], double window[3]);
bool screen_to_world(double x, double y, double z, double world[3]);
// Unprojects with the camera alone (no pan, rotation or scale).
bool unproject_camera(Vec3* point, const Vec3* window);

// use_given 0: the eye is (0, 0, v-dist) looking at the origin.
void set_look_at(int use_given, const Vec3* eye, const Vec3* centre);
// count and the words come from a command line (words 1 to 3), or are 0 and null internally.
void set_perspective(int remember, double angle, double near_value, double far_value, int count, const char* w1,
                     const char* w2, const char* w3);
// The reshape of the view window re-applies the current projection with its stored values.
void reset_ortho_persp();
// The short form some callers use: nine zeros load the default camera (as set_look_at(0, ...)),
// anything else the look-at from eye to centre with that up vector.
void set_look_at(double ex, double ey, double ez, double cx, double cy, double cz, double ux, double uy, double uz);

// The projection's numbers without GL, shared with the tests.
// Half-extents of the orthographic box for a window of w x h pixels.
void ortho_half_extents(double out[3], double x, double y, double z, int count, int w, int h);

void set_viewing_transform_fovy();
void set_viewing_transform_distance();

void register_camera_commands();
