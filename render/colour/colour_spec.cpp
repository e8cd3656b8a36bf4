// Colour specifications and HSV/RGB conversion. Specifications are not clamped ("rgb:2/0/0" is
// red 510); the hue conversion always gives channels in [0, 1].
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/vec.h"
#include "render/colour/colour.h"

// Turns a typed colour specification into channels and converts between HSV and RGB.
// parse_colour_spec chooses the form from the first characters, asking get_named_colour for names
// and hsv_to_rgb for hsv: values; the colour_spec_ functions wrap it and differ in the outputs
// they request. hsv_to_rgb takes its channel scales from hsv_channel_scales, which relies on
// wrap_hue and on the shared saturation factor declared here. Packed colours hold red in the low
// byte, then green, blue and alpha.
double anaglyph_saturation_scale = 1.0;

// Makes the hue non-negative and finite but does not reduce it to 0 .. 360; the sector step takes
// care of whole turns.
double wrap_hue(double h) {
    if (!std::isfinite(h)) return 0;
    // 7200 is 20 whole turns, so the colour is unchanged: -30 becomes 7170, which is 330 degrees.
    // A hue below -7200 is still negative and goes through fmod: -10000 becomes -2800, then 4400,
    // which is 80 degrees.
    if (h < 0) h += 7200;
    if (h < 0) h = std::fmod(h, 7200.0) + 7200;
    // Past 2^50 a double has no fraction left to pick a point inside a sector.
    if (h >= 1e15) h = std::fmod(h, 7200.0);
    return h;
}

// Written so that NaN gives 0, since every comparison with NaN is false.
static double unit_channel(double c) { return c > 0 ? (c < 1 ? c : 1) : 0; }

// The six-sector conversion; 0.01666666 (not exactly 1/60) is the sector scale the colours of
// stored scenes were made with. Each channel is v or v (1 - s), v (1 - s f), v (1 - s (1 - f)):
// v times a scale of the hue alone (times 1 is v exactly).
void hsv_channel_scales(double h, double s, double scale[3]) {
    double sp = s * anaglyph_saturation_scale;
    if (sp > 1) sp = 1;
    // Without saturation the hue has no effect and all three channels equal the value.
    if (sp <= 0) {
        scale[0] = scale[1] = scale[2] = 1;
        return;
    }
    double x = wrap_hue(h) * 0.01666666;
    // x is not negative after wrap_hue, so truncation rounds down and f lies in [0, 1).
    long long i = static_cast<long long>(x);
    double f = x - static_cast<double>(i);
    const double p = 1 - sp, q = 1 - sp * f, t = 1 - sp * (1 - f);
    double rr, gg, bb;
    // The sector repeats every 6, which removes whole turns. Hue -30 was wrapped to 7170, so x is
    // about 119.49995, i is 119 and the sector is 5, with f close to one half: full red, p for
    // green and q for blue.
    switch (((i % 6) + 6) % 6) {
        case 0: rr = 1; gg = t; bb = p; break;
        case 1: rr = q; gg = 1; bb = p; break;
        case 2: rr = p; gg = 1; bb = t; break;
        case 3: rr = p; gg = q; bb = 1; break;
        case 4: rr = t; gg = p; bb = 1; break;
        default: rr = 1; gg = p; bb = q; break;
    }
    scale[0] = rr;
    scale[1] = gg;
    scale[2] = bb;
}

PackedColour hsv_to_rgb(double* r, double* g, double* b, double h, double s, double v) {
    v = unit_channel(v);
    double scale[3];
    hsv_channel_scales(h, s, scale);
    const double rr = unit_channel(v * scale[0]), gg = unit_channel(v * scale[1]), bb = unit_channel(v * scale[2]);
    // Each output may be null when the caller wants only the packed colour.
    if (r) *r = rr;
    if (g) *g = gg;
    if (b) *b = bb;
    // Truncates and does not round: 0.5 gives 127, and only a full 1 gives 255.
    auto byte = [](double c) { return static_cast<PackedColour>(static_cast<int>(c * 255)) & 255u; };
    return byte(rr) | (byte(gg) << 8) | (byte(bb) << 16) | 0xFF000000u;
}

// The hue comes out in degrees, and s and v have the scale of the input, which is not clamped.
void rgb_to_hsv(double* h, double* s, double* v, double r, double g, double b) {
    double M = std::fmax(r, std::fmax(g, b)), m = std::fmin(r, std::fmin(g, b)), d = M - m;
    // Grey has no hue and gets 0, which also avoids dividing by d = 0. In the red case 360 is
    // added before fmod to lift negative angles: (1, 0, 0.5) gives -30 + 360 = 330. The final -1
    // is reached only when all inputs are NaN.
    if (M == m) *h = 0;
    else if (M == r) *h = std::fmod(60 * (g - b) / d + 360, 360);
    else if (M == g) *h = std::fmod(60 * (b - r) / d + 120, 360);
    else if (M == b) *h = std::fmod(60 * (r - g) / d + 240, 360);
    else *h = -1;
    *s = M != 0 ? d / M : 0;
    *v = M;
}

// The inverse of the packing, for the colour channels only; alpha is dropped.
void unpack_rgb(PackedColour packed, double* r, double* g, double* b) {
    *r = (packed & 255) / 255.0;
    *g = ((packed >> 8) & 255) / 255.0;
    *b = ((packed >> 16) & 255) / 255.0;
}

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // A lower-case 'r' stands for a random digit, so "#rrr" can give another colour at each call.
    if (c == 'r') return rand_integer(0, 16);
    return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

// Returns 1 on success and 0 on failure, and on failure leaves all outputs untouched. Any output
// pointer may be null. spec can be changed, because a named lookup of "random" writes the chosen
// name into it.
int parse_colour_spec(char* spec, int* Rp, int* Gp, int* Bp, int* Ap, double* rp, double* gp, double* bp, double* ap,
                      PackedColour* packed) {
    const char* text = spec;
    // Drops the zero of "0x" so that the text starts with 'x'; otherwise the decimal branch would
    // take it for a number.
    if (text[0] == '0' && text[1] == 'x') text++;
    size_t L = std::strlen(text);
    int numbers_at = 0;
    // The shortest triplet, "rgb:1/0/0", has 9 characters. The colon is at index 3 for rgb: and
    // hsv:, and at index 4 for rgba: and rgbi:; without one there the text is treated as a name
    // unless an earlier branch takes it.
    if (L >= 9) {
        if (text[3] == ':') numbers_at = 4;
        else if (text[4] == ':') numbers_at = 5;
    }
    int R = 0, G = 0, B = 0, A = 255;
    double r = 0, g = 0, b = 0, a = 1;
    if (std::isdigit(static_cast<unsigned char>(text[0]))) {
        // A decimal number is read as a packed colour with red lowest: 255 is pure red and 65280 =
        // 255 * 256 is pure green.
        long long v = std::strtoll(text, nullptr, 10);
        R = static_cast<int>(v % 256);
        G = static_cast<int>((v / 256) % 256);
        B = static_cast<int>((v / 65536) % 256);
        r = R / 255.0; g = G / 255.0; b = B / 255.0;
    } else if (text[0] == '#' || text[0] == 'x') {
        const char* d = text + 1;
        int c[3];
        if (L == 4 || L == 5) {
            // Short forms repeat each digit: 'f' gives 17 * 15 = 255 and '8' gives 136, as "ff"
            // and "88" would. An extra leading digit, or pair of digits in the long form, is
            // alpha.
            if (L == 5) A = 17 * hex_digit(*d++);
            for (int& x : c) x = 17 * hex_digit(*d++);
        } else if (L == 7 || L == 9) {
            if (L == 9) {
                A = 16 * hex_digit(d[0]) + hex_digit(d[1]);
                d += 2;
            }
            for (int& x : c) {
                x = 16 * hex_digit(d[0]) + hex_digit(d[1]);
                d += 2;
            }
        } else {
            report_message("!invalid colour specification");
            return 0;
        }
        // '#' lists red first, but 'x' lists blue first like the packed integer: "#ff8000" has red
        // 255, while "0xff8000" has blue 255.
        if (text[0] == '#') { R = c[0]; G = c[1]; B = c[2]; }
        else { B = c[0]; G = c[1]; R = c[2]; }
        r = R / 255.0; g = G / 255.0; b = B / 255.0;
    } else if (!numbers_at) {
        if (!get_named_colour(spec, &R, &G, &B)) return 0;
        r = R / 255.0; g = G / 255.0; b = B / 255.0;
    } else {
        double n[4] = {0, 0, 0, 0};
        const char* nums = text + numbers_at;
        // Only the rgba: form has an 'a' at index 3, and it must supply all four numbers.
        if (text[3] == 'a') {
            if (std::sscanf(nums, "%lf/%lf/%lf/%lf", &n[0], &n[1], &n[2], &n[3]) != 4) {
                report_message("!invalid quad colour specification!");
                return 0;
            }
        } else if (std::sscanf(nums, "%lf/%lf/%lf", &n[0], &n[1], &n[2]) != 3) {
            report_message("!invalid triplet colour specification!");
            return 0;
        }
        char note[200];
        if (std::strncmp(text, "rgb:", 4) == 0) {
            r = n[0]; g = n[1]; b = n[2];
            std::snprintf(note, sizeof note, "r = %f, g = %f, b = %f\n", r, g, b);
        } else if (std::strncmp(text, "rgba:", 5) == 0) {
            r = n[0]; g = n[1]; b = n[2]; a = n[3];
            std::snprintf(note, sizeof note, "r = %f, g = %f, b = %f, a = %f\n", r, g, b, a);
        } else if (std::strncmp(text, "hsv:", 4) == 0) {
            std::snprintf(note, sizeof note, "h = %f, s = %f, v = %f\n", n[0], n[1], n[2]);
            hsv_to_rgb(&r, &g, &b, n[0], n[1], n[2]);
        } else if (std::strncmp(text, "rgbi:", 5) == 0) {
            R = round_to_int(n[0]); G = round_to_int(n[1]); B = round_to_int(n[2]);
            r = R / 255.0; g = G / 255.0; b = B / 255.0;
            std::snprintf(note, sizeof note, "R = %d, G = %d, B = %d\n", R, G, B);
        } else {
            report_formatted_string("!invalid colour spec `%s', use one of: rgb:  hsv:  rgbi:  rgba:", spec);
            return 0;
        }
        if (params.verbose >= 2) print_text(note);
        // Derives the integers from the fractions for all forms with a colon: "rgb:1/0.2/0" gives
        // 255, 51, 0.
        R = round_to_int(255 * r);
        G = round_to_int(255 * g);
        B = round_to_int(255 * b);
        A = round_to_int(255 * a);
    }
    if (Rp) *Rp = R;
    if (Gp) *Gp = G;
    if (Bp) *Bp = B;
    if (Ap) *Ap = A;
    if (rp) *rp = r;
    if (gp) *gp = g;
    if (bp) *bp = b;
    if (ap) *ap = a;
    if (packed)
        *packed = (static_cast<PackedColour>(A) << 24) + (static_cast<PackedColour>(B) << 16) +
                  (static_cast<PackedColour>(G) << 8) + static_cast<PackedColour>(R);
    return 1;
}

int colour_spec_to_rgb(char* spec, int* R, int* G, int* B, double* r, double* g, double* b) {
    return parse_colour_spec(spec, R, G, B, nullptr, r, g, b, nullptr, nullptr);
}

int colour_spec_to_rgb_array(char* spec, double out[3]) {
    return parse_colour_spec(spec, nullptr, nullptr, nullptr, nullptr, &out[0], &out[1], &out[2], nullptr, nullptr);
}

extern bool colour_lookup_quiet;  // colour_names.cpp

// For callers that try a word as a colour and can go on without one. The previous flag is
// restored, not cleared, so nested quiet calls work.
int colour_spec_to_rgb_array_quietly(char* spec, double out[3]) {
    const bool saved = colour_lookup_quiet;
    colour_lookup_quiet = true;
    int found = colour_spec_to_rgb_array(spec, out);
    colour_lookup_quiet = saved;
    return found;
}

int colour_spec_to_rgb_ints(char* spec, int* R, int* G, int* B) {
    return parse_colour_spec(spec, R, G, B, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}
