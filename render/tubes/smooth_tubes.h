// Smooth tubes: the path emitter that turns path points into rings and joins them with faces sent
// through the draw hooks, the Bezier corners, the closing of closed tubes, the curvature-frame
// variant. The ring storage and cosine/sine tables they share with cylinders, cones and the
// mesher are in mesh/ring_tables.h.
#pragma once
#include "core/vec.h"
#include "mesh/ring_tables.h"

// The face being emitted: four corners and their unit normals, in emission order. Hooks may read
// or change it.
extern Vec3 face_vertices[4];
extern Vec3 face_normals[4];

extern double tube_radius;  // radius of the ring being built
// The path point of the ring last built or emitted (its centre), for the face hooks.
extern Vec3 tube_path_point;
// The component and bead being drawn, and the hue span of the component: 360 for a closed one,
// open_hue_maximum for an open one (set by the knot draw and the emitter, for the face hooks).
extern int drawing_component, drawing_bead;
extern double hue_range;

// The path emitter.
void set_path_start(int flag);
// The current path has built its first ring (a path of coincident points never does).
bool path_has_ring();
void drawStripLegacy(const Vec3* point);
// The ncurve points of one bead's Bezier arc, from the midpoint of the incoming edge towards the
// midpoint of the outgoing one.
void draw_rounded_corner(const Vec3* corner, const Vec3* previous, const Vec3* next);
// Closes a closed component's tube onto its first ring, matching the seam; measures the twist.
void closeup_fast_draw_curved_cylinder();

// Curvature-frame tubes.
void initialize_fancy_drawing(int count);
void frenet_draw_curved_cylinder(const Vec3* corner, const Vec3* previous, const Vec3* next);

// Emits the current face (face_vertices / face_normals) as one quad through the draw hooks and
// counts it in par-Npoly.
void emit_face_through_hooks();

// What opens every component's smooth tube: the running angle HVB = 0 with its step HVC = 2 pi /
// (ncurve beads), the texture steps, the component's own twist when `itw` is set, a new path,
// par-Npoly = 0, and the material by `scmode` (1 material 0; 2 and 4 the component's colour).
void begin_smooth_tube_component(int component);
// Texture repeats around and along the tube per face, for the face hooks.
extern double texture_step_around, texture_step_along;

// The smooth tube of one component over the beads start..end (its open-end sections and caps
// included; close: a closed component's whole range, closed onto its first ring), emitted through
// the hooks from the component's ring arrays. The rings are rebuilt only when the component's beads
// or a tube setting changed since the last draw. Sets drawing_bead per band, par-Npoly, HVB and
// the measured best and test twists.
void draw_smooth_tube_rings(int component, int start, int end, bool close);
// 1: a closed tube drawn through faces that go nowhere (the "nothing" method, as the twist fix
// draws) is followed only to its closing; 0 makes and sends every face all the same.
extern int tube_closing_shortcut;
extern int tube_ring_cache_enabled;  // 0 rebuilds the rings at every draw
extern long tube_ring_builds;        // component tubes built so far (the cache's misses)

// The scene function of display mode 3: each component in its own style letters (render/tube_styles).
void draw_knot_by_component();
