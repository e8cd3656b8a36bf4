// The camera: projection, look-at and the mapping between window and world coordinates.
#pragma once

extern int matrices_stale;       // the cached GL matrices must be read again
extern double camera_fov;        // degrees
extern double camera_distance;   // eye distance from the origin

// Re-applies the current projection (perspective or orthographic) to the view window.
void reset_ortho_persp();
void set_perspective(double fov, double near_plane, double far_plane);
void set_look_at(double ex, double ey, double ez, double cx, double cy, double cz, double ux, double uy, double uz);
// Window coordinates (pixels, y up) to a world point, from the cached matrices.
void screen_to_world(double sx, double sy, double sz, double world[3]);
void world_to_screen(const double world[3], double screen[3]);
