// Marker shapes drawn straight into GL: five regular solids and a geodesic sphere, each solid
// (flat-shaded polygons) and wire, inscribed in the unit sphere, plus the GLUT sphere and cone.
// All of them draw only with graphics.
#pragma once
#include "core/vec.h"

enum GlyphShape { GLYPH_TETRAHEDRON, GLYPH_CUBE, GLYPH_OCTAHEDRON, GLYPH_DODECAHEDRON, GLYPH_ICOSAHEDRON,
                  GLYPH_GEODESIC, GLYPH_SHAPES };

// A shape's tables: vertices (all of length 1), faces as vertex indices (face k has face_size
// corners from faces[k * face_size], counter-clockwise seen from outside) and outward unit normals.
struct GlyphTable {
    const Vec3* vertices;
    int vertex_count;
    const int* faces;
    int face_count;
    int face_size;
    const Vec3* normals;
};
const GlyphTable& glyph_table(GlyphShape shape);

void solidTetrahedron();
void draw_solid_cube();
void draw_solid_octahedron();
void draw_solid_dodecahedron();
void solidIcosahedron();

void wireOctahedron();
void wireDodecahedron();
void wireIcosahedron();
void draw_wire_cube(double size);
// Tetrahedron for kind 0, icosahedron otherwise, at the position and scaled by size.
void wireHandle(const Vec3* position, int kind, double size);

void solidSphere(double radius, int slices, int stacks);
void solidCone(double base, double height, int slices, int stacks);

// All shapes side by side along x, wire over solid (the drawing-mode bit 256).
void draw_glyph_test_row();
