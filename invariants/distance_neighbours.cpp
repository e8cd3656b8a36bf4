// Owns the distance-1 lists of the rational knot table and the pair files' byte order; it reads the
// one-move matrix of knot_distance.cpp and never loads or discards it.
#include "invariants/distance_neighbours.h"

#include <cstdint>
#include <cstdio>

#include "core/safe_file.h"
#include "invariants/knot_distance.h"
#include "invariants/rational_knots.h"

namespace {
bool holds_knot(int k) {
    const RationalKnotSlots& t = rational_knot_slots;
    return !(t.slot_p[k] == 0 && t.slot_q[k] == 0) && t.slot_q[k] != kPlaceholderQ;
}
}  // namespace

// Two-bridge knots N(p/q) and N(p/q') are the same oriented knot when q' = q or q q' = 1 (mod p)
// (Schubert); the table holds one fraction per knot and its mirror image separately.
int rational_knot_slot(int p, int q) {
    static bool filled = false;
    if (!filled) {
        fill_rational_knot_table();
        filled = true;
    }
    long long P0 = p, Q0 = q;
    if (P0 < 0) P0 = -P0, Q0 = -Q0;
    if (P0 == 0) return -1;
    const RationalKnotSlots& t = rational_knot_slots;
    for (int k = 0; k < kRationalSlots; ++k) {
        if (!holds_knot(k)) continue;
        long long P = t.slot_p[k], Q = t.slot_q[k];
        if (Q0 * P == P0 * Q) return k;
        if (P == P0 && ((Q0 - Q) % P0 == 0 || (Q0 * Q - 1) % P0 == 0)) return k;
    }
    return -1;
}

bool distance_one_neighbours(int p, int q, int bound, std::vector<std::pair<int, int>>* out, std::string* error) {
    out->clear();
    if (!distance_data_loaded()) {
        *error = "no knot distance data loaded";
        return false;
    }
    int slot = rational_knot_slot(p, q);
    if (slot < 0) {
        *error = "rational knot " + std::to_string(p) + "/" + std::to_string(q) + " not found in database";
        return false;
    }
    const RationalKnotSlots& t = rational_knot_slots;
    for (int k = 0; k < kRationalSlots; ++k) {
        if (k == slot || !holds_knot(k) || !distance_one_move(slot, k)) continue;
        if (bound >= 1 && Nxings(t.slot_p[k], t.slot_q[k], nullptr) > bound) continue;
        out->emplace_back(t.slot_p[k], t.slot_q[k]);
    }
    return true;
}

bool write_fraction_pair_file(const std::string& path, const std::vector<std::pair<int, int>>& pairs) {
    FILE* f = open_output_path(path);
    if (!f) return false;
    bool ok = true;
    for (const auto& pq : pairs)
        for (int v : {pq.first, pq.second}) {
            uint32_t u = static_cast<uint32_t>(v);
            unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                  static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
            ok = ok && std::fwrite(b, 1, 4, f) == 4;
        }
    return finish_output(f, ok);
}

int read_fraction_pairs(FILE* stream, int n, std::vector<std::pair<int, int>>* out) {
    out->clear();
    for (int k = 0; k < n; ++k) {
        int v[2];
        for (int& x : v) {
            unsigned char b[4];
            if (std::fread(b, 1, 4, stream) != 4) return k;
            x = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
        }
        out->emplace_back(v[0], v[1]);
    }
    return n;
}
