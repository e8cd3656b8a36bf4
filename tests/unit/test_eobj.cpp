// Entity objects: the .eobj reader through string streams (names, entities, state, refusals with
// their line numbers, the load-time transform, normals and planes, textures shared by name), the
// writer's round trip, objects from the knot, the obstacle box, the rasteriser and the GL state
// caching of the drawing.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "scenery/eobj.h"
#include "tests/unit/knot_test_support.h"
#include "tests/scratch_folder.h"

namespace {

// Everything the latest read_text captured. Each read overwrites it, so it has to be checked
// before the next read.
std::string said;

// Feeds the text to the reader through a string stream and captures only what that read prints,
// because the buffer is cleared just before and capturing is switched off just after. A refused
// text gives null. Otherwise the caller has the object to end with release_eobj.
eOBJptr read_text(const std::string& text, uint32_t flags = 0, double alpha_factor = 1.0) {
    std::istringstream in(text);
    captured_output.clear();
    capture_output = 1;
    eOBJptr o = read_entity_file(in, flags, alpha_factor);
    capture_output = 0;
    said = captured_output;
    return o;
}

const char* kSquare = "# Green square\n4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n";

// Follows the linked list in file order so that tests can index the entities. The pointers belong
// to the object and must not be used once it has been released.
std::vector<const EntityRecord*> entities(const eOBJ* o) {
    std::vector<const EntityRecord*> v;
    for (const EntityRecord* e = o->first_entity; e; e = e->next) v.push_back(e);
    return v;
}

TEST(EntityFiles, NamesCountsAndEntities) {
    // Of these seven appended lines five make entities: f, p, l, s and g. The c line only sets the
    // colour that all five then carry, and the comment line in the middle is skipped.
    eOBJptr o = read_text(std::string(kSquare) + "c 0 1 0\nf 0 1 2 3\n# a comment\np 0\nl 1\ns 0 1\ng 0 1 2\n");
    ASSERT_NE(o, nullptr) << said;
    EXPECT_STREQ(o->name, "Green square");
    EXPECT_EQ(o->vertex_count, 4);
    auto e = entities(o);
    ASSERT_EQ(e.size(), 5u);
    const int primitives[] = {GL_POLYGON, GL_POINTS, GL_LINE_LOOP, GL_LINE_STRIP, GL_POLYGON};
    const uint32_t flags[] = {1, 0, 0, 0, 0};
    for (size_t k = 0; k < e.size(); k++) {
        EXPECT_EQ(e[k]->primitive, primitives[k]) << k;
        // Only the two lowest bits are compared, since an entity can carry other flags as well.
        // Here f sets bit 0 while g, also a polygon, leaves it clear.
        EXPECT_EQ(e[k]->flags & 3u, flags[k]) << k;
        EXPECT_EQ(e[k]->colour[1], 1.0);
        EXPECT_EQ(e[k]->colour[0], 0.0);
    }
    EXPECT_EQ(e[0]->index_count, 4);
    release_eobj(o);

    // The expected name is built from the counter's present value, as any earlier read of an
    // unnamed text in the same run may have moved it on. The object takes the old value and the
    // counter then rises by one.
    const int counter = eobj_name_counter;
    o = read_text("8\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 1 0\n1 0 1\n0 1 1\n1 1 1\n");
    ASSERT_NE(o, nullptr) << said;
    EXPECT_EQ(std::string(o->name), "thing " + std::to_string(counter));
    EXPECT_EQ(o->vertex_count, 8);
    EXPECT_EQ(eobj_name_counter, counter + 1);
    release_eobj(o);
}

TEST(EntityFiles, RefusalsNameTheirLine) {
    // Each text must give a null object, and every listed message must occur somewhere in the
    // captured output. Several cases sit right at a limit: index 4 with four vertices, a texture
    // name of 222 characters where 221 are allowed, and a polygon of two. The character reported
    // as `55' is the digit 7, printed as its decimal ASCII code.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> messages;
    } cases[] = {
        {"no vertices", "# x y\n0\n", {"Absurd value of 0 for number of vertices! (line #0)"}},
        {"too many vertices", "10000001\n", {"Absurd value of 10000001 for number of vertices! (line #0)"}},
        {"empty", "", {"Absurd value of 0"}},
        {"two numbers", "3\n0 0 0\n1 1\n", {"error on input line, expecting three numbers (line #2)"}},
        {"file ends among vertices", "3\n0 0 0\n", {"expecting three numbers (line #2)"}},
        {"polygon of two", std::string(kSquare) + "f 0 1\n",
         {"bad polygon found with too few (2) vertices!", "bad entity found (line #5)"}},
        {"fancy of five", std::string(kSquare) + "F 0 1 2 3 0\n",
         {"bad fancy polygon found with too few or odd number (5) vertices!", "(line #5)"}},
        {"minus sign", std::string(kSquare) + "f 0 -1 2\n", {"bad character `-' found", "bad entity found"}},
        {"index equal to the count", std::string(kSquare) + "c 1 1 1\nf 0 1 4\n",
         {"alarming value of 4 found for vertex index", "bad entity found (line #6)"}},
        {"colour of two", std::string(kSquare) + "c 1 0\n",
         {"distressing number of data elements (expected 3, found 2) (line #5)"}},
        {"unknown entity", std::string(kSquare) + "q 0 1 2\n", {"unknown entity `q' found!", "bad entity found"}},
        {"not a letter", std::string(kSquare) + "7 0 1 2\n", {"inappropriate character `55' seen (line #5)"}},
        {"letter alone", std::string(kSquare) + "p\n", {"entity line without vertex indices", "bad entity found"}},
        {"letter and separator only", std::string(kSquare) + "f \n", {"entity line without vertex indices"}},
        {"texture name too long", std::string(kSquare) + "i " + std::string(222, 'n') + " 0 1 2\n",
         {"texture file name longer than 221 characters", "bad entity found"}},
        {"texture image missing", std::string(kSquare) + "i /nonexistent/t.pam 0 1 2\n",
         {"can't open image file `/nonexistent/t.pam'", "bad entity found"}},
    };
    for (const Case& c : cases) {
        eOBJptr o = read_text(c.text);
        EXPECT_EQ(o, nullptr) << c.what;
        for (const std::string& m : c.messages)
            EXPECT_NE(said.find(m), std::string::npos) << c.what << ": wanted " << m << " in " << said;
        release_eobj(o);
    }
}

TEST(EntityFiles, AcceptedShortLinesAndBlankLines) {
    // Blank lines before and between entities are passed over. A point and a line loop may each
    // have a single index, unlike the polygon, which is refused with two.
    eOBJptr o = read_text(std::string(kSquare) + "\np 3\n\nl 2\n");
    ASSERT_NE(o, nullptr) << said;
    EXPECT_EQ(entities(o).size(), 2u);
    release_eobj(o);
}

TEST(EntityFiles, FancyPairsAndNormalOrder) {
    // Vertices 0 to 2 are the corners and 4 to 6 hold the normal (0, 0, 1); vertex 3 is not used
    // by the entity. The six numbers after F are read as the pairs 0 4, 1 5 and 2 6, which gives
    // three corners, each with its own normal.
    const std::string text = "7\n0 0 0\n1 0 0\n0 1 0\n0 0 0\n0 0 1\n0 0 1\n0 0 1\nF 0 4 1 5 2 6\n";
    eOBJptr o = read_text(text);
    ASSERT_NE(o, nullptr) << said;
    const EntityRecord* e = o->first_entity;
    ASSERT_EQ(e->index_count, 3);
    EXPECT_EQ(std::vector<int>(e->indices, e->indices + 3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(std::vector<int>(e->normal_indices, e->normal_indices + 3), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(e->flags & 3u, 3u);
    release_eobj(o);
    // Swaps the meaning of each pair, so the second number becomes the vertex and indices turns
    // into 4, 5, 6. The setting is global and is put back before the assertion, which would leave
    // the test at once if it failed.
    eobj_fancy_normal_order = 1;
    o = read_text(text);
    eobj_fancy_normal_order = 0;
    ASSERT_NE(o, nullptr) << said;
    EXPECT_EQ(std::vector<int>(o->first_entity->indices, o->first_entity->indices + 3), (std::vector<int>{4, 5, 6}));
    release_eobj(o);
}

TEST(EntityFiles, BlendingAlphaAndOutlines) {
    eOBJptr o = read_text(std::string(kSquare) + "f 0 1 2\n");
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->flags & EOBJ_BLENDED) << "no b line: blended";
    release_eobj(o);
    // A b line acts on the entities after it, so the first polygon is blended and the second is
    // not, while the object as a whole follows the last b line.
    o = read_text(std::string(kSquare) + "b 1\nf 0 1 2\nb 0\nf 0 1 2\n");
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->flags & EOBJ_BLENDED) << "the last b line is 0";
    EXPECT_TRUE(o->first_entity->flags & ENTITY_BLENDED);
    EXPECT_FALSE(o->last_entity->flags & ENTITY_BLENDED);
    release_eobj(o);
    // With an alpha factor of 1 the a line gives the entity 0.25 as its own alpha, which a later
    // set_eobj_alpha leaves alone. The a line also outweighs the b 0 before it, and the object
    // ends up blended.
    o = read_text(std::string(kSquare) + "b 0\na 0.25\nf 0 1 2\n", 0, 1.0);
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->flags & EOBJ_TRANSPARENT);
    EXPECT_TRUE(o->flags & EOBJ_BLENDED) << "an a line sets the blending value";
    EXPECT_EQ(o->first_entity->alpha, 0.25);
    EXPECT_TRUE(o->first_entity->flags & ENTITY_OWN_ALPHA);
    set_eobj_alpha(o, 0.5);
    EXPECT_EQ(o->first_entity->alpha, 0.25) << "own alpha kept";
    release_eobj(o);
    o = read_text(std::string(kSquare) + "a 0.25\nf 0 1 2\n", 0, 0.0);
    ASSERT_NE(o, nullptr);
    set_eobj_alpha(o, 0.5);
    EXPECT_EQ(o->first_entity->alpha, 0.5) << "alpha factor 0: no own alpha";
    release_eobj(o);
    o = read_text(std::string(kSquare) + "f 0 1 2\nF 0 1 1 1 2 1\ng 0 1 2\ni /nonexistent.pam 0 1 2 3\n", EOBJ_OUTLINES);
    EXPECT_EQ(o, nullptr) << "i stays a textured polygon and needs its image";
    o = read_text(std::string(kSquare) + "f 0 1 2\ng 0 1 2\n", EOBJ_OUTLINES);
    ASSERT_NE(o, nullptr);
    for (const EntityRecord* e : entities(o)) {
        EXPECT_EQ(e->primitive, GL_LINE_LOOP);
        EXPECT_FALSE(e->flags & ENTITY_FILLED) << "outlines are drawn unlit";
    }
    release_eobj(o);
}

TEST(EntityFiles, LoadTimeTransform) {
    // The first case gives (3 - 1) * 2 = 4: the o point is subtracted before scaling and not added
    // back. For the last case, the turn about z takes (3, 0, 0) to (0, 3, 0) and the turn about x
    // then takes that to (0, 0, 3). In the case before it the x turn comes first and leaves the
    // vertex where it is.
    struct Case {
        const char* what;
        std::string state;
        double vertex_scale;
        double x, y, z;  // where (3, 0, 0) goes
    } cases[] = {
        {"scale 2 about (1, 0, 0)", "S 2\no 1 0 0\n", 1.0, 4, 0, 0},
        {"vertex scale", "", 3.0, 9, 0, 0},
        {"rotation about z", "r 0 0 90\n", 1.0, 0, 3, 0},
        // R = Rz(90) Rx(90): the later line turns the vertex first.
        {"rotations compose on the right", "r 0 0 90\nr 90 0 0\n", 1.0, 0, 3, 0},
        {"rotations compose on the right, other order", "r 90 0 0\nr 0 0 90\n", 1.0, 0, 0, 3},
    };
    for (const Case& c : cases) {
        // The scale is a global that the reader applies, so it is set for this one read and
        // returned to 1 before anything can end the test early.
        eobj_vertex_scale = c.vertex_scale;
        // The state lines stand after the vertices in the text and still move them, so the
        // transform cannot be applied while the vertices are being read in.
        eOBJptr o = read_text("2\n3 0 0\n0 0 0\n" + c.state + "p 0\n");
        eobj_vertex_scale = 1.0;
        ASSERT_NE(o, nullptr) << c.what << said;
        // The comparison allows a small error because a quarter turn worked out in floating point
        // need not give exact zeros.
        EXPECT_NEAR(o->vertices[0].x, c.x, 1e-12) << c.what;
        EXPECT_NEAR(o->vertices[0].y, c.y, 1e-12) << c.what;
        EXPECT_NEAR(o->vertices[0].z, c.z, 1e-12) << c.what;
        release_eobj(o);
    }
}

// The unit cube with its six faces wound so that every normal points out: a point is inside when
// it lies on the inner side of every plane.
const char* kCube =
    "# unit cube\n8\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
    "f 0 3 2 1\nf 4 5 6 7\nf 0 1 5 4\nf 2 3 7 6\nf 1 2 6 5\nf 0 4 7 3\n";

TEST(EntityFiles, NormalsPlanesAndBox) {
    eOBJptr o = read_text(kCube, EOBJ_OBSTACLE);
    ASSERT_NE(o, nullptr) << said;
    // One row for each f line of the cube, in the same order. For example, f 0 3 2 1 starts along
    // +y and then +x, and the cross product of those edges points along -z, away from the solid.
    const double normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
    int k = 0;
    for (const EntityRecord* e : entities(o)) {
        for (int j = 0; j < 3; j++) EXPECT_NEAR((&e->face_normal.x)[j], normals[k][j], 1e-12) << k;
        // Every vertex of the face lies on its plane.
        for (int i = 0; i < e->index_count; i++) {
            const Vec3& v = o->vertices[e->indices[i]];
            EXPECT_NEAR(e->plane[0] * v.x + e->plane[1] * v.y + e->plane[2] * v.z + e->plane[3], 0, 1e-12);
        }
        k++;
    }
    EXPECT_EQ(o->box_min.x, 0);
    EXPECT_EQ(o->box_max.z, 1);
    EXPECT_EQ(point_inside_eobj_box(o, Vec3{0.5, 0.5, 1.0}), 1) << "bounds included";
    EXPECT_EQ(point_inside_eobj_box(o, Vec3{0.5, 1.01, 0.5}), 0);
    o->flags &= ~EOBJ_OBSTACLE;
    EXPECT_EQ(point_inside_eobj_box(o, Vec3{0.5, 0.5, 0.5}), 0) << "only obstacles";
    release_eobj(o);
}

TEST(EntityFiles, RasteriseMarksTheSolid) {
    eOBJptr o = read_text("# big cube\n8\n0 0 0\n4 0 0\n4 4 0\n0 4 0\n0 0 4\n4 0 4\n4 4 4\n0 4 4\n"
                          "f 0 3 2 1\nf 4 5 6 7\nf 0 1 5 4\nf 2 3 7 6\nf 1 2 6 5\nf 0 4 7 3\n");
    ASSERT_NE(o, nullptr) << said;
    // Outward windings: the plane test a·p + d ≤ 0 holds inside.
    const int n = 12;
    std::vector<unsigned char> sites(n * n * n, 0);
    captured_output.clear();
    capture_output = 1;
    // The last argument shifts the object in the lattice: the cube from 0 to 4 covers sites 3 to 7
    // on each axis. The reported box is two sites wider on every side, 3 - 2 = 1 to 7 + 2 = 9.
    rasterise_eobj(o, 7, sites.data(), n, IVec3{3, 3, 3});
    capture_output = 0;
    EXPECT_NE(captured_output.find("rasterizing scenery object `big cube' into cubic lattice with value 7"),
              std::string::npos);
    EXPECT_NE(captured_output.find("lattice bbox: (1, 1, 1) --> (9, 9, 9)"), std::string::npos) << captured_output;
    int marked = 0;
    for (unsigned char s : sites) marked += s == 7;
    // Both faces count as part of the solid, so an edge of length 4 marks 5 sites.
    EXPECT_EQ(marked, 5 * 5 * 5);
    EXPECT_EQ(sites[(5 * n + 5) * n + 5], 7);
    // One coordinate is 2, just below the first covered site at 3. The site lies inside the
    // reported box, so this shows that the margin is searched but not marked.
    EXPECT_EQ(sites[(2 * n + 5) * n + 5], 0);
    captured_output.clear();
    capture_output = 1;
    // With a side of 8 the sites run from 0 to 7. The cube itself would still fit, but the box
    // with its margin reaches 9, and that is enough for the refusal.
    rasterise_eobj(o, 7, sites.data(), 8, IVec3{3, 3, 3});
    capture_output = 0;
    EXPECT_NE(captured_output.find("bounding box of object doesn't lie within lattice"), std::string::npos);
    release_eobj(o);
}

TEST(EntityFiles, WriteThenReadWithOffsets) {
    eOBJptr o = read_text(std::string(kSquare) + "b 0\nc 1 0 0\nf 0 1 2\nf 1 2 3\nc 0 0 1\nf 0 2 3\np 1\n");
    ASSERT_NE(o, nullptr);
    std::ostringstream vertices, faces;
    // The third argument picks the part to write, 0 for the vertices and 1 for the faces. The
    // fourth is added to every index, so the faces can follow other vertices in a larger file.
    write_eobj(vertices, o, 0, 0);
    captured_output.clear();
    capture_output = 1;
    write_eobj(faces, o, 1, 10);
    capture_output = 0;
    EXPECT_NE(captured_output.find("saving faces with offset 10"), std::string::npos);
    // A colour line is written only when the colour changes: the two red polygons share one, and
    // the blue one gets its own. With offset 10 the indices 0 1 2 become 10 11 12.
    EXPECT_EQ(faces.str(), "b 0\nc 1.000000 0.000000 0.000000\nf 10 11 12\nf 11 12 13\nc 0.000000 0.000000 1.000000\n"
                           "f 10 12 13\n");
    // Written with offset 0 the two parts make a file that reads back to the same object.
    std::ostringstream plain;
    capture_output = 1;
    write_eobj(plain, o, 1, 0);
    capture_output = 0;
    // The name and the vertex count are put in front here, since the two written parts supply just
    // the vertex lines and the lines after them.
    eOBJptr back = read_text("# again\n4\n" + vertices.str() + plain.str());
    ASSERT_NE(back, nullptr) << said;
    auto a = entities(o), b = entities(back);
    ASSERT_EQ(b.size(), 3u) << "the points entity is not written";
    // The loop runs over the entities read back, because the original has a fourth one, the point,
    // with no counterpart.
    for (size_t k = 0; k < b.size(); k++) {
        EXPECT_EQ(std::vector<int>(a[k]->indices, a[k]->indices + a[k]->index_count),
                  std::vector<int>(b[k]->indices, b[k]->indices + b[k]->index_count));
        EXPECT_EQ(a[k]->colour[2], b[k]->colour[2]);
    }
    EXPECT_FALSE(back->flags & EOBJ_BLENDED);
    release_eobj(back);
    release_eobj(o);
}

// A small PAM texture on disk.
struct PamFile {
    std::string path;
    explicit PamFile(const char* tag) {
        path = scratch_base() + "/qx_eobj_tex_" + tag + "_" + std::to_string(getpid()) + ".pam";
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\nabc", f);
        std::fclose(f);
    }
    ~PamFile() { std::remove(path.c_str()); }
};

int textures_made = 0, textures_deleted = 0;
// Hands out 100, 101 and so on, so every texture made has a different number and sharing shows up
// as equal numbers. No GL context is needed.
unsigned counting_make(const unsigned char*, int, int) { return 100 + textures_made++; }
void counting_delete(unsigned) { textures_deleted++; }

TEST(EntityFiles, TexturesSharedByName) {
    PamFile one("one"), two("two");
    const EobjGl saved = eobj_gl;
    eobj_gl.make_texture = counting_make;
    eobj_gl.delete_texture = counting_delete;
    textures_made = textures_deleted = 0;
    // Three textured entities use two files. The first makes texture 100, the second finds the
    // same name and takes 100 again, and the third makes 101.
    eOBJptr o = read_text(std::string(kSquare) + "i " + one.path + " 0 1 2 3\ni " + one.path + " 0 1 2 3\nI " +
                          two.path + " 0 1 2 3\n");
    ASSERT_NE(o, nullptr) << said;
    auto e = entities(o);
    EXPECT_EQ(textures_made, 2);
    EXPECT_EQ(e[0]->texture, e[1]->texture);
    EXPECT_TRUE(e[1]->flags & ENTITY_SHARED_TEXTURE);
    EXPECT_NE(e[2]->texture, e[1]->texture);
    EXPECT_EQ(e[0]->index_count, 4);
    // Written as plain polygons without the texture.
    std::ostringstream out;
    capture_output = 1;
    write_eobj(out, o, 1, 0);
    capture_output = 0;
    EXPECT_NE(out.str().find("f 0 1 2 3\n"), std::string::npos);
    EXPECT_EQ(out.str().find(".pam"), std::string::npos);
    release_eobj(o);
    EXPECT_EQ(textures_deleted, 2) << "the shared texture is deleted once";
    // The real table may come back only after the release, as the release must reach
    // counting_delete. Entities flagged as sharing do not delete, so three entities cause two
    // deletions.
    eobj_gl = saved;
}

struct KnotEobj : ::testing::Test {
    // The knot is global, so it is replaced by an empty one to keep a test's beads from reaching
    // the next test.
    void TearDown() override { build_test_knot({}); }
};

TEST_F(KnotEobj, ModesFromTheKnot) {
    // A closed component of three beads at height 0 and an open one of three beads at height 1.
    // Their beads become vertices 0 to 2 and 3 to 5.
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true}, {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}}, false}});
    knot.component_table[0].red = 0.5;
    eOBJptr o = eobj_from_knot(1, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->vertex_count, 6);
    auto e = entities(o);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]->primitive, GL_POLYGON);
    EXPECT_EQ(e[0]->flags, 1u);
    EXPECT_EQ(e[0]->colour[0], 0.5);
    release_eobj(o);
    o = eobj_from_knot(4, 0);
    e = entities(o);
    EXPECT_EQ(e[0]->primitive, GL_LINE_LOOP);
    EXPECT_EQ(e[1]->primitive, GL_LINE_STRIP);
    release_eobj(o);
    capture_output = 1;
    captured_output.clear();
    // Mode 2 joins the two components bead by bead with four-cornered polygons. Bead k gives k,
    // k+1, k+4, k+3, and the last one wraps round to 2, 0, 3, 5, which makes three polygons. The
    // second argument is added to each entity's flags: 1 with 4 gives 5.
    o = eobj_from_knot(2, 4);
    capture_output = 0;
    ASSERT_NE(o, nullptr);
    e = entities(o);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0]->flags, 5u);
    EXPECT_EQ(std::vector<int>(e[0]->indices, e[0]->indices + 4), (std::vector<int>{0, 1, 4, 3}));
    EXPECT_EQ(std::vector<int>(e[2]->indices, e[2]->indices + 4), (std::vector<int>{2, 0, 3, 5}));
    EXPECT_NE(captured_output.find("eobj_flags are 4"), std::string::npos);
    release_eobj(o);
}

TEST_F(KnotEobj, RefusedKnots) {
    // Two beads are one short of a polygon. The second knot has components of two and three beads,
    // which mode 2 cannot pair, so nothing is created. Output is not cleared between the two
    // calls, and the checks at the end cover the messages of both.
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}}, true}});
    captured_output.clear();
    capture_output = 1;
    EXPECT_EQ(eobj_from_knot(1, 0), nullptr);
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}}, true}, {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}}, true}});
    EXPECT_EQ(eobj_from_knot(2, 0), nullptr);
    capture_output = 0;
    EXPECT_NE(captured_output.find("can't work with that"), std::string::npos);
    EXPECT_NE(captured_output.find("skipping components 0 and 1 because they differ in number of beads"),
              std::string::npos);
    EXPECT_NE(captured_output.find("no entities created!"), std::string::npos);
}

// A stub GL layer that counts state calls.
int state_calls = 0, vertex_calls = 0;
// Fills both capability slots of the table, so turning a state on and turning it off are counted
// alike.
void count_cap(unsigned) { state_calls++; }
void count_colour(double, double, double, double) { state_calls++; }
void count_size(float) { state_calls++; }
void ignore_normal(double, double, double) {}
void ignore_begin(unsigned) {}
void ignore_end() {}
// Vertices have a counter of their own, which proves that all the geometry was sent and that the
// low number of state calls does not come from drawing nothing.
void count_vertex(double, double, double) { vertex_calls++; }
void ignore_tex(double, double) {}
void count_bind(unsigned, unsigned) { state_calls++; }
void ignore_push(unsigned) {}
void ignore_pop() {}
void ignore_material2(unsigned, unsigned) {}
void ignore_material(int) {}

TEST(EntityDrawing, EqualStateSendsNoRepeatedStateCalls) {
    std::string text = std::string(kSquare) + "b 0\nc 0.5 0.5 0.5\n";
    for (int k = 0; k < 10000; k++) text += "f 0 1 2 3\n";
    eOBJptr o = read_text(text);
    ASSERT_NE(o, nullptr);
    const EobjGl saved = eobj_gl;
    // The stubs are matched to the table by position, so this list has to follow the order of the
    // members in EobjGl. Some stubs have the same signature, and the compiler would not notice if
    // they changed places.
    eobj_gl = {count_cap,  count_cap,   count_colour, count_size,  count_size,       ignore_normal,
               ignore_begin, ignore_end, count_vertex, ignore_tex, count_bind,       ignore_push,
               ignore_pop, ignore_material2, ignore_material, counting_make, counting_delete};
    // Both drawing paths, chosen by the global eobj_new_method, are held to the same limit. The
    // counters start from zero for each.
    for (int method = 0; method < 2; method++) {
        eobj_new_method = method;
        state_calls = vertex_calls = 0;
        draw_eobj(o);
        // The preparation's own calls (colour, sizes, colour material, lighting, blending) and one
        // colour for the first entity; none for the 9 999 entities after it.
        EXPECT_LE(state_calls, 8) << "method " << method;
        EXPECT_EQ(vertex_calls, 40000);
    }
    eobj_new_method = 0;
    eobj_gl = saved;
    release_eobj(o);
}

}  // namespace
