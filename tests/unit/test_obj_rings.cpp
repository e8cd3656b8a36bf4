// The OBJ writer's ring capture, counted face indices and threaded pieces against the tube mesher's
// own quads: every face line must name, backwards, the corners the mesher gave that quad.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/parallel.h"
#include "core/parameters.h"
#include "export/mesh_text.h"
#include "export/obj_export.h"
#include "model/knot_arrays.h"
#include "mesh/tube_mesher.h"
#include "tests/unit/knot_test_support.h"

namespace {

std::vector<Vec3> quad_corners;  // every quad's corners in the mesher's order
void take_corner(const double p[3]) { quad_corners.push_back(Vec3{p[0], p[1], p[2]}); }

std::string point_text(const Vec3& v) {
    char b[3 * kMeshNumberRoom + 4];
    int n = format_mesh_number(b, v.x);
    b[n++] = ' ';
    n += format_mesh_number(b + n, v.y);
    b[n++] = ' ';
    n += format_mesh_number(b + n, v.z);
    return std::string(b, static_cast<size_t>(n));
}

// A (p, q) torus knot of n beads about the origin shifted by dx, so two of them form a link.
TestComponent torus(int n, int p, int q, double dx, bool closed) {
    TestComponent c{{}, closed};
    for (int k = 0; k < n; k++) {
        double t = 2 * M_PI * k / n;
        double r = 6 + 2 * std::cos(q * t);
        c.points.push_back(Vec3{dx + r * std::cos(p * t), r * std::sin(p * t), 2 * std::sin(q * t)});
    }
    return c;
}

struct ObjText {
    std::vector<std::string> vertices;            // the text after "v "
    std::vector<std::vector<long>> faces;          // indices as written
};

ObjText parse(const std::string& text) {
    ObjText o;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 2, "v ") == 0) o.vertices.push_back(line.substr(2));
        if (line.compare(0, 2, "f ") == 0) {
            std::istringstream f(line.substr(2));
            std::vector<long> face;
            for (long v; f >> v;) face.push_back(v);
            o.faces.push_back(face);
        }
    }
    return o;
}

std::string export_text(int flavour) {
    std::ostringstream out;
    write_obj_mesh(out, flavour);
    return out.str();
}

class ObjRingsTest : public ::testing::Test {
protected:
    void SetUp() override { set_default_parameters(); }
    void TearDown() override { set_parallel_threads(0); }
    static void resolution(int nseg, int ncur) {
        for (int c = 0; c < knot.component_count; c++) {
            knot.component_table[c].nseg = nseg;
            knot.component_table[c].ncur = ncur;
        }
    }
    // The corners of every quad of every component, through the mesher's per-quad callbacks.
    static std::vector<Vec3> mesher_quads() {
        quad_corners.clear();
        set_tube_callbacks(TubeCallbacks{nullptr, nullptr, nullptr, nullptr, nullptr, take_corner, nullptr});
        for (int c = 0; c < knot.component_count; c++) mesh_component(c);
        set_tube_callbacks(TubeCallbacks{});
        return quad_corners;
    }
};

}  // namespace

// A closed knot, an open one (with caps), a one-bead component (no tube) and a link component:
// the quad lines, in order, name the mesher's corners 3 2 1 0, and the counts add up. The long
// tubes of the last case (28 800 and 21 600 rings) are meshed in several windows of rings, their
// vertex lines written window by window, against the mesher's quads of the whole tube at once.
TEST_F(ObjRingsTest, FacesNameTheMeshersCornersBackwards) {
    struct Case {
        int nseg, ncur, scale;
    };
    for (Case k : {Case{12, 4, 1}, Case{7, 3, 1}, Case{3, 1, 1}, Case{16, 2, 1}, Case{9, 6, 20}, Case{9, 6, 120}}) {
        SCOPED_TRACE(::testing::Message() << "nseg " << k.nseg << " ncur " << k.ncur << " scale " << k.scale);
        build_test_knot({torus(40 * k.scale, 3, 2, 0, true), torus(30 * k.scale, 2, 3, 20, false),
                         {{{50, 0, 0}}, true}, torus(25 * k.scale, 1, 1, -20, true)});
        resolution(k.nseg, k.ncur);
        const std::vector<Vec3> corners = mesher_quads();
        const ObjText obj = parse(export_text(kObjFlavour));
        std::vector<const std::vector<long>*> quads;
        for (const auto& f : obj.faces)
            if (f.size() == 4) quads.push_back(&f);
        ASSERT_EQ(quads.size() * 4, corners.size());
        // A real tube: the first ring's points are distinct, so a wrong index shows.
        std::set<std::string> first(obj.vertices.begin(), obj.vertices.begin() + k.nseg);
        ASSERT_EQ(first.size(), static_cast<size_t>(k.nseg));
        // Two caps of nseg corners (or their triangles) for the open component only.
        size_t caps = obj.faces.size() - quads.size();
        EXPECT_TRUE(caps == 2 || caps == 2u * static_cast<size_t>(k.nseg - 2)) << caps;
        for (size_t q = 0; q < quads.size(); q++)
            for (int j = 0; j < 4; j++) {
                long index = (*quads[q])[static_cast<size_t>(j)];
                ASSERT_GE(index, 1);
                ASSERT_LE(index, static_cast<long>(obj.vertices.size()));
                ASSERT_EQ(obj.vertices[static_cast<size_t>(index - 1)], point_text(corners[4 * q + 3 - j]))
                    << "quad " << q << " corner " << j;
            }
    }
}

// Enough rings for many pieces and batches: one, two and five threads write the same bytes, in
// both flavours, and the entity text's count line is its number of vertex lines.
TEST_F(ObjRingsTest, ThreadCountDoesNotChangeTheBytes) {
    build_test_knot({torus(900, 3, 2, 0, true), torus(300, 2, 5, 30, false)});
    resolution(12, 12);
    for (int flavour : {kObjFlavour, kEntityFlavour}) {
        set_parallel_threads(1);
        const std::string one = export_text(flavour);
        ASSERT_GT(one.size(), 8u << 20);
        for (int threads : {2, 5}) {
            set_parallel_threads(threads);
            EXPECT_TRUE(export_text(flavour) == one) << "threads " << threads << " flavour " << flavour;
        }
        if (flavour == kEntityFlavour) {
            std::istringstream in(one);
            std::string line;
            std::getline(in, line);
            std::getline(in, line);
            std::getline(in, line);
            long count = std::stol(line);
            long lines = 0;
            while (std::getline(in, line) && !line.empty() && line[0] != '#') lines++;
            EXPECT_EQ(lines, count);
            EXPECT_GT(count, 32768 * 4);
        }
    }
}

// Pieces around the sizes where the buffer changes its way (a quarter of it goes out directly, a
// whole one is split) keep their order, into a stream and into a string alike.
TEST(MeshTextPieces, EverySizeKeepsItsPlace) {
    const size_t sizes[] = {1, 1000, (1u << 18) - 1, 1u << 18, 300000, (1u << 20) - 5, 1u << 20, 1500000, 7};
    std::string expect;
    std::ostringstream stream;
    std::string sink;
    {
        MeshText to_stream(&stream);
        MeshText to_string(&sink);
        for (int round = 0; round < 3; round++)
            for (size_t k = 0; k < sizeof sizes / sizeof sizes[0]; k++) {
                std::string piece(sizes[k], static_cast<char>('a' + (round * 9 + k) % 26));
                for (MeshText* out : {&to_stream, &to_string}) {
                    out->integer(static_cast<long>(k));
                    out->bytes(piece.data(), piece.size());
                }
                expect += std::to_string(k) + piece;
            }
    }
    EXPECT_TRUE(stream.str() == expect);
    EXPECT_TRUE(sink == expect);
}

// The ramped cut covers every item once, in order, with no empty piece: a gap or an overlap is a
// lost or doubled band in the file. Its pieces never pass `most' and the first ones grow to it.
TEST(MeshTextPieces, RampedPiecesCoverTheItemsOnce) {
    const long cases[][2] = {{0, 100}, {1, 100}, {5, 100}, {6, 100}, {93, 100}, {94, 100}, {95, 100},
                             {1000, 100}, {1001, 100}, {60000, 1250}, {3, 1}, {7, 0}, {10, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c[0]) + " items, " + std::to_string(c[1]) + " a piece");
        const RampedPieces cut(c[0], c[1]);
        const long most = std::max(1L, c[1]), count = cut.count();
        EXPECT_EQ(cut.first(0), 0);
        EXPECT_EQ(cut.first(count), c[0]);
        long last_size = 0;
        for (long k = 0; k < count; k++) {
            const long size = cut.first(k + 1) - cut.first(k);
            EXPECT_GT(size, 0);
            EXPECT_LE(size, most);
            if (k + 1 < count) {
                EXPECT_GE(size, last_size);
            }
            last_size = size;
        }
        if (c[0] > 16 * most) {
            EXPECT_EQ(cut.first(1), most / 16);
        }
    }
}
