// Owns the ASCII view: beads as "-", "/", "|" or "\" by the knot's direction in the xy-plane, nearer
// beads (larger z) written over farther ones, and the glyph offset set by `ooo`.
#include "scenery/ascii_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/output.h"
#include "core/vec.h"
#include "model/knot_arrays.h"

double ascii_angle_offset = 0.0;

namespace {
struct DepthRecord {
    double z;
    int bead;
};
std::vector<DepthRecord> bead_order;
constexpr char kGlyphs[] = "-/|\\-/|\\-";
constexpr double kHalfSide = 10.22;
}  // namespace

// The glyph of a bead: the direction from its previous to its next bead, less the offset, in
// 45-degree sectors centred on the axes and diagonals (halves round away from zero).
static void print_ascii_view(int width, int height, int argc) {
    if (knot.component_count <= 0) return;
    bead_order.clear();
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        if (r.last_bead - r.first_bead + 1 < 4) continue;
        const bool open = r.closed == 0;
        for (int b = r.first_bead + (open ? 1 : 0); b <= r.last_bead - (open ? 1 : 0); b++)
            bead_order.push_back({knot.bead_positions[b].z, b});
    }
    if (bead_order.empty()) return;
    std::sort(bead_order.begin(), bead_order.end(), [](const DepthRecord& a, const DepthRecord& b) { return a.z < b.z; });
    long long W = 50, H = 22;
    if (argc == 1) W = width, H = 11LL * width / 25;
    else if (argc >= 2) W = width, H = height;
    if (W < 10 || H < 10 || W * H > 3333) {
        report_message("!bad values");
        return;
    }
    std::vector<std::string> grid(static_cast<size_t>(H), std::string(static_cast<size_t>(W), ' '));
    for (const DepthRecord& rec : bead_order) {
        const Vec3& p = knot.bead_positions[rec.bead];
        const double cx = (p.x + kHalfSide) * W / (2 * kHalfSide), cy = (kHalfSide - p.y) * H / (2 * kHalfSide);
        if (!(cx >= 0 && cx < W && cy >= 0 && cy < H)) continue;  // also NaN
        const int column = int(cx), row = int(cy);
        const Vec3& n = knot.bead_positions[knot.next_bead[rec.bead]];
        const Vec3& q = knot.bead_positions[knot.prev_bead[rec.bead]];
        const double a = floor_mod(std::atan2(n.y - q.y, n.x - q.x) * 180 / M_PI - ascii_angle_offset, 360);
        const int k = round_to_int(a / 45);
        grid[row][column] = kGlyphs[((k % 8) + 8) % 8];
    }
    char cell[2] = {0, 0};
    for (const std::string& line : grid) {
        for (char ch : line) {
            cell[0] = ch;
            print_text(cell);
        }
        print_text("\n");
    }
}

namespace {
int ascii_command(char[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    print_ascii_view(argc >= 1 ? ints[0] : 0, argc >= 2 ? ints[1] : 0, argc);
    return 1;
}

int ooo_command(char[][kWordSize], int*, double* d, unsigned char*, int argc) {
    ascii_angle_offset = argc >= 1 ? d[0] : 0.0;
    print_format("--- %.0f ---\n", ascii_angle_offset);
    for (int k = 0; k < knot.bead_count; k++) print_format("%d ", k);
    print_text("\n");
    return 1;
}
}  // namespace

void register_ascii_commands() {
    register_command("ascii", ascii_command);
    register_command("ooo", ooo_command);
}
