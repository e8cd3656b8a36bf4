// The ring mesher of one component: a named or regular cross-section carried along the smooth
// centre line with a transported frame, twist and radius modulation, handed to the TubeCallbacks.
#pragma once
#include "core/vec.h"
#include "mesh/tube_mesher.h"

// What one drawTube call did (the mesher's debugging counters).
struct TubeMeshStats {
    int points = 0;  // centre points taken
    int rings = 0;   // rings built
    int ncur = 0, n = 0;
    double min_step = 1e9, max_step = -1e9;
};
extern TubeMeshStats tube_mesh_stats;

// The cap capture of a mesh writer: only the start cap of an open component goes to it (a copy of the
// cross-section's triangle list and the cap ring of n points); the end cap is then not emitted.
void drawTubeSetFirstRingCallback(TubeCapCallback cap);
void drawTube(int component);
// The debugging marks of verbose above 2 (a numbered point per centre point, a frame triad per
// ring), drawn by whoever fills them; empty, the mesher marks nothing.
struct TubeMeshMarks {
    void (*point)(const Vec3& p, int k) = nullptr;
    void (*triad)(const Vec3& p, const Vec3& u, const Vec3& w, const Vec3& b) = nullptr;
};
void set_tube_mesh_marks(const TubeMeshMarks& marks);
