// The tube mesher as the knot draw drives it: the callbacks through which it emits geometry, and
// the meshing of one component (hidden components are skipped by the mesher).
#pragma once

struct TubeCallbacks {
    void (*component_start)(int component);
    void (*begin_quads)();
    void (*begin_polygon)();
    void (*begin_triangles)();
    void (*end)();
    void (*vertex)(const double p[3]);
    void (*normal)(const double n[3]);
};

extern TubeCallbacks tube_callbacks;
void mesh_component(int component);
