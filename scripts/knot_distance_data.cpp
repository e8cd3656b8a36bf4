// Computes the one-move matrix of the rational knot table and writes it as the LZWE resource
// home/resource/knot-distances.lzwe (build target qx_knot_distance_data; run it with the output path),
// and with a second path the same bits uncompressed (the Velmora tool's "tDistvalues3.dat").
//
// The move: a crossing change in one twist region of the standard alternating 4-plat diagram of
// p/q = [a1, ..., ak] (every term positive), which turns the term ai into ai - 2 (ai >= 2; a term 0
// merges its neighbours). It is applied to every positive expansion of each knot (those of p/q and
// of p/q' with q q' = 1 mod p, in both forms of the last term), and the matrix is made symmetric,
// so two slots are one move apart when either knot reaches the other.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "invariants/knot_distance.h"
#include "invariants/rational_knots.h"
#include "io/lzw.h"

namespace {

std::vector<int> continued_fraction(long long p, long long q) {
    std::vector<int> terms;
    while (q != 0) {
        terms.push_back(int(p / q));
        long long r = p % q;
        p = q;
        q = r;
    }
    return terms;
}

// Evaluates [a1, ..., ak] as p/q from the last term (terms may be 0).
void evaluate(const std::vector<int>& a, long long* p, long long* q) {
    long long P = a.back(), Q = 1;
    for (int i = int(a.size()) - 2; i >= 0; --i) {
        long long np = a[i] * P + Q;
        Q = P;
        P = np;
    }
    *p = P;
    *q = Q;
}

long long inverse_mod(long long q, long long p) {
    for (long long x = 1; x < p; ++x)
        if ((q * x) % p == 1) return x;
    return 1;
}

}  // namespace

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
    int edges = 0;
    for (int s = 0; s < N; ++s) {
        int p = t.slot_p[s], q = t.slot_q[s];
        if ((p == 0 && q == 0) || q == kPlaceholderQ || p == 1) continue;
        for (long long qq : {(long long)q, inverse_mod(q, p)}) {
            std::vector<int> a = continued_fraction(p, qq);
            std::vector<std::vector<int>> forms = {a};
            if (a.back() > 1) {
                std::vector<int> b = a;
                b.back() -= 1;
                b.push_back(1);
                forms.push_back(b);
            }
            for (const auto& f : forms)
                for (size_t i = 0; i < f.size(); ++i) {
                    if (f[i] < 2) continue;
                    std::vector<int> g = f;
                    g[i] -= 2;
                    long long np, nq;
                    evaluate(g, &np, &nq);
                    if (np == 0) continue;
                    int P = int(np), Q = int(nq);
                    bool ok = true;
                    int target = find_rational_knot(t.slot_p, t.slot_q, &P, &Q, &ok);
                    if (!ok || target == s) continue;
                    set(s, target);
                    set(target, s);
                }
        }
    }
    for (size_t k = 0; k < size_t(N) * N; ++k) edges += (bits[k / 8] >> (k % 8)) & 1;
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
    std::fclose(f);
    delete[] stream;
    if (argc == 3) {
        FILE* raw = std::fopen(argv[2], "wb");
        if (!raw || std::fwrite(bits.data(), 1, bits.size(), raw) != bits.size() || std::fclose(raw) != 0) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
    }
    std::printf("%d ordered pairs one move apart; %d stream bytes\n", edges, bytes);
    return 0;
}
