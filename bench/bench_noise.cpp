// Building the 64^3 four-octave noise texture (4 x 64^3 noise3 values, no GL upload) against a
// plain reference of the same formulas: tables from the C library's rand() after srand(30757), and
// a full noise3 lookup with its set-up for every voxel. The reference's bytes are checked equal to
// the texture's once, so both runs do the same work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/lighting/noise.h"

namespace {

// Gradient noise on a lattice that repeats every B cells. init() must run before noise3(), as it
// fills the permutation p and the gradients g3. B must be a power of two, since BM = B - 1 serves
// as a bit mask; the 514 entries hold 2B + 2 for B up to 256.
struct ReferenceNoise {
    int B = 32, BM = 31;
    int p[514];
    double g3[514][3];

    void init(int n) {
        B = n;
        BM = n - 1;
        std::srand(30757);
        double g1, g2[2];
        int i;
        for (i = 0; i < B; i++) {
            p[i] = i;
            // g1 and g2 are dropped, but their three rand() calls must stay: they fix which values
            // of the sequence reach g3 and the shuffle.
            g1 = static_cast<double>((std::rand() % (B + B)) - B) / B;
            (void)g1;
            for (int j = 0; j < 2; j++) g2[j] = static_cast<double>((std::rand() % (B + B)) - B) / B;
            (void)g2;
            for (int j = 0; j < 3; j++) g3[i][j] = static_cast<double>((std::rand() % (B + B)) - B) / B;
            double s = std::sqrt(g3[i][0] * g3[i][0] + g3[i][1] * g3[i][1] + g3[i][2] * g3[i][2]);
            // A gradient drawn as all zeros stays zero instead of being divided by its length.
            if (s != 0)
                for (int j = 0; j < 3; j++) g3[i][j] /= s;
        }
        // i enters as B, so the swaps run from B - 1 down to 1.
        while (--i) {
            int j = std::rand() % B, k = p[i];
            p[i] = p[j];
            p[j] = k;
        }
        // The copy past B lets noise3() add two indices, up to 2B - 2, without wrapping. The order
        // must be upward: the last two passes read entries B and B + 1, written by the first two.
        for (i = 0; i < B + 2; i++) {
            p[B + i] = p[i];
            for (int j = 0; j < 3; j++) g3[B + i][j] = g3[i][j];
        }
    }

    double noise3(const double vec[3]) const {
        auto s_curve = [](double t) { return t * t * (3. - 2. * t); };
        auto lerp = [](double t, double a, double b) { return a + t * (b - a); };
        int bx0, bx1, by0, by1, bz0, bz1;
        double rx0, rx1, ry0, ry1, rz0, rz1, t;
        // Adding 4096 makes the cast round down for coordinates above -4096 too. With B = 4, 3.5
        // becomes 4099.5: cell 3, next cell 0 by the mask, offsets 0.5 and -0.5.
        t = vec[0] + 4096; bx0 = static_cast<int>(t) & BM; bx1 = (bx0 + 1) & BM; rx0 = t - static_cast<int>(t); rx1 = rx0 - 1.;
        t = vec[1] + 4096; by0 = static_cast<int>(t) & BM; by1 = (by0 + 1) & BM; ry0 = t - static_cast<int>(t); ry1 = ry0 - 1.;
        t = vec[2] + 4096; bz0 = static_cast<int>(t) & BM; bz1 = (bz0 + 1) & BM; rz0 = t - static_cast<int>(t); rz1 = rz0 - 1.;
        int i = p[bx0], j = p[bx1];
        int b00 = p[i + by0], b10 = p[j + by0], b01 = p[i + by1], b11 = p[j + by1];
        double sx = s_curve(rx0), sy = s_curve(ry0), sz = s_curve(rz0);
        // Dot product of a corner's gradient with the offset from that corner; the eight results
        // are blended along x, then y, then z.
        auto at3 = [&](int b, double rx, double ry, double rz) { return rx * g3[b][0] + ry * g3[b][1] + rz * g3[b][2]; };
        double a = lerp(sx, at3(b00 + bz0, rx0, ry0, rz0), at3(b10 + bz0, rx1, ry0, rz0));
        double b = lerp(sx, at3(b01 + bz0, rx0, ry1, rz0), at3(b11 + bz0, rx1, ry1, rz0));
        double c = lerp(sy, a, b);
        a = lerp(sx, at3(b00 + bz1, rx0, ry0, rz1), at3(b10 + bz1, rx1, ry0, rz1));
        b = lerp(sx, at3(b01 + bz1, rx0, ry1, rz1), at3(b11 + bz1, rx1, ry1, rz1));
        double d = lerp(sy, a, b);
        return lerp(sz, c, d);
    }
};

std::vector<unsigned char> reference_texture() {
    const int S = 64;
    std::vector<unsigned char> data(static_cast<size_t>(S) * S * S * 4);
    ReferenceNoise n;
    int f = 4;
    double amp = 0.5;
    for (int k = 0; k < 4; k++, f *= 2, amp *= 0.5) {
        n.init(f);
        // S / f divides evenly (16, 8, 4, 2), so the steps are exact binary fractions. p[1] and
        // p[2] are not reset between rows: 64 steps advance them by f, one whole period of the
        // lattice, so the noise values repeat exactly.
        double step = 1.0 / (S / f), p[3] = {0, 0, 0};
        // Octave k fills byte k of each four-byte voxel. Zero noise gives 64, 32, 16 and 8 in the
        // four octaves.
        unsigned char* out = data.data() + k;
        for (int i = 0; i < S; i++, p[0] += step)
            for (int j = 0; j < S; j++, p[1] += step)
                for (int l = 0; l < S; l++, p[2] += step, out += 4)
                    *out = static_cast<unsigned char>(static_cast<int>((n.noise3(p) + 1.0) * amp * 128.0));
    }
    return data;
}

void BM_NoiseTexture(benchmark::State& state) {
    {
        // The comparison stays outside the timed loop. The caller owns the returned buffer and
        // frees it, and free accepts the null case as well.
        unsigned char* ours = make3DNoiseTexture();
        std::vector<unsigned char> ref = reference_texture();
        if (!ours || std::memcmp(ours, ref.data(), ref.size()) != 0) state.SkipWithError("texture differs from the reference");
        std::free(ours);
    }
    for (auto _ : state) {
        unsigned char* data = make3DNoiseTexture();
        benchmark::DoNotOptimize(data);
        std::free(data);
    }
    state.SetItemsProcessed(state.iterations() * 4 * 64 * 64 * 64);
}
BENCHMARK(BM_NoiseTexture)->Unit(benchmark::kMillisecond);

// Allocating and releasing the buffer falls inside the timed loop here as in BM_NoiseTexture, and
// both count 4 x 64^3 values an iteration, so their rates compare directly.
void BM_NoiseTextureReference(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<unsigned char> data = reference_texture();
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * 4 * 64 * 64 * 64);
}
BENCHMARK(BM_NoiseTextureReference)->Unit(benchmark::kMillisecond);

}  // namespace
