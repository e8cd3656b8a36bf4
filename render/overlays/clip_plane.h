// The user clip plane: a point and a unit normal in knot coordinates, the frame that draws its
// grid, the equation loaded into GL clip plane 0 under the view, and the special element.
#pragma once
#include "core/vec.h"
#include "render/overlays/scene_extras.h"

extern Vec3 clip_point;        // (0, 0, 0) at start
extern Vec3 clip_normal;       // (0, 0, 1) at start
extern Matrix4 clip_frame;     // columns v, u, n: the plane's own axes, no translation
extern int clip_hover;         // the pointer lies within one scene unit of clip_point
extern int clip_drag;          // 0 none, 1 rotate, 2 move

// The plane equation (n, -n.p) in knot coordinates; a zero normal gives (0, 0, 0, 0).
void clip_plane_equation(double out[4]);
// Gives GL the plane under the modelview in force and enables clip plane 0: the frame calls it
// right after its view transformation, so the plane stays fixed in knot coordinates whatever
// changed the view (commands, flights and timed turns as well as the mouse).
void load_clip_plane_in_scene();
void compute_clip_plane_matrix();
// The special element clipplane: the grid in the plane and, unless dragging, the handle sphere.
void draw_clip_plane();
