// The program's one random generator: Park-Miller minimal standard, Schrage's method, its
// seeding, the seed command's save slot, normal deviates, unit vectors and weighted choice.
// Nothing else writes the state; every draw anywhere advances the one sequence.
#include "core/random.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "core/vec.h"

struct ParkMillerState {
    int seed;
    int multiplier;  // a = 7^5
    int modulus;     // m = 2^31 - 1
    int quotient;    // q = m div a
    int remainder;   // r = m mod a
};

static ParkMillerState park_miller_state = {1, 16807, 2147483647, 127773, 2836};
static int saved_seed = 2;
static bool gaussian_spare_valid = false;
static double gaussian_spare = 0.0;
static int seed_trace = 0;

static constexpr int kModulus = 2147483647;

static inline int advance() { return park_miller_state.seed = park_miller_step(park_miller_state.seed); }

double rand_uniform() { return advance() / 2147483647.0; }
int next_random_int() { return advance(); }

// hi - lo is formed in 64 bits: the 32-bit difference overflows for spans above 2^31 - 1.
int rand_integer(int lo, int hi) { return random_integer_from(rand_uniform(), lo, hi); }

double random_between(double a, double b) { return a + (b - a) * rand_uniform(); }

// Polar (Marsaglia) method: a point uniform in the unit disc gives two independent deviates;
// the first is kept as the spare for the next call.
double random_gaussian() {
    if (gaussian_spare_valid) {
        gaussian_spare_valid = false;
        return gaussian_spare;
    }
    double x1, x2, s;
    do {
        x1 = 2.0 * rand_uniform() - 1.0;
        x2 = 2.0 * rand_uniform() - 1.0;
        s = x1 * x1 + x2 * x2;
    } while (s >= 1.0 || s == 0.0);
    double f = std::sqrt(-2.0 * std::log(s) / s);
    gaussian_spare = x1 * f;
    gaussian_spare_valid = true;
    return x2 * f;
}

double random_normal(double mean, double sd) { return mean + sd * random_gaussian(); }

static void clear_spare() {
    gaussian_spare_valid = false;
    gaussian_spare = 0.0;
}

// The generator must never hold 0 or m (or a multiple of m): the step then returns m forever,
// every draw is exactly 1 and the rejection loops never end. Any other value, negative ones too,
// is reduced to its residue, which gives the same sequence as the value itself.
static int seed_in_range(long long s) {
    long long r = s % kModulus;
    if (r < 0) r += kModulus;
    return r == 0 ? 1 : static_cast<int>(r);
}

// Start value |n| + 2 as 32-bit arithmetic wraps it (so |INT_MIN| and |n| + 2 past 2^31 - 1 are
// computed without overflow, with the values the wrapped arithmetic gives), then 51 steps.
void sRand(int n) {
    clear_spare();
    uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    int32_t wrapped = static_cast<int32_t>(magnitude + 2u);
    int s = seed_in_range(wrapped);
    for (int i = 0; i < 51; i++) s = park_miller_step(s);
    park_miller_state.seed = s;
    if (seed_trace) {
        int v[6];
        for (int i = 0; i < 6; i++) v[i] = advance();
        print_format("sRand: %d %d %d %d %d %d\n", v[0], v[1], v[2], v[3], v[4], v[5]);
    }
}

void set_sRand(int trace) {
    seed_trace = trace;
    long long t = static_cast<long long>(std::time(nullptr));
    int p = static_cast<int>(getpid());
    int32_t shifted = static_cast<int32_t>(static_cast<uint32_t>(p) << 16);
    if (seed_trace)
        print_format("set_sRand: time = 0x%x, pid = 0x%x (%d) --> 0x%x (%d), ", static_cast<unsigned>(t),
                     static_cast<unsigned>(p), p, static_cast<unsigned>(shifted), shifted);
    int32_t k = static_cast<int32_t>(static_cast<uint32_t>(t ^ static_cast<long long>(shifted)));
    if (seed_trace) print_format("seed = 0x%x (%d)\n", static_cast<unsigned>(k), k);
    sRand(k);
}

void set_seed_raw(int s) {
    park_miller_state.seed = seed_in_range(s);
    clear_spare();
}

int current_seed() { return park_miller_state.seed; }
void resume_random_state(int seed) { park_miller_state.seed = seed; }

void push_seed() { saved_seed = park_miller_state.seed; }
void pop_seed() { park_miller_state.seed = saved_seed; }

// Rejection from the cube [-1, 1]^3: exactly three draws per attempt, the step inlined.
Vec3* random_unit_vector(Vec3* out) {
    int s = park_miller_state.seed;
    double x, y, z, r2;
    do {
        s = park_miller_step(s);
        x = 2.0 * (s / 2147483647.0) - 1.0;
        s = park_miller_step(s);
        y = 2.0 * (s / 2147483647.0) - 1.0;
        s = park_miller_step(s);
        z = 2.0 * (s / 2147483647.0) - 1.0;
        r2 = x * x + y * y + z * z;
    } while (r2 > 1.0);
    park_miller_state.seed = s;
    if (r2 == 0.0) return set_vector(out, 0.0, 0.0, 0.0);
    double k = 1.0 / std::sqrt(r2);
    return set_vector(out, x * k, y * k, z * k);
}

std::string choose_weighted(const std::string& tokens, std::string& weights, const std::string& delimiter) {
    std::vector<std::string> t = split_string(delimiter, tokens, true);
    if (t.empty()) return "bad data t";
    if (weights.empty()) {
        for (size_t i = 0; i < t.size(); i++) weights += (i ? delimiter : std::string()) + "1";
    }
    std::vector<std::string> w = split_string(delimiter, weights, true);
    if (w.empty()) return "bad data p";
    std::vector<double> values;
    double total = 0.0;
    for (const std::string& field : w) {
        double v = std::strtod(field.c_str(), nullptr);
        if (!(v > 0.0)) return "non positive value";
        values.push_back(v);
        total += v;
    }
    if (w.size() != t.size())
        return "size mismatch " + std::to_string(w.size()) + " != " + std::to_string(t.size());
    double r = random_between(0.0, total);
    for (size_t i = 0; i < t.size(); i++) {
        if (r < values[i]) return t[i];
        r -= values[i];
    }
    return t.back();
}

// seed N | seed push | seed pop
static int seed_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    if (argc == 1 && types[0] == ARG_INT) {
        sRand(ints[0]);
    } else if (argc == 1 && std::string(argv[1]) == "push") {
        push_seed();
        if (params.verbose >= 2) print_text("random number seed pushed\n");
    } else if (argc == 1 && std::string(argv[1]) == "pop") {
        pop_seed();
        if (params.verbose >= 2) print_text("random number seed popped\n");
    } else {
        static const char usage[] =
            "\nsets the seed for the random number generator\n\nusage:\n  seed INTEGER\n    to set the seed to "
            "INTEGER\n  seed push|pop\n    to push or pop the value of the seed\n";
        print_trimmed_line(usage);
    }
    return 1;
}

void register_random_commands() { register_command("seed", seed_command); }
