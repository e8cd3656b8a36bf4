// Owns the gradient-noise tables and the noise texture build; the GL upload is the only GL here.
#include "render/lighting/noise.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/output.h"

int noise_table_size = 256;
int noise_texture_size = 64;
static int noise_table_mask = 255;
static bool noise_needs_init = true;

constexpr int kMaxTable = 256;
constexpr int kTableEntries = kMaxTable + kMaxTable + 2;
static int noise_permutation[kTableEntries];
static double noise_gradients_1d[kTableEntries];
static double noise_gradients_2d[kTableEntries][2];
static double noise_gradients_3d[kTableEntries][3];

// glibc seeds r[0] = seed (0 becomes 1), r[i] = 16807 r[i-1] mod (2^31 - 1) for i < 31,
// r[31..33] = r[0..2], then r[i] = r[i-31] + r[i-3] (mod 2^32); the first output is r[344] >> 1.
// The ring keeps the last 34 values: r[i-31] sits at (i+3) mod 34 and r[i-3] at (i+31) mod 34.
NoiseRandom::NoiseRandom(unsigned seed) {
    int32_t word = seed == 0 ? 1 : static_cast<int32_t>(seed);
    ring[0] = word;
    for (int i = 1; i < 31; i++) {
        int32_t hi = word / 127773, lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        ring[i] = word;
    }
    for (int i = 31; i < 34; i++) ring[i] = ring[i - 31];
    index = 0;  // r[34] goes where r[0] was
    for (int i = 34; i < 344; i++) next();
}

int NoiseRandom::next() {
    uint32_t v = static_cast<uint32_t>(ring[(index + 3) % 34]) + static_cast<uint32_t>(ring[(index + 31) % 34]);
    ring[index] = static_cast<int32_t>(v);
    index = index == 33 ? 0 : index + 1;
    return static_cast<int>(v >> 1);
}

void SetNoiseFrequency(int n) {
    if (n < 1) n = 1;
    if (n > kMaxTable) n = kMaxTable;
    noise_table_size = n;
    noise_table_mask = n - 1;
    noise_needs_init = true;
}

// A zero gradient (possible with small tables) stays zero instead of becoming NaN.
template <int N> static void normalize(double* v) {
    double s = 0;
    for (int k = 0; k < N; k++) s += v[k] * v[k];
    s = std::sqrt(s);
    if (s == 0) return;
    for (int k = 0; k < N; k++) v[k] /= s;
}

// r(B) = (rand() mod 2B - B) / B, drawn in the order g1, g2 (two), g3 (three) for each i; then the
// permutation is shuffled from the top down, and every table is doubled so that no index of a
// lookup needs a second mask.
static void init_noise_tables() {
    const int B = noise_table_size;
    NoiseRandom random(30757);
    auto r = [&] { return static_cast<double>((random.next() % (B + B)) - B) / B; };
    int i;
    for (i = 0; i < B; i++) {
        noise_permutation[i] = i;
        noise_gradients_1d[i] = r();
        for (int k = 0; k < 2; k++) noise_gradients_2d[i][k] = r();
        normalize<2>(noise_gradients_2d[i]);
        for (int k = 0; k < 3; k++) noise_gradients_3d[i][k] = r();
        normalize<3>(noise_gradients_3d[i]);
    }
    while (--i) {
        int j = random.next() % B;
        int k = noise_permutation[i];
        noise_permutation[i] = noise_permutation[j];
        noise_permutation[j] = k;
    }
    for (i = 0; i < B + 2; i++) {
        noise_permutation[B + i] = noise_permutation[i];
        noise_gradients_1d[B + i] = noise_gradients_1d[i];
        for (int k = 0; k < 2; k++) noise_gradients_2d[B + i][k] = noise_gradients_2d[i][k];
        for (int k = 0; k < 3; k++) noise_gradients_3d[B + i][k] = noise_gradients_3d[i][k];
    }
    noise_needs_init = false;
}

// One axis: t = x + 4096, b0 = int(t) AND mask, b1 = (b0 + 1) AND mask, r0 = t - int(t), r1 = r0 - 1.
struct Axis {
    int b0, b1;
    double r0, r1, s;
};
static inline Axis axis_of(double x) {
    Axis a;
    double t = x + 4096.0;
    int it = static_cast<int>(t);
    a.b0 = it & noise_table_mask;
    a.b1 = (a.b0 + 1) & noise_table_mask;
    a.r0 = t - it;
    a.r1 = a.r0 - 1.0;
    a.s = a.r0 * a.r0 * (3.0 - 2.0 * a.r0);  // s(r) = r^2 (3 - 2r)
    return a;
}
static inline double lerp(double s, double a, double b) { return a + s * (b - a); }

double noise1(double x) {
    if (noise_needs_init) init_noise_tables();
    Axis a = axis_of(x);
    double u = a.r0 * noise_gradients_1d[noise_permutation[a.b0]];
    double v = a.r1 * noise_gradients_1d[noise_permutation[a.b1]];
    return lerp(a.s, u, v);
}

double noise2(const double p[2]) {
    if (noise_needs_init) init_noise_tables();
    Axis x = axis_of(p[0]), y = axis_of(p[1]);
    int i = noise_permutation[x.b0], j = noise_permutation[x.b1];
    auto at = [](int b, double rx, double ry) { return rx * noise_gradients_2d[b][0] + ry * noise_gradients_2d[b][1]; };
    double a = lerp(x.s, at(noise_permutation[i + y.b0], x.r0, y.r0), at(noise_permutation[j + y.b0], x.r1, y.r0));
    double b = lerp(x.s, at(noise_permutation[i + y.b1], x.r0, y.r1), at(noise_permutation[j + y.b1], x.r1, y.r1));
    return lerp(y.s, a, b);
}

// The x and y parts of a 3-D lookup: the four corner rows b00, b10, b01, b11 and the offsets.
struct PlaneCorners {
    int b00, b10, b01, b11;
    Axis x, y;
};
static inline PlaneCorners plane_corners(const Axis& x, const Axis& y) {
    PlaneCorners c;
    int i = noise_permutation[x.b0], j = noise_permutation[x.b1];
    c.b00 = noise_permutation[i + y.b0];
    c.b10 = noise_permutation[j + y.b0];
    c.b01 = noise_permutation[i + y.b1];
    c.b11 = noise_permutation[j + y.b1];
    c.x = x;
    c.y = y;
    return c;
}

// Each corner's value is its gradient dotted with the offset from that corner; the eight values
// are blended along x, then y, then z.
static inline double noise3_at(const PlaneCorners& c, const Axis& z) {
    auto at = [](int b, double rx, double ry, double rz) {
        const double* q = noise_gradients_3d[b];
        return rx * q[0] + ry * q[1] + rz * q[2];
    };
    const Axis &x = c.x, &y = c.y;
    double a = lerp(x.s, at(c.b00 + z.b0, x.r0, y.r0, z.r0), at(c.b10 + z.b0, x.r1, y.r0, z.r0));
    double b = lerp(x.s, at(c.b01 + z.b0, x.r0, y.r1, z.r0), at(c.b11 + z.b0, x.r1, y.r1, z.r0));
    double lo = lerp(y.s, a, b);
    a = lerp(x.s, at(c.b00 + z.b1, x.r0, y.r0, z.r1), at(c.b10 + z.b1, x.r1, y.r0, z.r1));
    b = lerp(x.s, at(c.b01 + z.b1, x.r0, y.r1, z.r1), at(c.b11 + z.b1, x.r1, y.r1, z.r1));
    double hi = lerp(y.s, a, b);
    return lerp(z.s, lo, hi);
}

double noise3(const double p[3]) {
    if (noise_needs_init) init_noise_tables();
    return noise3_at(plane_corners(axis_of(p[0]), axis_of(p[1])), axis_of(p[2]));
}

// sum = sum of noise(point) / scale over n octaves, scale *= alpha and point *= beta after each.
double PerlinNoise1D(int n, double x, double alpha, double beta) {
    double sum = 0, scale = 1;
    for (int i = 0; i < n; i++) {
        sum += noise1(x) / scale;
        scale *= alpha;
        x *= beta;
    }
    return sum;
}

double PerlinNoise2D(int n, double x, double y, double alpha, double beta) {
    double sum = 0, scale = 1, p[2] = {x, y};
    for (int i = 0; i < n; i++) {
        sum += noise2(p) / scale;
        scale *= alpha;
        p[0] *= beta;
        p[1] *= beta;
    }
    return sum;
}

double PerlinNoise3D(int n, double x, double y, double z, double alpha, double beta) {
    double sum = 0, scale = 1, p[3] = {x, y, z};
    for (int i = 0; i < n; i++) {
        sum += noise3(p) / scale;
        scale *= alpha;
        for (double& c : p) c *= beta;
    }
    return sum;
}

// One column of voxels (fixed x and y, l = 0 .. S-1) of noise3_at. A corner's value
// rx g.x + ry g.y + rz g.z is summed left to right, so its first two terms, which depend only on
// the corner and the z lattice index, are made once per column for every index: the same sums.
static void fill_column(const PlaneCorners& c, const Axis* z_axes, int S, double scale, unsigned char* out) {
    const int B = noise_table_size;
    double xy[4][kMaxTable], gz[4][kMaxTable];
    const int rows[4] = {c.b00, c.b10, c.b01, c.b11};
    const double rx[4] = {c.x.r0, c.x.r1, c.x.r0, c.x.r1}, ry[4] = {c.y.r0, c.y.r0, c.y.r1, c.y.r1};
    for (int corner = 0; corner < 4; corner++)
        for (int bz = 0; bz < B; bz++) {
            const double* q = noise_gradients_3d[rows[corner] + bz];
            xy[corner][bz] = rx[corner] * q[0] + ry[corner] * q[1];
            gz[corner][bz] = q[2];
        }
    const double sx = c.x.s, sy = c.y.s;
    for (int l = 0; l < S; l++, out += 4) {
        const Axis& z = z_axes[l];
        const int z0 = z.b0, z1 = z.b1;
        double a = lerp(sx, xy[0][z0] + z.r0 * gz[0][z0], xy[1][z0] + z.r0 * gz[1][z0]);
        double b = lerp(sx, xy[2][z0] + z.r0 * gz[2][z0], xy[3][z0] + z.r0 * gz[3][z0]);
        double lo = lerp(sy, a, b);
        a = lerp(sx, xy[0][z1] + z.r1 * gz[0][z1], xy[1][z1] + z.r1 * gz[1][z1]);
        b = lerp(sx, xy[2][z1] + z.r1 * gz[2][z1], xy[3][z1] + z.r1 * gz[3][z1]);
        double hi = lerp(sy, a, b);
        *out = static_cast<unsigned char>(static_cast<int>((lerp(z.s, lo, hi) + 1.0) * scale));
    }
}

// Octave k (frequency f = 4, 8, 16, 32; amplitude a = 1/2, 1/4, 1/8, 1/16) fills channel k with
// int((noise3(p) + 1) a 128). p advances by step = 1 / (S / f) after each voxel of its loop and
// p.y, p.z are never reset; f dividing S step, the texture tiles. The x and y parts of a lookup
// are made once per row and per column. When S is a power of two the steps are powers of two, so
// every p.z is exact and differs from l step by a multiple of f: its axis set-up is the one of
// l step, made once per octave. Either way each voxel gets exactly noise3(p).
unsigned char* make3DNoiseTexture() {
    const int S = noise_texture_size;
    if (S < 1) {
        SetNoiseFrequency(32);
        return nullptr;
    }
    const size_t voxels = static_cast<size_t>(S) * S * S;
    unsigned char* data = static_cast<unsigned char*>(std::malloc(voxels * 4));
    if (!data) {
        report_message("!can't get memory for the noise texture");
        return nullptr;
    }
    const bool exact_steps = (S & (S - 1)) == 0;
    std::vector<Axis> z_axes(static_cast<size_t>(S));
    int frequency = 4;
    double amplitude = 0.5;
    for (int k = 0; k < 4; k++, frequency *= 2, amplitude *= 0.5) {
        SetNoiseFrequency(frequency);
        init_noise_tables();
        const int cells = S / frequency;
        const double step = cells > 0 ? 1.0 / cells : static_cast<double>(frequency) / S;
        const double scale = amplitude * 128.0;
        double pz_first = 0;
        for (int l = 0; l < S; l++, pz_first += step) z_axes[static_cast<size_t>(l)] = axis_of(pz_first);
        double px = 0, py = 0, pz = 0;
        unsigned char* out = data + k;
        for (int i = 0; i < S; i++, px += step) {
            const Axis x = axis_of(px);
            for (int j = 0; j < S; j++, py += step) {
                const PlaneCorners c = plane_corners(x, axis_of(py));
                if (exact_steps) {
                    fill_column(c, z_axes.data(), S, scale, out);
                    out += 4 * S;
                } else {
                    for (int l = 0; l < S; l++, pz += step, out += 4)
                        *out = static_cast<unsigned char>(static_cast<int>((noise3_at(c, axis_of(pz)) + 1.0) * scale));
                }
            }
        }
    }
    return data;
}

void CreateNoise3D() {
    unsigned char* data = make3DNoiseTexture();
    if (!data) return;
    const int S = noise_texture_size;
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, S, S, S, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    std::free(data);
}
