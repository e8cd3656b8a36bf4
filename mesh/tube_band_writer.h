// A writer's way to take a smooth tube's faces a whole band at a time from the screen's draw of
// the cached rings, instead of one hook call per face.
#pragma once
#include "core/vec.h"

// When set, each band between two consecutive rings goes here in place of its n faces through the
// face callbacks. Face i of the band has the corners prev[u], prev[(u + 1) % n], cur[(i + 1) % n],
// cur[i] with u = (i + offset) % n: the corners and order the face-by-face emitter gives. Null
// outside a writer's drawing; the point-by-point emitter (panics allowed) never calls it.
inline void (*tube_band_writer)(const Vec3* prev, const Vec3* cur, int n, int offset) = nullptr;
