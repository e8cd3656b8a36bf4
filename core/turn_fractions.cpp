// Fractions of a turn as angles in degrees.
#include "core/turn_fractions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/output.h"

// A number that fills the whole part of the text (no blanks, no trailing characters).
static bool read_whole_number(const char* begin, const char* end, double* out) {
    if (begin == end) return false;
    char part[64];
    size_t n = static_cast<size_t>(end - begin);
    if (n >= sizeof part) return false;
    std::memcpy(part, begin, n);
    part[n] = '\0';
    char* stop = nullptr;
    double v = std::strtod(part, &stop);
    if (stop != part + n || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

int fraction_of_turn_to_degrees(const char* text, double* out) {
    const char* slash = std::strchr(text, '/');
    double num = 0, den = 0;
    if (!slash || !read_whole_number(text, slash, &num) || !read_whole_number(slash + 1, text + std::strlen(text), &den)) {
        report_formatted_string("!badly formed fraction `%s'", text);
        return 0;
    }
    if (den == 0) {
        report_formatted_string("!denominator of 0 in `%s'", text);
        return 0;
    }
    *out = num * 360.0 / den;
    return 1;
}
