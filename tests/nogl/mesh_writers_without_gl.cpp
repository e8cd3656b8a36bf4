// The OBJ writer linked with the layers up to mesh/ alone and no GL, GLU, GLUT or X library: the
// program links only when nothing the writer reaches draws. It then meshes a closed and an open
// component and checks that every face names vertices that were written.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "export/obj_export.h"
#include "tests/unit/knot_test_support.h"

int main() {
    TestComponent trefoil{{}, true}, arc{{}, false};
    for (int k = 0; k < 120; k++) {
        double t = 2 * M_PI * k / 120;
        trefoil.points.push_back(Vec3{(6 + 2 * std::cos(3 * t)) * std::cos(2 * t), (6 + 2 * std::cos(3 * t)) * std::sin(2 * t),
                                      2 * std::sin(3 * t)});
        if (k < 30) arc.points.push_back(Vec3{20.0 + k, 0.5 * std::sin(t), 0});
    }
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
    std::printf("%ld vertices, %ld faces, %ld indices out of range\n", vertices, faces, bad);
    return vertices > 0 && faces > 0 && bad == 0 ? 0 : 1;
}
