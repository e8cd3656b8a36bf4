// Writes the current knot as an animation hierarchy: nested transform blocks, one stick per
// cylinder, each placed in the frame of the stick before it along its component.
#include <cmath>
#include <cstring>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "core/vec.h"
#include "io/movie.h"
#include "model/knot_arrays.h"

namespace {

struct AnimWriter {
    FILE* file;
    Vec3 offset;   // the translation of the next stick block
    Vec3 axes[3];  // the current local frame's x, y and z axes in world coordinates
};

double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(const Vec3& a, const Vec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 scaled(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// A stick from bead i to bead j: u = d/|d| along it; w = u x a normalised, a the x axis when u is
// within about 1/45 radian of the z axis (u_z^2 > 2000 (u_x^2 + u_y^2)) and the z axis otherwise;
// v = u x w, so (w, v, u) is right-handed. The block's rotation rows are w, v, u in the enclosing
// frame; the next stick starts at this one's end, (d.w, d.v, d.u) in the new frame. A zero stick
// has no direction: it keeps the enclosing frame (identity rotation, no offset).
void write_stick(AnimWriter& out, const ComponentRecord& r, int i, int j) {
    std::fprintf(out.file, "begin\nstick %f %f %f\n", r.red, r.green, r.blue);
    std::fprintf(out.file, "%f %f %f\n", out.offset.x, out.offset.y, out.offset.z);
    const Vec3& a = knot.bead_positions[i];
    const Vec3& b = knot.bead_positions[j];
    const Vec3 d = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double length = std::sqrt(dot(d, d));
    Vec3 w, v, u;
    if (length > 0) {
        u = scaled(d, 1.0 / length);
        const Vec3 axis = u.z * u.z > 2000 * (u.x * u.x + u.y * u.y) ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
        w = cross(u, axis);
        w = scaled(w, 1.0 / std::sqrt(dot(w, w)));
        v = cross(u, w);
    } else {
        w = out.axes[0];
        v = out.axes[1];
        u = out.axes[2];
    }
    const Vec3* X = out.axes;
    std::fprintf(out.file, "%f %f %f %f %f %f %f %f %f\n", dot(w, X[0]), dot(w, X[1]), dot(w, X[2]), dot(v, X[0]),
                 dot(v, X[1]), dot(v, X[2]), dot(u, X[0]), dot(u, X[1]), dot(u, X[2]));
    std::fputs("1 1 1\n", out.file);
    out.axes[0] = w;
    out.axes[1] = v;
    out.axes[2] = u;
    out.offset = {dot(d, w), dot(d, v), dot(d, u)};
}

}  // namespace

// Layout: "1"; with two or more components a root "empty" block around all chains; per component
// one nested stick block per segment (n for a closed chain of n beads, n - 1 for an open one),
// then one "end" per stick.
void write_anim_file(const char* name_word, int count) {
    char name[kWordSize + 8];
    std::snprintf(name, sizeof name, "%s", count < 1 ? "test" : name_word);
    add_suffix_if_missing(".anim", name);
    SafeFile file;
    if (!safe_file_open(&file, name, false)) return;
    AnimWriter out{file.stream, {0, 0, 0}, {}};
    const bool root = knot.component_count >= 2;
    std::fputs("1\n", out.file);
    if (root) std::fputs("begin\nempty 0 0 0\n0 0 0\n1 0 0 0 1 0 0 0 1\n1 1 1\n", out.file);
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        out.axes[0] = {1, 0, 0};
        out.axes[1] = {0, 1, 0};
        out.axes[2] = {0, 0, 1};
        out.offset = knot.bead_positions[r.first_bead];
        const int last = r.closed ? r.last_bead : r.last_bead - 1;
        int sticks = 0;
        for (int i = r.first_bead; i <= last; i++, sticks++) write_stick(out, r, i, knot.next_bead[i]);
        for (int k = 0; k < sticks; k++) std::fputs("end\n", out.file);
    }
    if (root) std::fputs("end\n", out.file);
    if (!safe_file_commit(&file)) return;
    print_format("Data written to file `%s'.\n", name);
}
