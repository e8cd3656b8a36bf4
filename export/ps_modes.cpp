// Owns the per-psmode PostScript procedures, the data lines that call them, and the texture image
// of psmode 30 (kept until the next load). Reads the sorted store; changes nothing in it.
#include "export/ps_modes.h"

#include <algorithm>
#include <vector>
#include <system_error>
#include <thread>
#include <mutex>
#include <condition_variable>
#include <chrono>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sys/uio.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/files.h"
#include "core/interrupt_check.h"
#include "core/dates.h"
#include "core/output.h"
#include "core/parallel.h"
#include "core/parameters.h"
#include "core/safe_file.h"
#include "export/mesh_text.h"
#include "export/ps_fragments.h"
#include "export/ps_options.h"
#include "export/ps_text.h"
#include "model/knot_arrays.h"
#include "model/knot_flags.h"
#include "render/colour/colour.h"

static int load_texture();

static std::vector<unsigned char> texture_bytes;
static int texture_w = 0, texture_h = 0;
constexpr int kMaxTextureSide = 8192;

// ---- procedures ----

static void write_component_aliases(FILE* f, const char* format) {
    for (int k = 0; k < knot.component_count; k++) std::fprintf(f, format, k);
}

static void write_m_n_and_s_aliases(FILE* f) {
    std::fprintf(f, "\n\n/m %d def\n", params.psM);
    std::fprintf(f, "/n %d def\n", params.psN);
    std::fprintf(f, "\n\n\n");
    write_component_aliases(f, "/S%d {S} def\n");
    std::fprintf(f, "\n\n");
}

static void write_triangle_procedures(FILE* f, int mode, const std::string& caption) {
    const bool with_caption = !caption.empty();
    std::fprintf(f, "/S\n{   /yc exch def /xc exch def\n    /yb exch def /xb exch def\n    triangle\n");
    if (with_caption) std::fprintf(f, "    PrintText\n    triangle\n     [0 -1 -1 0 1 1 ] concat PrintText\n");
    else std::fprintf(f, "    triangle\n");
    std::fprintf(f, "} def\n\n");
    std::fprintf(f, "/triangle\n{   /H exch def /y exch def /x exch def\n");
    std::fprintf(f, "    gsave [ xb x sub yb y sub xc x sub yc y sub x y ] concat\n");
    std::fprintf(f, "    newpath 0 0 moveto 1 0 lineto 0 1 lineto closepath clip\n");
    if (mode == 0 || mode == 5) std::fprintf(f, "    m n 8 [ m 0 0 n 0 0 ] H image ");
    else std::fprintf(f, "    m n 8 [ m 0 0 n 0 0 ] H false 3 colorimage ");
    if (!with_caption) {
        std::fprintf(f, "grestore\n} def\n\n");
    } else {
        std::fprintf(f, "\n} def\n\n");
        std::fprintf(f, "/Helvetica findfont [.4 0 0 .7 .1 .15] makefont setfont\n\n");
        std::fprintf(f, "/PrintText\n{0 0 moveto (%s) show grestore} def\n\n", ps_string_escape(caption).c_str());
    }
    write_m_n_and_s_aliases(f);
}

static void write_convenience_aliases(FILE* f, int mode) {
    const char* patch = ps_options.patch_name.c_str();
    std::fprintf(f, "%% The following are provided for convenience if you want to      \n"
                    "%% customize the appearance of different components.\n\n");
    for (int k = 0; k < knot.component_count; k++) {
        const ComponentRecord& c = knot.component_table[k];
        if (mode == 13)
            std::fprintf(f, "/%s%d {%.3f %.3f %.3f setrgbcolor %s} def\n", patch, k, c.red, c.green, c.blue, patch);
        else
            std::fprintf(f, "/%s%d {%s} def\n", patch, k, patch);
    }
    std::fprintf(f, "\n\n");
}

// Corners a, b, c, d are fragment corners 0, 1, 3, 2: the path a b d c goes around the patch.
static void write_patch_procedures(FILE* f, int mode) {
    std::fprintf(f, "\n\n/%s {\n", ps_options.patch_name.c_str());
    std::fprintf(f, "    0 setlinewidth\n    /yd exch def   /xd exch def\n    /yc exch def   /xc exch def\n");
    std::fprintf(f, "    /yb exch def   /xb exch def\n    /ya exch def   /xa exch def\n");
    if (mode == 4) std::fprintf(f, "    setgray\n");
    else if (mode == 2) std::fprintf(f, "    0 setgray\n");
    else if (mode == 1 || mode == 3) std::fprintf(f, "    1 setgray\n");
    std::fprintf(f, "    newpath\n");
    if (params.pshollow != 0) {
        std::fprintf(f, "    /xcen xa xb xc xd add add add .25 mul def\n");
        std::fprintf(f, "    /ycen ya yb yc yd add add add .25 mul def\n");
        for (const char* c : {"a", "b", "c", "d"}) std::fprintf(f, "    /xx%s x%s hollow mul xcen ohollow mul add def\n", c, c);
        for (const char* c : {"a", "b", "c", "d"}) std::fprintf(f, "    /yy%s y%s hollow mul ycen ohollow mul add def\n", c, c);
        std::fprintf(f, "    xxa yya moveto\n    xxc yyc lineto\n    xxd yyd lineto\n    xxb yyb lineto\n    closepath\n");
    }
    std::fprintf(f, "    xa ya moveto\n    xb yb lineto\n    xd yd lineto\n    xc yc lineto\n    closepath\n    fill\n");
    if (params.pslinewidth >= 0) {
        std::fprintf(f, mode == 2 ? "    1 setgray\n" : "    0 setgray\n");
        std::fprintf(f, "    newpath\n");
        std::fprintf(f, "    %f setlinewidth\n", params.pslinewidth);
        std::fprintf(f, "    1 setlinejoin\n");  // no miter reaches past half the line width
        if (mode == 3 || mode == 13) {
            std::fprintf(f, "    /xf {xa xb  add 2 div} def\n    /yf {ya yb  add 2 div} def\n");
            std::fprintf(f, "    /xg {xb xd  add 2 div} def\n    /yg {yb yd  add 2 div} def\n");
            std::fprintf(f, "    /xh {xc xd  add 2 div} def\n    /yh {yc yd  add 2 div} def\n");
            std::fprintf(f, "    /xe {xa xc  add 2 div} def\n    /ye {ya yc  add 2 div} def\n");
            std::fprintf(f, "    xf yf moveto\n    xb yb xb yb xg yg curveto\n    xd yd xd yd xh yh curveto\n");
            std::fprintf(f, "    xc yc xc yc xe ye curveto\n    xa ya xa ya xf yf curveto \n");
        } else {
            std::fprintf(f, "    xa ya moveto\n    xb yb lineto\n    xd yd lineto\n    xc yc lineto\n    closepath\n");
        }
        std::fprintf(f, "    stroke\n");
    }
    std::fprintf(f, "     } def\n\n");
    write_convenience_aliases(f, mode);
}

static void write_texture_procedures(FILE* f) {
    std::fprintf(f, "/S\n{   /yc exch def /xc exch def\n    /yb exch def /xb exch def\n    /ya exch def /xa exch def\n");
    std::fprintf(f, "    quad\n} def\n/quad\n{   /H exch def\n");
    std::fprintf(f, "    gsave [ xb xa sub yb ya sub         xc xa sub yc ya sub xa ya ] concat\n");
    std::fprintf(f, "    newpath 0 0 moveto 1 0 lineto           1 1 lineto 0 1 lineto closepath clip\n");
    std::fprintf(f, "    m n 8 [ m 0 0 n 0 0 ] H image grestore\n} def\n");
    write_m_n_and_s_aliases(f);
}

static void component_radius_range(double* rmin, double* rmax) {
    *rmin = *rmax = knot.component_count > 0 ? knot.component_table[0].cylinder_radius : 0;
    for (int k = 1; k < knot.component_count; k++) {
        *rmin = std::min(*rmin, knot.component_table[k].cylinder_radius);
        *rmax = std::max(*rmax, knot.component_table[k].cylinder_radius);
    }
}

// The line is drawn twice, thick in the erasing colour and thin in its own: thin = s x sradius / 2
// (the tube's radius on the page), thick = pserase x thin.
static void write_string_procedures(FILE* f, int mode) {
    const double s = ps_projection.s;
    const double thin = s * params.sradius / 2;
    if (mode == 42 || mode == 43) {
        copy_file_to_stream(resource_dir.c_str(), "ps/stringto2.ps", f);
        std::fprintf(f, "/thin %f def\n/thick thin %f mul def\n", thin, params.pserase);
        write_component_aliases(f, "/P%d {P} def\n");
        std::fprintf(f, "\n\n");
        if (mode == 43) std::fprintf(f, "\n\n/cthick 0 def\n/cthin  1 def\n\n");
        return;
    }
    copy_file_to_stream(resource_dir.c_str(), "ps/stringto.ps", f);
    std::fprintf(f, "/thin %f def\n/thick {thin %f mul} def\n", thin, params.pserase);
    if (multi_valued_cylinders) {
        double rmin, rmax;
        component_radius_range(&rmin, &rmax);
        if (params.psterase >= 0 && rmin != rmax)
            std::fprintf(f, "/thick {thin %f sub %f mul %f add thin mul} def\n", rmin * s / 2,
                         (params.pserase - params.psterase) / ((rmax - rmin) * s / 2), params.psterase);
        for (int k = 0; k < knot.component_count; k++)
            std::fprintf(f, "/P%d {\n  /thin %f def\n  thinC%d stringto} def\n", k,
                         s * knot.component_table[k].cylinder_radius / 2, k);
    } else {
        for (int k = 0; k < knot.component_count; k++) std::fprintf(f, "/P%d {thinC%d stringto} def\n", k, k);
    }
    std::fprintf(f, "\n\n");
    if (mode == 41 || mode == 45) std::fprintf(f, "/thickC {0 0 0 setrgbcolor} def\n\n\n");
    else std::fprintf(f, "/thickC {1 1 1 setrgbcolor} def\n\n\n");
    for (int k = 0; k < knot.component_count; k++) {
        const ComponentRecord& c = knot.component_table[k];
        double r = 0, g = 0, b = 0;
        if (mode == 41) r = g = b = 1;
        else if (mode == 44 || mode == 45) {
            r = c.red;
            g = c.green;
            b = c.blue;
        }
        std::fprintf(f, "/thinC%d {/thinC {%f %f %f setrgbcolor} def} def\n", k, r, g, b);
    }
    std::fprintf(f, "\n\n");
}

bool write_mode_procedures(FILE* f, const std::string& caption) {
    int mode = params.psmode;
    if (mode == 30 && !load_texture()) {
        params.psmode = mode = 1;
    }
    switch (mode) {
        case 0: case 5: case 10: case 11: write_triangle_procedures(f, mode, caption); return true;
        case 1: case 2: case 3: case 4: case 13: write_patch_procedures(f, mode); return true;
        case 30: write_texture_procedures(f); return true;
        case 40: case 41: case 42: case 43: case 44: case 45: write_string_procedures(f, mode); return true;
        case 100: write_convenience_aliases(f, mode); return true;
        default: report_message("!Unknown psmode."); return false;
    }
}

// ---- images ----

int image_bytes_per_patch(int mode) {
    const int pixels = std::max(params.psM, 0) * std::max(params.psN, 0);
    if (mode == 0 || mode == 5 || mode == 30) return pixels;
    if (mode == 10 || mode == 11) return 3 * pixels;
    return 0;
}

// Bytes are value x 253 truncated; each goes out as two hex digits from a table.
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// "00" "01" ... "ff": a byte's two digits in one look-up.
struct HexPairs {
    char text[512];
};
constexpr HexPairs make_hex_pairs() {
    HexPairs t{};
    for (int i = 0; i < 256; i++) {
        t.text[2 * i] = kHexDigits[i >> 4];
        t.text[2 * i + 1] = kHexDigits[i & 15];
    }
    return t;
}
constexpr HexPairs kHexPairs = make_hex_pairs();

inline char* put_hex_byte(char* q, int byte) {
    q[0] = kHexDigits[(byte >> 4) & 15];
    q[1] = kHexDigits[byte & 15];
    return q + 2;
}

constexpr int kGreyImageMost = 1024;  // pixels of the grey images made sixteen at a time

// The pixel centres of a psN x psM image, (2 col - 1) / (2 psM) across and (2 r - 1) / (2 psN) down,
// made once per file rather than twice per pixel; for an image of at most kGreyImageMost pixels
// also each pixel's u and v in image order, padded with zeros to whole sixteens.
struct ImagePlan {
    int rows = 0, columns = 0;
    std::vector<double> u, v;
    int pixels = -1;  // -1: no pixel list
    std::vector<double> pixel_u, pixel_v;
    std::vector<double> pattern_lift;  // psmode 5: 0.01 x each pixel's shading-pattern cell (0 without one)
    std::vector<double> byte_u, byte_v;  // the colour images: each pixel's u and v thrice, padded to sixteens
};

ImagePlan image_plan() {
    ImagePlan p;
    p.rows = params.psN;
    p.columns = params.psM;
    for (int col = 1; col <= p.columns; col++) p.u.push_back((2.0 * col - 1) / (2.0 * p.columns));
    for (int r = 1; r <= p.rows; r++) p.v.push_back((2.0 * r - 1) / (2.0 * p.rows));
    if (p.rows >= 0 && p.columns >= 0 && static_cast<long>(p.rows) * p.columns <= kGreyImageMost) {
        p.pixels = p.rows * p.columns;
        const size_t padded = (static_cast<size_t>(p.pixels) + 15) / 16 * 16;
        p.pixel_u.assign(padded, 0.0);
        p.pixel_v.assign(padded, 0.0);
        for (int r = 0; r < p.rows; r++)
            for (int col = 0; col < p.columns; col++) {
                p.pixel_u[static_cast<size_t>(r * p.columns + col)] = p.u[static_cast<size_t>(col)];
                p.pixel_v[static_cast<size_t>(r * p.columns + col)] = p.v[static_cast<size_t>(r)];
            }
        const PsShadePattern& pattern = ps_options.pattern;
        const bool patterned = pattern.rows == p.rows && pattern.columns == p.columns;
        p.pattern_lift.assign(static_cast<size_t>(p.pixels), 0.0);
        for (size_t cell = 0; cell < p.pattern_lift.size(); cell++)
            p.pattern_lift[cell] = 0.01 * (patterned && cell < pattern.cells.size() ? pattern.cells[cell] : 0);
#if defined(__SSE2__)  // read by the sixteen-byte form alone
        const size_t bytes = 3 * static_cast<size_t>(p.pixels);
        p.byte_u.assign((bytes + 15) / 16 * 16, 0.0);
        p.byte_v.assign(p.byte_u.size(), 0.0);
        for (size_t j = 0; j < bytes; j++) {
            p.byte_u[j] = p.pixel_u[j / 3];
            p.byte_v[j] = p.pixel_v[j / 3];
        }
#endif
    }
    return p;
}

#if defined(__SSE2__)
// Sixteen bytes as 32 lowercase hex digits at q, the first 2 * left of them when fewer than
// sixteen bytes are left; returns the end. A nibble d is the digit '0' + d, and 'a' - 10 + d past
// nine.
inline char* put_hex_sixteen(char* q, __m128i bytes, size_t left) {
    const __m128i low_nibble = _mm_set1_epi8(0x0f), nine = _mm_set1_epi8(9), zero_digit = _mm_set1_epi8('0'),
                  past_nine = _mm_set1_epi8('a' - '0' - 10);
    auto digits = [&](__m128i d) {
        return _mm_add_epi8(_mm_add_epi8(d, zero_digit), _mm_and_si128(_mm_cmpgt_epi8(d, nine), past_nine));
    };
    const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), low_nibble), low = _mm_and_si128(bytes, low_nibble);
    const __m128i first = digits(_mm_unpacklo_epi8(high, low)), second = digits(_mm_unpackhi_epi8(high, low));
    if (left >= 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 16), second);
        return q + 32;
    }
    char last[32];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(last), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(last + 16), second);
    std::memcpy(q, last, 2 * left);
    return q + 2 * left;
}
#endif

// The grey image of psmode 0, most of a patch line, "{<...>}" and the blank (zinfo) or line end at
// q, which has room for its text and 8 bytes more; the end of the text. The same value and byte
// as the pixel by pixel form: the plane a + (b - a) u + (c - a) v, held to 0..1, times 253
// truncated; the plane's value is finite (the shades are), so the comparisons clamp it as
// std::min and std::max do, without a branch (a zero of either sign makes byte 0). Sixteen pixels
// at a time from the plan's pixel list, two to a lane pair, their bytes kept in registers and
// turned into hex digits there (a store of a few bytes read back as sixteen waited for the store).
inline char* put_grey_image_at(char* q, const ImagePlan& plan, double a, double b, double c, bool zinfo) {
    const double ba = b - a, ca = c - a;
    const int n = plan.pixels;
    q[0] = '{';
    q[1] = '<';
    q += 2;
#if defined(__SSE2__)
    const double* u = plan.pixel_u.data();
    const double* v = plan.pixel_v.data();
    const __m128d va = _mm_set1_pd(a), vba = _mm_set1_pd(ba), vca = _mm_set1_pd(ca);
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0), scale = _mm_set1_pd(253.0);
    auto two = [&](int i) {
        __m128d value = _mm_add_pd(_mm_add_pd(va, _mm_mul_pd(vba, _mm_loadu_pd(u + i))), _mm_mul_pd(vca, _mm_loadu_pd(v + i)));
        value = _mm_min_pd(_mm_max_pd(value, zero), one);
        return _mm_cvttpd_epi32(_mm_mul_pd(value, scale));
    };
    auto four = [&](int i) { return _mm_unpacklo_epi64(two(i), two(i + 2)); };
    // The list is padded to whole sixteens; the last group's digits go out as far as the image.
    for (int i = 0; i < n; i += 16) {
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(four(i), four(i + 4)), _mm_packs_epi32(four(i + 8), four(i + 12)));
        q = put_hex_sixteen(q, bytes, static_cast<size_t>(n - i));
    }
#else
    for (int i = 0; i < n; i++, q += 2) {
        double value = a + ba * plan.pixel_u[static_cast<size_t>(i)] + ca * plan.pixel_v[static_cast<size_t>(i)];
        value = value > 0.0 ? value : 0.0;
        value = value < 1.0 ? value : 1.0;
        std::memcpy(q, kHexPairs.text + 2 * static_cast<int>(value * 253), 2);
    }
#endif
    q[0] = '>';
    q[1] = '}';
    q[2] = zinfo ? ' ' : '\n';
    return q + 3;
}

// The grey image of psmode 5, as the grey one with each pixel's value raised by its cell of the
// shading pattern (percent) and halved: (value + 0.01 cell) x 0.5 x 253 truncated, held to a byte.
inline char* put_pattern_image_at(char* q, const ImagePlan& plan, double a, double b, double c, bool zinfo) {
    const double ba = b - a, ca = c - a;
    const double* u = plan.pixel_u.data();
    const double* v = plan.pixel_v.data();
    const double* lift = plan.pattern_lift.data();
    q[0] = '{';
    q[1] = '<';
    q += 2;
    for (int i = 0; i < plan.pixels; i++, q += 2) {
        // A zero of either sign gives the same byte, the lift added to it.
        double value = a + ba * u[i] + ca * v[i];
        value = value > 0.0 ? value : 0.0;
        value = value < 1.0 ? value : 1.0;
        int byte = static_cast<int>((value + lift[i]) * 0.5 * 253);
        byte = byte > 0 ? (byte < 255 ? byte : 255) : 0;
        std::memcpy(q, kHexPairs.text + 2 * byte, 2);
    }
    q[0] = '>';
    q[1] = '}';
    q[2] = zinfo ? ' ' : '\n';
    return q + 3;
}

// The colour image of psmodes 10 and 11, "{<...>}" and the blank (zinfo) or line end at q, which
// has room for its text and 8 bytes more; the end of the text. One hue for the whole image: each
// pixel's value (the plane held to 0..1, as the pixel by pixel form) times the hue's scale for
// each channel, held to 0..1, times 253 truncated: the bytes of hsv_to_rgb's channels, without
// finding the hue's sector again at every pixel.
inline char* put_colour_image_at(char* q, const ImagePlan& plan, double a, double b, double c, const double scale[3],
                                 bool zinfo) {
    const double ba = b - a, ca = c - a;
    const double* u = plan.pixel_u.data();
    const double* v = plan.pixel_v.data();
    q[0] = '{';
    q[1] = '<';
    q += 2;
#if defined(__SSE2__)
    // Sixteen bytes at a time, in the image's order (red, green, blue of each pixel), from the
    // plan's lists of each byte's pixel: each lane the value of its pixel and its channel, the same
    // operations in the same order as the pixel by pixel form below (a channel is held to 0..1 as
    // min and max do for finite numbers). Neither form is contracted to fused multiply-adds (the
    // build targets plain x86-64, which has none), so the lanes give the scalar bytes exactly; a
    // build for a processor with FMA would need -ffp-contract=off to keep them so.
    {
        const size_t n = 3 * static_cast<size_t>(plan.pixels);
        const double* bu = plan.byte_u.data();
        const double* bv = plan.byte_v.data();
        const __m128d va = _mm_set1_pd(a), vba = _mm_set1_pd(ba), vca = _mm_set1_pd(ca);
        const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0), full = _mm_set1_pd(253.0);
        // The channels' scales of bytes j and j + 1, S[j mod 3]; a stretch of 48 bytes (16 pixels)
        // starts at a pixel's red, and its three sixteens' pairs take them in a fixed order.
        const __m128d S[3] = {_mm_set_pd(scale[1], scale[0]), _mm_set_pd(scale[2], scale[1]),
                              _mm_set_pd(scale[0], scale[2])};
        auto two = [&](size_t j, __m128d s) {
            __m128d value = _mm_add_pd(_mm_add_pd(va, _mm_mul_pd(vba, _mm_loadu_pd(bu + j))), _mm_mul_pd(vca, _mm_loadu_pd(bv + j)));
            value = _mm_min_pd(_mm_max_pd(value, zero), one);
            __m128d channel = _mm_min_pd(_mm_max_pd(_mm_mul_pd(value, s), zero), one);
            return _mm_cvttpd_epi32(_mm_mul_pd(channel, full));
        };
        auto four = [&](size_t j, __m128d s, __m128d t) { return _mm_unpacklo_epi64(two(j, s), two(j + 2, t)); };
        // Sixteen bytes from j, whose pairs have the scales A B C A B C A B.
        auto sixteen = [&](size_t j, __m128d A, __m128d B, __m128d C) {
            return _mm_packus_epi16(_mm_packs_epi32(four(j, A, B), four(j + 4, C, A)),
                                    _mm_packs_epi32(four(j + 8, B, C), four(j + 12, A, B)));
        };
        auto put = [&](size_t j, __m128i bytes) { q = put_hex_sixteen(q, bytes, n - j); };
        for (size_t j = 0; j < n; j += 48) {
            put(j, sixteen(j, S[0], S[2], S[1]));
            if (j + 16 < n) put(j + 16, sixteen(j + 16, S[1], S[0], S[2]));
            if (j + 32 < n) put(j + 32, sixteen(j + 32, S[2], S[1], S[0]));
        }
        q[0] = '>';
        q[1] = '}';
        q[2] = zinfo ? ' ' : '\n';
        return q + 3;
    }
#endif
    for (int i = 0; i < plan.pixels; i++) {
        // A zero of either sign gives byte 0 in every channel, as the value's own hold makes it.
        double value = a + ba * u[i] + ca * v[i];
        value = value > 0.0 ? value : 0.0;
        value = value < 1.0 ? value : 1.0;
        for (int k = 0; k < 3; k++, q += 2) {
            double channel = value * scale[k];
            channel = channel > 0.0 ? (channel < 1.0 ? channel : 1.0) : 0.0;
            std::memcpy(q, kHexPairs.text + 2 * static_cast<int>(channel * 253), 2);
        }
    }
    q[0] = '>';
    q[1] = '}';
    q[2] = zinfo ? ' ' : '\n';
    return q + 3;
}

// The image's hex text "{<...>}" then the blank (pszinfo) or line end. An image of up to 64 KB of
// text is made in one stretch of the buffer; a larger one (psM and psN are the user's) pixel by
// pixel.
template <class Out>
void put_shaded_image(Out& out, const ImagePlan& plan, int mode, double a, double b, double c, int component,
                      double angle) {
    const int rows = plan.rows, columns = plan.columns;
    const PsShadePattern& pattern = ps_options.pattern;
    const bool patterned = pattern.rows == rows && pattern.columns == columns;
    const bool colour = mode != 0 && mode != 5;
    const double hue = mode == 10 ? params.hstart + component * params.hincr : angle;
    auto pixel = [&](char* q, int r, int col) -> size_t {
        // Past the far corner the plane leaves 0..1; a byte must stay two hex digits.
        const double value = std::min(std::max(a + (b - a) * plan.u[static_cast<size_t>(col)] +
                                                   (c - a) * plan.v[static_cast<size_t>(r)],
                                               0.0),
                                      1.0);
        if (mode == 0) {
            put_hex_byte(q, static_cast<int>(value * 253));
            return 2;
        }
        if (mode == 5) {
            const size_t cell = static_cast<size_t>(r) * columns + col;
            const int p = patterned && cell < pattern.cells.size() ? pattern.cells[cell] : 0;
            put_hex_byte(q, std::min(std::max(static_cast<int>((value + 0.01 * p) * 0.5 * 253), 0), 255));
            return 2;
        }
        double red = 0, green = 0, blue = 0;
        hsv_to_rgb(&red, &green, &blue, hue, params.saturation, value);
        q = put_hex_byte(q, static_cast<int>(red * 253));
        q = put_hex_byte(q, static_cast<int>(green * 253));
        put_hex_byte(q, static_cast<int>(blue * 253));
        return 6;
    };
    const double text_bytes = rows > 0 && columns > 0 ? static_cast<double>(rows) * columns * (colour ? 6 : 2) : 0;
    if (mode == 0 && plan.pixels >= 0) {
        const bool zinfo = params.pszinfo != 0;
        out.write_with(static_cast<size_t>(text_bytes) + 8,
                       [&](char* q) { return static_cast<size_t>(put_grey_image_at(q, plan, a, b, c, zinfo) - q); });
        return;
    }
    if (mode == 5 && plan.pixels >= 0) {
        const bool zinfo = params.pszinfo != 0;
        out.write_with(static_cast<size_t>(text_bytes) + 8,
                       [&](char* q) { return static_cast<size_t>(put_pattern_image_at(q, plan, a, b, c, zinfo) - q); });
        return;
    }
    if ((mode == 10 || mode == 11) && plan.pixels >= 0) {
        const bool zinfo = params.pszinfo != 0;
        double scale[3];
        hsv_channel_scales(hue, params.saturation, scale);
        out.write_with(static_cast<size_t>(text_bytes) + 8, [&](char* q) {
            return static_cast<size_t>(put_colour_image_at(q, plan, a, b, c, scale, zinfo) - q);
        });
        return;
    }
    out.text("{<");
    if (mode == 0 && text_bytes <= 65536) {
        // The grey image of the shaded modes, most of a patch line: the same value and byte as
        // pixel(), without its choice of mode at every pixel.
        // The plane's value is finite (the shades are), so the comparisons below clamp it as
        // std::min and std::max do, without a branch (a zero of either sign makes byte 0).
        const double ba = b - a, ca = c - a;
        const double* u = plan.u.data();
        out.write_with(static_cast<size_t>(text_bytes), [&](char* q) -> size_t {
            char* start = q;
            for (int r = 0; r < rows; r++) {
                const double vr = plan.v[static_cast<size_t>(r)];
                int col = 0;
#if defined(__SSE2__)
                // Two pixels at a time, each lane the same operations in the same order.
                const __m128d va = _mm_set1_pd(a), vba = _mm_set1_pd(ba), vcv = _mm_set1_pd(ca * vr);
                const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0), scale = _mm_set1_pd(253.0);
                for (; col + 1 < columns; col += 2) {
                    __m128d value = _mm_add_pd(_mm_add_pd(va, _mm_mul_pd(vba, _mm_loadu_pd(u + col))), vcv);
                    value = _mm_min_pd(_mm_max_pd(value, zero), one);
                    const __m128i bytes = _mm_cvttpd_epi32(_mm_mul_pd(value, scale));
                    std::memcpy(q, kHexPairs.text + 2 * _mm_cvtsi128_si32(bytes), 2);
                    std::memcpy(q + 2, kHexPairs.text + 2 * _mm_cvtsi128_si32(_mm_shuffle_epi32(bytes, 1)), 2);
                    q += 4;
                }
#endif
                for (; col < columns; col++) {
                    double value = a + ba * u[col] + ca * vr;
                    value = value > 0.0 ? value : 0.0;
                    value = value < 1.0 ? value : 1.0;
                    std::memcpy(q, kHexPairs.text + 2 * static_cast<int>(value * 253), 2);
                    q += 2;
                }
            }
            return static_cast<size_t>(q - start);
        });
    } else if (text_bytes <= 65536) {
        out.write_with(static_cast<size_t>(text_bytes), [&](char* q) -> size_t {
            char* start = q;
            for (int r = 0; r < rows; r++)
                for (int col = 0; col < columns; col++) q += pixel(q, r, col);
            return static_cast<size_t>(q - start);
        });
    } else {
        for (int r = 0; r < rows; r++)
            for (int col = 0; col < columns; col++) out.write_with(6, [&](char* q) { return pixel(q, r, col); });
    }
    out.text(">}");
    out.text(params.pszinfo ? " " : "\n");
}

// One psM x psN tile of the texture per patch: ring R = patch / nsegments, position A along the
// ring; the texture repeats in both directions.
template <class Out>
void put_texture_image(Out& out, int patch_index) {
    out.text("{<");
    const int nseg = std::max(params.nsegments, 1);
    const int ring = patch_index / nseg, around = patch_index - ring * nseg;
    for (int i = ring * params.psN; i < ring * params.psN + params.psN; i++)
        for (int k = around * params.psM; k < around * params.psM + params.psM; k++) {
            const size_t at = static_cast<size_t>(k % texture_w) + static_cast<size_t>(texture_w) * (i % texture_h);
            out.write_with(2, [&](char* q) -> size_t {
                put_hex_byte(q, texture_bytes[at]);
                return 2;
            });
        }
    out.text(">}\n");
}

// Appends to a string: the text forms the tests and the older callers take.
struct StringOut {
    std::string& s;
    void text(const char* t) { s += t; }
    template <class Fill>
    void write_with(size_t most, Fill fill) {
        const size_t at = s.size();
        s.resize(at + most);
        s.resize(at + fill(&s[at]));
    }
};

// A piece of the data lines made apart and written in its place: its room is kept from piece to
// piece and grows by copying only the text made so far, never cleared (a string's resize wrote
// zeros over every byte it then held).
class PieceText {
  public:
    void begin() { used_ = 0; }
    const char* data() const { return room_.get(); }
    size_t size() const { return used_; }
    size_t capacity() const { return capacity_; }
    void release() {
        room_.reset();
        capacity_ = used_ = 0;
    }
    char* reserve(size_t n) {
        if (capacity_ - used_ < n) grow(used_ + n);
        return room_.get() + used_;
    }
    void text(const char* t) {
        const size_t n = std::strlen(t);
        std::memcpy(reserve(n), t, n);
        used_ += n;
    }
    void chr(char c) {
        *reserve(1) = c;
        used_++;
    }
    void integer(long v) {
        char* q = reserve(24);
        used_ += static_cast<size_t>(format_mesh_integer(q, v));
    }
    void printf_number(double v) {
        char* q = reserve(kMeshNumberRoom);
        used_ += static_cast<size_t>(format_printf_number(q, v));
    }
    template <class Fill>
    void write_with(size_t most, Fill fill) {
        char* q = reserve(most);
        used_ += static_cast<size_t>(fill(q));
    }
    // Takes in n bytes written at the room reserve() gave.
    void advance(size_t n) { used_ += n; }

  private:
    void grow(size_t want) {
        const size_t capacity = std::max(want, std::max(2 * capacity_, size_t(1) << 16));
        std::unique_ptr<char[]> room(new char[capacity]);
        if (used_) std::memcpy(room.get(), room_.get(), used_);
        room_.swap(room);
        capacity_ = capacity;
    }
    std::unique_ptr<char[]> room_;
    size_t capacity_ = 0, used_ = 0;
};

}  // namespace

std::string shaded_image_hex(int mode, double a, double b, double c, int component, double angle) {
    std::string text;
    text.reserve(static_cast<size_t>(image_bytes_per_patch(mode)) * 2 + 4);
    StringOut out{text};
    put_shaded_image(out, image_plan(), mode, a, b, c, component, angle);
    return text;
}

// ---- data lines ----

// The line of a marker fragment (depth level, crossing); empty for other fragments.
static std::string ps_marker_line(const PsFragment& f) {
    const double* p = f.points;
    switch (f.component) {
        case kPsDepthMarker: return format_to_string("%% z=%.0f\n", p[0]);
        case kPsCrossingMarker:
            return format_to_string("%f %f toPS %f %f %.0f crossing  %% crossing %.0f\n", p[0], p[1], p[2], p[3], p[4], p[5]);
        case kPsSpinPlaneMarker:
            return format_to_string("/SpinPlane%.0fx %f def\n", p[0], p[1]) +
                   format_to_string("/SpinPlane%.0fy %f def\n", p[0], p[2]);
        case kPsClusterMarker: return format_to_string("%f %f ClusterMark\n", p[0], p[1]);
        default: return "";
    }
}

namespace {

// What a data line needs besides its fragment, taken on the command's thread before the lines
// are made on the worker threads.
struct LineContext {
    PsPairFormat pairs;
    std::string patch_name;
    int mode = 0;
    bool zinfo = false;
    int string_kind = 1;
    double bezcpp = 0, fudge = 0;
    ImagePlan images;
    // psmodes 0, 5, 10 and 11 with images of at most kGreyImageMost pixels: a patch's line in
    // one room; 10's hue from the component, from hstart and hincr.
    bool shaded_lines = false;
    double saturation = 0, hstart = 0, hincr = 0;
    // The store in view units: page = s (view - source centre) + target centre, as ps_page_point.
    bool view_units = false;
    double s = 1, xs = 0, ys = 0, xt = 0, yt = 0;
    Vec3 X{1, 0, 0}, Y{0, 1, 0};
};

LineContext line_context() {
    LineContext c;
    c.pairs = ps_pair_format();
    c.patch_name = ps_options.patch_name;
    c.mode = params.psmode;
    c.zinfo = params.pszinfo != 0;
    c.string_kind = ps_projection.string_kind;
    c.bezcpp = params.bezcpp;
    c.fudge = params.psfudge;
    c.images = image_plan();
    c.shaded_lines = (c.mode == 0 || c.mode == 5 || c.mode == 10 || c.mode == 11) && c.images.pixels >= 0;
    c.saturation = params.saturation;
    c.hstart = params.hstart;
    c.hincr = params.hincr;
    const PsProjection& q = ps_projection;
    c.view_units = q.view_units;
    c.s = q.s;
    c.xs = q.xs;
    c.ys = q.ys;
    c.xt = q.xt;
    c.yt = q.yt;
    c.X = q.X;
    c.Y = q.Y;
    return c;
}

// A point in view units on the page.
QX_MESH_INLINE double page_x(const LineContext& c, double x) { return c.s * (x - c.xs) + c.xt; }
QX_MESH_INLINE double page_y(const LineContext& c, double y) { return c.s * (y - c.ys) + c.yt; }

// A fragment's points on the page: the corners (patches) or the three beads (strings).
const PsFragment& on_page(const LineContext& c, const PsFragment& f, bool strings, PsFragment* page) {
    if (!c.view_units) return f;
    *page = f;
    const int points = strings ? 3 : 4;
    for (int k = 0; k < points; k++) {
        page->points[2 * k] = page_x(c, f.points[2 * k]);
        page->points[2 * k + 1] = page_y(c, f.points[2 * k + 1]);
    }
    return *page;
}

// "%.2f" of v as format_fixed_number writes it, for the default format's values of less than
// ten million: the magnitude times 100 rounded to the nearest unit unless its fraction lies
// within a thousandth of one half (those, and larger values, go to format_fixed_number, and from
// there to printf), written with the digit pairs in line.
QX_MESH_INLINE bool put_two_decimals(char*& q, double v) {
    const double scaled = std::fabs(v) * 100.0;
    if (!(scaled < 1e9)) return false;
    // The nearest integer from adding 2^52 (whose unit is 1) and read from the low bits: away from
    // a tie it is the truncation rounded by the fraction, without the two conversions.
    const double shifted = scaled + 0x1p52;
    if (!(std::fabs(std::fabs(scaled - (shifted - 0x1p52)) - 0.5) > 1e-3)) return false;
    uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    const unsigned units = static_cast<unsigned>(bits & ((uint64_t(1) << 52) - 1));
    unsigned ip = units / 100;
    const unsigned f = units - ip * 100;
    const char* pairs = mesh_text_detail::kPairs.text;
    if (std::signbit(v)) *q++ = '-';
    if (ip >= 10000) {
        const int n = format_mesh_integer(q, static_cast<long>(ip));
        q += n;
    } else if (ip >= 1000) {
        std::memcpy(q, pairs + 2 * (ip / 100), 2);
        std::memcpy(q + 2, pairs + 2 * (ip % 100), 2);
        q += 4;
    } else if (ip >= 100) {
        q[0] = static_cast<char>('0' + ip / 100);
        std::memcpy(q + 1, pairs + 2 * (ip % 100), 2);
        q += 3;
    } else if (ip >= 10) {
        std::memcpy(q, pairs + 2 * ip, 2);
        q += 2;
    } else {
        *q++ = static_cast<char>('0' + ip);
    }
    q[0] = '.';
    std::memcpy(q + 1, pairs + 2 * f, 2);
    q += 3;
    return true;
}

// The pair and its space at q, which has kPsPairRoom bytes; the end of the text.
QX_MESH_INLINE char* put_pair_at(char* q, const PsPairFormat& format, double x, double y) {
    if (format.decimals == 2) {
        char* p = q;
        if (put_two_decimals(p, x)) {
            *p++ = ' ';
            if (put_two_decimals(p, y)) {
                *p++ = ' ';
                return p;
            }
        }
    }
    return q + put_ps_pair(format, q, x, y);
}

// A line's numbers in the default "%.2f " form, all at once: each magnitude times 100 rounded as
// put_two_decimals rounds it, all of them first, then each number's text in one word: the whole
// part's three digits, the point, the two decimals and the blank, shifted past the leading zeros
// of a whole part below 100. For the magnitudes of a page (below 1000, away from a rounding tie);
// false, with nothing written, when any number of the line is not one of them, and the line goes
// number by number through put_pair_at.
constexpr int kMostLineNumbers = 8;
#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Eight numbers at most in the lanes of four pairs (those past n zeros): the rounding as the
// scalar form makes it, lane by lane, and its tie test as off < 0.499 where the scalar form asks
// |off - 0.5| > 1e-3, which turns down no fewer values (off is at most one half, and 0.5 - off
// is exact from a quarter up); whole = trunc((units + 0.5) / 100) (exact: within 0.005 of the
// next integer at most), hundredths = units - 100 whole, then their digits by multiply-high in
// 16-bit lanes (x / 100 = x 656 >> 16 and x / 10 = x 6554 >> 16, exact below 1000), the words
// laid out by unpacking, and each stored at its place.
QX_MESH_INLINE bool put_line_two_decimals_pairs(char*& out, const __m128d* pairs, int n) {
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    const __m128d hundred = _mm_set1_pd(100.0), shift = _mm_set1_pd(0x1p52), limit = _mm_set1_pd(99999.0);
    const __m128d half = _mm_set1_pd(0.5), near = _mm_set1_pd(0.5 - 1e-3), cent = _mm_set1_pd(0.01);
    // The loops unrolled, so that the lanes stay in registers.
    __m128d rounded[4];
    int page = 3;
#pragma GCC unroll 4
    for (int k = 0; k < 4; k++) {
        const __m128d scaled = _mm_mul_pd(_mm_and_pd(pairs[k], magnitude), hundred);
        rounded[k] = _mm_sub_pd(_mm_add_pd(scaled, shift), shift);
        // The fraction's distance from the nearest integer is at most one half: away from a tie
        // when below 0.499. NaN fails both comparisons.
        const __m128d off = _mm_and_pd(_mm_sub_pd(scaled, rounded[k]), magnitude);
        page &= _mm_movemask_pd(_mm_and_pd(_mm_cmplt_pd(scaled, limit), _mm_cmplt_pd(off, near)));
    }
    if (page != 3) return false;
    __m128i whole32[4], hundredths32[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; k++) {
        whole32[k] = _mm_cvttpd_epi32(_mm_mul_pd(_mm_add_pd(rounded[k], half), cent));
        const __m128d whole = _mm_cvtepi32_pd(whole32[k]);
        hundredths32[k] = _mm_cvttpd_epi32(_mm_sub_pd(rounded[k], _mm_mul_pd(whole, hundred)));
    }
    const __m128i whole = _mm_packs_epi32(_mm_unpacklo_epi64(whole32[0], whole32[1]),
                                          _mm_unpacklo_epi64(whole32[2], whole32[3]));
    const __m128i hundredths = _mm_packs_epi32(_mm_unpacklo_epi64(hundredths32[0], hundredths32[1]),
                                               _mm_unpacklo_epi64(hundredths32[2], hundredths32[3]));
    const __m128i d0 = _mm_mulhi_epu16(whole, _mm_set1_epi16(656));
    const __m128i tens = _mm_sub_epi16(whole, _mm_mullo_epi16(d0, _mm_set1_epi16(100)));
    const __m128i d1 = _mm_mulhi_epu16(tens, _mm_set1_epi16(6554));
    const __m128i d2 = _mm_sub_epi16(tens, _mm_mullo_epi16(d1, _mm_set1_epi16(10)));
    const __m128i h0 = _mm_mulhi_epu16(hundredths, _mm_set1_epi16(6554));
    const __m128i h1 = _mm_sub_epi16(hundredths, _mm_mullo_epi16(h0, _mm_set1_epi16(10)));
    const __m128i zero = _mm_set1_epi16('0');
    const __m128i first = _mm_or_si128(_mm_add_epi16(d0, zero), _mm_slli_epi16(_mm_add_epi16(d1, zero), 8));
    const __m128i third = _mm_or_si128(_mm_add_epi16(d2, zero), _mm_set1_epi16('.' << 8));
    const __m128i decimals = _mm_or_si128(_mm_add_epi16(h0, zero), _mm_slli_epi16(_mm_add_epi16(h1, zero), 8));
    const __m128i blank = _mm_set1_epi16(' ');
    const __m128i low = _mm_unpacklo_epi16(first, third), high = _mm_unpackhi_epi16(first, third);
    const __m128i low_end = _mm_unpacklo_epi16(decimals, blank), high_end = _mm_unpackhi_epi16(decimals, blank);
    __m128i words[4] = {_mm_unpacklo_epi32(low, low_end), _mm_unpackhi_epi32(low, low_end),
                        _mm_unpacklo_epi32(high, high_end), _mm_unpackhi_epi32(high, high_end)};
    // Each number's word finished in its lane: shifted past the leading zeros of a whole part
    // below 100 (one byte below 100, another below 10), then a '-' put in front where the sign
    // is set (-0.00 too, as printf writes it); eight bytes at most. The masks, -1 where they
    // hold, in 16-bit lanes by number, widened to the words' 64-bit lanes.
    const __m128i below10 = _mm_cmplt_epi16(whole, _mm_set1_epi16(10));
    const __m128i below100 = _mm_cmplt_epi16(whole, _mm_set1_epi16(100));
    auto sign_words = [&](int k) {  // the high halves of pairs k and k + 1, by number
        return _mm_unpacklo_epi64(_mm_shuffle_epi32(_mm_castpd_si128(pairs[k]), _MM_SHUFFLE(3, 1, 3, 1)),
                                  _mm_shuffle_epi32(_mm_castpd_si128(pairs[k + 1]), _MM_SHUFFLE(3, 1, 3, 1)));
    };
    const __m128i negative =
        _mm_packs_epi32(_mm_srai_epi32(sign_words(0), 31), _mm_srai_epi32(sign_words(2), 31));
    auto widen = [](__m128i m, __m128i* wide) {
        const __m128i lo = _mm_unpacklo_epi16(m, m), hi = _mm_unpackhi_epi16(m, m);
        wide[0] = _mm_unpacklo_epi32(lo, lo);
        wide[1] = _mm_unpackhi_epi32(lo, lo);
        wide[2] = _mm_unpacklo_epi32(hi, hi);
        wide[3] = _mm_unpackhi_epi32(hi, hi);
    };
    auto choose = [](__m128i mask, __m128i yes, __m128i no) {
        return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
    };
    __m128i wide100[4];
    widen(below100, wide100);
#pragma GCC unroll 4
    for (int k = 0; k < 4; k++) words[k] = choose(wide100[k], _mm_srli_epi64(words[k], 8), words[k]);
    // A page's numbers are seldom below 10 or negative (its margins); the lanes past n are zeros.
    if (_mm_movemask_epi8(_mm_or_si128(below10, negative)) & (n > 6 ? 0xffff : 0x0fff)) {
        __m128i wide10[4], wide_negative[4];
        widen(below10, wide10);
        widen(negative, wide_negative);
        const __m128i minus = _mm_set1_epi64x('-');
        for (int k = 0; k < 4; k++) {
            const __m128i w = choose(wide10[k], _mm_srli_epi64(words[k], 8), words[k]);
            words[k] = choose(wide_negative[k], _mm_or_si128(_mm_slli_epi64(w, 8), minus), w);
        }
    }
    // The lengths, 7 less the zeros skipped and one more for the sign, and their running sums:
    // where each number's text ends.
    const __m128i length = _mm_sub_epi16(_mm_add_epi16(_mm_set1_epi16(7), _mm_add_epi16(below10, below100)), negative);
    __m128i ends = _mm_add_epi16(length, _mm_slli_si128(length, 2));
    ends = _mm_add_epi16(ends, _mm_slli_si128(ends, 4));
    ends = _mm_add_epi16(ends, _mm_slli_si128(ends, 8));
    alignas(16) uint16_t end[kMostLineNumbers];
    _mm_store_si128(reinterpret_cast<__m128i*>(end), ends);
    // In order: each eight-byte store's tail past its number is overwritten by the next (the
    // stores unaligned, as _mm_storel_epi64's are).
    char* const q = out;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(q), words[0]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(q + end[0]), _mm_unpackhi_epi64(words[0], words[0]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(q + end[1]), words[1]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(q + end[2]), _mm_unpackhi_epi64(words[1], words[1]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(q + end[3]), words[2]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(q + end[4]), _mm_unpackhi_epi64(words[2], words[2]));
    if (n > 6) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(q + end[5]), words[3]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(q + end[6]), _mm_unpackhi_epi64(words[3], words[3]));
    }
    out = q + end[n - 1];
    return true;
}
// The same from n numbers in memory (6 or 8).
QX_MESH_INLINE bool put_line_two_decimals(char*& out, const double* values, int n) {
    // Each lane loaded by itself: the numbers were just stored one by one, and a load of two at
    // once waits until both stores are through (as did a copy of them, a string move that took
    // longer to start than the line's digits); the lanes past n are zeros.
    __m128d pairs[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; k++) {
        const double* at = values + 2 * k;
        pairs[k] = 2 * k + 2 <= n ? _mm_loadh_pd(_mm_load_sd(at), at + 1) : _mm_setzero_pd();
    }
    return put_line_two_decimals_pairs(out, pairs, n);
}
#define QX_PS_LINE_LANES 1
#endif
// The same, number by number (where the lanes are not, and for the tests).
QX_MESH_INLINE bool put_line_two_decimals_one_by_one(char*& out, const double* v, int n) {
    double rounded[kMostLineNumbers];
    bool page = true;
    for (int k = 0; k < n; k++) {
        const double scaled = std::fabs(v[k]) * 100.0;
        const double shifted = scaled + 0x1p52;
        rounded[k] = shifted - 0x1p52;
        // NaN fails both tests.
        page &= scaled < 99999.0;
        page &= std::fabs(std::fabs(scaled - rounded[k]) - 0.5) > 1e-3;
    }
    if (!page) return false;
    char* q = out;
    for (int k = 0; k < n; k++) {
        const unsigned units = static_cast<unsigned>(rounded[k]);
        const unsigned whole = units / 100, hundredths = units - whole * 100;
        const unsigned skip = (whole < 10) + (whole < 100);
        const uint64_t word = (static_cast<uint64_t>(mesh_text_detail::kTriples.text[whole]) |
                               uint64_t('.') << 24 | mesh_text_detail::digit_pair(hundredths) << 32 |
                               uint64_t(' ') << 48) >>
                              (8 * skip);
        *q = '-';
        q += std::signbit(v[k]) ? 1 : 0;
        mesh_text_detail::store_text_word(q, word);
        q += 7 - skip;
    }
    out = q;
    return true;
}
#ifndef QX_PS_LINE_LANES
QX_MESH_INLINE bool put_line_two_decimals(char*& out, const double* v, int n) {
    return put_line_two_decimals_one_by_one(out, v, n);
}
#endif

// The line's numbers, n of them (pairs), at q, which has n / 2 x kPsPairRoom bytes and 8 more; the
// end of the text.
QX_MESH_INLINE char* put_line_numbers(char* q, const PsPairFormat& format, const double* v, int n,
                                      bool lanes = true) {
    if (format.decimals == 2 &&
        (lanes ? put_line_two_decimals(q, v, n) : put_line_two_decimals_one_by_one(q, v, n)))
        return q;
    for (int k = 0; k + 1 < n; k += 2) q = put_pair_at(q, format, v[k], v[k + 1]);
    return q;
}

QX_MESH_INLINE void put_pair(PieceText& out, const LineContext& c, double x, double y) {
    char* const start = out.reserve(kPsPairRoom);
    out.advance(static_cast<size_t>(put_pair_at(start, c.pairs, x, y) - start));
}

void put_corner(PieceText& out, const LineContext& c, const PsFragment& f, int corner) {
    put_pair(out, c, f.points[2 * corner], f.points[2 * corner + 1]);
}

// The procedure's name and the component ("S2", "Patch0" ...).
void put_call(PieceText& out, const char* name, int component) {
    out.text(name);
    out.integer(component);
}

void put_line_end(PieceText& out, const LineContext& c, const PsFragment& f) {
    if (!c.zinfo) {
        out.chr('\n');
        return;
    }
    out.text(" % Zpos ");
    out.printf_number(f.key);
    out.chr('\n');
}

void put_fixed(PieceText& out, double v, int decimals) {
    out.write_with(kMeshNumberRoom, [&](char* q) { return format_fixed_number(q, v, decimals); });
}

// A shaded patch's line (psmodes 0, 5, 10, 11), the most of such a file, in one room taken once,
// from the store's fragment itself (no copy of it on the page): corner 2 and the image of its
// triangle, corner 0 and the image of its own, corners 1 and 3, the call. The page points are
// on_page's arithmetic; the two images of a colour patch share its hue, found once.
void put_shaded_patch_line(PieceText& out, const LineContext& c, const PsFragment& f) {
    double x[4], y[4];
    for (int k = 0; k < 4; k++) {
        x[k] = f.points[2 * k];
        y[k] = f.points[2 * k + 1];
        if (c.view_units) {
            x[k] = page_x(c, x[k]);
            y[k] = page_y(c, y[k]);
        }
    }
    const double* s = f.shades;
    const bool colour = c.mode == 10 || c.mode == 11;
    double scale[3] = {1, 1, 1};
    if (colour) {
        const double hue = c.mode == 10 ? c.hstart + f.component * c.hincr : static_cast<double>(f.angle);
        hsv_channel_scales(hue, c.saturation, scale);
    }
    auto image = [&](char* q, double a, double b, double d) {
        if (c.mode == 0) return put_grey_image_at(q, c.images, a, b, d, c.zinfo);
        if (c.mode == 5) return put_pattern_image_at(q, c.images, a, b, d, c.zinfo);
        return put_colour_image_at(q, c.images, a, b, d, scale, c.zinfo);
    };
    const size_t room = (colour ? 6 : 2) * static_cast<size_t>(c.images.pixels) + 8;
    char* const start = out.reserve(4 * kPsPairRoom + 2 * room + 32);
    char* q = put_pair_at(start, c.pairs, x[2], y[2]);
    q = image(q, s[2], s[1], s[3]);
    q = put_pair_at(q, c.pairs, x[0], y[0]);
    q = image(q, s[0], s[1], s[3]);
    q = put_pair_at(q, c.pairs, x[1], y[1]);
    q = put_pair_at(q, c.pairs, x[3], y[3]);
    *q++ = 'S';
    q += format_mesh_integer(q, f.component);
    out.advance(static_cast<size_t>(q - start));
    put_line_end(out, c, f);
}

// The line of a patch of the store (its points in view units when the pass kept them so).
void put_patch_line(PieceText& out, const LineContext& c, const PsFragment& stored) {
    if (c.shaded_lines) {
        put_shaded_patch_line(out, c, stored);
        return;
    }
    PsFragment page;
    const PsFragment& f = on_page(c, stored, false, &page);
    const double* s = f.shades;
    const double mean_shade = (s[0] + s[1] + s[2] + s[3]) / 4;
    auto corners_and_call = [&] {
        put_corner(out, c, f, 0);
        put_corner(out, c, f, 1);
        put_corner(out, c, f, 3);
        put_corner(out, c, f, 2);
        put_call(out, c.patch_name.c_str(), f.component);
    };
    switch (c.mode) {
        case 0: case 5: case 10: case 11:
            put_corner(out, c, f, 2);
            put_shaded_image(out, c.images, c.mode, s[2], s[1], s[3], f.component, f.angle);
            put_corner(out, c, f, 0);
            put_shaded_image(out, c.images, c.mode, s[0], s[1], s[3], f.component, f.angle);
            put_corner(out, c, f, 1);
            put_corner(out, c, f, 3);
            put_call(out, "S", f.component);
            break;
        case 30:
            put_texture_image(out, f.patch_index);
            put_corner(out, c, f, 0);
            put_corner(out, c, f, 1);
            put_corner(out, c, f, 3);
            put_call(out, "S", f.component);
            break;
        case 4:
            put_fixed(out, mean_shade, 2);
            out.chr(' ');
            corners_and_call();
            break;
        case 100: {
            // Twice the area of the triangle of corners 1, 2, 3: |(c1 - c2) x (c3 - c2)| on the page.
            const double ux = f.points[2] - f.points[4], uy = f.points[3] - f.points[5];
            const double vx = f.points[6] - f.points[4], vy = f.points[7] - f.points[5];
            out.printf_number(std::fabs(ux * vy - uy * vx));
            out.chr(' ');
            put_fixed(out, mean_shade, 2);
            out.chr(' ');
            corners_and_call();
            break;
        }
        default: corners_and_call();
    }
    put_line_end(out, c, f);
}

// The line's end: the call and the new line, or the depth first with pszinfo.
QX_MESH_INLINE void put_string_line_end(PieceText& out, const LineContext& c, char* start, char* q, int component,
                                        double key) {
    *q++ = 'P';
    if (static_cast<unsigned>(component) < 10) *q++ = static_cast<char>('0' + component);
    else q += format_mesh_integer(q, component);
    if (!c.zinfo) {
        *q++ = '\n';
        out.advance(static_cast<size_t>(q - start));
        return;
    }
    out.advance(static_cast<size_t>(q - start));
    out.text(" % Zpos ");
    out.printf_number(key);
    out.chr('\n');
}

// From the middle of the edge before the bead, past the bead, to the middle of the next edge:
// controls C = (1 - bezcpp) M + bezcpp (bead); the ends pushed out by psfudge so that neighbouring
// curves overlap. p, i, j are the page points of the previous bead, the bead and the next.
#ifdef QX_PS_LINE_LANES
// The same with each point's x and y in the lanes of a pair: the lanes take the scalar form's
// steps one by one, so every number is the same double, and the numbers go to the text from the
// registers.
QX_MESH_INLINE void put_string_line_pairs(PieceText& out, const LineContext& c, __m128d p, __m128d i, __m128d j,
                                          int component, double key) {
    const __m128d b = _mm_set1_pd(c.bezcpp), rest = _mm_set1_pd(1 - c.bezcpp), fudge = _mm_set1_pd(c.fudge);
    const __m128d half = _mm_set1_pd(0.5), bi = _mm_mul_pd(b, i);
    __m128d m1 = _mm_mul_pd(_mm_add_pd(p, i), half), m2 = _mm_mul_pd(_mm_add_pd(i, j), half);
    const __m128d c1 = _mm_add_pd(_mm_mul_pd(rest, m1), bi), c2 = _mm_add_pd(_mm_mul_pd(rest, m2), bi);
    m1 = _mm_add_pd(m1, _mm_mul_pd(fudge, _mm_sub_pd(m1, c1)));
    m2 = _mm_add_pd(m2, _mm_mul_pd(fudge, _mm_sub_pd(m2, c2)));
    const int n = c.string_kind == 1 ? 8 : 6;
    const __m128d pairs[4] = {m1, c1, c2, n > 6 ? m2 : _mm_setzero_pd()};
    // The whole line in one room, taken once: the text's end stays in a register.
    char* const start = out.reserve(4 * kPsPairRoom + 32);
    char* q = start;
    if (c.pairs.decimals != 2 || !put_line_two_decimals_pairs(q, pairs, n)) {
        alignas(16) double numbers[kMostLineNumbers];
        for (int k = 0; k < 4; k++) _mm_store_pd(numbers + 2 * k, pairs[k]);
        for (int k = 0; k + 1 < n; k += 2) q = put_pair_at(q, c.pairs, numbers[k], numbers[k + 1]);
    }
    put_string_line_end(out, c, start, q, component, key);
}

QX_MESH_INLINE void put_string_line_at(PieceText& out, const LineContext& c, const double* p, const double* i,
                                       const double* j, int component, double key) {
    auto pair = [](const double* at) { return _mm_loadh_pd(_mm_load_sd(at), at + 1); };
    put_string_line_pairs(out, c, pair(p), pair(i), pair(j), component, key);
}
#else
QX_MESH_INLINE void put_string_line_at(PieceText& out, const LineContext& c, const double* p, const double* i,
                                       const double* j, int component, double key) {
    const double b = c.bezcpp, fudge = c.fudge;
    double m1[2], m2[2], c1[2], c2[2];
    for (int k = 0; k < 2; k++) {
        m1[k] = (p[k] + i[k]) / 2;
        m2[k] = (i[k] + j[k]) / 2;
        c1[k] = (1 - b) * m1[k] + b * i[k];
        c2[k] = (1 - b) * m2[k] + b * i[k];
    }
    for (int k = 0; k < 2; k++) {
        m1[k] += fudge * (m1[k] - c1[k]);
        m2[k] += fudge * (m2[k] - c2[k]);
    }
    const double numbers[kMostLineNumbers] = {m1[0], m1[1], c1[0], c1[1], c2[0], c2[1], m2[0], m2[1]};
    // The whole line in one room, taken once: the text's end stays in a register.
    char* const start = out.reserve(4 * kPsPairRoom + 32);
    char* q = put_line_numbers(start, c.pairs, numbers, c.string_kind == 1 ? 8 : 6);
    put_string_line_end(out, c, start, q, component, key);
}
#endif

void put_string_line(PieceText& out, const LineContext& c, const PsFragment& f) {
    put_string_line_at(out, c, f.points, f.points + 2, f.points + 4, f.component, f.key);
}

// A bead's line straight from the knot: the view points (X.P, Y.P) of the previous bead (the bead
// itself at the start of an open component), the bead and the next, taken to the page as on_page
// takes them, in registers.
QX_MESH_INLINE void put_bead_string_line(PieceText& out, const LineContext& c, const PsKeyItem& item) {
    const int bead = static_cast<int>(item.at);
    const ComponentRecord& component = knot.component_table[item.tag];
    const int p = (!component.closed && bead == component.first_bead) ? bead : knot.prev_bead[bead];
    const int j = knot.next_bead[bead];
    const Vec3* b = knot.bead_positions;
#ifdef QX_PS_LINE_LANES
    // x in the low lane, y in the high: X.P and Y.P as dot_product sums them, then page_x and
    // page_y.
    const __m128d ax = _mm_set_pd(c.Y.x, c.X.x), ay = _mm_set_pd(c.Y.y, c.X.y), az = _mm_set_pd(c.Y.z, c.X.z);
    const __m128d s = _mm_set1_pd(c.s), from = _mm_set_pd(c.ys, c.xs), to = _mm_set_pd(c.yt, c.xt);
    auto page = [&](int e) {
        const Vec3& v = b[e];
        const __m128d view = _mm_add_pd(_mm_add_pd(_mm_mul_pd(ax, _mm_set1_pd(v.x)), _mm_mul_pd(ay, _mm_set1_pd(v.y))),
                                        _mm_mul_pd(az, _mm_set1_pd(v.z)));
        return _mm_add_pd(_mm_mul_pd(s, _mm_sub_pd(view, from)), to);
    };
    put_string_line_pairs(out, c, page(p), page(bead), page(j), item.tag, item.key);
#else
    const int beads[3] = {p, bead, j};
    double page[6];
    for (int e = 0; e < 3; e++) {
        page[2 * e] = page_x(c, dot_product(&c.X, &b[beads[e]]));
        page[2 * e + 1] = page_y(c, dot_product(&c.Y, &b[beads[e]]));
    }
    put_string_line_at(out, c, page, page + 2, page + 4, item.tag, item.key);
#endif
}

// "- N% \t" for every `every`-th line (the first, then every `every` after it) of lines from .. to-1
// of total, as print_percentage shows them, in one print.
void print_percentages(long from, long to, long every, long total) {
    if (total < 1) return;
    // The text of every entry of a file's lines, and where each begins: a psout shows one
    // every ten lines (some two thousand for a 20 000-bead knot) a stretch at a time, on the
    // command's thread between its writes, and the next psout of as many lines shows the same
    // text. A percent is the same for many entries in a row: its entry is made once a run.
    static long text_every = 0, text_total = 0, text_lines = 0;
    static std::string text;
    static std::vector<size_t> entry_at;  // entry e (line e x every) begins there; then the end
    if (every != text_every || total != text_total || to > text_lines) {
        text_every = every;
        text_total = total;
        text_lines = std::max(to, total);
        text.clear();
        entry_at.clear();
        char entry[32] = {'-', ' '};
        size_t length = 0;
        long shown = 0;
        for (long d = 0; d < text_lines; d += every) {
            const long percent =
                static_cast<long>(std::nearbyint(100.0 * static_cast<int>(d + 1) / static_cast<int>(total)));
            if (length == 0 || percent != shown) {
                shown = percent;
                length = 2 + static_cast<size_t>(format_mesh_integer(entry + 2, percent));
                std::memcpy(entry + length, "% \t", 3);
                length += 3;
            }
            entry_at.push_back(text.size());
            text.append(entry, length);
        }
        entry_at.push_back(text.size());
    }
    const size_t first = static_cast<size_t>((from + every - 1) / every), end = static_cast<size_t>((to + every - 1) / every);
    if (first >= end) return;
    print_std_string(text.substr(entry_at[first], entry_at[end] - entry_at[first]));
}

// The store's lines in order (its order list's, when it has one): made in pieces on the worker
// threads, each piece written from the thread that hands it on, in order, while the next ones are
// made, a stretch of pieces at a time, with the percentages of each stretch shown once it is
// written. No thread of its own for the writing: a file of a few megabytes would wait longer for
// it to start than for its bytes.
// The lines that are not markers.
long fragment_lines(const PsKeyItemList& items) {
    const PsProjection& q = ps_projection;
    if (q.marker_count >= 0) return static_cast<long>(items.size()) - static_cast<long>(q.marker_count);
    long lines = 0;
    for (const PsKeyItem& item : items) lines += item.tag >= 0;
    return lines;
}

constexpr long kAhead = 6;
constexpr double kFewMakersBytes = 4 << 20;
constexpr int kFewMakers = 4;
constexpr double kAllAtOnce = 8 << 20;
constexpr double kSparesBytes = 16 << 20;

// Pieces of about a megabyte for a large file, smaller for a small one (a few for each thread,
// so that its lines are made on all of them while the first are written), and of one line at
// least: the images of the shaded modes may make a line of megabytes (psM and psN are the user's).
// By their bytes alone, the string lines' as the patches': pieces of 2048 lines (270 KB for the
// patches' 4 x 4 images) each went through the hand-on and the writes on their own, and a loaded
// machine's 48 MB took 20-30% longer than in megabytes; a 500 000-bead knot's 29 MB of string
// lines in 280 pieces of 1 792 in place of 69 of 7 292 took 1.1-1.3x as long.
long lines_per_piece(long count, double line_bytes, int width) {
    const double piece = std::min(double(1 << 20), std::max(double(1 << 15), count * line_bytes / (4.0 * width)));
    return static_cast<long>(std::max(1.0, piece / line_bytes));
}

// A piece of the lines and the count of its lines that are not markers, on a cache line of its
// own: the text's length changes at every number, and two pieces that shared a line made their
// threads wait for each other's writes (a piece took ten times as long on the threads as alone).
struct alignas(64) LinePiece {
    PieceText text;
    long lines = 0;
};

// The pieces of the data lines, made on the pool's threads and written in order by whichever
// thread finds the next one made (one at a time: the writing flag is taken by an exchange, and
// whoever puts it down looks again for a piece made meanwhile), so the first pieces go out while
// later ones are made, whether or not the command's own thread has yet come to the job (it wakes
// the workers first, and a small file's pieces may all be made before it comes). A thread that
// stops in the middle of a piece (the machine's other work takes its core for a time slice) would
// hold every later piece back: once the next piece to write has been in the making for several
// times a piece's usual time, the command's thread makes it again itself (a piece depends on its
// number alone) and the late copy is dropped. Pieces are claimed by a compare-and-swap on their
// state, so each is written once; the makers draw their room from a list of spare pieces, two a
// thread (all of them for a small file), that the writes give back. The percentages are the
// command's thread's to show, as the written lines reach them.
class OrderedPieces {
  public:
    enum : int { kFree, kMaking, kMade, kDone };
    // write(pieces, n) appends the pieces' text; shown(lines) shows the percentages of that many
    // lines more; both are called in order, write under the writing flag, shown on the
    // command's thread.
    // begin() runs once on the command's thread before the first write; false stops the job.
    // With `wait', the other threads make no piece before begin() calls lines_may_start() (what
    // the pieces read is made there, while they wake).
    // With `begin_now' (and not `wait'), begin() runs on the command's thread before the job, so
    // the first piece made may be written by whichever thread made it.
    template <class Begin, class Make, class Write, class Shown>
    void run(long count, int width, long spares, bool wait, bool begin_now, Begin& begin, Make& make, Write& write,
             Shown& shown) {
        count_ = count;
        states_ = std::vector<std::atomic<int>>(static_cast<size_t>(count));
        for (auto& s : states_) s.store(kFree, std::memory_order_relaxed);
        begun_ = std::vector<std::atomic<long long>>(static_cast<size_t>(count));
        made_ = std::vector<LinePiece*>(static_cast<size_t>(count), nullptr);
        next_.store(0);
        stop_.store(false);
        made_time_.store(0);
        made_count_.store(0);
        written_.store(0);
        lines_written_.store(0);
        lines_shown_ = 0;
        writing_.store(false);
        begun_writing_.store(false);
        crowded_ = threads_crowded(width);
        ready_.store(!wait, std::memory_order_release);
        while (spares_.size() < static_cast<size_t>(spares)) spares_.emplace_back(new LinePiece);
        free_.clear();
        for (long k = 0; k < spares; k++) free_.push_back(spares_[static_cast<size_t>(k)].get());
        if (begin_now && !wait) start(begin);
        const std::thread::id command = std::this_thread::get_id();
        auto body = [&](int) {
            const bool mine = std::this_thread::get_id() == command;
            if (!mine) take_aside();
            if (mine && !begun_writing_.load(std::memory_order_relaxed)) {
                start(begin);
            } else if (!mine && !wait_for_start()) {
                return;
            }
            while (!stopped_now()) {
                write_ready(write);
                if (mine) show(shown);
                if (!make_one(make, write)) break;
            }
            write_ready(write);
            if (mine) finish_on_command_thread(make, write, shown);
        };
        const int blocks = std::max(1, std::min(width, static_cast<int>(std::min<long>(count, 1 << 20))));
        if (!parallel_blocks_stoppable(blocks, body, "psout")) stop_.store(true);
        // The command's thread had no block of the job (every piece was claimed before it came):
        // what is left is written now.
        if (!stop_.load()) {
            if (!begun_writing_.load()) start(begin);
            if (!stop_.load()) finish_on_command_thread(make, write, shown);
        }
        for (auto& p : spares_)
            if (p->text.capacity() > (size_t(4) << 20)) p->text.release();
        if (own_.text.capacity() > (size_t(4) << 20)) own_.text.release();
    }
    bool stopped() const { return stop_.load(); }
    void lines_may_start() { open_start(); }
    // A task of the next run that any thread may do, the first to come: the other threads take
    // it on their way into the job, the command's thread in begin() by finish_aside(), which
    // returns once it is done (by whichever thread took it). It touches nothing that begin()
    // touches before that.
    void offer_aside(void (*task)(void*), void* context) {
        aside_ = task;
        aside_context_ = context;
        aside_state_.store(task ? kFree : kDone, std::memory_order_release);
    }
    void finish_aside() {
        if (!aside_) return;
        if (!take_aside()) wait_aside();
    }
    // The task is not wanted after all: taken from the others, or waited for when one has it.
    void drop_aside() {
        int expected = kFree;
        if (aside_ && !aside_state_.compare_exchange_strong(expected, kDone, std::memory_order_acq_rel)) wait_aside();
    }

  private:
    void wait_aside() {
        while (aside_state_.load(std::memory_order_acquire) != kDone) wait_one_look(crowded_);
    }
    // True when this thread did the task.
    bool take_aside() {
        if (!aside_ || aside_state_.load(std::memory_order_relaxed) != kFree) return false;
        int expected = kFree;
        if (!aside_state_.compare_exchange_strong(expected, kMaking, std::memory_order_acq_rel)) return false;
        aside_(aside_context_);
        aside_state_.store(kDone, std::memory_order_release);
        return true;
    }
    template <class Begin>
    void start(Begin& begin) {
        if (!begin()) {
            stop_.store(true);
            { std::lock_guard<std::mutex> lock(mutex_); }
            freed_.notify_all();
        }
        open_start();
        begun_writing_.store(true, std::memory_order_seq_cst);
    }
    // The pieces may be made: the threads asleep for it are woken two by two (each woken one
    // wakes two more), so the command's thread pays for two wake-ups, not for every sleeper's.
    void open_start() {
        if (ready_.exchange(true, std::memory_order_seq_cst)) return;
        wake_sleepers(kStartWakes);
    }
    // Also every sleeper at once, once nothing is left to make or the job stopped: the job ends
    // only when every block has, so none may sleep on for a wake-up another took.
    void wake_sleepers(int wakes) {
        if (sleepers_.load(std::memory_order_seq_cst) == 0) return;
        // The lock keeps the wake-up from falling between a sleeper's test and its sleep.
        { std::lock_guard<std::mutex> lock(start_mutex_); }
        if (wakes == kAllSleepers) start_cv_.notify_all();
        else
            for (int k = 0; k < wakes; k++) start_cv_.notify_one();
    }
    // A thread other than the command's waits until the pieces may be made: awake on its core for
    // about a small knot's sort, then asleep (it yielded for up to 20 ms, taking cores the
    // machine's other work wanted; a spin of a few microseconds only made psout slower under
    // load, the woken makers waiting for their wake-ups; and a yield between looks gave the core
    // to the other thread on it for a whole time slice, beside busy loops several milliseconds
    // of a file that takes one); false once the job stopped, or when the command's thread has
    // not come for a long time (it takes a block of every job, so then this block ends and the
    // thread looks for another).
    bool wait_for_start() {
        if (ready_.load(std::memory_order_acquire)) return true;
        const long long now = now_ns();
        const long long spin_until = now + kStartSpinNs, until = now + 20000000;
        while (!ready_.load(std::memory_order_acquire)) {
            if (stop_.load(std::memory_order_relaxed)) return false;
            if (now_ns() > spin_until) break;
            wait_one_look(crowded_);
        }
        if (!ready_.load(std::memory_order_acquire)) {
            std::unique_lock<std::mutex> lock(start_mutex_);
            sleepers_.fetch_add(1, std::memory_order_seq_cst);
            start_cv_.wait_for(lock, std::chrono::nanoseconds(std::max(0LL, until - now_ns())), [&] {
                return ready_.load(std::memory_order_seq_cst) || stop_.load(std::memory_order_seq_cst);
            });
            sleepers_.fetch_sub(1, std::memory_order_seq_cst);
            lock.unlock();
            if (ready_.load(std::memory_order_acquire)) wake_sleepers(kStartWakes);
        }
        return ready_.load(std::memory_order_acquire) && !stop_.load(std::memory_order_relaxed);
    }
    static long long now_ns() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // On the command's thread this also asks the interrupt (through the stoppable job).
    bool stopped_now() {
        if (stop_.load(std::memory_order_relaxed)) return true;
        if (!parallel_job_stopped()) return false;
        stop_.store(true);
        { std::lock_guard<std::mutex> lock(mutex_); }
        freed_.notify_all();
        wake_sleepers(kAllSleepers);
        return true;
    }
    template <class Shown>
    void show(Shown& shown) {
        const long written = lines_written_.load(std::memory_order_acquire);
        if (written > lines_shown_) shown(written - lines_shown_);
        lines_shown_ = written;
    }
    // Writes every piece made in a row from the next one on, in one call (a call for each piece
    // of a small file cost more than its copy), unless another thread is writing: that one looks
    // again once it puts the flag down.
    template <class Write>
    void write_ready(Write& write) {
        for (;;) {
            if (!begun_writing_.load(std::memory_order_seq_cst)) return;  // the command's thread looks again
            const long k = written_.load(std::memory_order_seq_cst);
            if (k >= count_ || states_[static_cast<size_t>(k)].load(std::memory_order_seq_cst) != kMade) return;
            if (writing_.exchange(true, std::memory_order_seq_cst)) return;
            write_made_locked(write);
            writing_.store(false, std::memory_order_seq_cst);
        }
    }
    template <class Write>
    void write_made_locked(Write& write) {
        const size_t k = static_cast<size_t>(written_.load(std::memory_order_relaxed));
        batch_.clear();
        long lines = 0;
        for (size_t j = k; j < static_cast<size_t>(count_) && batch_.size() < kBatch &&
                           states_[j].load(std::memory_order_acquire) == kMade;
             j++) {
            batch_.push_back(made_[j]);
            lines += made_[j]->lines;
        }
        if (batch_.empty()) return;
        write(batch_.data(), batch_.size());
        for (size_t j = 0; j < batch_.size(); j++) states_[k + j].store(kDone, std::memory_order_relaxed);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            free_.insert(free_.end(), batch_.begin(), batch_.end());
        }
        // A waiter for each piece given back, not all of them: the writer paid for every
        // sleeping maker's wake-up at every batch.
        for (size_t j = 0; j < batch_.size(); j++) freed_.notify_one();
        lines_written_.fetch_add(lines, std::memory_order_release);
        written_.store(static_cast<long>(k + batch_.size()), std::memory_order_seq_cst);
    }
    // A spare, waiting for one while none is free (writing what is made meanwhile); null once
    // nothing is left to make or the job stopped.
    template <class Write>
    LinePiece* take_spare(Write& write) {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (!free_.empty()) {
                    LinePiece* p = free_.back();
                    free_.pop_back();
                    return p;
                }
                if (stop_.load() || next_.load() >= count_) return nullptr;
                freed_.wait_for(lock, std::chrono::milliseconds(2), [&] {
                    return !free_.empty() || stop_.load() || next_.load() >= count_;
                });
                if (!free_.empty()) continue;
            }
            if (stopped_now() || next_.load() >= count_) return nullptr;
            write_ready(write);
        }
    }
    void give_spare(LinePiece* p) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            free_.push_back(p);
        }
        freed_.notify_one();
    }
    // Claims the next free piece and makes it into a spare; false when there is none left.
    template <class Make, class Write>
    bool make_one(Make& make, Write& write) {
        if (stop_.load(std::memory_order_relaxed) || next_.load() >= count_) return false;
        LinePiece* p = take_spare(write);
        if (!p) return false;
        for (;;) {
            const long k = next_.fetch_add(1);
            // The last claim lets the threads waiting for a spare go: there is nothing left for
            // them to make (the lock keeps the wake-up from falling between a waiter's test and
            // its sleep).
            if (k == count_ - 1) {
                { std::lock_guard<std::mutex> lock(mutex_); }
                freed_.notify_all();
                wake_sleepers(kAllSleepers);
            }
            if (k >= count_ || stop_.load(std::memory_order_relaxed)) {
                give_spare(p);
                return false;
            }
            // The start is set before the claim: the command's thread reads it once it sees the
            // claim.
            const long long t0 = now_ns();
            begun_[static_cast<size_t>(k)].store(t0, std::memory_order_relaxed);
            int expected = kFree;
            if (!states_[static_cast<size_t>(k)].compare_exchange_strong(expected, kMaking)) continue;
            p->lines = make(k, p->text);
            made_time_.fetch_add(now_ns() - t0, std::memory_order_relaxed);
            made_count_.fetch_add(1, std::memory_order_relaxed);
            made_[static_cast<size_t>(k)] = p;
            expected = kMaking;
            if (!states_[static_cast<size_t>(k)].compare_exchange_strong(expected, kMade, std::memory_order_seq_cst))
                give_spare(p);  // made again meanwhile
            return true;
        }
    }
    long long usual_making_ns() const {
        const long made = made_count_.load(std::memory_order_relaxed);
        return made > 0 ? made_time_.load(std::memory_order_relaxed) / made : 0;
    }
    // How long piece k, in the making, may still take by a piece's usual time; 0 for any other.
    long long piece_due_ns(long k) const {
        if (states_[static_cast<size_t>(k)].load(std::memory_order_acquire) != kMaking) return 0;
        return begun_[static_cast<size_t>(k)].load(std::memory_order_relaxed) + usual_making_ns() - now_ns();
    }
    // Piece k, the next to write, made again here into `room' and written once its maker is late
    // (several times a piece's usual time in the making: a thread that lost its core), the late
    // copy dropped (a piece depends on its number alone), or made here when still free after a
    // stop of the others. True when it was made here. The lateness is asked before the writing
    // flag is taken: the command's thread looks again at once (it keeps its core), and an
    // exchange at every look took the flag from the makers that came to write.
    template <class Make, class Write>
    bool remake_late(long k, Make& make, Write& write, LinePiece& room) {
        const int state = states_[static_cast<size_t>(k)].load(std::memory_order_acquire);
        if (state == kMaking) {
            const long long late = std::max<long long>(200000, 4 * usual_making_ns());
            if (now_ns() - begun_[static_cast<size_t>(k)].load(std::memory_order_relaxed) <= late) return false;
        } else if (state != kFree) {
            return false;
        }
        if (writing_.exchange(true, std::memory_order_seq_cst)) return false;
        // Holding the flag: no other thread writes, so the next piece stays the next one.
        bool remake = false;
        int expected = kFree;
        if (written_.load() == k)
            remake = states_[static_cast<size_t>(k)].compare_exchange_strong(expected, kMaking) || expected == kMaking;
        if (remake) {
            room.lines = make(k, room.text);
            int was = states_[static_cast<size_t>(k)].load();
            if (states_[static_cast<size_t>(k)].compare_exchange_strong(was, kDone) && was != kMade) {
                LinePiece* mine = &room;
                write(&mine, 1);
                lines_written_.fetch_add(room.lines, std::memory_order_release);
                written_.store(k + 1, std::memory_order_seq_cst);
            } else if (was == kMade) {
                states_[static_cast<size_t>(k)].store(kMade);  // the first copy came meanwhile
            }
        }
        writing_.store(false, std::memory_order_seq_cst);
        return remake;
    }
    // Once nothing is left to claim: the pieces still in the making are waited for (made again
    // here once late, or made here when still free after a stop of the others), written, and the
    // percentages shown to the end.
    template <class Make, class Write, class Shown>
    void finish_on_command_thread(Make& make, Write& write, Shown& shown) {
        while (written_.load() < count_) {
            if (stopped_now()) return;
            write_ready(write);
            show(shown);
            const long k = written_.load();
            if (k >= count_) break;
            const int state = states_[static_cast<size_t>(k)].load(std::memory_order_acquire);
            if (state == kMade || state == kDone) continue;
            if (remake_late(k, make, write, own_)) continue;
            // Awake on its core for a piece due soon; asleep for one still far from made (a large
            // file's pieces take a millisecond or more): kept awake then, it took a core's share
            // from the makers beside the machine's other work.
            const long long due = piece_due_ns(k);
            if (due > kDueAwakeNs) std::this_thread::sleep_for(std::chrono::nanoseconds(kDueAwakeNs));
            else wait_one_look(crowded_);
        }
        show(shown);
        wake_sleepers(kAllSleepers);
    }

    long count_ = 0;
    std::atomic<long> written_{0};
    std::atomic<long> lines_written_{0};
    long lines_shown_ = 0;
    std::atomic<bool> writing_{false};
    std::atomic<bool> begun_writing_{false};
    std::atomic<bool> ready_{true};
    // More threads than the process may run on: a waiter then gives its core away between looks.
    bool crowded_ = false;
    // The threads asleep until the pieces may be made (see wait_for_start).
    static constexpr long long kStartSpinNs = 250000;
    // The command's thread at the end sleeps this long at a time for a piece further off.
    static constexpr long long kDueAwakeNs = 100000;
    static constexpr int kStartWakes = 2, kAllSleepers = -1;
    std::atomic<int> sleepers_{0};
    std::mutex start_mutex_;
    std::condition_variable start_cv_;
    std::vector<std::atomic<int>> states_;
    std::vector<std::atomic<long long>> begun_;
    std::vector<LinePiece*> made_;
    std::atomic<long> next_{0};
    std::atomic<bool> stop_{false};
    void (*aside_)(void*) = nullptr;
    void* aside_context_ = nullptr;
    std::atomic<int> aside_state_{kDone};
    std::atomic<long long> made_time_{0};
    std::atomic<long> made_count_{0};
    std::vector<std::unique_ptr<LinePiece>> spares_;  // kept between files with their room
    LinePiece own_;                                   // the command's own, for the pieces it makes again
    std::vector<LinePiece*> free_;
    // A batch small enough that its pieces come back to the makers while the next is written:
    // with the spares of a large file all in one batch, making and writing took turns.
    static constexpr size_t kBatch = 16;
    std::vector<LinePiece*> batch_;
    std::mutex mutex_;
    std::condition_variable freed_;
};

// A head written beside the sort, on another thread, and its bytes sent to the file from there:
// their write, the file's first, then no longer comes between the sort and the first line on the
// command's thread (which finds the stream's buffer empty). A failed write stays the stream's
// failure, which its close reports.
struct FlushedHead {
    void (*write)(void*);
    void* context;
    FILE* stream;
};
FlushedHead flushed_head;
void write_and_flush_head(void* p) {
    const FlushedHead& h = *static_cast<const FlushedHead*>(p);
    h.write(h.context);
    std::fflush(h.stream);
}

// order, when given, puts the items in order first: for the beads' lines on the command's thread
// in the job, while the other threads wake (the sort of a small knot's beads is as long as their
// wake-up), before it for the rest.
void write_data_lines(FILE* stream, bool strings, long every, void (*before)(void*), void* context, bool (*order)(),
                      bool quiet_before) {
    const PsProjection& q = ps_projection;
    // A sort of its own threads would run on this one alone inside the job.
    const bool in_job = order && strings && q.bead_items && key_sort_runs_alone(q.items.size());
    if (order && !in_job) {
        // A large store's sort takes the pool's threads and this one: a quiet head (2 ms of the
        // beads' summary at 500 000 beads) is written meanwhile on a thread of its own. The beads
        // are left in their key groups for the line makers, as a small knot's are.
        std::thread head;
        if (before && quiet_before) {
            try {
                flushed_head = FlushedHead{before, context, stream};
                head = std::thread(write_and_flush_head, &flushed_head);
                before = nullptr;
            } catch (const std::system_error&) {
                // No thread to be had: the head is written in its place, after the sort.
            }
        }
        ps_projection.groups_wanted = strings && q.bead_items && parallel_piece_width() > 1 && !params.Debug;
        const bool ordered = order();
        ps_projection.groups_wanted = false;
        if (head.joinable()) head.join();
        if (!ordered) {
            ps_projection.stopped = true;
            return;
        }
    }
    const LineContext c = line_context();
    // The same count in order or not; the items are taken once they are in order.
    const PsKeyItemList& list = ps_line_items();
    const long count = static_cast<long>(list.size());
    const PsKeyItem* items = in_job ? nullptr : list.data();
    const bool beads = strings && q.bead_items;
    const double line_bytes = 64.0 + (strings ? 0.0 : 4.0 * image_bytes_per_patch(c.mode));
    // A small file's lines go to a few makers when the machine's other work holds most of its
    // processors: each maker that loses its core holds the file's next piece back for a time
    // slice (beside fifteen busy loops the 1.2 MB psout took medians of 4.6-34 ms on all the
    // threads, 2.0-11 ms on four), while with processors to spare all of them made it up to a
    // fifth faster than four.
    int width = parallel_piece_width();
    if (static_cast<double>(count) * line_bytes <= kFewMakersBytes && width > kFewMakers &&
        idle_processors_now() < width / 2)
        width = kFewMakers;
    long per_piece = lines_per_piece(count, line_bytes, width);
    // A large knot's pieces end at its key groups' starts, past where asked by up to a group (a
    // few hundred beads where the depths crowd): asked an eighth shorter, they stay within the
    // room a piece of the full length takes, and the spares do not grow to twice it.
    if (strings && !in_job && q.sorted_groups.size() > 1) per_piece -= per_piece / 8;
    const long kPerPiece = per_piece;
    // Pieces of the sorted list's groups as they were placed put their own in order. Pieces of
    // few lines (large images) would each grow to a whole group: the groups are put in order first.
    if (!strings && q.groups_unsorted && (kPerPiece < static_cast<long>(kPsGroupItems) || !ps_line_groups_left(count)))
        ps_order_groups_left();
    const std::vector<long> cuts = ps_line_piece_cuts(count, kPerPiece);
    const long pieces = static_cast<long>(cuts.size()) - 1;
    const bool own_order = !strings && ps_line_groups_left(count);
    // The lines that are not markers, for the percentages: each piece counts its own as it is
    // made, and they are shown as the pieces are written.
    const long total = fragment_lines(list);
    long lines_done = 0;
    // What goes ahead of the lines, then the stream's buffer out: the lines go to the file
    // directly.
    OutputStream* direct = nullptr;
    bool ok = false;
    static OrderedPieces ordered;
    // The beads are left in their key groups by the sort when other threads make the
    // lines: each piece then ends at a group's start and puts its own groups in order (in a copy,
    // as a late piece may be made twice at once), and what was the sort's last pass is shared
    // by the makers. A piece made far longer by a crowded group (keys nearly all equal, as of a
    // flat knot seen from above) has the whole list put in order first instead.
    static std::vector<long> piece_from;
    static std::vector<size_t> piece_group;
    bool grouped = false;
    auto group_pieces = [&]() {
        PsProjection& p = ps_projection;
        std::vector<uint32_t>& starts = p.sorted_groups;
        if (starts.size() < 2) return;
        if (pieces < 1) {
            sort_key_groups(p.sorted.data(), starts.data(), 0, starts.size() - 1);
            starts.clear();
            return;
        }
        // A crowded group (the depths crowd at a knot's front and back) stretches its piece by
        // its own length: past twice a piece, from a group of more than one, the whole list was
        // then put in order first (1.7-4 ms at 500 000 beads). A group of more than half a piece
        // alone is put in order now and cut into groups of a few, which the makers then find in
        // order: the pieces stay within one and a half, and the 500 000-bead string psout took
        // about a fifth less time than with only the groups past a whole piece cut.
        constexpr uint32_t kCutGroup = 16;
        const uint32_t crowded = static_cast<uint32_t>(std::max<long>(kCutGroup, kPerPiece / 2));
        bool any_crowded = false;
        for (size_t g = 0; g + 1 < starts.size() && !any_crowded; g++) any_crowded = starts[g + 1] - starts[g] > crowded;
        if (any_crowded) {
            static std::vector<uint32_t> cut;
            cut.clear();
            for (size_t g = 0; g + 1 < starts.size(); g++) {
                const uint32_t from = starts[g], to = starts[g + 1];
                cut.push_back(from);
                if (to - from <= crowded) continue;
                sort_key_groups(p.sorted.data() + from, starts.data(), g, g + 1);
                for (uint32_t at = from + kCutGroup; at < to; at += kCutGroup) cut.push_back(at);
            }
            cut.push_back(starts.back());
            starts.swap(cut);
        }
        const size_t groups = starts.size() - 1;
        piece_from.assign(static_cast<size_t>(pieces) + 1, count);
        piece_group.assign(static_cast<size_t>(pieces) + 1, groups);
        bool even = true;
        for (long k = 0; k < pieces; k++) {
            const auto at = std::lower_bound(starts.begin(), starts.end(), static_cast<uint32_t>(k * kPerPiece));
            piece_group[static_cast<size_t>(k)] = static_cast<size_t>(at - starts.begin());
            piece_from[static_cast<size_t>(k)] = static_cast<long>(*at);
            if (k > 0 && piece_from[static_cast<size_t>(k)] - piece_from[static_cast<size_t>(k) - 1] > 2 * kPerPiece)
                even = false;
        }
        if (count - piece_from[static_cast<size_t>(pieces) - 1] > 2 * kPerPiece) even = false;
        if (even) {
            grouped = true;
            return;
        }
        if (in_job) {
            sort_key_groups(p.sorted.data(), starts.data(), 0, groups);
        } else {
            // A large list's groups on all threads, as the sort put them in order.
            const int blocks = static_cast<int>(std::min<size_t>(groups, 4 * static_cast<size_t>(width)));
            auto sort_block = [&](int b) {
                const size_t first = groups * static_cast<size_t>(b) / static_cast<size_t>(blocks),
                             end = groups * static_cast<size_t>(b + 1) / static_cast<size_t>(blocks);
                sort_key_groups(p.sorted.data() + starts[first], starts.data(), first, end);
            };
            parallel_blocks(blocks, sort_block);
        }
        starts.clear();
    };
    if (!in_job) group_pieces();
    // A quiet head of a small knot is written by the first other thread to come into the lines'
    // job while this one sorts (nothing else touches the stream meanwhile).
    const bool head_aside = in_job && before && quiet_before && width > 1;
    flushed_head = FlushedHead{before, context, stream};
    ordered.offer_aside(head_aside ? write_and_flush_head : nullptr, &flushed_head);
    auto begin = [&]() -> bool {
        if (in_job) {
            // The makers' own work, when there are other threads to make the lines; the
            // comparisons' count that debugging shows is the whole sort's.
            ps_projection.groups_wanted = width > 1 && !params.Debug;
            const bool ordered_now = order();
            ps_projection.groups_wanted = false;
            if (!ordered_now) {
                ordered.drop_aside();
                return false;
            }
            items = ps_line_items().data();
            group_pieces();
        }
        ordered.lines_may_start();
        if (head_aside) ordered.finish_aside();
        else if (before) before(context);
        direct = begin_output_direct(stream);
        ok = direct || !is_output_stream(stream);
        return true;
    };
    auto make = [&](long k, PieceText& out) -> long {
        out.begin();
        // The piece's items, run[0] the item at from: a small knot's beads put their own groups
        // in order, a patch list left in groups its own items.
        long from = cuts[static_cast<size_t>(k)], to = cuts[static_cast<size_t>(k) + 1];
        thread_local std::vector<PsKeyItem> own;
        if (grouped) {
            from = piece_from[static_cast<size_t>(k)];
            to = piece_from[static_cast<size_t>(k) + 1];
            own.assign(items + from, items + to);
            if (to > from)
                sort_key_groups(own.data(), q.sorted_groups.data(), piece_group[static_cast<size_t>(k)],
                                piece_group[static_cast<size_t>(k) + 1]);
        } else if (own_order) {
            own.assign(items + from, items + to);
            order_piece_groups(own.data(), own.size());
        }
        const PsKeyItem* run = grouped || own_order ? own.data() : items + from;
        const long m = to - from;
        PsFragment page;
        long lines = 0;
        PsRingFace found[kAhead + 2];
        for (long i = 0; i < m; i++) {
            const PsKeyItem& item = run[i];
            if (item.tag < 0) {
                out.text(ps_marker_line(q.store[item.at]).c_str());
                continue;
            }
            lines++;
            if (beads) {
                // The beads come in key order from all over the knot: the bead and its links
                // are asked for ahead (its neighbours mostly share its cache line).
                if (i + kAhead < m) {
                    const uint32_t ahead = run[i + kAhead].at;
                    // Its neighbours' positions too: mostly the beads beside it, whose lines
                    // are not always its own.
                    const uintptr_t at = reinterpret_cast<uintptr_t>(&knot.bead_positions[ahead]);
                    __builtin_prefetch(reinterpret_cast<const void*>(at - sizeof(Vec3)));
                    __builtin_prefetch(reinterpret_cast<const void*>(at + 2 * sizeof(Vec3) - 1));
                    __builtin_prefetch(&knot.next_bead[ahead]);
                    __builtin_prefetch(&knot.prev_bead[ahead]);
                }
                put_bead_string_line(out, c, item);
                continue;
            }
            // The fragments come in key order from all over the store and the rings: asked for
            // ahead, every cache line of one (a fragment starts anywhere in a line, so most span
            // three), or a ring face (found then, for its line to read).
            if (i + kAhead < m) {
                const PsKeyItem& ahead = run[i + kAhead];
                if (ahead.tag == kPsRingFaceTag) {
                    ps_find_ring_face(ahead.at, &found[(i + kAhead) % (kAhead + 2)]);
                } else if (ahead.tag >= 0) {
                    const char* next = reinterpret_cast<const char*>(&q.store[ahead.at]);
                    __builtin_prefetch(next);
                    __builtin_prefetch(next + 64);
                    __builtin_prefetch(next + sizeof(PsFragment) - 1);
                }
            }
            if (item.tag == kPsRingFaceTag) {
                // Found ahead, unless a marker came in its place then (or it is one of the
                // first): the items' faces are all different.
                PsFragment face;
                const PsRingFace& r = found[i % (kAhead + 2)];
                if (r.set && r.face == item.at) ps_ring_face_fragment(item, r, &face);
                else ps_ring_face_fragment(item, &face);
                put_patch_line(out, c, face);
                continue;
            }
            const PsFragment& f = q.store[item.at];
            if (strings) put_string_line(out, c, on_page(c, f, true, &page));
            else put_patch_line(out, c, f);
        }
        return lines;
    };
    std::vector<iovec> pieces_out;
    auto write = [&](LinePiece* const* made, size_t n) {
        pieces_out.clear();
        for (size_t j = 0; j < n; j++)
            if (made[j]->text.size() > 0)  // a piece of a small knot's groups may hold no line
                pieces_out.push_back(iovec{const_cast<char*>(made[j]->text.data()), made[j]->text.size()});
        if (ok && direct && !pieces_out.empty())
            ok = write_output_direct(direct, pieces_out.data(), static_cast<int>(pieces_out.size()));
        for (size_t j = 0; j < n; j++) {
            const PieceText& text = made[j]->text;
            if (ok && !direct) ok = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
        }
    };
    auto shown = [&](long lines) {
        print_percentages(lines_done, lines_done + lines, every, total);
        lines_done += lines;
    };
    // Three spares a thread bound a large file's memory (one in the making, one written in a
    // batch, one made and waiting), and no more than kSparesBytes of pieces, one a thread at
    // least (the patches' megabyte pieces); a small file's pieces may all be made before the
    // writing thread comes (its own wake-up of the workers goes first), so none waits.
    const long most_spares = std::max<long>(width, static_cast<long>(kSparesBytes / (kPerPiece * line_bytes)));
    const long spares = std::max<long>(std::min<long>(3L * width, most_spares),
                                       pieces * kPerPiece * line_bytes <= kAllAtOnce ? pieces : 0);
    bool begun = true;
    // Once the head is written, what begin() has left (the stream's buffer out) is done before
    // the job: the command's thread comes into it after waking the others, a millisecond or more
    // later on a loaded machine, and the first pieces made would wait for it to be written (the
    // patches' too, their head written beside the sort).
    const bool begin_now = !in_job && !before;
    if (pieces > 0) ordered.run(pieces, width, spares, in_job, begin_now, begin, make, write, shown);
    else begun = begin();
    // A task taken aside ran inside the job, which has ended; one left (the job stopped before
    // begin) is dropped.
    ordered.offer_aside(nullptr, nullptr);
    if (ordered.stopped() || !begun) ps_projection.stopped = true;
    // A failed write fails the stream's close, which reports it.
    if (direct) end_output_direct(stream);
}

}  // namespace

int put_ps_line_pair(const PsPairFormat& format, char* out, double x, double y) {
    return static_cast<int>(put_pair_at(out, format, x, y) - out);
}

int put_ps_line_numbers(const PsPairFormat& format, char* out, const double* values, int count, bool lanes) {
    if (count < 0 || count > kMostLineNumbers || count % 2) return 0;
    return static_cast<int>(put_line_numbers(out, format, values, count, lanes) - out);
}

void write_patch_data(FILE* out, void (*before)(void*), void* context, bool (*order)()) {
    if (order) {  // patches there are, found by the caller; the head goes beside the sort
        write_data_lines(out, false, 102, before, context, order, true);
        if (!ps_projection.stopped) print_text("- ");
        return;
    }
    if (fragment_lines(ps_line_items()) == 0) {
        report_message("No patches to output.");
        return;
    }
    if (params.psmode == 5) run_pspattern("pass", 1);
    write_data_lines(out, false, 102, nullptr, nullptr, nullptr, false);
    if (!ps_projection.stopped) print_text("- ");
}

void write_string_data(FILE* out, void (*before)(void*), void* context, bool (*order)(), bool quiet_before) {
    write_data_lines(out, true, 10, before, context, order, quiet_before);
    if (!ps_projection.stopped) print_text("- ");
}

// ---- texture ----

// Reads the next line that is neither empty nor a comment into line; false at the end.
static bool next_header_line(FILE* f, char* line, int size) {
    while (std::fgets(line, size, f))
        if (line[0] != '\n' && line[0] != '#') return true;
    return false;
}

// Reads the raw PGM texture named by the options (P5, W and H at most 8192); 1 on success.
static int load_texture() {
    const std::string& name = ps_options.texture;
    FILE* f = nullptr;
    if (!open_file_on_search_path_quietly(name.c_str(), "rb", &f) || !f) {
        report_message("!Can't open texture file.");
        return 0;
    }
    char line[256];
    if (!std::fgets(line, sizeof line, f) || std::strncmp(line, "P5", 2) != 0) {
        report_formatted_string("!File `%s' not a raw PGM file.", name.c_str());
        std::fclose(f);
        return 0;
    }
    int w = 0, h = 0;
    if (!next_header_line(f, line, sizeof line) || std::sscanf(line, "%d %d", &w, &h) != 2 || w <= 0 || h <= 0 ||
        w > kMaxTextureSide || h > kMaxTextureSide || !next_header_line(f, line, sizeof line)) {
        report_formatted_string("!texture `%s' needs a width and height from 1 to 8192", name.c_str());
        std::fclose(f);
        return 0;
    }
    print_std_string(format_to_string("Reading PGM file %d rows by %d cols (%d pixels).\n", h, w, w * h));
    std::vector<unsigned char> bytes(static_cast<size_t>(w) * h);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (got != bytes.size()) {
        report_formatted_string("!texture `%s' is shorter than its size", name.c_str());
        return 0;
    }
    texture_bytes.swap(bytes);
    texture_w = w;
    texture_h = h;
    return 1;
}
