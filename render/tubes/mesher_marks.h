// The tube mesher's debugging marks in the view, for its mark hooks (mesh/tube_mesh_rings.h).
#pragma once
#include "core/vec.h"

void drawBigPoint(const Vec3& p, int k);
void drawTriad(const Vec3& p, const Vec3& u, const Vec3& w, const Vec3& b);
