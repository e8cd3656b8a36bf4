// Owns the solver of tangle equations between two-bridge knots. It only fills solution records
// (solution_records.cpp); every member written into an equation has passed the closure test.
#include "velmora/tangle_solver.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "core/output.h"
#include "tangles/tangle_fractions.h"
#include "velmora/solution_records.h"

// Finds pairs of tangle sums that close to N(A/B) and N(Z/V) and records them as solutions.
// solve_tangle_equations unpacks arguments and flags into solver_context, which the search reads.
// enumerate_tangle_solutions first has PrintRat try the two-parameter rational families, then
// feeds divisor pairs to SolveU, which records a rational tangle itself or passes a sum of two
// fractions to CheckNonRationalSum; emit_solution_script finally writes the chosen record. free_i
// and free_j hold the family parameters: they start as the caller's values, and under the f2/g2
// filter PrintRat and SolveU overwrite them.
static int free_i = 0;
static int free_j = 0;
static const char kSolverFile[] = "velmora/Velmora";
// A macro, so that __LINE__ is the line of the failing check; closure_mistake is a function and
// has to be handed that line.
#define SOLVER_MISTAKE(text) report_solver_mistake(text, __LINE__, kSolverFile)

// m divides x, for m not 0 (C's truncating remainder).
static bool divides(long long m, long long x) { return m != 0 && x % m == 0; }

// Gives an empty string for a value outside 32 bits or one the converter refuses; callers compute
// in 64 bits and do not test first.
static std::string tcalc(long long p, long long q) {
    if (p < INT_MIN || p > INT_MAX || q < INT_MIN || q > INT_MAX) return std::string();
    return rational_to_tcalc_string(static_cast<int>(p), static_cast<int>(q)).value_or(std::string());
}
static std::string sum_tcalc(long long p, long long q, long long r, long long s) { return tcalc(p, q) + tcalc(r, s) + "s"; }
static bool fits(long long v) { return v >= INT_MIN && v <= INT_MAX; }
// The closure test on values that must fit 32 bits; 0 (an error already recorded, such as an
// overflow) is kept apart from -8 (the closure differs), so an overflow is not called a mistake.
static int rsum(long long p, long long q, long long r, long long s, long long A, long long B) {
    if (!fits(p) || !fits(q) || !fits(r) || !fits(s) || !fits(A) || !fits(B)) {
        record_solver_error("integer overflow in closure test", __LINE__, kSolverFile);
        return 0;
    }
    return check_rational_sum(int(p), int(q), int(r), int(s), int(A), int(B));
}
// Reports a failed closure test as the solver's mistake unless the test itself recorded an error.
static void closure_mistake(int result, const char* text, int line) {
    if (result != 0) report_solver_mistake(text, line, kSolverFile);
}

// The first tangle as the matrix of its odd continued fraction: f1/g1 = y/x reduced with g1 >= 0
// and g1 e1 - f1 i1 = 1 (e1, i1 the previous convergent).
struct FirstTangle {
    // The relation g1 e1 - f1 i1 = 1 is what makes the closures below come out right, so callers
    // must stop when ok is false. For f1 = 2, g1 = 1 the pair e1 = 1, i1 = 0 meets it.
    int e1 = 0, i1 = 0, g1 = 1, f1 = 0;
    int terms[kFractionTermRoom] = {};
    int n = 0;
    bool ok = false;
};
static FirstTangle first_tangle() {
    FirstTangle t;
    t.n = FractionExpand(solver_context.move_f1, solver_context.move_g1, t.terms);
    if (t.n > 0) continued_fraction_matrix(t.terms, t.n, &t.e1, &t.i1, &t.g1, &t.f1);
    t.ok = t.n > 0 && static_cast<long long>(t.g1) * t.e1 - static_cast<long long>(t.f1) * t.i1 == 1;
    if (!t.ok) record_solver_error("g1 * e1 - f1 * i1 != 1", __LINE__, kSolverFile);
    return t;
}

// Records one two-parameter family. B2 and X2 are B and its inverse modulo A in either order, V2
// is V or its inverse modulo Z, and for A not 0 the caller's Y makes B2 X2 - A Y = 1, on which the
// second closure rests. Under the filter i and j are solved from f2/g2, and no fit means no
// record.
static void PrintRat(long long Z, long long V, long long V2, long long A, long long B, long long B2, long long X2,
                     long long Y) {
    FirstTangle ft = first_tangle();
    if (!ft.ok) return;
    const long long e1 = ft.e1, i1 = ft.i1, g1 = ft.g1, f1 = ft.f1;
    const long long f2 = solver_context.move_f2, g2 = solver_context.move_g2;
    // With L = K1 - A Z i and m = K2 + B2 Z i - j L the second tangle is (e1 L + f1 m)/(i1 L + g1
    // m). Added to the unknown tangle it has the numerator A m + (B2 + j A) L = Z (B2 X2 - A Y),
    // so i and j cancel out.
    long long K1 = X2 * Z - A * V2, K2 = B2 * V2 - Y * Z, X1 = f2 * g1 - g2 * f1;
    long long C1 = e1 * K1 + f1 * K2, C2 = f1 * B2 * Z - A * Z * e1, C3 = g1 * B2 * Z - A * Z * i1,
              C4 = i1 * K1 + g1 * K2;
    if (solver_context.filter_f2g2) {
        // Cross-multiplying the second tangle with f1/g1 removes j and leaves K1 - A Z i, so one
        // division yields i; den equals -A Z. With K1 = -2, A Z = 5, X1 = 3: top = 5, den = -5, i
        // = -1, and -2 + 5 = 3.
        long long den = C2 * g1 - C3 * f1;
        if (den == 0) {
            SOLVER_MISTAKE("filter does not yet work when A = 0 or Z = 0");
            return;
        }
        // j from i: the second tangle's numerator (or, with L f1 = 0, its denominator) must match.
        auto choose_j = [&](long long fi, long long num_f, long long num_g, long long* fj) {
            // f1 and g1 cannot both be 0, so the last branch means L = 0, where j no longer
            // changes the second tangle and 0 will do.
            long long L = K1 - A * Z * fi;
            if (L * f1 != 0) {
                if (!divides(L * f1, num_f)) return false;
                *fj = num_f / (L * f1);
            } else if (L * g1 != 0) {
                if (!divides(L * g1, num_g)) return false;
                *fj = num_g / (L * g1);
            } else {
                *fj = 0;
            }
            return true;
        };
        bool done = false;
        long long top = X1 - C1 * g1 + C4 * f1;
        if (divides(den, top)) {
            long long fi = top / den, fj = 0;
            if (choose_j(fi, C1 - f2 + fi * C2, C4 - g2 + fi * C3, &fj)) {
                free_i = int(fi), free_j = int(fj);
                done = true;
            }
        }
        // f2/g2 and -f2/-g2 are the same fraction, so a failed first attempt is repeated with both
        // signs turned.
        if (!done) {
            long long top2 = g2 * f1 - (f2 + C1) * g1 + C4 * f1;
            if (!divides(den, top2)) return;
            long long fi = top2 / den, fj = 0;
            if (!choose_j(fi, f2 + C1 + fi * C2, g2 + C4 + fi * C3, &fj)) return;
            free_i = int(fi), free_j = int(fj);
        }
    }
    long long i = free_i, j = free_j, L = K1 - A * Z * i;
    long long F2 = C1 + i * C2 - L * j * f1, G2 = C4 + i * C3 - L * j * g1;
    if (solver_context.filter_f2g2) {
        if (!((F2 == f2 && G2 == g2) || (F2 == -f2 && G2 == -g2))) {
            SOLVER_MISTAKE("PrintRat");
            return;
        }
        long long Y1 = g2 * e1 - f2 * i1;
        // Moves with Y1 equal to 1 or -1 modulo X1 are the ones SolveU's filter accepts for T =
        // |X1|, so they get no record here. The crossing change from 1/1 to 1/-1 is one: X1 = 2,
        // and Y1 = -(e1 + i1) is odd because e1 - i1 = 1.
        if (X1 != 0 && (divides(X1, Y1 - 1) || divides(X1, Y1 + 1))) return;
    }
    SolutionRecord& r = new_solution_record(int(A), int(B), int(Z), int(V), 2, 'i', 'k');
    if (solver_context.verbose)
        add_solution_title(r, format_to_string("PrintRat, QX_f1 = %d, QX_g1 = %d", solver_context.move_f1,
                                               solver_context.move_g1));
    long long num0 = e1 * A - f1 * B2, den0 = g1 * B2 - i1 * A;
    if (!solver_context.crossing_change) {
        std::string t = format_to_string("N((%lld - %lldk)/(%lld + %lldk) + %lld/%lld) = N(%lld/%lld)", num0, f1 * A,
                                         den0, g1 * A, f1, g1, A, B2);
        if (B2 != B) t += format_to_string(" = N(%lld/%lld)", A, B);
        add_top_annotation(r, t);
    }
    // The sum with f1/g1 has numerator A for every j, as the j terms cancel. For A = 5, B2 = 2,
    // f1/g1 = 0/1, e1 = 1, i1 = 0 the tangle is 5/2 at j = 0 and 5/7 at j = 1, and 7 agrees with 2
    // modulo 5.
    long long Un = num0 - j * f1 * A, Ud = den0 + j * g1 * A;
    std::string member = format_to_string("N(%lld/%lld + %lld/%lld) = N(%lld/%lld)", Un, Ud, f1, g1, A, B2);
    if (int rc = rsum(Un, Ud, f1, g1, A, B2); rc != 1) {
        closure_mistake(rc, "check addition", __LINE__);
        return;
    }
    add_top_annotation(r, member);
    set_upper_equation(r, sum_tcalc(Un, Ud, f1, g1), tcalc(A, B2));
    if (!solver_context.crossing_change) {
        std::string t = format_to_string(
            "N((%lld - %lldk)/(%lld + %lldk) + (%lld + %lldi - k(%lld - %lldi))/(%lld + %lldi - k(%lld - %lldi))) = "
            "N(%lld/%lld)",
            num0, f1 * A, den0, g1 * A, C1, C2, f1 * K1, f1 * A * Z, C4, C3, g1 * K1, g1 * A * Z, Z, V2);
        if (V2 != V) t += format_to_string(" = N(%lld/%lld)", Z, V);
        add_bottom_annotation(r, t);
    }
    if (int rc = rsum(Un, Ud, F2, G2, Z, V2); rc == 1) {
        add_bottom_annotation(r, format_to_string("N(%lld/%lld + %lld/%lld) = N(%lld/%lld)", Un, Ud, F2, G2, Z, V2));
        set_lower_equation(r, sum_tcalc(Un, Ud, F2, G2), tcalc(Z, V2));
    } else {
        closure_mistake(rc, "check addition", __LINE__);
    }
}

// The term list ", -t(n-1), ..., -t0" of the non-rational family.
static std::string term_list(const FirstTangle& ft) {
    std::string s;
    // Terms go in reverse with their signs turned: 2, 3 gives ", -3, -2".
    for (int k = ft.n - 1; k >= 0; k--) s += format_to_string(", %d", -ft.terms[k]);
    return s;
}

// The calculator text of (a/b + c/d) * (i, -t(n-1), ..., -t0); g, f are the fraction that the
// special case (one term, i = t0 = +-1) checks against.
static bool nonrational_string(long long a, long long b, long long c, long long d, long long i, const FirstTangle& ft,
                               long long g, long long f, long long A, long long B, std::string* out) {
    // Here i is absorbed into the second fraction and everything is turned to negative
    // reciprocals: a/b is written as -b/a and c2/d as d/-c2. For c = 1, d = 3, i = 1 that is c2 =
    // 4 and 3/-4. The caller has only checked the form with the term list, so this one gets its
    // own closure check.
    if (ft.n == 1 && i == ft.terms[0] && std::llabs(i) == 1) {
        long long c2 = d + i * c;
        int zero[1] = {0};
        if (!fits(c2) || check_nonrational_sum(int(a), int(b), int(c2), int(d), 0, zero, 1, int(g), int(-f), int(A),
                                               int(B)) != 1) {
            SOLVER_MISTAKE("CheckNonRationalSum");
            return false;
        }
        *out = tcalc(-b, a) + tcalc(d, -c2) + "&";
        return true;
    }
    std::string s = tcalc(a, b) + tcalc(c, d) + "#" + tcalc(i, 1);
    for (int k = ft.n - 1; k >= 0; k--) s += tcalc(-ft.terms[k], 1);
    *out = s + "o";
    return true;
}

// Records the member h = i of one non-rational family. Annotations are added before the check they
// belong to, equations only after it, so a failed check leaves a record with text but an unset
// equation.
static void CheckNonRationalSum(long long a, long long b, long long c, long long d, long long Q, long long A,
                                long long B, long long Z, long long V, long long s, long long T, long long i,
                                const FirstTangle& ft) {
    const long long f1 = ft.f1, g1 = ft.g1, e1 = ft.e1, i1 = ft.i1;
    SolutionRecord& r = new_solution_record(int(A), int(B), int(Z), int(V), 1, 'h', '?');
    if (!solver_context.crossing_change) add_solution_title(r, format_to_string("t = %lld, (p,q) = (%lld, %lld)", T, d, Q));
    mark_nonrational_duplicate(r, int(a), int(b), int(c), int(d), int(T), int(s), int(i));
    if (solver_context.verbose) add_solution_title(r, "SolveU, non-rational");
    std::string TL = term_list(ft);
    if (!solver_context.crossing_change)
        add_top_annotation(r, format_to_string("N((%lld/%lld + %lld/%lld)*(h", a, b, c, d) + TL +
                                  format_to_string(") + %lld/%lld) = N(%lld/%lld)", f1, g1, A, B));
    add_top_annotation(r, format_to_string("N((%lld/%lld + %lld/%lld)*(%lld", a, b, c, d, i) + TL +
                              format_to_string(") + %lld/%lld) = N(%lld/%lld)", f1, g1, A, B));
    if (!fits(a) || !fits(b) || !fits(c) || !fits(d) ||
        check_nonrational_sum(int(a), int(b), int(c), int(d), int(i), ft.terms, ft.n, int(f1), int(g1), int(A),
                              int(B)) != 1) {
        SOLVER_MISTAKE("CheckNonRationalSum");
        return;
    }
    std::string S;
    if (!nonrational_string(a, b, c, d, i, ft, g1, f1, A, B, &S)) return;
    set_upper_equation(r, S + tcalc(f1, g1) + "s", tcalc(A, B));
    // The cross product Rn * g1 - Rd * f1 is T, and taking off i * T times f1 and g1 keeps it.
    // With f1/g1 = 0/1, e1 = 1, i1 = 0, s = 1, T = 2 the tangle is 2/1, and 2/-1 for i = 1.
    long long Rn = s * f1 + e1 * T, Rd = s * g1 + i1 * T;
    if (!solver_context.crossing_change)
        add_bottom_annotation(r, format_to_string("N((%lld/%lld + %lld/%lld)*(h", a, b, c, d) + TL +
                                     format_to_string(") + (%lld - %lldh)/(%lld - %lldh)) = N(%lld/%lld)", Rn, T * f1,
                                                      Rd, T * g1, Z, V));
    long long Rn2 = Rn - i * T * f1, Rd2 = Rd - i * T * g1;
    add_bottom_annotation(r, format_to_string("N((%lld/%lld + %lld/%lld)*(%lld", a, b, c, d, i) + TL +
                                 format_to_string(") + %lld/%lld) = N(%lld/%lld)", Rn2, Rd2, Z, V));
    if (fits(Rn2) && fits(Rd2) &&
        check_nonrational_sum(int(a), int(b), int(c), int(d), int(i), ft.terms, ft.n, int(Rn2), int(Rd2), int(Z),
                              int(V)) == 1) {
        std::string S2;
        if (!nonrational_string(a, b, c, d, i, ft, Rd2, Rn2, Z, V, &S2)) return;
        set_lower_equation(r, S2 + tcalc(Rn2, Rd2) + "s", tcalc(Z, V));
    } else {
        SOLVER_MISTAKE("CheckNonRationalSum");
    }
}

// Turns one (T, P, Q) into records: it verifies the caller's identity, tests the closure against
// V, fits i to the filter and builds the tangle U. Candidates that fail the V test, have no
// inverse or miss the move return without an error, since the enumeration offers them by
// arithmetic alone.
static void SolveU(long long Z, long long V, long long A, long long s, long long B, long long T, long long P,
                   long long Q) {
    long long D = P * B - Q * A;
    if (s * A + T * P * D != Z) {
        SOLVER_MISTAKE("T * P * (P * B - A * Q) + sign * A != Z");
        return;
    }
    long long E = B * s + D * T * Q;
    // N(Z/E) and N(Z/V) are the same knot when E = V or E V = 1 modulo Z. For Z = 5, V = 2, E = 3
    // passes because 3 * 2 - 1 = 5, while E = 4 leaves 7 and 2 and is dropped.
    if (Z == 0 ? !(E == 1 || E == -1) : !(divides(Z, E * V - 1) || divides(Z, E - V))) return;
    if (!fits(Q) || !fits(P) || !fits(-Q)) return;
    long long J = inverse_mod(int(-Q), int(P));
    if (J < -1) return;
    // J inverts -Q modulo P, so this division is exact and P * Dd - J * Q = 1: P = 3, Q = 1, J = 2
    // gives Dd = 1.
    long long Dd = P == 0 ? 0 : (J * Q + 1) / P;
    FirstTangle ft = first_tangle();
    if (!ft.ok) return;
    const long long e1 = ft.e1, i1 = ft.i1, g1 = ft.g1, f1 = ft.f1;
    if (T != 0 && solver_context.filter_f2g2) {
        const long long f2 = solver_context.move_f2, g2 = solver_context.move_g2;
        long long X1 = f2 * g1 - g2 * f1, Y1 = g2 * e1 - f2 * i1;
        // The second tangle built below has cross product T with f1/g1 and s - i T as its other
        // coordinate. So X1 must be T with Y1 equal to s modulo T, or both with the sign turned.
        if (!((X1 == T && divides(T, Y1 - s)) || (X1 == -T && divides(T, Y1 + s)))) return;
        // With f1 = 0 the numerator e1 * T does not depend on i, so i is read from the
        // denominator.
        if (f1 == 0) {
            if (f2 == e1 * T && divides(g1 * T, g1 * s + i1 * T - g2))
                free_i = int((g1 * s + i1 * T - g2) / (g1 * T));
            else if (f2 == -e1 * T && divides(g1 * T, g1 * s + i1 * T + g2))
                free_i = int((g1 * s + i1 * T + g2) / (g1 * T));
            else {
                SOLVER_MISTAKE("f2g2 filter (A)");
                return;
            }
        } else {
            // Otherwise the numerator u - i * m gives i, and the denominator confirms it. For 1/1
            // to 1/-1 with e1 = 1, i1 = 0, s = 1, T = 2: u = 3, m = 2, i = (3 - 1) / 2 = 1, and
            // the denominator is 1 - 2 = -1 = g2.
            long long u = e1 * T + f1 * s, m = f1 * T;
            auto second = [&](const char* refusal) {
                free_i = int((f2 + u) / m);
                if (i1 * T + (s - free_i * T) * g1 == -g2) return true;
                SOLVER_MISTAKE(refusal);
                return false;
            };
            if (divides(m, u - f2)) {
                free_i = int((u - f2) / m);
                if (g2 != i1 * T + (s - free_i * T) * g1) {
                    if (!divides(m, f2 + u)) {
                        SOLVER_MISTAKE("f2g2 filter (B)");
                        return;
                    }
                    if (!second("f2g2 filter (B2)")) return;
                }
            } else if (divides(m, f2 + u)) {
                if (!second("f2g2 filter (C)")) return;
            } else {
                SOLVER_MISTAKE("f2g2 filter (D)");
                return;
            }
        }
    }
    // This makes J * D + R * P = A * (P * Dd - J * Q) = A, the numerator of J/P + R/D. For A = 5,
    // B = 2, P = 3, Q = 1, J = 2, Dd = 1: D = 1, R = 1 and 2/3 + 1/1 = 5/3.
    long long R = Dd * A - J * B;
    long long U_num = 0, U_den = 1;
    bool rational = true;
    // U is J/P + R/D, which collapses to one fraction when P is 1 or D is 1 or -1; otherwise it
    // stays a sum of two.
    if (P == 1) {
        U_num = J * D + R, U_den = D;
    } else if (D == 1 || D == -1) {
        U_num = D * P * R + J, U_den = P;
    } else {
        rational = false;
    }
    if (rational) {
        long long p = U_den < 0 ? -U_num : U_num, q = std::llabs(U_den);
        SolutionRecord& r = new_solution_record(int(A), int(B), int(Z), int(V), 1, 'h', '?');
        mark_rational_duplicate(r, int(p), int(q), int(T), int(s));
        if (!solver_context.crossing_change)
            add_solution_title(r, format_to_string("t = %lld, (p,q) = (%lld, %lld)", T, P, Q));
        if (solver_context.verbose) add_solution_title(r, "SolveU, rational");
        long long num1 = e1 * p - f1 * q, den1 = g1 * q - i1 * p;
        if (!solver_context.crossing_change)
            add_top_annotation(r, format_to_string("N((%lld - %lldh)/(%lld + %lldh) + %lld/%lld) = N(%lld/%lld)", num1,
                                                   f1 * p, den1, g1 * p, f1, g1, A, B));
        long long i = free_i;
        long long Un = num1 - i * p * f1, Ud = den1 + i * p * g1;
        add_top_annotation(r, format_to_string("N(%lld/%lld + %lld/%lld) = N(%lld/%lld)", Un, Ud, f1, g1, A, B));
        if (int rc = rsum(Un, Ud, f1, g1, A, B); rc != 1) {
            closure_mistake(rc, "check addition", __LINE__);
            return;
        }
        set_upper_equation(r, sum_tcalc(Un, Ud, f1, g1), tcalc(A, B));
        long long Rn = (f1 * s + e1 * T) - i * T * f1, Rd = (g1 * s + i1 * T) - i * T * g1;
        if (!solver_context.crossing_change)
            add_bottom_annotation(
                r, format_to_string("N((%lld - %lldh)/(%lld + %lldh) + (%lld - %lldh)/(%lld - %lldh)) = N(%lld/%lld)",
                                    num1, f1 * p, den1, g1 * p, f1 * s + e1 * T, f1 * T, g1 * s + i1 * T, g1 * T, Z, V));
        if (int rc = rsum(Un, Ud, Rn, Rd, Z, V); rc == 1) {
            add_bottom_annotation(r, format_to_string("N(%lld/%lld + %lld/%lld) = N(%lld/%lld)", Un, Ud, Rn, Rd, Z, V));
            set_lower_equation(r, sum_tcalc(Un, Ud, Rn, Rd), tcalc(Z, V));
        } else {
            closure_mistake(rc, "check addition", __LINE__);
        }
        return;
    }
    // Non-rational U: reduce the smaller of |D|, |P| out of its partner with the floor quotient.
    long long Jp = P < 0 ? -J : J, Rp = D < 0 ? -R : R;
    long long m, x, y, M;
    if (std::llabs(D) <= std::llabs(P))
        m = std::llabs(D), x = Rp, y = Jp, M = std::llabs(P);
    else
        m = std::llabs(P), x = Jp, y = Rp, M = std::llabs(D);
    long long x2 = x, y2 = y;
    if (m != 0) {
        // C++ division truncates, so a negative remainder is lifted by m and one more M taken from
        // y; the sum of the fractions stays the same. x/m = -4/3 and y/M = 1/5 become 2/3 and
        // -9/5, both pairs adding to -17/15. The fixed range 0 <= x2 < m lets the duplicate test
        // compare keys directly.
        long long k = x / m, rem = x - k * m;
        if (rem < 0)
            x2 = rem + m, y2 = y + k * M - M;
        else
            x2 = rem, y2 = y + k * M;
    }
    CheckNonRationalSum(x2, m, y2, M, Q, A, B, Z, V, s, T, free_i, ft);
    // The two fractions are also recorded in the other order, unless they have equal denominators
    // and differ by an integer: 1/3 and 4/3 swapped would add nothing new.
    if (!solver_context.crossing_change && !(std::llabs(P) == std::llabs(D) && M != 0 && divides(M, y2 - x2)))
        CheckNonRationalSum(y2, M, x2, m, Q, A, B, Z, V, s, T, free_i, ft);
}

// The positive divisors of n (n >= 1) in increasing order, by trial division up to sqrt(n).
static std::vector<long long> divisors_of(long long n) {
    std::vector<long long> low, high;
    for (long long t = 1; t * t <= n; t++)
        if (n % t == 0) {
            low.push_back(t);
            // high collects the partners in falling order and is appended reversed: 12 gives 1, 2,
            // 3 and 12, 6, 4, hence 1, 2, 3, 4, 6, 12. The test keeps a square root from entering
            // twice.
            if (t != n / t) high.push_back(n / t);
        }
    low.insert(low.end(), high.rbegin(), high.rend());
    return low;
}

// Tries N(A/B) also as N(A/X) and N(Z/V) also as N(Z/W), X and W being the inverses, for up to
// four PrintRat calls. An inverse that equals its partner modulo A or Z is left out: for A = 5, B
// = 2 gives X = 3 and two forms, B = 4 is its own inverse and gives one.
static void find_rational_solutions(int Z, int V, int A, int B) {
    int X = inverse_mod(B, A);
    if (X < -1) {
        record_solver_error(format_to_string("A (%d) and B (%d) must be relatively prime", A, B).c_str(), __LINE__,
                            kSolverFile);
        return;
    }
    long long Y = A != 0 ? (static_cast<long long>(B) * X - 1) / A : 0;
    int W = inverse_mod(V, Z);
    if (W < -1) {
        record_solver_error(format_to_string("Z (%d) and V (%d) must be relatively prime", Z, V).c_str(), __LINE__,
                            kSolverFile);
        return;
    }
    auto both = [&](long long V2) {
        PrintRat(Z, V, V2, A, B, B, X, Y);
        if (A != 0 && !divides(A, static_cast<long long>(B) - X)) PrintRat(Z, V, V2, A, B, X, B, Y);
    };
    both(V);
    if (Z != 0 && !divides(Z, static_cast<long long>(V) - W)) both(W);
}

// The solutions of s A + T P (P B - Q A) = Zs. The pairs (T, P) are visited in the order of the
// full square scan T, P = 1 .. |d|, but only where T P divides d: T runs over the divisors of |d|
// and P over the divisors of |d| / T, so the cost follows the divisors of d, not d squared.
static void enumerate_tangle_solutions(int A, int B, int Z, int V) {
    int X = inverse_mod(B, A);
    if (X < -1) {
        record_solver_error(format_to_string("A (%d) and B (%d) must be relatively prime", A, B).c_str(), __LINE__,
                            kSolverFile);
        return;
    }
    int W = inverse_mod(V, Z);
    if (W < -1) {
        record_solver_error(format_to_string("V (%d) and Z (%d) must be relatively prime", V, Z).c_str(), __LINE__,
                            kSolverFile);
        return;
    }
    find_rational_solutions(Z, V, A, B);
    if (A != 0) {
        // -Z/-V is the same fraction as Z/V, and s may be 1 or -1, which makes four equations to
        // scan.
        const long long passes[4][3] = {{Z, V, 1}, {-(long long)Z, -(long long)V, 1}, {Z, V, -1}, {-(long long)Z, -(long long)V, -1}};
        for (const auto& pass : passes) {
            long long Zs = pass[0], Vs = pass[1], s = pass[2];
            long long d = Zs - s * A;
            if (d == 0) continue;
            long long ad = std::llabs(d);
            std::vector<long long> divs = divisors_of(ad);
            for (long long T : divs)
                for (long long P : divs) {
                    if ((ad / T) % P != 0) continue;
                    // Solves P B - Q A = d / (T P) for Q, which must be an integer. With A = 5, B
                    // = 2, Zs = 1, s = 1: d = -4, and T = 2, P = 2 gives c = 4 + 1 = 5, so Q = 1.
                    long long c = P * B - d / (T * P);
                    if (divides(A, c)) SolveU(Zs, Vs, A, s, B, T, P, c / A);
                }
        }
        return;
    }
    if (Z == 0) return;
    long long Zp = std::llabs(static_cast<long long>(Z));
    long long Vp = Z < 0 ? -static_cast<long long>(V) : V;
    struct Candidate {
        long long Vc, s, c;
    };
    std::vector<Candidate> list = {{Vp, 1, Vp - 1}};
    // When W equals Vp its candidates would repeat those of Vp, so the list is shorter.
    if (W != Vp) {
        list.push_back({W, 1, W - 1LL});
        list.push_back({Vp, -1, Vp + 1});
        list.push_back({W, -1, W + 1LL});
    } else {
        list.push_back({W, -1, W + 1LL});
    }
    std::vector<long long> divs = divisors_of(Zp);
    for (const Candidate& cand : list)
        for (long long T : divs) {
            // With A = 0 and B = 1 the D of SolveU equals P, so the equation becomes T P P = Zp
            // and Zp / T must be a square; Q then follows from Vc - s. For Zp = 18, Vc = 7, s = 1:
            // T = 2, P = 3 and Q = 6 / 6 = 1.
            long long rest = Zp / T, P = 1;
            while (P * P < rest) P++;
            if (P * P != rest) continue;
            if (divides(T * P, cand.c)) SolveU(Zp, cand.Vc, 0, cand.s, 1, T, P, cand.c / (T * P));
        }
}

bool solve_tangle_equations(const std::vector<int>& values) {
    SolverContext& c = solver_context;
    // Context, error text and flags are global and outlive a call, so they are reset before the
    // arguments are even counted.
    solver_error_text.clear();
    c.solver_output_lines.clear();
    clear_solution_records();
    c.crossing_change = c.verbose = c.filter_f2g2 = c.ignore = false;
    zero_as_flat = false;
    if (values.size() < 11) {
        record_solver_error("too few arguments", __LINE__, kSolverFile);
        return false;
    }
    c.problem_A = values[0], c.problem_B = values[1], c.problem_Z = values[2], c.problem_V = values[3];
    c.move_f1 = values[4], c.move_g1 = values[5], c.move_f2 = values[6], c.move_g2 = values[7];
    int N = values[8];
    free_i = values[9], free_j = values[10];
    int flags = values.size() > 11 ? values[11] : 0;
    if (flags & 64) zero_as_flat = true;
    c.edition_letter = 'R';
    // Flag 4 overrides the caller's move with 1/1 to 1/-1 and hides duplicates. Flag 16 below sets
    // the same move and filter but leaves ignore and the crossing-change texts alone. Flags 1, 2
    // and 8 only switch options on.
    if (flags & 4) {
        c.move_f1 = c.move_g1 = c.move_f2 = 1, c.move_g2 = -1;
        c.ignore = c.crossing_change = c.filter_f2g2 = true;
        c.edition_letter = 'X';
    }
    if (flags & 16) {
        c.move_f1 = c.move_g1 = c.move_f2 = 1, c.move_g2 = -1;
        c.filter_f2g2 = true;
    }
    if (flags & 1) c.filter_f2g2 = true;
    if (flags & 2) c.verbose = true;
    if (flags & 8) c.ignore = true;
    enumerate_tangle_solutions(c.problem_A, c.problem_B, c.problem_Z, c.problem_V);
    // An error during the search ends the call before any script line is written.
    if (solver_error_text.size() > 2) return false;
    append_command_lines(format_to_string(
        "%% A=%d B=%d Z=%d V=%d f1=%d g1=%d filter=%d f2=%d g2=%d N=%d i=%d j=%d flags=%d", c.problem_A, c.problem_B,
        c.problem_Z, c.problem_V, c.move_f1, c.move_g1, int(c.filter_f2g2), c.move_f2, c.move_g2, N, free_i, free_j,
        flags));
    append_command_lines(format_to_string("%% ignore=%d filter_f2g2=%d, Velmora-%c", int(c.ignore), int(c.filter_f2g2),
                                          c.edition_letter));
    emit_solution_script(N, free_i, free_j);
    return solver_error_text.size() <= 2;
}

// Counts the ways to turn N(A/B) into N(Z/V) by one crossing change. The move values passed here
// are placeholders that flag 4 replaces. A failed solve also returns 0, and the records and script
// lines in solver_context are overwritten.
int crossing_change_solutions(int A, int B, int Z, int V) {
    // The flags of the X edition: filter, crossing change, duplicates dropped.
    if (!solve_tangle_equations({A, B, Z, V, 0, 1, 2, 1, 0, 0, 0, 1 | 4 | 8})) return 0;
    // An equation is set only after its closure check, so an empty left side marks a record that
    // did not get through.
    int count = 0;
    for (const SolutionRecord& r : solver_context.records)
        if (r.duplicate == 0 && !r.upper_left.empty() && !r.lower_left.empty()) count++;
    return count;
}
