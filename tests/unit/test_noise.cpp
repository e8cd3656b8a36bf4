// Gradient noise against its identities: the private generator is glibc's rand(), the noise is
// zero on the lattice and periodic in the table size, the texture's channels lie in their octave's
// range, two builds agree, and the texture build is noise3 at every voxel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/lighting/noise.h"

namespace {

TEST(Noise, PrivateGeneratorIsTheCLibrarysRand) {
    for (unsigned seed : {30757u, 1u, 0u, 123456789u}) {
        std::srand(seed);
        NoiseRandom mine(seed);
        for (int i = 0; i < 2000; i++) ASSERT_EQ(mine.next(), std::rand()) << "seed " << seed << " draw " << i;
    }
}

TEST(Noise, ZeroAtLatticePoints) {
    for (int B : {4, 32, 256}) {
        SetNoiseFrequency(B);
        for (int x = -3; x <= 5; x++) {
            EXPECT_EQ(noise1(x), 0.0);
            for (int y = -2; y <= 3; y++) {
                double p2[2] = {double(x), double(y)};
                EXPECT_EQ(noise2(p2), 0.0);
                for (int z = 0; z <= 2; z++) {
                    double p3[3] = {double(x), double(y), double(z)};
                    EXPECT_EQ(noise3(p3), 0.0) << B << " " << x << " " << y << " " << z;
                }
            }
        }
    }
}

TEST(Noise, RepeatsWithTheTablePeriodAndStaysBounded) {
    for (int B : {4, 8, 32}) {
        SetNoiseFrequency(B);
        double largest = 0;
        for (int i = 0; i < 400; i++) {
            double p[3] = {0.37 * i, 0.11 * i + 0.5, 0.73 * i + 0.25};
            double v = noise3(p);
            largest = std::max(largest, std::fabs(v));
            for (int axis = 0; axis < 3; axis++) {
                double q[3] = {p[0], p[1], p[2]};
                q[axis] += B;
                EXPECT_NEAR(noise3(q), v, 1e-9) << B << " axis " << axis;
            }
            double q2[2] = {p[0] + B, p[1] - B};
            EXPECT_NEAR(noise2(q2), noise2(p), 1e-9);
            EXPECT_NEAR(noise1(p[0] + 2 * B), noise1(p[0]), 1e-9);
        }
        // Unit gradients dotted with offsets of at most sqrt(3)/2 from the nearest corner.
        EXPECT_LT(largest, 1.0);
        EXPECT_GT(largest, 0.05);
    }
}

TEST(Noise, FractalSumsAddOctavesScaledByAlphaAndBeta) {
    SetNoiseFrequency(32);
    EXPECT_EQ(PerlinNoise3D(0, 1.3, 2.1, 0.4, 2, 2), 0.0);
    EXPECT_EQ(PerlinNoise1D(-1, 1.3, 2, 2), 0.0);
    double p[3] = {1.3, 2.1, 0.4}, p2[3] = {2.6, 4.2, 0.8}, p3[3] = {5.2, 8.4, 1.6};
    double want = noise3(p) + noise3(p2) / 2 + noise3(p3) / 4;
    EXPECT_DOUBLE_EQ(PerlinNoise3D(3, 1.3, 2.1, 0.4, 2, 2), want);
    double q[2] = {0.7, 1.9}, q2[2] = {2.1, 5.7};
    EXPECT_DOUBLE_EQ(PerlinNoise2D(2, 0.7, 1.9, 0.5, 3), noise2(q) + noise2(q2) / 0.5);
    EXPECT_DOUBLE_EQ(PerlinNoise1D(2, 0.7, 2, 2), noise1(0.7) + noise1(1.4) / 2);
}

// The texture's voxel (i, j, l) of octave k is int((noise3(p) + 1) a 128), p advanced voxel by
// voxel as the build walks (p.y and p.z never reset).
TEST(Noise, TextureIsNoise3AtEveryVoxelInItsOctavesRange) {
    unsigned char* data = make3DNoiseTexture();
    ASSERT_NE(data, nullptr);
    const int S = noise_texture_size;
    ASSERT_EQ(S, 64);
    EXPECT_EQ(noise_table_size, 32);
    const int frequency[4] = {4, 8, 16, 32};
    const int high[4] = {128, 64, 32, 16};
    for (int k = 0; k < 4; k++) {
        SetNoiseFrequency(frequency[k]);
        double step = 1.0 / (S / frequency[k]);
        double p[3] = {0, 0, 0};
        long sum = 0;
        int lowest = 255, highest = 0;
        for (int i = 0; i < S; i++, p[0] += step)
            for (int j = 0; j < S; j++, p[1] += step)
                for (int l = 0; l < S; l++, p[2] += step) {
                    int v = data[((static_cast<size_t>(i) * S + j) * S + l) * 4 + k];
                    int want = static_cast<int>((noise3(p) + 1) * (0.5 / (1 << k)) * 128);
                    ASSERT_EQ(v, want) << "octave " << k << " at " << i << " " << j << " " << l;
                    sum += v;
                    lowest = std::min(lowest, v);
                    highest = std::max(highest, v);
                }
        double mean = double(sum) / (double(S) * S * S);
        EXPECT_NEAR(mean, high[k] / 2.0, high[k] * 0.06) << "octave " << k;
        EXPECT_GE(lowest, 0);
        EXPECT_LE(highest, high[k]);
        EXPECT_GT(highest - lowest, high[k] / 4) << "octave " << k;
    }
    // Two builds with the same tables give the same bytes.
    unsigned char* again = make3DNoiseTexture();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::memcmp(data, again, static_cast<size_t>(S) * S * S * 4), 0);
    std::free(again);
    std::free(data);
}

// Each octave's period divides the texture's range, so the voxels past the far faces would repeat
// the near ones: noise3 one texture span further equals the voxel at 0.
TEST(Noise, TextureTiles) {
    const int S = noise_texture_size;
    for (int f : {4, 8, 16, 32}) {
        SetNoiseFrequency(f);
        double step = 1.0 / (S / f);
        for (int i = 0; i < S; i += 7) {
            double a[3] = {i * step, 3 * step, 5 * step};
            double b[3] = {i * step + S * step, 3 * step + S * step, 5 * step - S * step};
            EXPECT_NEAR(noise3(a), noise3(b), 1e-12) << f;
        }
    }
}

}  // namespace
