// The tube mesher: one component's smooth tube as rings of quads handed to a set of callbacks (the
// screen functions, or a mesh writer's capturing functions), without any GL.
#pragma once
#include "core/vec.h"
#include "mesh/tube_frames.h"

struct TubeCallbacks {
    // Before the first quad: the ring size, the sections per bead and the twist the mesh uses.
    void (*component_start)(int component, int nseg, int ncur, double twist);
    void (*begin_quads)();
    void (*begin_polygon)();
    void (*begin_triangles)();
    void (*end)();
    void (*vertex)(const double p[3]);
    void (*normal)(const double n[3]);
};

// Called once per meshed component, after the start callback and before the first quad, with the
// ring that precedes the first quad (nseg points) and the cap triangulation of the start cap as ring
// positions, three per triangle (count entries; none for the plain polygon caps the mesher makes
// and for closed components, which have no cap).
typedef void (*TubeCapCallback)(const int* triangles, int count, const Vec3* first_ring, int nseg);

// When set, each band of quads goes here whole (rings a and b, n points each; its quads are a j,
// a j+1, b j+1, b j for j = 0 .. n-1) in place of the per-quad callbacks: a writer that only keeps
// the rings then pays nothing per corner. Caps still go through the callbacks.
typedef void (*TubeBandCallback)(const Vec3* a, const Vec3* b, int n);


// When set, mesh_component builds the rings a window at a time (mesh/tube_frames.h) and calls done
// after each window's bands and after the closing band: the rings the band callback was given are
// valid only until then. The callbacks see the same calls in the same
// order.
void set_tube_window_done(void (*done)());  // null: the whole tube at once
// With windows: the windows' callbacks (from the component start to done) run on a thread of
// their own while the next window is framed, one window at a time and in order, the last on the
// caller's thread before mesh_component returns; go_on is asked on the caller's thread between
// windows, and once it says no the rest of the tube is not meshed. Null: all on the caller's
// thread.
void set_tube_window_overlap(bool (*go_on)());

extern TubeCallbacks tube_callbacks;
void set_tube_callbacks(const TubeCallbacks& callbacks);
void set_tube_cap_callback(TubeCapCallback callback);    // null removes it
void set_tube_band_callback(TubeBandCallback callback);  // null removes it

// Meshes component c: nothing at all (no callback) for a hidden component or one that gives no
// ring. The ring size is the component's nseg (nsegments when below 3) and the sections per bead
// its ncur (ncurve when below 1), rounded up to even. Each quad is begin_quads, then normal and
// vertex of previous ring j, previous ring j + 1, current ring j + 1, current ring j, then end. A
// closed component's last ring repeats the first ring's exact points (turned by the seam offset),
// so the mesh closes without a gap; an open one gets flat polygon caps through begin_polygon.
void mesh_component(int component);
// What mesh_component meshes component c with: its settings (the ring size, sections per bead
// and twist as above; the angle tables are the mesher's own, kept until its next component), the
// beads its path runs over and the arc step per ring. False for a component it meshes nothing of.
// The closing band's face j joins last-ring point j to first-ring point j - seam (mod n): the
// writers that make that band themselves take the same point.
inline int closing_band_point(int j, int seam, int n) { return ((j - seam) % n + n) % n; }

struct TubeMeshSettings {
    TubeSettings settings;
    int start = 0, end = 0;
    double hvc = 0;
};
bool tube_mesh_settings(int component, TubeMeshSettings* out);
