// A writer's way to take a smooth tube's faces a whole band at a time from the screen's draw of
// the cached rings, instead of one hook call per face.
#pragma once
#include "core/vec.h"

// When set, each band between two consecutive rings goes here in place of its n faces through the
// face callbacks. Face i of the band has the corners prev[u], prev[(u + 1) % n], cur[(i + 1) % n],
// cur[i] with u = (i + offset) % n: the corners and order the face-by-face emitter gives. Null
// outside a writer's drawing; the point-by-point emitter (panics allowed) never calls it.
inline void (*tube_band_writer)(const Vec3* prev, const Vec3* cur, int n, int offset) = nullptr;

struct TubeRings;
// When set, a component's cached rings come here whole in place of their bands' faces through the
// face callbacks (the flat caps of open ends still come face by face): the bands ending at rings
// 1 .. ring_count - 1 with offset 0, then the closing band with the seam offset, n = nseg faces
// each, corners and normals in the order above. Returns the faces it took, which par-Npoly counts
// on as if they had been drawn. A writer that takes many faces makes them on several threads.
inline int (*tube_rings_writer)(const TubeRings* rings) = nullptr;
