// Colour specification parsing: the numeric forms. Names come from the colour-name file.
#include "render/colour.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/output.h"
#include "core/parameters.h"

// All three results are written without a null check, so each pointer must be valid.
void hsv_to_rgb(double h, double s, double v, double* r, double* g, double* b) {
    // h in degrees (any value, taken modulo 360), s and v from 0 to 1.
    h = std::fmod(h, 360.0);
    // fmod keeps the sign of its argument, so -90 stays -90 and becomes 270 here.
    if (h < 0) h += 360.0;
    // c is the spread between the largest and smallest channel, x the middle channel before the
    // lift. For h 210, s 0.8, v 1: c is 0.8, hp 3.5 and x 0.4, so the fourth sector gives 0, 0.4,
    // 0.8.
    double c = v * s, hp = h / 60.0, x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    double rr = 0, gg = 0, bb = 0;
    if (hp < 1) { rr = c; gg = x; }
    else if (hp < 2) { rr = x; gg = c; }
    else if (hp < 3) { gg = c; bb = x; }
    else if (hp < 4) { gg = x; bb = c; }
    else if (hp < 5) { rr = x; bb = c; }
    else { rr = c; bb = x; }
    // Lifts every channel so the largest equals v; the example ends as 0.2, 0.6, 1.
    double m = v - c;
    *r = rr + m;
    *g = gg + m;
    *b = bb + m;
}

// Rounds to nearest and then clamps: 0.5 gives 128, 1.2 gives 255.
static int clamp_byte(double x) {
    int v = static_cast<int>(std::lround(x * 255.0));
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Reads up to n numbers separated by slashes and returns how many it got, stopping at the first
// thing that isn't a number. Text after the nth number is not examined.
static int read_reals(const char* text, double* out, int n) {
    int got = 0;
    const char* p = text;
    while (got < n && *p) {
        char* end = nullptr;
        double v = std::strtod(p, &end);
        if (end == p) break;
        out[got++] = v;
        p = end;
        if (*p == '/') p++;
        else break;
    }
    return got;
}

// Result pointers may be null and are written only on success; a refused spec returns 0 after a
// message.
int parse_colour_spec(const char* spec, int* red, int* green, int* blue, int* alpha, double* r, double* g,
                      double* b, double* a, unsigned int* packed) {
    // Forms without an alpha keep 255, fully opaque.
    int ci[4] = {0, 0, 0, 255};
    double v[4] = {0, 0, 0, 1};
    bool ok = false;
    if (!spec) spec = "";
    if (std::strncmp(spec, "rgba:", 5) == 0) {
        if (read_reals(spec + 5, v, 4) != 4) {
            report_message("!invalid quad colour specification!");
            return 0;
        }
        for (int i = 0; i < 4; i++) ci[i] = clamp_byte(v[i]);
        ok = true;
    } else if (std::strncmp(spec, "rgb:", 4) == 0 || std::strncmp(spec, "hsv:", 4) == 0) {
        if (read_reals(spec + 4, v, 3) != 3) {
            report_message("!invalid triplet colour specification!");
            return 0;
        }
        if (spec[0] == 'h') {
            double rr, gg, bb;
            hsv_to_rgb(v[0], v[1], v[2], &rr, &gg, &bb);
            v[0] = rr; v[1] = gg; v[2] = bb;
        }
        for (int i = 0; i < 3; i++) ci[i] = clamp_byte(v[i]);
        ok = true;
    } else if (std::strncmp(spec, "rgbi:", 5) == 0) {
        int n = std::sscanf(spec + 5, "%d/%d/%d", &ci[0], &ci[1], &ci[2]);
        if (n != 3) {
            report_message("!invalid triplet colour specification!");
            return 0;
        }
        for (int i = 0; i < 3; i++) ci[i] = ci[i] < 0 ? 0 : (ci[i] > 255 ? 255 : ci[i]);
        ok = true;
    } else if (spec[0] == '#' && std::strlen(spec) == 7 && std::strspn(spec + 1, "0123456789abcdefABCDEF") == 6) {
        // Red is the high byte here: #ff8000 gives 255, 128, 0.
        unsigned long x = std::strtoul(spec + 1, nullptr, 16);
        ci[0] = (x >> 16) & 255; ci[1] = (x >> 8) & 255; ci[2] = x & 255;
        ok = true;
    } else if (spec[0] && std::strspn(spec, "0123456789") == std::strlen(spec)) {
        // The decimal form is the packed layout, red lowest and alpha highest, so 4278190335 is
        // opaque red while plain 255 is red with alpha 0.
        unsigned long x = std::strtoul(spec, nullptr, 10);
        ci[0] = x & 255; ci[1] = (x >> 8) & 255; ci[2] = (x >> 16) & 255; ci[3] = (x >> 24) & 255;
        ok = true;
    }
    if (!ok) {
        report_formatted_string("!invalid colour spec `%s', use one of: rgb:  hsv:  rgbi:  rgba:", spec);
        return 0;
    }
    if (red) *red = ci[0];
    if (green) *green = ci[1];
    if (blue) *blue = ci[2];
    if (alpha) *alpha = ci[3];
    // Reals are taken from the bytes, so a typed 0.5 comes back as 128/255, about 0.502.
    if (r) *r = ci[0] / 255.0;
    if (g) *g = ci[1] / 255.0;
    if (b) *b = ci[2] / 255.0;
    if (a) *a = ci[3] / 255.0;
    if (packed)
        *packed = static_cast<unsigned>(ci[0]) | (static_cast<unsigned>(ci[1]) << 8) |
                  (static_cast<unsigned>(ci[2]) << 16) | (static_cast<unsigned>(ci[3]) << 24);
    if (params.verbose >= 2) print_format("colour %d %d %d %d\n", ci[0], ci[1], ci[2], ci[3]);
    return 1;
}
