// The program's one random generator: the Park-Miller minimal standard generator (multiplier
// 16807, modulus 2^31 - 1) stepped with Schrage's method, so every product fits in 32 bits.
// Every module draws from the one state here; a run from a given seed repeats exactly.
#pragma once
#include <string>

struct Vec3;

// One step seed -> 16807 seed mod 2^31 - 1. The product fits in 64 bits, and since 2^31 = 1 mod m
// the remainder is (low 31 bits) + (the rest), less m once when it reaches m: exactly Schrage's
// result, with no division. Hot loops step a copy of the state with it (current_seed, then
// resume_random_state) and so continue the one sequence.
inline int park_miller_step(int s) {
    unsigned long long p = 16807ULL * static_cast<unsigned int>(s);
    unsigned long long r = (p & 0x7fffffffULL) + (p >> 31);
    if (r >= 0x7fffffffULL) r -= 0x7fffffffULL;
    return static_cast<int>(r);
}
// rand_integer's arithmetic on a drawn u: the span in 64 bits, truncated toward zero.
inline int random_integer_from(double u, int lo, int hi) {
    double span = static_cast<double>(static_cast<long long>(hi) - lo);
    return static_cast<int>(span * u + lo);
}

double rand_uniform();                 // one draw: seed / 2147483647, strictly inside (0, 1)
int next_random_int();                 // one draw: the new seed itself
int rand_integer(int lo, int hi);      // one draw: (hi - lo) u + lo, truncated toward zero
double random_between(double a, double b);  // one draw: a + (b - a) u
double random_gaussian();              // standard normal deviate, polar method with a spare
double random_normal(double mean, double sd);
void sRand(int n);                     // reseed from |n| + 2, stepped 51 times
void set_sRand(int trace);             // seed from the time and the process id
void set_seed_raw(int s);              // seed = s (brought into 1 .. 2^31 - 2), no warm-up
int current_seed();
void resume_random_state(int seed);  // seed = s as a hot loop left it; the spare deviate stays
void push_seed();                      // the seed command's one save slot (initially 2)
void pop_seed();

// A unit vector uniform on the sphere: three draws per attempt until inside the unit ball.
Vec3* random_unit_vector(Vec3* out);

// A token of the delimited list, chosen with probability proportional to its weight. An empty
// weights text is replaced (in the caller's string) by equal weights. Errors come back as the
// result: "bad data t", "bad data p", "non positive value", "size mismatch W != T".
std::string choose_weighted(const std::string& tokens, std::string& weights, const std::string& delimiter);

void register_random_commands();
