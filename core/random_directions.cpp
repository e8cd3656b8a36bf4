// Owns the random-direction test: the 20 reference directions and the printed counts of unit
// vectors drawn from the one generator.
#include "core/random_directions.h"

#include <cmath>

#include "core/output.h"
#include "core/random.h"
#include "core/vec.h"

namespace {

struct Directions {
    double v[20][3];
    Directions() {
        // (+-1, +-1, +-1), (0, +-1/phi, +-phi), (+-1/phi, +-phi, 0), (+-phi, 0, +-1/phi), all of
        // length sqrt 3, phi the golden ratio.
        const double phi = (1 + std::sqrt(5.0)) / 2, iphi = 1 / phi, len = std::sqrt(3.0);
        int k = 0;
        for (int sx = -1; sx <= 1; sx += 2)
            for (int sy = -1; sy <= 1; sy += 2)
                for (int sz = -1; sz <= 1; sz += 2) set(k++, sx, sy, sz, len);
        for (int s1 = -1; s1 <= 1; s1 += 2)
            for (int s2 = -1; s2 <= 1; s2 += 2) {
                set(k++, 0, s1 * iphi, s2 * phi, len);
                set(k++, s1 * iphi, s2 * phi, 0, len);
                set(k++, s1 * phi, 0, s2 * iphi, len);
            }
    }
    void set(int k, double x, double y, double z, double len) {
        v[k][0] = x / len;
        v[k][1] = y / len;
        v[k][2] = z / len;
    }
};
const Directions& directions() {
    static const Directions d;
    return d;
}

}  // namespace

const double* random_test_direction(int index) { return directions().v[index]; }

// The nearest direction on the sphere is the one of the largest dot product.
void random_direction_test(int n, int k) {
    if (k < 1) n = 1000;
    const Directions& d = directions();
    long counts[20] = {0};
    for (int i = 0; i < n; i++) {
        Vec3 u;
        random_unit_vector(&u);
        int best = 0;
        double best_dot = -2;
        for (int j = 0; j < 20; j++) {
            const double dot = u.x * d.v[j][0] + u.y * d.v[j][1] + u.z * d.v[j][2];
            if (dot > best_dot) best_dot = dot, best = j;
        }
        counts[best]++;
    }
    long total = 0;
    for (int j = 0; j < 20; j++) {
        print_format("%2d: %ld\n", j, counts[j]);
        total += counts[j];
    }
    print_format("   ----------\n   %ld\n", total);
}
