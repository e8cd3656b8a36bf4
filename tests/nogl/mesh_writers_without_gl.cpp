// The OBJ, STL, JVX and Wavefront writers linked with the layers up to mesh/ alone and no GL, GLU,
// GLUT or X library: the program links only when nothing the writers reach draws. It then meshes a
// closed and an open component and checks that every OBJ face names vertices that were written,
// that the STL records are the faces of the tube, and that the wavefront form's lines (JVX's and
// Wavefront's) give each face's first corner, an open tube's last ring, and faces whose corners are
// those points.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "export/mesh_text.h"
#include "export/obj_export.h"
#include "export/stl_mesh_writer.h"
#include "export/wavefront_export.h"
#include "export/wavefront_tubes.h"
#include "core/parameters.h"
#include "tests/unit/knot_test_support.h"

int main() {
    TestComponent trefoil{{}, true}, arc{{}, false};
    for (int k = 0; k < 120; k++) {
        double t = 2 * M_PI * k / 120;
        trefoil.points.push_back(Vec3{(6 + 2 * std::cos(3 * t)) * std::cos(2 * t), (6 + 2 * std::cos(3 * t)) * std::sin(2 * t),
                                      2 * std::sin(3 * t)});
        if (k < 30) arc.points.push_back(Vec3{20.0 + k, 0.5 * std::sin(t), 0});
    }
    set_default_parameters();
    build_test_knot({trefoil, arc});
    std::ostringstream out;
    write_obj_mesh(out, kObjFlavour);
    std::istringstream in(out.str());
    long vertices = 0, faces = 0, bad = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, 2, "v ") == 0) vertices++;
        if (line.compare(0, 2, "f ") != 0) continue;
        faces++;
        std::istringstream f(line.substr(2));
        for (long v; f >> v;)
            if (v < 1 || v > vertices) bad++;
    }
    std::printf("OBJ: %ld vertices, %ld faces, %ld indices out of range\n", vertices, faces, bad);
    std::string records;
    StlFacets stl;
    stl.flavour = kStlBinary;
    {
        MeshText text(&records);
        write_stl_tubes(text, stl);
    }
    // The closed trefoil: one band per path point (ncurve a bead), the last one the closing band.
    // The open arc: its 28 inner beads' path points and the two end sections (2 points each when
    // ncurve < 4, else ncurve / 2) make its path; the first point only starts it, so it has two
    // bands fewer than points. Each band is nsegments faces of two facets.
    const long long n = params.ncurve, section = n < 4 ? 2 : n / 2;
    const long long expected = 2LL * params.nsegments * (120 * n + (28 * n + 2 * section - 2));
    std::printf("STL: %lld facets (%lld expected), %zu bytes\n", stl.written, expected, records.size());
    bool obj_ok = vertices > 0 && faces > 0 && bad == 0;
    bool stl_ok = stl.written == expected && records.size() == 50 * static_cast<size_t>(stl.written);
    // The wavefront form of each component, as JVX frames it and as Wavefront's with normals does
    // (without the point pass's percentages).
    params.silent = 1;
    bool wavefront_ok = true;
    // Then beads that coincide, whose path points are dropped: the counted faces must still be
    // the faces meshed.
    TestComponent doubled{{}, true}, doubled_arc{{}, false};
    for (int k = 0; k < 40; k++) {
        const double t = 2 * M_PI * (k / 2) / 20;
        doubled.points.push_back(Vec3{5 * std::cos(t), 5 * std::sin(t), 0});
        doubled_arc.points.push_back(Vec3{20.0 + k / 3, 0, 0});
    }
    for (int round = 0; round < 4; round++) {
        const int knot_set = round / 2, normals = round % 2;
        if (round == 2) build_test_knot({doubled, doubled_arc});
        WavefrontLines& w = wavefront_lines;
        w.point_prefix = normals ? "v " : "<p>";
        w.point_suffix = normals ? "" : "</p>";
        w.face_prefix = normals ? "f " : "<f>";
        w.face_suffix = normals ? "" : "</f>";
        w.normals = normals;
        for (int c = 0; c < 2; c++) {
            prepare_wavefront_tube(c);
            std::string text;
            {
                MeshText lines(&text);
                write_wavefront_tube_points(lines, c);
                write_wavefront_face_lines(lines, w.polygons);
            }
            const long points = w.polygons + (w.open ? w.nseg : 0);
            long p = 0, vn = 0, f = 0, outside = 0;
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);) {
                if (line.compare(0, w.point_prefix.size(), w.point_prefix) == 0) p++;
                if (line.compare(0, 3, "vn ") == 0) vn++;
                if (line.compare(0, w.face_prefix.size(), w.face_prefix) != 0) continue;
                f++;
                std::istringstream corners(line.substr(w.face_prefix.size()));
                for (long v; corners >> v; corners.ignore(2, ' '))
                    if (v < 1 || v > points) outside++;
            }
            const long bands = knot_set == 1 ? w.polygons / params.nsegments : c == 0 ? 120 * n : 28 * n + 2 * section - 2;
            std::printf("%s knot %d component %d: %ld points (%ld expected), %ld normals, %ld faces, %ld corners out of range\n",
                        normals ? "Wavefront" : "JVX", knot_set, c, p, points, vn, f, outside);
            wavefront_ok = wavefront_ok && w.polygons == bands * params.nsegments && p == points && f == w.polygons &&
                           outside == 0 && vn == (normals ? points : 0) && w.open == (c == 1);
        }
    }
    return obj_ok && stl_ok && wavefront_ok ? 0 : 1;
}
