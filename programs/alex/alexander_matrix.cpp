// The Alexander matrix and its determinants: exact values by fraction-free elimination with GMP,
// and the power of t dividing the determinant by elimination over power series modulo a prime.
#include "programs/alex/alexander_matrix.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace alex {

// Returns false at the first fault with a message in error. By then out may already hold the
// crossings read before the fault, so callers must test the result before using it.
bool read_arc_crossings(FILE* in, std::vector<ArcCrossing>* out, std::string* error) {
    out->clear();
    long n = 0;
    if (std::fscanf(in, "%ld", &n) != 1) {
        *error = "no crossing count";
        return false;
    }
    // A count of 0 is accepted and leaves out empty, which the later functions treat as a
    // determinant of 1.
    if (n < 0 || n > kMaxCrossings) {
        *error = "crossing count " + std::to_string(n) + " is out of range (0 to " + std::to_string(kMaxCrossings) + ")";
        return false;
    }
    for (long i = 0; i < n; i++) {
        long over = 0, sign = 0;
        if (std::fscanf(in, "%ld %ld", &over, &sign) != 2) {
            *error = "crossing " + std::to_string(i + 1) + " is missing or malformed";
            return false;
        }
        // alexander_pencil uses over - 1 as a column index without checking it again, so this
        // range test is what keeps that index valid.
        if (over < 1 || over > n) {
            *error = "crossing " + std::to_string(i + 1) + " names arc " + std::to_string(over) + ", not 1 to " +
                     std::to_string(n);
            return false;
        }
        if (sign != 1 && sign != -1) {
            *error = "crossing " + std::to_string(i + 1) + " has sign " + std::to_string(sign);
            return false;
        }
        out->push_back(ArcCrossing{static_cast<int>(over), static_cast<int>(sign)});
    }
    int c;
    // Only white space may follow the last crossing, so a count smaller than the number of
    // crossings present is reported instead of silently cutting the knot short.
    while ((c = std::fgetc(in)) != EOF)
        if (!std::isspace(c)) {
            *error = "more data after the last crossing";
            return false;
        }
    return true;
}

// Entry (i, j) is a + b t, with a and b held in separate row-major arrays. In the full n x n
// matrix each row sums to zero, so the last row and column are dropped. Three positive crossings
// with over arcs 3, 1, 2 give the rows (t, -1) and (1-t, t), whose determinant is t^2 - t + 1.
Pencil alexander_pencil(const std::vector<ArcCrossing>& crossings) {
    const int n = static_cast<int>(crossings.size());
    Pencil p;
    p.size = n > 0 ? n - 1 : 0;
    const int m = p.size;
    p.a.assign(static_cast<size_t>(m) * m, 0);
    p.b.assign(static_cast<size_t>(m) * m, 0);
    for (int i = 0; i < m; i++) {
        // Arcs and rows 0-based: crossing i takes arc i in, arc i+1 out (wrapping), arc o over.
        const int in = i, out = (i + 1) % n, over = crossings[static_cast<size_t>(i)].over - 1;
        // Entries are added, not assigned, because the over arc may also be the arc going in or
        // out: over equal to in at a positive crossing gives (1 - t) + t = 1.
        auto add = [&](int col, long a, long b) {
            if (col >= m) return;  // the dropped column
            p.a[static_cast<size_t>(i) * m + col] += a;
            p.b[static_cast<size_t>(i) * m + col] += b;
        };
        add(over, 1, -1);
        if (crossings[static_cast<size_t>(i)].sign > 0) {
            add(in, 0, 1);
            add(out, -1, 0);
        } else {
            add(in, -1, 0);
            add(out, 0, 1);
        }
    }
    return p;
}

// Evaluates a + k b entry by entry and then eliminates in integers. The result keeps its sign and
// any factor k^m; alexander_value removes both. out must already be initialised.
void pencil_determinant(const Pencil& p, long k, mpz_t out) {
    const int n = p.size;
    if (n == 0) {
        mpz_set_si(out, 1);
        return;
    }
    // Bareiss: every division below is exact, so the entries stay integers of moderate size.
    std::vector<mpz_t> m(static_cast<size_t>(n) * n);
    for (size_t i = 0; i < m.size(); i++) {
        mpz_init_set_si(m[i], p.b[i]);
        mpz_mul_si(m[i], m[i], k);
        // GMP adds and subtracts only unsigned machine integers, so the sign of a picks the call.
        if (p.a[i] >= 0)
            mpz_add_ui(m[i], m[i], static_cast<unsigned long>(p.a[i]));
        else
            mpz_sub_ui(m[i], m[i], static_cast<unsigned long>(-p.a[i]));
    }
    auto at = [&](int r, int c) -> mpz_t& { return m[static_cast<size_t>(r) * n + c]; };
    mpz_t previous, t;
    mpz_init_set_si(previous, 1);
    mpz_init(t);
    int sign = 1;
    bool zero = false;
    for (int col = 0; col < n && !zero; col++) {
        int pivot = col;
        while (pivot < n && mpz_sgn(at(pivot, col)) == 0) pivot++;
        if (pivot == n) {
            zero = true;
            break;
        }
        // The division by the previous pivot needs a non-zero pivot, so a lower row is swapped in.
        // Each swap negates the determinant, which sign records.
        if (pivot != col) {
            for (int j = 0; j < n; j++) mpz_swap(at(pivot, j), at(col, j));
            sign = -sign;
        }
        for (int i = col + 1; i < n; i++) {
            for (int j = col + 1; j < n; j++) {
                mpz_mul(at(i, j), at(i, j), at(col, col));
                mpz_mul(t, at(i, col), at(col, j));
                mpz_sub(at(i, j), at(i, j), t);
                // Dividing by the pivot of the column before keeps the entries from growing with
                // every step. For the rows (2, -1) and (-1, 2) the first step gives (2*2 -
                // (-1)(-1)) / 1 = 3, already the determinant.
                mpz_divexact(at(i, j), at(i, j), previous);
            }
            // Cleared only after the inner loop, which reads this entry for every j.
            mpz_set_si(at(i, col), 0);
        }
        mpz_set(previous, at(col, col));
    }
    if (zero)
        mpz_set_si(out, 0);
    else {
        // After the last step the bottom right entry is the whole determinant up to the row swaps,
        // not just one factor of it.
        mpz_set(out, at(n - 1, n - 1));
        if (sign < 0) mpz_neg(out, out);
    }
    mpz_clear(previous);
    mpz_clear(t);
    for (mpz_t& e : m) mpz_clear(e);
}

namespace {

// Arithmetic modulo the Mersenne prime 2^61 - 1.
constexpr uint64_t kPrime = (uint64_t{1} << 61) - 1;
// Since 2^61 is 1 modulo the prime, the high bits are simply added to the low 61. For a product of
// two reduced values the sum stays below twice the prime, so one subtraction is enough.
inline uint64_t reduce(unsigned __int128 x) {
    uint64_t lo = static_cast<uint64_t>(x & kPrime), hi = static_cast<uint64_t>(x >> 61);
    uint64_t r = lo + hi;
    return r >= kPrime ? r - kPrime : r;
}
inline uint64_t mul(uint64_t a, uint64_t b) { return reduce(static_cast<unsigned __int128>(a) * b); }
// Both arguments must already be reduced; their sum then stays below 2^62 and cannot overflow.
inline uint64_t add(uint64_t a, uint64_t b) {
    uint64_t r = a + b;
    return r >= kPrime ? r - kPrime : r;
}
inline uint64_t sub(uint64_t a, uint64_t b) { return a >= b ? a - b : a + kPrime - b; }
inline uint64_t from_long(long v) { return v >= 0 ? static_cast<uint64_t>(v) % kPrime : sub(0, static_cast<uint64_t>(-v) % kPrime); }
uint64_t power(uint64_t a, uint64_t e) {
    uint64_t r = 1;
    for (; e; e >>= 1, a = mul(a, a))
        if (e & 1) r = mul(r, a);
    return r;
}
// By Fermat's little theorem a^(p-2) is the inverse of a. The argument must not be zero, for which
// this would return 0.
inline uint64_t inverse(uint64_t a) { return power(a, kPrime - 2); }

typedef std::vector<uint64_t> Series;  // coefficients of t^0 .. t^(P-1)

// A result equal to precision means that no non-zero coefficient is known, not that the series is
// zero.
int valuation(const Series& s, int precision) {
    for (int i = 0; i < precision; i++)
        if (s[static_cast<size_t>(i)]) return i;
    return precision;
}

// 1 / s to the precision, s having a non-zero constant term.
Series series_inverse(const Series& s, int precision) {
    Series r(s.size(), 0);
    const uint64_t c = inverse(s[0]);
    r[0] = c;
    // Coefficient i of s r must vanish, so r[i] = -(s[1] r[i-1] + ... + s[i] r[0]) / s[0]. For s =
    // 1 - t this gives 1, 1, 1, and so on.
    for (int i = 1; i < precision; i++) {
        uint64_t acc = 0;
        for (int j = 1; j <= i; j++) acc = add(acc, mul(s[static_cast<size_t>(j)], r[static_cast<size_t>(i - j)]));
        r[static_cast<size_t>(i)] = mul(sub(0, acc), c);
    }
    return r;
}

// The valuation of the determinant when the precision suffices, else -2 (try more).
int valuation_at_precision(const Pencil& p, int P) {
    const int n = p.size;
    std::vector<Series> m(static_cast<size_t>(n) * n, Series(static_cast<size_t>(P), 0));
    for (size_t i = 0; i < m.size(); i++) {
        m[i][0] = from_long(p.a[i]);
        if (P > 1) m[i][1] = from_long(p.b[i]);
    }
    auto at = [&](int r, int c) -> Series& { return m[static_cast<size_t>(r) * n + c]; };
    int precision = P, total = 0;
    for (int col = 0; col < n; col++) {
        // The pivot is the entry of least valuation in the column, so dividing the other rows by
        // it never needs negative powers of t. Starting best_v at precision rejects entries with
        // no known non-zero coefficient.
        int best = -1, best_v = precision;
        for (int r = col; r < n; r++) {
            int v = valuation(at(r, col), precision);
            if (v < best_v) {
                best_v = v;
                best = r;
            }
        }
        if (best < 0) return -2;
        if (best != col)
            for (int j = 0; j < n; j++) std::swap(at(best, j), at(col, j));
        const int v = best_v;
        // The determinant is the product of the pivots up to sign, so its valuation is the sum of
        // theirs.
        total += v;
        // Dividing by t^v uses up v known coefficients: from precision 8, pivots of valuation 1
        // and 2 leave 7 and then 5.
        const int rest = precision - v;  // the precision the eliminated rows keep
        Series unit(static_cast<size_t>(P), 0);
        for (int i = 0; i < rest; i++) unit[static_cast<size_t>(i)] = at(col, col)[static_cast<size_t>(i + v)];
        Series inv = series_inverse(unit, rest);
        for (int r = col + 1; r < n; r++) {
            Series shifted(static_cast<size_t>(P), 0);
            bool any = false;
            for (int i = 0; i < rest; i++) {
                shifted[static_cast<size_t>(i)] = at(r, col)[static_cast<size_t>(i + v)];
                any = any || shifted[static_cast<size_t>(i)];
            }
            // A zero multiplier leaves the row unchanged. Its coefficients from rest on may stay
            // non-zero, but later steps read only below the lowered precision.
            if (!any) continue;
            Series f(static_cast<size_t>(P), 0);
            for (int i = 0; i < rest; i++)
                for (int j = 0; j <= i; j++)
                    f[static_cast<size_t>(i)] =
                        add(f[static_cast<size_t>(i)], mul(shifted[static_cast<size_t>(j)], inv[static_cast<size_t>(i - j)]));
            // Column col is left as it is in the lower rows, since no later step looks at it.
            for (int c = col + 1; c < n; c++) {
                Series& target = at(r, c);
                const Series& source = at(col, c);
                for (int i = 0; i < rest; i++) {
                    uint64_t acc = target[static_cast<size_t>(i)];
                    for (int j = 0; j <= i; j++)
                        acc = sub(acc, mul(f[static_cast<size_t>(j)], source[static_cast<size_t>(i - j)]));
                    target[static_cast<size_t>(i)] = acc;
                }
                for (int i = rest; i < P; i++) target[static_cast<size_t>(i)] = 0;
            }
        }
        precision = rest;
        if (precision <= 0) return -2;
    }
    return total;
}

}  // namespace

int pencil_valuation(const Pencil& p) {
    if (p.size == 0) return 0;
    for (int P = 8;; P *= 2) {
        int v = valuation_at_precision(p, P);
        if (v >= 0) return v;
        if (P > 2 * p.size + 8) return -1;
    }
}

// Takes the absolute value and divides out |k|^m, where t^m is the power of t in the determinant.
// Two positive crossings, the first under arc 2, give the matrix (t): at k = 2 the determinant is
// 2, m is 1 and the result 1.
bool alexander_value(const std::vector<ArcCrossing>& crossings, long k, mpz_t out) {
    Pencil p = alexander_pencil(crossings);
    pencil_determinant(p, k, out);
    mpz_abs(out, out);
    // Powers of 1 and -1 change nothing in the absolute value, and zero has nothing to divide out,
    // so the valuation is not needed.
    if (k == 1 || k == -1 || mpz_sgn(out) == 0) return true;
    int m = pencil_valuation(p);
    if (m < 0) return false;
    mpz_t divisor;
    mpz_init(divisor);
    mpz_ui_pow_ui(divisor, static_cast<unsigned long>(k < 0 ? -k : k), static_cast<unsigned long>(m));
    // m was found modulo a prime, so divisibility is tested first: mpz_divexact gives a correct
    // quotient only when the division is exact.
    bool exact = mpz_divisible_p(out, divisor) != 0;
    if (exact) mpz_divexact(out, out, divisor);
    mpz_clear(divisor);
    return exact;
}

namespace {

std::string entry_text(long a, long b, const char* times) {
    // a + b t, written as the algebra programs read it.
    std::string s;
    if (a == 0 && b == 0) return "0";
    if (a != 0) s = std::to_string(a);
    if (b != 0) {
        // Only a positive t term needs a plus, as a negative one brings its own minus: (1, -1)
        // becomes 1-t, and (1, 2) with "*" becomes 1+2*t.
        if (!s.empty() && b > 0) s += "+";
        if (b == 1) s += "t";
        else if (b == -1) s += "-t";
        else s += std::to_string(b) + times + "t";
    }
    return s;
}

// The same brackets wrap the whole matrix and each row, giving for example [[t,-1],[1-t,t]] with a
// line break between rows.
void write_rows(const Pencil& p, FILE* out, const char* open, const char* close, const char* times) {
    std::fprintf(out, "%s", open);
    for (int i = 0; i < p.size; i++) {
        std::fprintf(out, "%s%s", i ? ",\n " : "", open);
        for (int j = 0; j < p.size; j++) {
            size_t e = static_cast<size_t>(i) * p.size + j;
            std::fprintf(out, "%s%s", j ? "," : "", entry_text(p.a[e], p.b[e], times).c_str());
        }
        std::fprintf(out, "%s", close);
    }
    std::fprintf(out, "%s", close);
}

}  // namespace

// Here Maple does the normalising that alexander_value does for one k: it divides by the lowest
// power of t, makes the constant term positive and takes |d(-1)| as the determinant.
void write_maple_input(const std::vector<ArcCrossing>& crossings, FILE* out) {
    Pencil p = alexander_pencil(crossings);
    if (p.size == 0) {
        // An empty matrix has determinant 1, so the answer is written out directly and no Matrix
        // call is made.
        std::fprintf(out, "printf(\"Quixoran poly is [1]\\n\");\nprintf(\"Quixoran Det = 1\\n\");\nquit;\n");
        return;
    }
    std::fprintf(out, "with(LinearAlgebra):\nM := Matrix(");
    write_rows(p, out, "[", "]", "*");
    std::fprintf(out,
                 "):\nd := expand(Determinant(M)):\nd := expand(d / t^ldegree(d, t)):\n"
                 "if coeff(d, t, 0) < 0 then d := -d fi:\n"
                 "printf(\"Quixoran poly is [%%a]\\n\", sort(d, t, ascending)):\n"
                 "printf(\"Quixoran Det = %%d\\n\", abs(eval(d, t = -1))):\nquit;\n");
}

void write_mathematica_input(const std::vector<ArcCrossing>& crossings, FILE* out) {
    Pencil p = alexander_pencil(crossings);
    if (p.size == 0) {
        std::fprintf(out, "Print[\"Quixoran poly is {1}\"];\nPrint[\"Quixoran Det = 1\"];\nQuit[];\n");
        return;
    }
    std::fprintf(out, "m = ");
    // Mathematica lists use braces, and a space between factors means multiplication.
    write_rows(p, out, "{", "}", " ");
    std::fprintf(out,
                 ";\nd = Expand[Det[m]];\nd = Expand[d / t^Exponent[d, t, Min]];\n"
                 "If[(d /. t -> 0) < 0, d = -d];\n"
                 "Print[\"Quixoran poly is {\", InputForm[d], \"}\"];\n"
                 "Print[\"Quixoran Det = \", Abs[d /. t -> -1]];\nQuit[];\n");
}

}  // namespace alex
