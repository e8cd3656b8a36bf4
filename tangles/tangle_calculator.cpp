// Owns the calculator's state (working copies, flags, the parentheses reader) and the operation
// table of the one-character tangle calculator. Tangles change only through the operations of
// tangle_operations.cpp and the copy into the knot.
#include "tangles/tangle_calculator.h"

#include <climits>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/meta.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/view_requests.h"
#include "tangles/tangle_copy.h"
#include "tangles/tangle_fractions.h"
#include "tangles/tangle_operations.h"

// Applies strings of one-character operations to the tangle stack. Each character goes through
// tangle_calc_apply, which refreshes the layout values from params and then feeds either the
// fraction reader, while a parenthesis is open, or the switch in apply_operation, whose default
// looks for a template. A result of 1 lets run_tangle_calc_string go on and 0 stops it. Macros,
// fractions and automatic duplication call tangle_calc_apply again from inside an operation, so
// the flags in calc and params.silent must be right before such a nested call.
static int combine_all_tangles();

// Four of its fields are overwritten from params before each character, so a lasting change has to
// be made in params. mirror_offset is not among them and is set by 'Z' and 'z'.
TangleLayout tangle_layout;
int tangle_sense = 1;
int tangle_padding = 0;
int tcalc_mode_active = 0;

namespace {

// current and sign belong to the number being read; a ',' moves it into terms and a '/' into
// numerator. After (-7/3 the numerator is -7 and current is 3.
struct FractionReader {
    bool in_parentheses = false;
    bool slash_seen = false;
    bool comma_seen = false;
    int current = 0;
    int sign = 1;
    int numerator = 0;
    int term_count = 0;
    int terms[kMaxFractionTerms] = {};
};

// auto_duplicate is raised by '`' and used up when missing tangles are duplicated; auto_close asks
// for a final 'N'; template_copy is true while a template's tangles are copied to the arena.
struct CalculatorState {
    bool auto_duplicate = false;
    bool auto_close = false;
    bool template_copy = false;
    FractionReader fraction;
};

CalculatorState calc;
TangleTemplateHooks template_hooks;

}  // namespace

void install_tangle_template_hooks(const TangleTemplateHooks& hooks) { template_hooks = hooks; }
const TangleTemplateHooks& tangle_template_hooks() { return template_hooks; }
bool tangle_template_copy() { return calc.template_copy; }
bool tangle_fraction_open() { return calc.fraction.in_parentheses; }

void copy_tangle_parameters() {
    tangle_layout.spacing = params.tgspace;
    tangle_layout.zlow = params.tgzlow;
    tangle_layout.closure_offset = params.tg1offset;
    tangle_layout.closure_height = params.tgzhigh;
}

void apply_tangle_macro(const char* ops) {
    int saved_silent = params.silent;
    // The earlier value is restored at the end, not 0, so a macro run inside another silent
    // stretch leaves that stretch silent.
    params.silent = 1;
    for (const char* p = ops; *p; p++) tangle_calc_apply(static_cast<unsigned char>(*p));
    params.silent = saved_silent;
}

static int apply_silently(int c) {
    int saved_silent = params.silent;
    params.silent = 1;
    int r = tangle_calc_apply(c);
    params.silent = saved_silent;
    return r;
}

static void report_too_few(int c, int at_least, int n) {
    if (at_least)
        report_format("!wrong number of tangles (%d) for `%c' command (expecting at least %d)", tangle_stack.count, c, n);
    else
        report_format("!wrong number of tangles (%d) for `%c' command (expecting %d)", tangle_stack.count, c, n);
}

// Duplicates the top tangle until there are n, then runs c again; only once per '`'.
static bool duplicate_missing(int n) {
    // Cleared before anything is applied, so a rerun that is still short of tangles reports the
    // shortage instead of duplicating again.
    calc.auto_duplicate = false;
    if (params.verbose) print_text("duplicating missing tangles...\n");
    while (tangle_stack.count < n) {
        int before = tangle_stack.count;
        tangle_calc_apply('!');
        // A '!' that adds nothing would keep this loop running for ever, so no growth ends it as a
        // failure.
        if (tangle_stack.count == before) return false;
    }
    return true;
}

static void check_tangle_count(int c, int at_least, int n) {
    if (!tangle_stack.count || !calc.auto_duplicate) {
        report_too_few(c, at_least, n);
        return;
    }
    if (duplicate_missing(n)) tangle_calc_apply(c);
}

static void leave_parentheses() { calc.fraction.in_parentheses = false; }

// Pushes the calculator string of p/q (q >= 0 after the sign change) with `silent` set. A string
// that cannot be built whole (a term too large for an integer tangle) pushes nothing: what it had
// pushed is popped and the failure reported, so no partial tangle stands for the fraction.
static void push_fraction(int p, int q) {
    if (q < 0) {
        p = -p;
        q = -q;
    }
    std::optional<std::string> ops = rational_to_tcalc_string(p, q, FractionMode::Calculator);
    if (!ops) return;
    const int before = tangle_stack.count;
    const int saved_silent = params.silent;
    params.silent = 1;
    bool whole = true;
    for (char ch : *ops)
        if (!tangle_calc_apply(static_cast<unsigned char>(ch))) {
            whole = false;
            break;
        }
    params.silent = saved_silent;
    if (!whole) {
        while (tangle_stack.count > before) pop_tangle();
        if (calc.fraction.in_parentheses) leave_parentheses();
        report_format("!the tangle of %d/%d is too large to build", p, q);
        return;
    }
    if (params.verbose >= 2) print_format("(%d/%d) --> %s\n", p, q, ops->c_str());
}

void tangle_calc_fraction(int p, int q) {
    copy_tangle_parameters();
    // The negation in push_fraction would overflow for INT_MIN. Fractions read in parentheses
    // cannot reach it, since their numbers are held within plus and minus INT_MAX.
    if (p == INT_MIN || q == INT_MIN) {
        report_message("!fraction out of range");
        return;
    }
    push_fraction(p, q);
}

// ---- Parentheses ----

static void start_fraction() {
    FractionReader& f = calc.fraction;
    f.in_parentheses = true;
    f.slash_seen = f.comma_seen = false;
    f.current = 0;
    f.sign = 1;
    f.term_count = 0;
}

// t0 + 1/(t1 + 1/(... + 1/t(n-1))) by the recurrence (p, q) <- (t_k p + q, p) from the last term;
// a value that leaves 32 bits is refused.
static bool evaluate_continued_fraction(const int* terms, int n, int* p_out, int* q_out) {
    long long p = terms[n - 1], q = 1;
    for (int k = n - 2; k >= 0; k--) {
        // Both factors fit 32 bits, so the product fits in 64. Terms 2, 3, 4 start with 4/1, go to
        // 13/4 (3 * 4 + 1) and end with 30/13 (2 * 13 + 4).
        long long np = terms[k] * p + q;
        if (np > INT_MAX || np < -INT_MAX) return false;
        q = p;
        p = np;
    }
    *p_out = static_cast<int>(p);
    *q_out = static_cast<int>(q);
    return true;
}

static int finish_fraction() {
    FractionReader& f = calc.fraction;
    // Must come first: push_fraction sends characters through tangle_calc_apply, which would hand
    // them to the fraction reader while the flag is set.
    leave_parentheses();
    if (f.slash_seen) {
        push_fraction(f.numerator, f.sign * f.current);
    } else if (!f.comma_seen) {
        if (!make_integer_tangle(f.sign * f.current)) return 0;
    } else {
        if (f.term_count >= kMaxFractionTerms) {
            report_format("!too many terms (%d) in continued fraction!", kMaxFractionTerms - 1);
            return 0;
        }
        f.terms[f.term_count++] = f.sign * f.current;
        if (params.Debug) {
            print_format("%d: ", f.term_count);
            for (int k = 0; k < f.term_count; k++) print_format("%d ", f.terms[k]);
        }
        int p = 0, q = 0;
        if (!evaluate_continued_fraction(f.terms, f.term_count, &p, &q)) {
            report_message("!continued fraction too large inside parentheses");
            return 0;
        }
        if (params.Debug) print_format("%d/%d\n", p, q);
        push_fraction(p, q);
    }
    return 1;
}

static int read_fraction_character(int c) {
    FractionReader& f = calc.fraction;
    if (c >= '0' && c <= '9') {
        int digit = c - '0';
        // Tests before multiplying, so the int cannot overflow: after 214748364 the digit 7 is
        // accepted and gives INT_MAX, while 8 is refused because (INT_MAX - 8) / 10 is 214748363.
        if (f.current > (INT_MAX - digit) / 10) {
            report_message("!number too large inside parentheses");
            leave_parentheses();
            return 0;
        }
        f.current = f.current * 10 + digit;
        return 1;
    }
    switch (c) {
        // Sets the sign of the number in progress wherever it stands, so 5- reads as -5 and a
        // second minus changes nothing.
        case '-': f.sign = -1; return 1;
        case '/':
            if (f.comma_seen) {
                report_message("!can't have both `,' and `/' inside parentheses");
                leave_parentheses();
                return 0;
            }
            f.slash_seen = true;
            f.numerator = f.sign * f.current;
            f.current = 0;
            f.sign = 1;
            return 1;
        case ',':
            if (f.slash_seen) {
                report_message("!can't have both `/' and `,' inside parentheses");
                leave_parentheses();
                return 0;
            }
            if (f.term_count >= kMaxFractionTerms) {
                report_format("!too many terms (%d) in continued fraction!", kMaxFractionTerms - 1);
                leave_parentheses();
                return 0;
            }
            f.comma_seen = true;
            f.terms[f.term_count++] = f.sign * f.current;
            f.current = 0;
            f.sign = 1;
            return 1;
        case ')': return finish_fraction();
        default:
            report_format("!bad symbol `%c' found inside parentheses.", c);
            leave_parentheses();
            return 0;
    }
}

// ---- Operations ----

static void close_into_knot() {
    numerator_closure(tangle_stack.top);
    copy_tangles_to_arena(1);
}

// A character with a template, or a digit without one; anything else is unknown.
static int apply_template_or_digit(int c) {
    // A negative count means no template is known for c; its file is then tried and the count
    // asked again. Templates are looked up before digits, so a template named 3 replaces the
    // elementary tangle 3.
    int holders = template_hooks.holder_count ? template_hooks.holder_count(c) : -1;
    if (holders < 0 && template_hooks.load_file && template_hooks.load_file(c) && template_hooks.holder_count)
        holders = template_hooks.holder_count(c);
    if (holders < 0) {
        if (c >= '1' && c <= '9') {
            make_elementary_tangle(static_cast<char>(c), 1);
            return 1;
        }
        report_format("!unknown tangle operator `%c'", c);
        return 0;
    }
    if (tangle_stack.count < holders) {
        check_tangle_count(c, 0, holders);
        return 0;
    }
    if (template_hooks.place) template_hooks.place(c);
    calc.auto_close = false;
    calc.template_copy = true;
    copy_tangles_to_arena(holders);
    calc.template_copy = false;
    return 1;
}

// The binary operations: with one tangle and the auto-duplicate flag the tangle is summed with a
// copy of itself, which still stops the string (0).
static int apply_binary(int c) {
    if (tangle_stack.count < 2) {
        if (tangle_stack.count == 1 && calc.auto_duplicate) {
            if (duplicate_missing(2)) {
                copy_tangle_parameters();
                tangle_binary_operation(static_cast<char>(c), tangle_stack.top, tangle_stack.top->below);
            }
            return 0;
        }
        report_too_few(c, 1, 2);
        return 0;
    }
    tangle_binary_operation(static_cast<char>(c), tangle_stack.top, tangle_stack.top->below);
    return 1;
}

// Returns false even when the missing tangles were duplicated: check_tangle_count has then already
// rerun the whole operation, and carrying on in the caller would apply it twice.
static bool has_tangles(int c, int at_least, int n) {
    if (tangle_stack.count >= n) return true;
    check_tangle_count(c, at_least, n);
    return false;
}

// Characters with a case here are taken before templates are looked up, so a template cannot
// replace them.
static int apply_operation(int c) {
    switch (c) {
        case '!':
            if (!has_tangles(c, 1, 1)) return 0;
            duplicate_tangle();
            return 1;
        case '#':
        case '*':
        case '&': return apply_binary(c);
        case '+':
        case '-':
            if (!has_tangles(c, 1, 1)) return 0;
            twist_tangle(static_cast<char>(c), tangle_stack.top);
            return 1;
        case '@':
        case 'r':
        case 'x':
        case 'y':
            if (!tangle_stack.count) {
                report_too_few(c, 1, 1);
                return 0;
            }
            turn_tangle(static_cast<char>(c));
            return 1;
        case 'Z':
        case 'z':
            if (!has_tangles(c, 1, 1)) return 0;
            // Set for both characters, so a 'z' does not inherit the offset of an earlier 'Z'.
            tangle_layout.mirror_offset = c == 'Z' ? tangle_layout.zlow : 0.0;
            mirror_tangle_z(tangle_stack.top);
            return 1;
        case '~':
            if (!has_tangles(c, 1, 1)) return 0;
            pop_tangle();
            return 1;
        case '<':
        case '>':
            if (!has_tangles(c, 1, 2)) return 0;
            rotate_tangle_stack(static_cast<char>(c));
            return 1;
        case 'e':
            if (!has_tangles(c, 1, 2)) return 0;
            exchange_top_tangles();
            return 1;
        case 'o':
            if (!has_tangles(c, 1, 2)) return 0;
            return combine_all_tangles();
        case 'c':
            if (!has_tangles(c, 0, 6)) return 0;
            cube_tangles();
            calc.auto_close = false;
            calc.template_copy = false;
            copy_tangles_to_arena(6);
            return 1;
        case '0': make_elementary_tangle(static_cast<char>(c), 0); return 1;
        case 'i': make_elementary_tangle(static_cast<char>(c), 2); return 1;
        case '_': make_elementary_tangle(static_cast<char>(c), 3); return 1;
        case 'X': make_elementary_tangle(static_cast<char>(c), 4); return 1;
        case '?': make_random_elementary_tangle(); return 1;
        // Pushes the tangle for 3, turns it, duplicates it, mirrors the top one, combines the pair
        // with '#' and turns the result. The '|' macro does the same from 2 without the turn after
        // '#'.
        case '$': apply_tangle_macro("3@!z#@"); return 1;
        case '|': apply_tangle_macro("2@!z#"); return 1;
        case '`': calc.auto_duplicate = true; return 1;
        case '(': start_fraction(); return 1;
        // Leaves the tangles on the stack with no final closing: 32#, keeps the result there,
        // where 32# would go on to 'N'.
        case ',': calc.auto_close = false; return 1;
        case '.':
            copy_tangles_to_arena(1);
            calc.auto_close = false;
            return 1;
        case 'N':
            close_into_knot();
            calc.auto_close = false;
            return 1;
        case 'D':
            if (!has_tangles(c, 1, 1)) return 0;
            // The turn comes before the closing, so the closure of 'N' is applied to the turned
            // tangle; the about command then runs after the copy into the knot.
            turn_tangle('@');
            close_into_knot();
            execute_command_line("about z -90");
            calc.auto_close = false;
            return 1;
        // The character with code 1, not the digit, is accepted and does nothing.
        case 1: return 1;
        default: return apply_template_or_digit(c);
    }
}

int tangle_calc_apply(int c) {
    copy_tangle_parameters();
    // The reader goes first because characters change meaning inside parentheses: '-' is a sign
    // there and a twist outside.
    if (calc.fraction.in_parentheses) return read_fraction_character(c);
    int r = apply_operation(c);
    if (!r) return 0;
    if (params.verbose >= 4) {
        if (tcalc_mode_active == 1) print_format("number of tangles = %d\n", tangle_stack.count);
        print_tangle_stack();
    }
    if (tcalc_mode_active == 1) request_window_redisplay(0);
    return 1;
}

// 'o': the tangles combined from the bottom up as a chain of products,
// (((T4 + T3) reflected + T2) reflected + T1) for four.
static int combine_all_tangles() {
    int n = tangle_stack.count;
    if (n >= 3)
        for (int k = 0; k < n - 2; k++) tangle_calc_apply('>');
    // The parity test keeps the number of '*' steps even, n - 1 for odd n and n - 2 for even n.
    // Four tangles run as > > # < * < *, three as > * < *, and two as # alone.
    int r = n % 2 ? tangle_calc_apply('*') : apply_silently('#');
    if (n >= 3)
        for (int k = 0; k < n - 2; k++) {
            apply_silently('<');
            r = apply_silently('*');
        }
    return r;
}

bool run_tangle_calc_string(const char* ops) {
    meta_clear();
    std::string copy = ops ? ops : "";
    calc.auto_close = true;
    calc.template_copy = false;
    for (char ch : copy)
        if (!tangle_calc_apply(static_cast<unsigned char>(ch))) return false;
    // Reached when no character failed. In calculator mode, or after an operation that cleared
    // auto_close, the tangles stay as they are; otherwise 'N' closes the top one into the knot.
    if (calc.auto_close && !tcalc_mode_active) return tangle_calc_apply('N') != 0;
    return true;
}
