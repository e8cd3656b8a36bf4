// Argument values: every argument word is evaluated once into an integer, a real and a type code.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/clock.h"
#include "core/command.h"
#include "core/condition_readers.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/vec.h"

// Evaluates an argument word into an integer, a real and a type code. evaluate_word tries a plain
// number first, then a truth word, a fraction and last the backslash forms for parameters, counts,
// timers and random draws; what matches none of them is text. The outputs are also inputs, since
// several paths leave the caller's earlier values in place. The time forms share the moment kept
// here, so each one reads the time since the one before it.
static double last_time_query = 0.0;

// %d as the C library reads it (leading blanks, a sign, digits), clamped instead of overflowing.
// Returns the position after the number, or null when there is none (the value is left alone).
static const char* scan_int(const char* s, int* out) {
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\v' || *s == '\f' || *s == '\r') s++;
    const char* p = s;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return nullptr;
    long long v = 0;
    // Past 2147483648 the value stops growing, so v stays far inside 64 bits, but the remaining
    // digits are still consumed and the caller continues after the whole number. That bound lets
    // -2147483648 be read exactly, while 99999999999 ends up clamped to INT_MAX.
    for (; *p >= '0' && *p <= '9'; p++)
        if (v <= 2147483648LL) v = v * 10 + (*p - '0');
    if (negative) v = -v;
    *out = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
    return p;
}

// Without a number *out is untouched, so a caller sets its default beforehand, as
// random_integer_form does with 0.
bool read_leading_int(const char* s, int* out) { return scan_int(s, out) != nullptr; }

// "%d/%d": returns how many of the two numbers were read.
static int read_int_pair(const char* s, int* a, int* b) {
    const char* p = scan_int(s, a);
    if (!p) return 0;
    // Text after the second number is ignored, and a first number not followed directly by '/'
    // counts as one: "3/4" gives 2, "1.5/2" stops at the dot and gives 1.
    if (*p != '/') return 1;
    return scan_int(p + 1, b) ? 2 : 1;
}

static bool is_truth_word(const char* w, int* value) {
    static const char* const trues[] = {"o", "on", "t", "tr", "tru", "true", "y", "ye", "yes"};
    static const char* const falses[] = {"of", "off", "n", "no"};
    // The exact lists settle the short forms: a lone "o" means on, so "of" is the shortest
    // spelling of off.
    for (const char* t : trues)
        if (std::strcmp(w, t) == 0) { *value = 1; return true; }
    for (const char* f : falses)
        if (std::strcmp(w, f) == 0) { *value = 0; return true; }
    if (match_abbrev(w, "false")) { *value = 0; return true; }
    return false;
}

// Reads the bounds of "[a/b]" or "{a/b}" forms; returns how many numbers were read.
static int read_pair(const char* s, double* a, double* b) { return std::sscanf(s + 1, "%lf/%lf", a, b); }

static unsigned char random_integer_form(const char* spec, int* ival, double* dval) {
    // Missing numbers count as 0.
    int lo = 0, hi = 0;
    // The two-character prefix has to be tested before the plain '+', which would read "+-5" as
    // the single bound -5 and draw from -5 to 0.
    if (spec[0] == '+' && spec[1] == '-') {
        int n = 0;
        read_leading_int(spec + 2, &n);
        if (n == INT_MIN) n = INT_MAX; // -n must stay an int
        lo = -n;
        hi = n;
    } else if (spec[0] == '+') {
        read_leading_int(spec + 1, &hi);
    } else if (spec[0] == '[') {
        read_int_pair(spec + 1, &lo, &hi);
    } else {
        read_leading_int(spec, &hi);
    }
    // Bounds may come in either order: "[5/2]" draws from 2 to 5, and a lone -4 from -4 to 0.
    if (lo > hi) { int t = lo; lo = hi; hi = t; }
    // lo + (hi + 1 - lo) u truncated toward zero: below zero that makes lo unreachable and 0 twice
    // as likely, a property scripts have always had.
    double u = rand_uniform();
    // The sum is made in double, so hi = INT_MAX does not overflow. For "+-1" this is -1 + 3u: u =
    // 0.2 gives -0.4 and u = 0.5 gives 0.5, and both are cut to 0.
    double v = lo + (static_cast<double>(hi) + 1.0 - lo) * u;
    int r = static_cast<int>(v);
    if (params.Debug) print_format("random integer in range [%d, %d] is %d\n", lo, hi, r);
    *ival = r;
    *dval = r;
    return ARG_INT;
}

// Unlike the integer form, a missing number is an error here, and the caller's values then stay as
// they were. The bounds need no sorting, because the interpolation between lo and hi works in
// either direction.
static unsigned char random_real_form(const char* spec, int* ival, double* dval) {
    double lo = 0, hi = 0, value = 0;
    bool ok = true, flip_sign = false, gaussian = false;
    double mean = 0, sigma = 0;
    if (spec[0] == '+' && spec[1] == '-') {
        ok = std::sscanf(spec + 2, "%lf", &hi) == 1;
        lo = -hi;
    } else if (spec[0] == '+') {
        ok = std::sscanf(spec + 1, "%lf", &hi) == 1;
    } else if (spec[0] == '[') {
        ok = read_pair(spec, &lo, &hi) == 2;
    } else if (spec[0] == '{') {
        ok = read_pair(spec, &lo, &hi) == 2;
        flip_sign = true;
    } else if (spec[0] == 'm') {
        ok = std::sscanf(spec, "m%lfs%lf", &mean, &sigma) == 2;
        gaussian = true;
    } else {
        ok = std::sscanf(spec, "%lf", &hi) == 1;
    }
    if (!ok) {
        report_message("!badly formed random number specification");
        return ARG_BAD_RANDOM;
    }
    if (gaussian) {
        value = random_normal(mean, sigma);
        if (params.Debug) print_format("random gaussian with mean = %f, sigma = %f is %f\n", mean, sigma, value);
    } else {
        // Braces give a magnitude and a random sign: "{1/2}" yields a value between 1 and 2 or
        // between -2 and -1. The short circuit spends the extra draw on this form only, so the
        // other uniform forms use one random number each.
        bool negative = flip_sign && rand_uniform() < 0.5;
        value = lo + (hi - lo) * rand_uniform();
        if (negative) value = -value;
        if (params.Debug) print_format("random real in range [%f, %f] is %f\n", lo, hi, value);
    }
    *dval = value;
    *ival = round_to_int(value);
    return ARG_REAL;
}

static unsigned char log_random_form(const char* spec, int* ival, double* dval) {
    double a = 0, b = 0;
    if (spec[0] != '[') {
        report_message("!error setting parameter");
    } else if (read_pair(spec, &a, &b) < 2 || !(a > 0) || !(b > 0)) {
        report_message("!values must be positive");
    } else {
        // Interpolating the logarithms spreads the draw evenly over ratios: for "[1/100]", u = 0.5
        // gives 10, not the middle 50.5. This is why both bounds have to be above zero.
        double u = rand_uniform();
        *dval = std::exp(std::log(a) + (std::log(b) - std::log(a)) * u);
        if (params.Debug) print_format("random real in range [%f, %f] is %f\n", a, b, *dval);
    }
    *ival = round_to_int(*dval);
    return ARG_REAL;
}

// slot is the writable argument slot holding the word when the executor evaluates it, else null.
static unsigned char backslash_form(const char* word, char* slot, int* ival, double* dval) {
    const char* tail = word + 2;
    switch (word[1]) {
        case 'p': {
            double v = 0;
            if (get_param_value(word + 2, -1, &v) > 0) {
                *dval = v;
                *ival = round_to_int(v);
            }
            // The type follows the value found, not how the parameter is declared: 3.0 comes back
            // as ARG_INT, 2.5 as ARG_REAL.
            return *dval == static_cast<double>(*ival) ? ARG_INT : ARG_REAL;
        }
        case 'c': {
            const char* name = word + 2;
            if (std::strcmp(name, "nb") == 0) *ival = read_bead_count();
            else if (std::strcmp(name, "nbm1") == 0) *ival = read_bead_count() - 1;
            else if (std::strcmp(name, "nc") == 0) *ival = read_component_count();
            else if (std::strcmp(name, "ncm1") == 0) *ival = read_component_count() - 1;
            else {
                *ival = 0;
                report_formatted_string("!Unknown constant `%s'.", name);
            }
            return ARG_INT;
        }
        case 't':
        case 'T': {
            double factor = 1.0;
            if (std::sscanf(tail, "%lf", &factor) != 1) factor = 1.0;
            double now = elapsed_seconds();
            // The optional factor scales seconds, so "\t1000" reads 250 when a quarter of a second
            // has passed. Both letters restart the interval, and the first query counts from the
            // zero of elapsed_seconds.
            double v = factor * (now - last_time_query);
            if (word[1] == 'T') v *= params.par0;
            last_time_query = now;
            *dval = v;
            *ival = round_to_int(v);
            return ARG_REAL;
        }
        case 'r':
            switch (word[2]) {
                case 'b':
                    *ival = rand_integer(0, read_bead_count());
                    *dval = *ival;
                    return ARG_INT;
                case 'c':
                    *ival = rand_integer(0, read_component_count());
                    *dval = *ival;
                    return ARG_INT;
                case 'i': return random_integer_form(word + 3, ival, dval);
                case 'r': return random_real_form(word + 3, ival, dval);
                case 'l': return log_random_form(word + 3, ival, dval);
                default: return ARG_TEXT;
            }
        case 'E': {
            // The stopwatch writes its reading over the word; a caller's own word stays as it was.
            char scratch[kWordSize];
            if (!slot) {
                std::snprintf(scratch, sizeof scratch, "%s", word);
                slot = scratch;
            }
            stopwatch_write_word(slot);
            return ARG_TEXT;
        }
        default: return ARG_TEXT;
    }
}

static unsigned char evaluate_word(const char* word, char* slot, int* ival, double* dval) {
    if (!word[0]) {
        *dval = *ival;
        return ARG_INT;
    }
    bool number = true, fraction = false;
    int dots = 0;
    for (const char* p = word; *p; p++) {
        char c = *p;
        if (c == '/') {
            fraction = true;
        } else if (c == '.') {
            if (++dots > 1) { number = false; break; }
        } else if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E')) {
            number = false;
            break;
        }
    }
    // An uppercase exponent reads like a lowercase one, but a word that does not start as a
    // number (E, E5) stays a word.
    if (number && std::strchr(word, 'E')) {
        char* end = nullptr;
        std::strtod(word, &end);
        if (end == word) number = false;
    }
    if (number && !fraction) {
        if (dots == 0) {
            // A whole decimal number with an exponent is that number (1e3 is 1000, 1e-3 a real);
            // every other word of these characters keeps the %d reading.
            char* end = nullptr;
            double v = std::strpbrk(word, "eE") ? std::strtod(word, &end) : 0.0;
            if (end && *end == '\0' && end != word) {
                if (!std::isfinite(v)) {
                    report_formatted_string("!number out of range: %s", word);
                    *dval = 0;
                    *ival = 0;
                    return ARG_BAD_NUMBER;
                }
                *dval = v;
                *ival = round_to_int(v);
                return (v == std::floor(v) && std::fabs(v) <= 2147483647.0) ? ARG_INT : ARG_REAL;
            }
            read_leading_int(word, ival);
            *dval = *ival;
            return ARG_INT;
        }
        *dval = std::strtod(word, nullptr);
        if (!std::isfinite(*dval)) {
            report_formatted_string("!number out of range: %s", word);
            *dval = 0;
            *ival = 0;
            return ARG_BAD_NUMBER;
        }
        *ival = round_to_int(*dval);
        return ARG_REAL;
    }
    int truth;
    if (is_truth_word(word, &truth)) {
        *ival = truth;
        *dval = truth;
        return ARG_INT;
    }
    if (fraction) {
        int num = 0, den = 0;
        if (read_int_pair(word, &num, &den) < 2) return ARG_TEXT;
        if (den == 0) {
            report_formatted_string("!bad fraction: %s", word);
            *ival = 0;
            *dval = 0;
            return ARG_TEXT;
        }
        *dval = static_cast<double>(num) / den;
        *ival = round_to_int(*dval);
        return ARG_REAL;
    }
    if (word[0] != '\\') return ARG_TEXT;
    // A form's reading (\tnan, \rr+inf, \rr[-1e308/1e308]) is held to what a written number is:
    // out of range it is refused, so no nan or inf reaches a command through it.
    unsigned char type = backslash_form(word, slot, ival, dval);
    if ((type == ARG_INT || type == ARG_REAL) && !std::isfinite(*dval)) {
        report_formatted_string("!number out of range: %s", word);
        *dval = 0;
        *ival = 0;
        return ARG_BAD_NUMBER;
    }
    return type;
}

// A null word is read as an empty one. With no slot passed, the stopwatch form writes into a
// scratch copy and the caller's word is unchanged.
unsigned char parse_argument_value(const char* word, int* ival, double* dval) {
    return evaluate_word(word ? word : "", nullptr, ival, dval);
}

// The slot serves as both word and destination, so the stopwatch form replaces the text in place;
// it must be writable.
unsigned char parse_argument_slot(char* slot, int* ival, double* dval) { return evaluate_word(slot, slot, ival, dval); }
