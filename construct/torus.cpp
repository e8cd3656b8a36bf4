// Builds torus knots and links on a torus about the z axis, and owns the selected wave-function pair.
//
// T(p, q) winds p times about the z axis and q times about the tube: with t in [0, 1),
//   a = phi + 2 pi q t   (angle about the tube core),   b = rot + 2 pi p t   (angle about z),
//   r = R + d C(a),   bead = (r cos b, r sin b, s d S(a)),
// where (C, S) is the selected pair and s = -1 mirrors the knot when exactly one of p, q is negative.
// With g = gcd(p, q) the curve closes after t = 1/g; the T beads trace it g times, and each copy k is
// turned about z by 360 k / q degrees, which spreads the g components evenly: T(p, q) is a g-component
// link whose components are each T(p/g, q/g). Its crossing number is min(p(q - 1), q(p - 1)).
#include "construct/torus.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "model/construction_buffer.h"
#include "core/command.h"
#include "core/meta.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/vec.h"
#include "model/knot_arrays.h"
#include "model/transformations.h"
#include "core/module_state.h"

namespace {

constexpr double kTwoOverPi = 0.6366197723675814;

double plain_cos(double x) { return std::cos(x); }
double plain_sin(double x) { return std::sin(x); }
double chirp_cos(double x) { return kTwoOverPi * std::asin(std::sin(x * x + M_PI / 2)); }
double chirp_sin(double x) { return kTwoOverPi * std::asin(std::sin(x * x)); }

typedef double (*WaveFunction)(double);
WaveFunction selected_cos = plain_cos;
WaveFunction selected_sin = plain_sin;

// Number of zoo pairs with key q(p - 1) <= L (2 <= p <= q): for each p, q runs from p to L / (p - 1).
long long zoo_pairs_up_to(long long L) {
    long long count = 0;
    for (long long p = 2; p * (p - 1) <= L; p++) count += L / (p - 1) - p + 1;
    return count;
}

}  // namespace

double triangle_cos(double x) { return kTwoOverPi * std::asin(std::sin(x + M_PI / 2)); }
double triangle_sin(double x) { return kTwoOverPi * std::asin(std::sin(x)); }
double square_cos(double x) { return triangle_cos(x) > 0 ? 1.0 : -1.0; }
double square_sin(double x) { return triangle_sin(x) > 0 ? 1.0 : -1.0; }

double torus_cos(double x) { return selected_cos(x); }
double torus_sin(double x) { return selected_sin(x); }

void select_torus_functions(int k) {
    switch (k) {
        case 0: selected_cos = plain_cos; selected_sin = plain_sin; break;
        case 1: selected_cos = triangle_cos; selected_sin = triangle_sin; break;
        case 2: selected_cos = square_cos; selected_sin = square_sin; break;
        case 3: selected_cos = chirp_cos; selected_sin = chirp_sin; break;
        default: report_formatted_int("!unknown option `%d'", k);
    }
}

// The K-th pair of the zoo order, found without walking the list: the smallest key level L holding
// it by bisection on the count of pairs up to L, then the pairs of that level by increasing p.
void zoo_torus_pair(long long K, int* p_out, int* q_out) {
    if (K < 1) K = 1;
    long long lo = 2, hi = 2;
    while (zoo_pairs_up_to(hi) < K) hi *= 2;
    while (lo < hi) {
        long long mid = lo + (hi - lo) / 2;
        if (zoo_pairs_up_to(mid) >= K) hi = mid;
        else lo = mid + 1;
    }
    long long L = lo;
    long long index = K - zoo_pairs_up_to(L - 1);
    for (long long p = 2; p * (p - 1) <= L; p++) {
        if (L % (p - 1) != 0) continue;
        if (--index == 0) {
            *p_out = static_cast<int>(p);
            *q_out = static_cast<int>(L / (p - 1));
            return;
        }
    }
    *p_out = 2;  // not reached: level L holds at least one pair by construction
    *q_out = static_cast<int>(L);
}

// p and q of the number form: random for K <= 0, the unknot (1, 1) for K = 1, else zoo pair K - 1.
static void zoo_type_for(int K, int* p, int* q) {
    if (K <= 0) {
        *p = rand_integer(2, 9);
        *q = rand_integer(*p + 1, 3 * *p + 1);
    } else if (K == 1) {
        *p = *q = 1;
    } else {
        zoo_torus_pair(static_cast<long long>(K) - 1, p, q);
    }
}

static int clamp_to_int(long long v) {
    return static_cast<int>(v > 2147483647LL ? 2147483647LL : (v < -2147483648LL ? -2147483648LL : v));
}

static long long gcd_ll(long long a, long long b) {
    while (b != 0) {
        long long r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Each wave pair stays within -1..1, so no coordinate passes |R| + |d|: true, after the message,
// when that passes the largest coordinate a knot may take.
static bool torus_too_large(double R, double d) {
    if (std::fabs(R) + std::fabs(d) <= kLargestCoordinate) return false;
    report_message("!torus too large: coordinates would pass 1e15");
    return true;
}

void construct_torus_knot(const char* text1, int p, int q, int n, int argc, double R, double d, double phi,
                          double rot) {
    if (argc > 7) {
        report_message("!incorrect number of arguments");
        return;
    }
    if (argc >= 1 && match_abbrev(text1, "function")) {
        select_torus_functions(q);
        return;
    }
    if (argc >= 2 && std::strcmp(text1, "number") == 0) {
        zoo_type_for(q, &p, &q);
    } else {
        if (p == 0) p = rand_integer(2, 9);
        if (q == 0) q = rand_integer(p, clamp_to_int(3LL * p + 1));
    }
    if (argc < 3) n = params.N_torus;
    if (argc < 4) R = params.R_torus;
    if (argc < 5) d = params.d_torus;
    if (argc < 6) phi = params.phi_torus;
    if (argc < 7) rot = params.rot_torus;

    const int signed_p = p, signed_q = q;
    double s = 1.0;
    long long ap = p, aq = q;
    if (ap < 0) { s = -s; ap = -ap; }
    if (aq < 0) { s = -s; aq = -aq; }
    if (ap == 0 || aq == 0 || (R == 0.0 && d == 0.0)) {
        report_message("!bad value for parameter");
        return;
    }
    if (torus_too_large(R, d)) return;
    const long long g = gcd_ll(ap, aq);
    long long m;
    const long long automatic = ap + aq + 3 * (ap > aq ? ap : aq) + 10;
    if (n > 0) m = n / g;
    else if (argc >= 4) m = 0;
    else if (n == 0) m = automatic;
    else m = automatic > params.N_torus ? automatic : params.N_torus;
    if (m < 3) {
        report_message("!less than 3 beads per component");
        return;
    }
    // A count past the int range cannot fit any arrays; asking for the largest lets the buffer refuse it.
    // With p and q near the int range the product passes the long long range too: it is not formed.
    constexpr long long kLargest = std::numeric_limits<long long>::max();
    const long long total = m > kLargest / g ? kLargest : m * g;
    if (!begin_construction(clamp_to_int(total), clamp_to_int(g))) return;

    char name[200];
    if (g == 1)
        std::snprintf(name, sizeof name, "torus knot (%d, %d)", signed_p, signed_q);
    else
        std::snprintf(name, sizeof name, "%lld-component torus link (%d, %d)", g, signed_p, signed_q);
    set_knot_name(name);
    std::string description = name;
    if (argc >= 4) {
        char extra[200];
        std::snprintf(extra, sizeof extra, " (%lld beads, R = %f, d = %f)", total, R, d);
        description += extra;
    }
    if (params.verbose) print_std_string("Constructing " + description + "\n");

    const int T = static_cast<int>(total);
    const int first = knot.bead_count;
    const double dt = 1.0 / T;
    const double phase_a = phi * (M_PI / 180.0), phase_b = rot * (M_PI / 180.0);
    double t = 0.0;
    for (int i = 0; i < T; i++) {
        double a = phase_a + 2.0 * M_PI * static_cast<double>(aq) * t;
        double b = phase_b + 2.0 * M_PI * static_cast<double>(ap) * t;
        double r = R + d * torus_cos(a);
        Vec3& bead = knot.bead_positions[first + i];
        bead.x = r * std::cos(b);
        bead.y = r * std::sin(b);
        bead.z = s * d * torus_sin(a);
        t += dt;
    }
    const int first_component = knot.component_count;
    for (long long k = 0; k < g; k++) append_component(static_cast<int>(m), 1);
    for (long long k = 1; k < g; k++) {
        double angle = static_cast<double>(k) * ((360.0 / static_cast<double>(aq / g)) / static_cast<double>(g));
        rotate_component(first_component + static_cast<int>(k), 'z', angle);
    }
    meta_clear();
}

void zoo_torus_knot(int n, int* p_out, int* q_out) {
    int p = 0, q = 0;
    zoo_type_for(n, &p, &q);
    if (p_out) *p_out = p;
    if (q_out) *q_out = q;
    // The zoo's knot replaces the whole knot: a torus that cannot be built leaves it as it was.
    if (torus_too_large(params.R_torus, params.d_torus)) return;
    int saved_panic = params.panic;
    params.panic = 0;
    delete_component(0, "all", 1);
    construct_torus_knot(" ", p, q, 0, 3, 0.0, 0.0, 0.0, 0.0);
    params.panic = saved_panic;
}

namespace {
const bool torus_registered =
    register_module_state("torus functions", nullptr, [] { select_torus_functions(0); }, RESET_STEP_13);
}  // namespace
