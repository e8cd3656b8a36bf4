// Principal axes of the beads. The inertia tensor of points r_k (relative to the centre) is
//   I = sum_k ( |r_k|^2 Id - r_k r_k^T ),
// i.e. Ixx = sum(y^2 + z^2), Ixy = -sum(xy), and so on. Its eigenvectors are the principal axes;
// the largest eigenvalue belongs to the axis about which the beads are hardest to turn (for a
// flat ellipse of points, the normal of its plane).
#include "model/principal_axes.h"

#include <cmath>
#include <cstdlib>

#include "core/output.h"
#include "model/knot_arrays.h"

// The storage keeps entries 0..lo-1 unused, so indexes lo..hi address the block directly.
double* numeric_vector(int lo, int hi) {
    if (lo < 0 || hi < lo) return nullptr;
    double* v = static_cast<double*>(std::calloc(static_cast<size_t>(hi) + 1, sizeof(double)));
    if (!v) report_message("zoik1");
    return v;
}

int* numeric_int_vector(int lo, int hi) {
    if (lo < 0 || hi < lo) return nullptr;
    int* v = static_cast<int*>(std::calloc(static_cast<size_t>(hi) + 1, sizeof(int)));
    if (!v) report_message("zoik2");
    return v;
}

double** numeric_matrix(int lo, int hi) {
    if (lo < 0 || hi < lo) return nullptr;
    size_t n = static_cast<size_t>(hi) + 1;
    double** rows = static_cast<double**>(std::calloc(n, sizeof(double*)));
    if (!rows) {
        report_message("zoik3");
        return nullptr;
    }
    double* block = static_cast<double*>(std::calloc(n * n, sizeof(double)));
    if (!block) {
        report_message("zoik4");
        std::free(rows);
        return nullptr;
    }
    for (size_t i = 0; i < n; i++) rows[i] = block + i * n;
    return rows;
}

void free_numeric_vector(double* v) { std::free(v); }
void free_numeric_int_vector(int* v) { std::free(v); }
void free_numeric_matrix(double** m) {
    if (!m) return;
    std::free(m[0]);
    std::free(m);
}

// One Jacobi rotation of the pair (a[i][j], a[k][l]) by the angle whose sine is s, with
// tau = s / (1 + cos).
static inline void rotate_pair(double** a, int i, int j, int k, int l, double s, double tau) {
    double g = a[i][j], h = a[k][l];
    a[i][j] = g - s * (h + g * tau);
    a[k][l] = h + s * (g - h * tau);
}

// The cyclic Jacobi method: sweep the upper triangle, annihilating each off-diagonal element by a
// plane rotation, until the off-diagonal sum is exactly zero. Small elements are skipped in the
// first three sweeps (threshold 0.2 S / n^2) and, after four sweeps, set to zero outright when they
// no longer change the diagonal in floating point.
bool jacobi_eigen(double** a, int n, double* d, double** v, int* rotations) {
    double* b = numeric_vector(1, n);
    double* z = numeric_vector(1, n);
    if (!b || !z) {
        free_numeric_vector(b);
        free_numeric_vector(z);
        return false;
    }
    for (int p = 1; p <= n; p++) {
        for (int q = 1; q <= n; q++) v[p][q] = 0.0;
        v[p][p] = 1.0;
        b[p] = d[p] = a[p][p];
        z[p] = 0.0;
    }
    int nrot = 0;
    bool converged = false;
    for (int sweep = 1; sweep <= 50; sweep++) {
        double sm = 0.0;
        for (int p = 1; p <= n - 1; p++)
            for (int q = p + 1; q <= n; q++) sm += std::fabs(a[p][q]);
        if (sm == 0.0) {
            converged = true;
            break;
        }
        double tresh = sweep < 4 ? 0.2 * sm / (n * n) : 0.0;
        for (int p = 1; p <= n - 1; p++) {
            for (int q = p + 1; q <= n; q++) {
                double g = 100.0 * std::fabs(a[p][q]);
                if (sweep > 4 && std::fabs(d[p]) + g == std::fabs(d[p]) && std::fabs(d[q]) + g == std::fabs(d[q])) {
                    a[p][q] = 0.0;
                } else if (std::fabs(a[p][q]) > tresh) {
                    double h = d[q] - d[p], t;
                    if (std::fabs(h) + g == std::fabs(h)) {
                        t = a[p][q] / h;
                    } else {
                        double theta = 0.5 * h / a[p][q];
                        t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                        if (theta < 0.0) t = -t;
                    }
                    double c = 1.0 / std::sqrt(1.0 + t * t), s = t * c, tau = s / (1.0 + c);
                    h = t * a[p][q];
                    z[p] -= h;
                    z[q] += h;
                    d[p] -= h;
                    d[q] += h;
                    a[p][q] = 0.0;
                    for (int j = 1; j <= p - 1; j++) rotate_pair(a, j, p, j, q, s, tau);
                    for (int j = p + 1; j <= q - 1; j++) rotate_pair(a, p, j, j, q, s, tau);
                    for (int j = q + 1; j <= n; j++) rotate_pair(a, p, j, q, j, s, tau);
                    for (int j = 1; j <= n; j++) rotate_pair(v, j, p, j, q, s, tau);
                    nrot++;
                }
            }
        }
        for (int p = 1; p <= n; p++) {
            b[p] += z[p];
            d[p] = b[p];
            z[p] = 0.0;
        }
    }
    if (rotations) *rotations = nrot;
    free_numeric_vector(b);
    free_numeric_vector(z);
    return converged;
}

// The tensor, eigenvalues and eigenvectors live for the run once made.
static double** tensor = nullptr;
static double* eigenvalues = nullptr;
static double** eigenvectors = nullptr;

static bool working_objects_ready() {
    if (!tensor) tensor = numeric_matrix(1, 3);
    if (!eigenvalues) eigenvalues = numeric_vector(1, 3);
    if (!eigenvectors) eigenvectors = numeric_matrix(1, 3);
    return tensor && eigenvalues && eigenvectors;
}

double principal_axes_of_beads(Vec3* major, Vec3* second, int from, int to, const Vec3* centre) {
    if (!working_objects_ready()) return 1.0;
    double ixx = 0, iyy = 0, izz = 0, ixy = 0, ixz = 0, iyz = 0;
    if (from < 0) from = 0;
    if (to > knot.bead_count - 1) to = knot.bead_count - 1;
    for (int k = from; k <= to; k++) {
        Vec3 r;
        subtract_vectors(&r, &knot.bead_positions[k], centre);
        ixx += r.y * r.y + r.z * r.z;
        iyy += r.x * r.x + r.z * r.z;
        izz += r.x * r.x + r.y * r.y;
        ixy -= r.x * r.y;
        ixz -= r.x * r.z;
        iyz -= r.y * r.z;
    }
    double** a = tensor;
    a[1][1] = ixx, a[2][2] = iyy, a[3][3] = izz;
    a[1][2] = a[2][1] = ixy;
    a[1][3] = a[3][1] = ixz;
    a[2][3] = a[3][2] = iyz;
    int rotations = 0;
    double* d = eigenvalues;
    double** v = eigenvectors;
    if (!jacobi_eigen(a, 3, d, v, &rotations)) {
        report_message("!align failed for some reason");
        return 1.0;
    }
    // Ties go to the lower index, for the largest and for the middle moment alike.
    int largest = d[3] > std::fmax(d[1], d[2]) ? 3 : (d[2] > d[1] ? 2 : 1);
    int p = largest == 1 ? 2 : 1, q = largest == 3 ? 2 : 3;  // the other two, p < q
    int middle = d[q] > d[p] ? q : p;
    int smallest = middle == p ? q : p;
    set_vector(major, v[1][largest], v[2][largest], v[3][largest]);
    set_vector(second, v[1][middle], v[2][middle], v[3][middle]);
    return d[largest] / d[smallest];
}

double principal_axes_of_knot(Vec3* major, Vec3* second) {
    Vec3 origin = {0, 0, 0};
    return principal_axes_of_beads(major, second, 0, knot.bead_count - 1, &origin);
}
