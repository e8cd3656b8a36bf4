// The glyph library: constant tables of the regular solids inscribed in the unit sphere, emitted
// vertex by vertex at every call with one flat normal per face. The tetrahedron, cube and
// octahedron are given as six-digit decimals; the icosahedron, its dual dodecahedron and the
// geodesic sphere are built once from the icosahedron's two rings.
#include "render/overlays/glyphs.h"

#include <GL/freeglut.h>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/runtime.h"

namespace {

// Draws a handful of convex marker solids from tables of vertices, face indices and face normals,
// through one pair of routines. The constant tables serve the first three shapes, while the other
// three are computed when glyph_table is first called and then kept for the rest of the run.
// draw_solid walks a table and sends one polygon per face, and draw_wire runs the same walk with
// GL switched to line mode. The public functions around them pick a shape or set a transform
// first. Spheres and cones go to GLUT and have no table here.
const Vec3 kTetraVertices[4] = {
    {0, 0, -1}, {0, 0.942809, 0.333333}, {0.816497, -0.471405, 0.333333}, {-0.816497, -0.471405, 0.333333}};
// Face k omits one vertex, and kTetraNormals[k] is that vertex negated: face 0 uses 0, 1, 2, so
// its normal is minus vertex 3. Faces and normals must be reordered together.
const int kTetraFaces[12] = {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2};
const Vec3 kTetraNormals[4] = {
    {0.816497, 0.471405, -0.333333}, {0, -0.942809, -0.333333}, {-0.816497, 0.471405, -0.333333}, {0, 0, 1}};

// One over the square root of three, so a corner (c3, c3, c3) has length 1 to about six decimals.
// The octahedron's normals use the same number.
constexpr double c3 = 0.57735;
const Vec3 kCubeVertices[8] = {{-c3, -c3, -c3}, {c3, -c3, -c3}, {c3, c3, -c3}, {-c3, c3, -c3},
                               {-c3, -c3, c3},  {c3, -c3, c3},  {c3, c3, c3},  {-c3, c3, c3}};
// Four corners per face, in the order of kCubeNormals: the first face, 0 3 2 1, lies at z = -c3
// and takes the normal (0, 0, -1).
const int kCubeFaces[24] = {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 3, 7, 6, 2, 0, 4, 7, 3, 1, 2, 6, 5};
const Vec3 kCubeNormals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};

const Vec3 kOctaVertices[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
// Each face joins one vertex from each axis, and its normal carries the same signs: face 5 is 1,
// 2, 5, that is -x, +y, -z, with the normal (-c3, c3, -c3).
const int kOctaFaces[24] = {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5};
const Vec3 kOctaNormals[8] = {{c3, c3, c3},   {-c3, c3, c3},  {-c3, -c3, c3},  {c3, -c3, c3},
                              {c3, c3, -c3}, {-c3, c3, -c3}, {-c3, -c3, -c3}, {c3, -c3, -c3}};

// The result starts as a copy of v, so it holds a defined value even if normalize_vector should
// store nothing.
Vec3 unit(const Vec3& v) {
    Vec3 u = v;
    normalize_vector(&u, &v);
    return u;
}

// The cross product of b - a and c - a points to the side from which a, b, c run
// counter-clockwise; exchanging two corners flips it. add_triangle relies on this.
Vec3 face_normal(const Vec3& a, const Vec3& b, const Vec3& c) {
    Vec3 ab, ac, n;
    subtract_vectors(&ab, &b, &a);
    subtract_vectors(&ac, &c, &a);
    cross_product(&n, &ab, &ac);
    return unit(n);
}

// The built shapes: filled once, never changed.
struct BuiltShapes {
    // The tables below hold raw pointers into these vectors, so the vectors must not grow once the
    // tables are filled, and a copied BuiltShapes would still point into the first one.
    std::vector<Vec3> ico_v, dodeca_v, geo_v;
    std::vector<int> ico_f, dodeca_f, geo_f;
    std::vector<Vec3> ico_n, dodeca_n, geo_n;
    GlyphTable tables[GLYPH_SHAPES];

    BuiltShapes() {
        // Icosahedron: the poles and two rings of five, the lower ring turned by 36 degrees.
        const double z = 0.447213595499958, r = 0.894427190999916;
        // Vertex numbers follow from the order of insertion: 0 is the top pole, 1 to 5 the upper
        // ring, 6 to 10 the lower ring and 11 the bottom pole. The index arithmetic below depends
        // on it. Ring points have length 1 since r * r + z * z = 0.8 + 0.2.
        ico_v.push_back({0, 0, 1});
        for (int k = 0; k < 5; k++) {
            double a = (90.0 + 72.0 * k) * M_PI / 180.0;
            ico_v.push_back({r * std::cos(a), r * std::sin(a), z});
        }
        for (int k = 0; k < 5; k++) {
            double a = (54.0 + 72.0 * k) * M_PI / 180.0;
            ico_v.push_back({r * std::cos(a), r * std::sin(a), -z});
        }
        ico_v.push_back({0, 0, -1});
        // U and L turn a ring position into a vertex number and wrap round: U(5) is 1 and L(5) is
        // 6, which closes the belt at k = 4.
        auto U = [](int k) { return 1 + (k % 5); };
        auto L = [](int k) { return 6 + (k % 5); };
        for (int k = 0; k < 5; k++) {
            // Each k adds a top triangle, two belt triangles and a bottom one, 20 in total. U(k)
            // at 90 + 72k degrees lies midway between L(k) at 54 + 72k and L(k + 1) at 126 + 72k.
            int tri[4][3] = {{0, U(k), U(k + 1)}, {U(k), L(k), L(k + 1)}, {U(k), L(k + 1), U(k + 1)},
                             {11, L(k + 1), L(k)}};
            for (auto& t : tri) add_triangle(ico_v, ico_f, t[0], t[1], t[2]);
        }
        for (size_t f = 0; f < ico_f.size(); f += 3)
            ico_n.push_back(face_normal(ico_v[ico_f[f]], ico_v[ico_f[f + 1]], ico_v[ico_f[f + 2]]));

        // Dodecahedron, the dual: a vertex at each icosahedron face's direction, a pentagon about
        // each icosahedron vertex, its normal that vertex's direction.
        for (size_t f = 0; f < ico_f.size(); f += 3) {
            // The sum of the corners has the direction of the face centre, so dividing by three is
            // unnecessary before scaling to length 1. The new vertex gets the number f / 3, which
            // the pentagons below use as its index.
            Vec3 c = {0, 0, 0};
            for (int i = 0; i < 3; i++) add_vector(&c, &c, &ico_v[ico_f[f + i]]);
            dodeca_v.push_back(unit(c));
        }
        for (int v = 0; v < 12; v++) {
            const Vec3& axis = ico_v[v];
            // Five triangles meet at an icosahedron vertex, so this collects five face numbers,
            // matching the face size of 5 in the table.
            std::vector<int> around;
            for (size_t f = 0; f < ico_f.size(); f += 3)
                if (ico_f[f] == v || ico_f[f + 1] == v || ico_f[f + 2] == v) around.push_back(static_cast<int>(f / 3));
            Vec3 e1, e2;
            perpendicular_vector(&e1, &axis);
            e1 = unit(e1);
            // With e2 = axis x e1, angles measured from e1 towards e2 grow counter-clockwise for a
            // viewer outside the solid. Swapping the operands would reverse every pentagon.
            cross_product(&e2, &axis, &e1);
            // Counter-clockwise about the outward axis.
            std::sort(around.begin(), around.end(), [&](int a, int b) {
                const Vec3 &pa = dodeca_v[a], &pb = dodeca_v[b];
                return std::atan2(dot_product(&pa, &e2), dot_product(&pa, &e1)) <
                       std::atan2(dot_product(&pb, &e2), dot_product(&pb, &e1));
            });
            for (int a : around) dodeca_f.push_back(a);
            dodeca_n.push_back(axis);
        }

        // Geodesic sphere: each icosahedron face split in four at its edge midpoints, which are
        // pushed out to the sphere (shared between neighbouring faces).
        geo_v = ico_v;
        // Maps an edge to the number of its midpoint vertex. The 30 edges add 30 vertices to the
        // 12 copied ones, giving 42.
        std::vector<std::pair<std::pair<int, int>, int>> mids;
        auto mid = [&](int a, int b) {
            // Neighbouring faces run along their common edge in opposite directions; putting the
            // smaller index first lets both find the same midpoint.
            std::pair<int, int> key = {std::min(a, b), std::max(a, b)};
            for (auto& m : mids)
                if (m.first == key) return m.second;
            Vec3 m;
            add_vector(&m, &geo_v[a], &geo_v[b]);
            geo_v.push_back(unit(m));
            mids.push_back({key, static_cast<int>(geo_v.size()) - 1});
            return static_cast<int>(geo_v.size()) - 1;
        };
        for (size_t f = 0; f < ico_f.size(); f += 3) {
            int a = ico_f[f], b = ico_f[f + 1], c = ico_f[f + 2];
            int ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
            // Three corner triangles and the middle one replace each face, so 20 faces become 80.
            int tri[4][3] = {{a, ab, ca}, {ab, b, bc}, {ca, bc, c}, {ab, bc, ca}};
            for (auto& t : tri) add_triangle(geo_v, geo_f, t[0], t[1], t[2]);
        }
        for (size_t f = 0; f < geo_f.size(); f += 3)
            geo_n.push_back(face_normal(geo_v[geo_f[f]], geo_v[geo_f[f + 1]], geo_v[geo_f[f + 2]]));

        // The pointers are taken last, because a push_back can move a vector's storage and leave
        // an earlier data() pointer dangling.
        tables[GLYPH_TETRAHEDRON] = {kTetraVertices, 4, kTetraFaces, 4, 3, kTetraNormals};
        tables[GLYPH_CUBE] = {kCubeVertices, 8, kCubeFaces, 6, 4, kCubeNormals};
        tables[GLYPH_OCTAHEDRON] = {kOctaVertices, 6, kOctaFaces, 8, 3, kOctaNormals};
        tables[GLYPH_DODECAHEDRON] = {dodeca_v.data(), 20, dodeca_f.data(), 12, 5, dodeca_n.data()};
        tables[GLYPH_ICOSAHEDRON] = {ico_v.data(), 12, ico_f.data(), 20, 3, ico_n.data()};
        tables[GLYPH_GEODESIC] = {geo_v.data(), static_cast<int>(geo_v.size()), geo_f.data(),
                                  static_cast<int>(geo_f.size() / 3), 3, geo_n.data()};
    }

    // Appends the triangle counter-clockwise seen from outside (the centre is the origin).
    static void add_triangle(const std::vector<Vec3>& v, std::vector<int>& f, int a, int b, int c) {
        // The sum of the corners points outwards from the origin, so a negative product means the
        // triangle winds the wrong way and b and c change places. Callers may therefore list
        // corners in either direction.
        Vec3 n = face_normal(v[a], v[b], v[c]), centre;
        add_vector(&centre, &v[a], &v[b]);
        add_vector(&centre, &centre, &v[c]);
        if (dot_product(&n, &centre) < 0) std::swap(b, c);
        f.push_back(a);
        f.push_back(b);
        f.push_back(c);
    }
};

const BuiltShapes& shapes() {
    static const BuiltShapes built;
    return built;
}

// Sending the normal once before glBegin gives all corners of the face the same one. Corner i of
// face k is found at k * face_size + i: for the cube, face 2, corner 1 reads entry 9, which is
// vertex 1.
void draw_solid(GlyphShape shape) {
    if (!graphics_enabled) return;
    const GlyphTable& t = glyph_table(shape);
    for (int k = 0; k < t.face_count; k++) {
        glNormal3dv(&t.normals[k].x);
        glBegin(GL_POLYGON);
        for (int i = 0; i < t.face_size; i++) glVertex3dv(&t.vertices[t.faces[k * t.face_size + i]].x);
        glEnd();
    }
}

// Line mode for front and back faces around the solid form; fill mode afterwards in every case.
void draw_wire(GlyphShape shape) {
    if (!graphics_enabled) return;
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    draw_solid(shape);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

}  // namespace

// The shape indexes the array directly, so it must come before GLYPH_SHAPES. The reference stays
// valid until the program exits.
const GlyphTable& glyph_table(GlyphShape shape) { return shapes().tables[shape]; }

void solidTetrahedron() { draw_solid(GLYPH_TETRAHEDRON); }
void draw_solid_cube() { draw_solid(GLYPH_CUBE); }
void draw_solid_octahedron() { draw_solid(GLYPH_OCTAHEDRON); }
void draw_solid_dodecahedron() { draw_solid(GLYPH_DODECAHEDRON); }
void solidIcosahedron() { draw_solid(GLYPH_ICOSAHEDRON); }

void wireOctahedron() { draw_wire(GLYPH_OCTAHEDRON); }
void wireDodecahedron() { draw_wire(GLYPH_DODECAHEDRON); }
void wireIcosahedron() { draw_wire(GLYPH_ICOSAHEDRON); }

// The size scales the enclosing sphere's radius and not the edge: size 1 gives edges of 2 *
// 0.57735, about 1.155.
void draw_wire_cube(double size) {
    if (!graphics_enabled) return;
    glPushMatrix();
    glScaled(size, size, size);
    draw_wire(GLYPH_CUBE);
    glPopMatrix();
}

void wireHandle(const Vec3* position, int kind, double size) {
    if (!graphics_enabled) return;
    glPushMatrix();
    // Translating before scaling keeps the position itself unscaled.
    glTranslated(position->x, position->y, position->z);
    glScaled(size, size, size);
    draw_wire(kind == 0 ? GLYPH_TETRAHEDRON : GLYPH_ICOSAHEDRON);
    glPopMatrix();
}

void solidSphere(double radius, int slices, int stacks) {
    if (graphics_enabled) glutSolidSphere(radius, slices, stacks);
}

// GLUT sets the base in the plane z = 0 and the tip at z = height, which the arrow heads rely on
// when they turn z onto the path.
void solidCone(double base, double height, int slices, int stacks) {
    if (graphics_enabled) glutSolidCone(base, height, slices, stacks);
}

// The first pass draws wires unlit and the second draws lit solids at the same places, so lighting
// is left enabled on return.
void draw_glyph_test_row() {
    if (!graphics_enabled) return;
    static const GlyphShape row[6] = {GLYPH_TETRAHEDRON,   GLYPH_CUBE,        GLYPH_OCTAHEDRON,
                                      GLYPH_DODECAHEDRON, GLYPH_ICOSAHEDRON, GLYPH_GEODESIC};
    for (int pass = 0; pass < 2; pass++) {
        if (pass == 0) glDisable(GL_LIGHTING);
        else glEnable(GL_LIGHTING);
        // The seventh place holds GLUT's sphere, which has no entry in row. Centres run from x =
        // -8 to x = 10 in steps of 3, clear of one another at radius 1.
        for (int i = 0; i < 7; i++) {
            glPushMatrix();
            glTranslated(-8.0 + 3.0 * i, 0, 0);
            if (i < 6) pass == 0 ? draw_wire(row[i]) : draw_solid(row[i]);
            else if (pass == 0) glutWireSphere(1.0, 20, 20);
            else glutSolidSphere(1.0, 20, 20);
            glPopMatrix();
        }
    }
}
