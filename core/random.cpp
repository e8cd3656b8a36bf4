// The program's one random generator: Park-Miller minimal standard, Schrage's method.
#include "core/random.h"

#include <cmath>
#include <ctime>
#include <unistd.h>

static int seed = 1;
static bool gaussian_spare_valid = false;
static double gaussian_spare = 0.0;

// seed = 16807 * seed mod (2^31 - 1), without overflow: 2147483647 = 16807 * 127773 + 2836.
static int advance() {
    int hi = seed / 127773;
    int lo = seed % 127773;
    int t = 16807 * lo - 2836 * hi;
    if (t <= 0) t += 2147483647;
    seed = t;
    return seed;
}

double rand_uniform() { return advance() / 2147483647.0; }
int next_random_int() { return advance(); }

int rand_integer(int lo, int hi) {
    double u = rand_uniform();
    double span = static_cast<double>(static_cast<long long>(hi) - lo);
    return static_cast<int>(span * u + lo);
}

double random_between(double a, double b) { return a + (b - a) * rand_uniform(); }

double random_gaussian() {
    if (gaussian_spare_valid) {
        gaussian_spare_valid = false;
        return gaussian_spare;
    }
    double v1, v2, r;
    do {
        v1 = 2.0 * rand_uniform() - 1.0;
        v2 = 2.0 * rand_uniform() - 1.0;
        r = v1 * v1 + v2 * v2;
    } while (r >= 1.0 || r == 0.0);
    double f = std::sqrt(-2.0 * std::log(r) / r);
    gaussian_spare = v1 * f;
    gaussian_spare_valid = true;
    return v2 * f;
}

double random_normal(double mean, double sd) { return mean + sd * random_gaussian(); }

void sRand(int n) {
    long long s = n < 0 ? -static_cast<long long>(n) : n;
    s %= 2147483647;
    if (s == 0) s = 1;
    seed = static_cast<int>(s);
    gaussian_spare_valid = false;
    gaussian_spare = 0.0;
}

void set_sRand(int trace) {
    (void)trace;
    unsigned t = static_cast<unsigned>(std::time(nullptr)) ^ (static_cast<unsigned>(getpid()) << 16);
    sRand(static_cast<int>(t & 0x7fffffff));
}

void set_seed_raw(int s) {
    seed = s;
    gaussian_spare_valid = false;
    gaussian_spare = 0.0;
}

int current_seed() { return seed; }
