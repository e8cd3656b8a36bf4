// Entity objects: the vertex list and drawing primitives behind scenery objects, read from ".eobj"
// text, made from the knot, written back, drawn in immediate mode with cached GL state, tested as
// obstacle boxes and rasterised into the lattice.
#pragma once
#include <cstdint>
#include <cstdio>
#include <istream>
#include <ostream>

#include "core/vec.h"

struct EntityRecord {
    int primitive = 0;     // GL mode: 0 points, 2 line loop, 3 line strip, 9 polygon
    double colour[3] = {1, 1, 1};
    double alpha = 1.0;
    uint32_t flags = 0;    // 1 filled (lit), 2 fancy normals, 4 blended, 8 own alpha, 64 shared texture
    double point_size = 1.0, line_width = 1.0;
    int index_count = 0;
    int* indices = nullptr;
    EntityRecord* next = nullptr;
    Vec3 face_normal = {0, 0, 0};
    double plane[4] = {0, 0, 0, 0};
    int* normal_indices = nullptr;
    unsigned texture = 0;
};

enum : uint32_t {
    ENTITY_FILLED = 1,
    ENTITY_FANCY = 2,
    ENTITY_BLENDED = 4,
    ENTITY_OWN_ALPHA = 8,
    ENTITY_SHARED_TEXTURE = 64,
};
enum : uint32_t {
    EOBJ_OUTLINES = 1,
    EOBJ_TRANSPARENT = 2,
    EOBJ_BLENDED = 4,
    EOBJ_OBSTACLE = 8,
};

struct eOBJ {
    eOBJ* next = nullptr;
    EntityRecord* first_entity = nullptr;
    EntityRecord* last_entity = nullptr;
    Vec3* vertices = nullptr;
    int vertex_count = 0;
    uint32_t flags = 0;
    int reference_count = 0;
    Vec3 box_min = {0, 0, 0}, box_max = {0, 0, 0};
    char* name = nullptr;
};
typedef eOBJ* eOBJptr;

// The settings the scenery command changes.
extern double eobj_vertex_scale;   // vscale, 1.0
extern int eobj_fancy_normal_order; // ofn, off: F pairs are (vertex, normal)
extern int eobj_new_method;         // eobjmeth, off: the old method
extern int eobj_material;           // eobjmat, 3
extern int eobj_name_counter;       // the number of the next unnamed object, from 1

constexpr int kMaxEobjVertices = 10000000;
constexpr int kMaxTextureName = 221;

// A new object (reference count 0) or null after a message. The alpha factor decides whether
// entities after an "a" line keep their own alpha.
eOBJptr read_entity_file(std::istream& in, uint32_t flags, double alpha_factor);
eOBJptr read_entity_file(FILE* stream, uint32_t flags, double alpha_factor);
eOBJptr eobj_from_knot(int mode, uint32_t flags);
void write_eobj(std::ostream& out, const eOBJ* object, int mode, int offset);
void release_eobj(eOBJptr object);
void set_eobj_alpha(eOBJptr object, double alpha);
void set_eobj_colour(eOBJptr object, const double colour[3], int lo, int hi);
int point_inside_eobj_box(const eOBJ* object, const Vec3& point);

void draw_eobj(eOBJptr object);
void draw_box(const Vec3& centre, const Vec3& size, const double colour[3]);
void rasterise_eobj(const eOBJ* object, int value, unsigned char* sites, int n, const IVec3& offset);

// The GL calls of the entity drawing, through a table so a test can count them (the screen
// versions by default).
struct EobjGl {
    void (*enable)(unsigned cap);
    void (*disable)(unsigned cap);
    void (*colour4)(double r, double g, double b, double a);
    void (*point_size)(float size);
    void (*line_width)(float width);
    void (*normal)(double x, double y, double z);
    void (*begin)(unsigned mode);
    void (*end)();
    void (*vertex)(double x, double y, double z);
    void (*tex_coord)(double s, double t);
    void (*bind_texture)(unsigned target, unsigned texture);
    void (*push_attributes)(unsigned mask);
    void (*pop_attributes)();
    void (*colour_material)(unsigned face, unsigned mode);
    void (*material)(int slot);
    // A texture from RGBA pixels (0 without graphics) and its deletion.
    unsigned (*make_texture)(const unsigned char* rgba, int width, int height);
    void (*delete_texture)(unsigned texture);
};
extern EobjGl eobj_gl;
