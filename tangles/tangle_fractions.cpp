// Owns the fraction utilities of rational tangles and the solver's error text. Arithmetic is on
// signed 32-bit integers truncating toward zero; a result that would leave 32 bits is an error.
#include "tangles/tangle_fractions.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/output.h"

std::string solver_error_text;
bool zero_as_flat = false;

static const char kUtilityFile[] = "velmora/Velmora-util";

void record_solver_error(const char* text, int line, const char* file) {
    solver_error_text = format_to_string("%s (line %d file %s)", text, line, file);
}

void report_solver_mistake(const char* text, int line, const char* file) {
    std::string full = format_to_string("Velmora mistake: %s\n", text);
    record_solver_error(full.c_str(), line, file);
}

void set_owned_text(char** slot, const char* text) {
    std::free(*slot);
    *slot = text ? strdup(text) : nullptr;
}

static bool fits_int(long long v) { return v >= INT_MIN && v <= INT_MAX; }

// alpha/beta = t0 + 1/(t1 + 1/(t2 + ...)) by Euclid on |alpha|, |beta|, signs put back on every
// term; an even length is made odd by t -> (t - 1) + 1/1. Infinity (beta 0) is 0, -+1, +-1.
int FractionExpand(int alpha, int beta, int* terms, FractionMode mode) {
    const int limit = mode == FractionMode::Solver ? kSolverFractionTerms : kCalculatorFractionTerms;
    if (alpha == INT_MIN || beta == INT_MIN) {
        if (mode == FractionMode::Solver)
            record_solver_error("fraction out of range", __LINE__, kUtilityFile);
        else
            report_message("!fraction out of range");
        return 0;
    }
    if (alpha < 0 && beta < 0) {
        alpha = -alpha;
        beta = -beta;
    }
    if (alpha == 0) {
        terms[0] = 0;
        return 1;
    }
    if (beta == 0) {
        terms[0] = 0;
        terms[1] = alpha > 0 ? -1 : 1;
        terms[2] = alpha > 0 ? 1 : -1;
        return 3;
    }
    bool negative = (alpha < 0) != (beta < 0);
    int a = std::abs(alpha), b = std::abs(beta);
    int n = 0;
    for (;;) {
        if (n == limit) {
            if (mode == FractionMode::Solver)
                record_solver_error("array length exceeded", __LINE__, kUtilityFile);
            else
                print_text("error\n");
            return 0;
        }
        terms[n++] = a / b;
        int r = a - (a / b) * b;
        if (r == 0) break;
        a = b;
        b = r;
    }
    if (n % 2 == 0) {
        terms[n - 1] -= 1;
        terms[n++] = 1;
    }
    if (negative)
        for (int k = 0; k < n; k++) terms[k] = -terms[k];
    return n;
}

// The convergents p_k, q_k of an odd-length continued fraction give the matrix (a b; x y) with
// value y / x and determinant a x - b y = 1.
static bool convergent_matrix(const int* terms, int n, int* a, int* b, int* x, int* y) {
    if (n % 2 == 0 || n < 1) {
        record_solver_error("n must be odd \n", __LINE__, kUtilityFile);
        return false;
    }
    if (n == 1) {
        *a = 1;
        *b = 0;
        *x = 1;
        *y = terms[0];
        return true;
    }
    std::vector<long long> p(n), q(n);
    p[0] = 1;
    p[1] = terms[1];
    q[0] = terms[0];
    q[1] = static_cast<long long>(terms[1]) * terms[0] + 1;
    bool overflow = !fits_int(q[1]);
    for (int k = 2; k < n && !overflow; k++) {
        p[k] = p[k - 2] + p[k - 1] * terms[k];
        q[k] = q[k - 2] + q[k - 1] * terms[k];
        overflow = !fits_int(p[k]) || !fits_int(q[k]);
    }
    if (overflow) {
        record_solver_error("integer overflow in continued fraction", __LINE__, kUtilityFile);
        return false;
    }
    *a = static_cast<int>(q[n - 2]);
    *b = static_cast<int>(p[n - 2]);
    *x = static_cast<int>(p[n - 1]);
    *y = static_cast<int>(q[n - 1]);
    if (static_cast<long long>(*a) * *x - static_cast<long long>(*b) * *y != 1) {
        record_solver_error("Math abxy mistake \n", __LINE__, kUtilityFile);
        return false;
    }
    return true;
}

void continued_fraction_matrix(const int* terms, int n, int* a, int* b, int* x, int* y) {
    convergent_matrix(terms, n, a, b, x, y);
}

// The x in 1 .. |m| with m | x a - 1 (there is at most one for |m| >= 2), by the extended Euclid
// algorithm; -9 when a and m are not coprime. m = 0 admits only a = +-1.
int inverse_mod(int a, int m) {
    if (m == 0) return a == 1 ? 1 : (a == -1 ? -1 : -9);
    long long mod = std::llabs(static_cast<long long>(m));
    if (mod == 1) return 1;
    long long r0 = ((a % mod) + mod) % mod, r1 = mod;
    long long s0 = 1, s1 = 0;
    while (r1 != 0) {
        long long quotient = r0 / r1;
        long long t = r0 - quotient * r1;
        r0 = r1;
        r1 = t;
        t = s0 - quotient * s1;
        s0 = s1;
        s1 = t;
    }
    if (r0 != 1) return -9;
    long long x = ((s0 % mod) + mod) % mod;
    if (x == 0) x = mod;
    return static_cast<int>(x);
}

// N(p/q + r/s) is the two-bridge link with numerator rq + sp and second parameter js + dr, where
// pd - qj = -1; two two-bridge links N(A/B), N(A/B') are equal when B = B'^{+-1} mod A.
int check_rational_sum(int p, int q, int r, int s, int A, int B) {
    int j = inverse_mod(q, p);
    if (j < -1) {
        report_solver_mistake(" pd-qj != -1", __LINE__, kUtilityFile);
        return 0;
    }
    long long d = p == 0 ? 0 : (static_cast<long long>(j) * q - 1) / p;
    long long num = static_cast<long long>(r) * q + static_cast<long long>(s) * p;
    long long other = static_cast<long long>(j) * s + d * r;
    if (!fits_int(d) || !fits_int(num) || !fits_int(other)) {
        record_solver_error("integer overflow in closure test", __LINE__, kUtilityFile);
        return 0;
    }
    if (A == 0 && num == 0 && std::llabs(B) == 1 && std::llabs(other) == 1) return 1;
    if (std::llabs(A) != std::llabs(num)) return -8;
    long long b2 = A < 0 ? -static_cast<long long>(B) : B;
    long long o2 = num < 0 ? -other : other;
    long long mod = std::llabs(A);
    if (mod == 0) return (b2 == o2 || o2 * b2 == 1) ? 1 : -8;
    return ((b2 - o2) % mod == 0 || (o2 * b2 - 1) % mod == 0) ? 1 : -8;
}

// U = (a/b + c/d) * (i, -t(n-1), ..., -t0): joining r/s's expansion to U's multiplier gives one
// continued fraction; when its matrix has |a'| = 1 the closure is that of a rational sum.
int check_nonrational_sum(int a, int b, int c, int d, int i, const int* terms, int n, int r, int s, int A, int B) {
    if (n < 0 || n > kFractionTermRoom) {
        record_solver_error("array length exceeded", __LINE__, kUtilityFile);
        return 0;
    }
    std::vector<long long> list;
    for (int k = 0; k < n; k++) list.push_back(-static_cast<long long>(terms[k]));
    list.push_back(i);
    list.push_back(0);
    int expansion[kFractionTermRoom];
    int k = FractionExpand(r, s, expansion);
    if (k == 0) return 0;
    std::vector<int> joined;
    for (int m = k - 1; m >= 1; m--) joined.push_back(expansion[m]);
    long long first = expansion[0] + list[0];
    if (!fits_int(first)) {
        record_solver_error("integer overflow in closure test", __LINE__, kUtilityFile);
        return 0;
    }
    joined.push_back(static_cast<int>(first));
    for (size_t m = 1; m < list.size(); m++) {
        if (!fits_int(list[m])) {
            record_solver_error("integer overflow in closure test", __LINE__, kUtilityFile);
            return 0;
        }
        joined.push_back(static_cast<int>(list[m]));
    }
    int a2 = 0, b2 = 0, x2 = 0, y2 = 0;
    if (!convergent_matrix(joined.data(), static_cast<int>(joined.size()), &a2, &b2, &x2, &y2)) return 0;
    if (std::abs(a2) != 1) return -9;
    long long c2 = c + static_cast<long long>(a2) * d * y2;
    if (!fits_int(c2)) {
        record_solver_error("integer overflow in closure test", __LINE__, kUtilityFile);
        return 0;
    }
    return check_rational_sum(a, b, static_cast<int>(c2), d, A, B);
}

static void conversion_failure(const char* text, FractionMode mode) {
    if (mode == FractionMode::Solver)
        record_solver_error(text, __LINE__, kUtilityFile);
    else
        report_message((std::string("!") + text).c_str());
}

// The calculator string of p/q: the terms from the last to the first, each earlier one followed
// by '*' (twist and reflect), mirrored ('z') when most terms are negative.
std::optional<std::string> rational_to_tcalc_string(int p, int q, FractionMode mode) {
    if (p == 0 && q == 0) {
        conversion_failure("rational_to_tcalc_string () called with arguments (0,0)", mode);
        return std::nullopt;
    }
    if (q == 0) return std::string("i");
    int terms[kFractionTermRoom];
    int n = FractionExpand(p, q, terms, mode);
    if (n < 1) {
        conversion_failure("rational_to_tcalc_string (): bad value for length", mode);
        return std::nullopt;
    }
    int negative = 0;
    for (int k = 0; k < n; k++)
        if (terms[k] < 0) negative++;
    bool mirror = negative > n - negative;
    if (mirror)
        for (int k = 0; k < n; k++) terms[k] = -terms[k];
    auto term_text = [](int t) { return t >= 0 && t <= 9 ? std::string(1, static_cast<char>('0' + t)) : format_to_string("(%d)", t); };
    std::string out = term_text(terms[n - 1]);
    for (int k = n - 2; k >= 0; k--) out += term_text(terms[k]) + "*";
    if (mirror) out += "z";
    if (mode == FractionMode::Solver && zero_as_flat) {
        bool inside = false;
        for (char& ch : out) {
            if (ch == '(') inside = true;
            if (ch == ')') inside = false;
            if (ch == '0' && !inside) ch = '_';
        }
    }
    return out;
}

std::optional<std::string> sum_tcalc_string(int p, int q, int r, int s) {
    std::optional<std::string> first = rational_to_tcalc_string(p, q);
    if (!first) return std::nullopt;
    std::optional<std::string> second = rational_to_tcalc_string(r, s);
    if (!second) return std::nullopt;
    return *first + *second + "s";
}
