// Lattice gradient noise (1-, 2- and 3-D) with its tables, the fractal sums over octaves, and the
// 64^3 RGBA texture of four octaves that the procedural shaders sample.
#pragma once
#include <cstdint>

// The C library generator's additive-feedback algorithm (glibc's TYPE_3 random()), held privately
// so the noise tables are the same on every system and no other user of rand() is disturbed.
struct NoiseRandom {
    int32_t ring[34];
    int index;  // where the next value goes: its index mod 34
    explicit NoiseRandom(unsigned seed);
    int next();  // 0 .. 2^31 - 1, as rand() gives after srand(seed)
};

extern int noise_table_size;        // B, the lattice period: a power of two, at most 256
extern int noise_texture_size;      // S, the edge of the 3-D texture in voxels (64)

void SetNoiseFrequency(int n);
double noise1(double x);
double noise2(const double p[2]);
double noise3(const double p[3]);
double PerlinNoise1D(int n, double x, double alpha, double beta);
double PerlinNoise2D(int n, double x, double y, double alpha, double beta);
double PerlinNoise3D(int n, double x, double y, double z, double alpha, double beta);

// Fills a new S^3 x 4 byte buffer (z fastest, then y, then x; channel k octave k) and returns it
// (std::malloc; the caller frees it), or null when S < 1. Leaves B at 32.
unsigned char* make3DNoiseTexture();
// make3DNoiseTexture, then the upload to the GL_TEXTURE_3D target the caller has bound.
void CreateNoise3D();
