// Computes the one-move matrix of the rational knot table and writes it as the LZWE resource
// home/resource/knot-distances.lzwe (build target qx_knot_distance_data; run it with the output path),
// and with a second path the same bits uncompressed (the Velmora tool's "tDistvalues3.dat").
//
// The move is one crossing change. Two slots are one move apart when the program's own tangle
// solver, asked the Velmora-X question in either direction, finds a crossing change that turns one
// knot into the other (crossing_change_solutions). The solver's rational and non-rational tangles
// cover more than the twist regions of one diagram: a crossing change inside a twist region of the
// alternating 4-plat of p/q = [a1, ..., ak] (ai -> ai - 2) is among its solutions, and so are the
// unknotting crossing changes of knots such as 6_2 = N(11/4) that no twist region holds.
// The matrix is symmetric and has no diagonal. Slots that hold no knot (empty, placeholders) stay 0.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "invariants/knot_distance.h"
#include "invariants/rational_knots.h"
#include "io/lzw.h"
#include "velmora/tangle_solver.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.lzwe [OUTPUT.dat]\n", argv[0]);
        return 2;
    }
    fill_rational_knot_table();
    const RationalKnotSlots& t = rational_knot_slots;
    const int N = kRationalSlots;
    std::vector<unsigned char> bits(kDistanceDataBytes, 0);
    auto set = [&](int i, int j) {
        size_t k = size_t(i) * N + j;
        bits[k / 8] |= static_cast<unsigned char>(1u << (k % 8));
    };
    auto holds_knot = [&](int s) { return !(t.slot_p[s] == 0 && t.slot_q[s] == 0) && t.slot_q[s] != kPlaceholderQ; };
    int edges = 0;
    for (int s = 0; s < N; ++s) {
        if (!holds_knot(s)) continue;
        for (int r = s + 1; r < N; ++r) {
            if (!holds_knot(r)) continue;
            int p1 = t.slot_p[s], q1 = t.slot_q[s], p2 = t.slot_p[r], q2 = t.slot_q[r];
            if (crossing_change_solutions(p1, q1, p2, q2) > 0 || crossing_change_solutions(p2, q2, p1, q1) > 0) {
                set(s, r);
                set(r, s);
                edges++;
            }
        }
    }
    uint8_t* stream = nullptr;
    int bytes = 0, nbits = 0;
    if (!lzw::easyEncode(bits.data(), kDistanceDataBytes, &stream, &bytes, &nbits)) return 1;
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    auto le32 = [&](uint32_t v) {
        unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    std::fwrite("LZWE", 1, 4, f);
    le32(kDistanceDataBytes);
    le32(uint32_t(nbits));
    std::fwrite(stream, 1, size_t(bytes), f);
    if (std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    delete[] stream;
    if (argc == 3) {
        FILE* raw = std::fopen(argv[2], "wb");
        if (!raw || std::fwrite(bits.data(), 1, bits.size(), raw) != bits.size() || std::fclose(raw) != 0) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
    }
    std::printf("%d pairs one crossing change apart; %d stream bytes\n", edges, bytes);
    return 0;
}
