// Owns the per-psmode PostScript procedures, the data lines that call them, and the texture image
// of psmode 30 (kept until the next load). Reads the sorted store; changes nothing in it.
#include "export/ps_modes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/files.h"
#include "core/dates.h"
#include "core/output.h"
#include "core/parameters.h"
#include "export/ps_fragments.h"
#include "export/ps_options.h"
#include "export/ps_text.h"
#include "model/knot_arrays.h"
#include "model/knot_flags.h"
#include "render/colour/colour.h"

static std::vector<unsigned char> texture_bytes;
static int texture_w = 0, texture_h = 0;
constexpr int kMaxTextureSide = 8192;

int texture_width() { return texture_w; }
int texture_height() { return texture_h; }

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

// Bytes are value x 253 truncated.
std::string shaded_image_hex(int mode, double a, double b, double c, int component, double angle) {
    const int rows = params.psN, columns = params.psM;
    const PsShadePattern& pattern = ps_options.pattern;
    std::string out = "{<";
    out.reserve(static_cast<size_t>(image_bytes_per_patch(mode)) * 2 + 4);
    char hex[8];
    for (int r = 1; r <= rows; r++) {
        for (int col = 1; col <= columns; col++) {
            const double u = (2.0 * col - 1) / (2.0 * columns), v = (2.0 * r - 1) / (2.0 * rows);
            // Past the far corner the plane leaves 0..1; a byte must stay two hex digits.
            const double value = std::min(std::max(a + (b - a) * u + (c - a) * v, 0.0), 1.0);
            if (mode == 0) {
                std::snprintf(hex, sizeof hex, "%02x", static_cast<int>(value * 253));
            } else if (mode == 5) {
                const size_t cell = static_cast<size_t>(r - 1) * columns + (col - 1);
                const int p = pattern.rows == rows && pattern.columns == columns && cell < pattern.cells.size()
                                  ? pattern.cells[cell]
                                  : 0;
                std::snprintf(hex, sizeof hex, "%02x", std::min(std::max(static_cast<int>((value + 0.01 * p) * 0.5 * 253), 0), 255));
            } else {
                const double hue = mode == 10 ? params.hstart + component * params.hincr : angle;
                double red = 0, green = 0, blue = 0;
                hsv_to_rgb(&red, &green, &blue, hue, params.saturation, value);
                std::snprintf(hex, sizeof hex, "%02x%02x%02x", static_cast<int>(red * 253),
                              static_cast<int>(green * 253), static_cast<int>(blue * 253));
            }
            out += hex;
        }
    }
    out += ">}";
    out += params.pszinfo ? " " : "\n";
    return out;
}

// One psM x psN tile of the texture per patch: ring R = patch / nsegments, position A along the
// ring; the texture repeats in both directions.
static std::string texture_image_hex(int patch_index) {
    std::string out = "{<";
    const int nseg = std::max(params.nsegments, 1);
    const int ring = patch_index / nseg, around = patch_index - ring * nseg;
    char hex[4];
    for (int i = ring * params.psN; i < ring * params.psN + params.psN; i++)
        for (int k = around * params.psM; k < around * params.psM + params.psM; k++) {
            const size_t at = static_cast<size_t>(k % texture_w) + static_cast<size_t>(texture_w) * (i % texture_h);
            std::snprintf(hex, sizeof hex, "%02x", texture_bytes[at]);
            out += hex;
        }
    return out + ">}\n";
}

// ---- data lines ----

std::string ps_marker_line(const PsFragment& f) {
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

static std::string line_end(const PsFragment& f) {
    return params.pszinfo ? format_to_string(" %% Zpos %f\n", f.key) : std::string("\n");
}

static std::string pair(const PsFragment& f, int corner) { return format_ps_pair(f.points[2 * corner], f.points[2 * corner + 1]); }

static std::string patch_line(const PsFragment& f, int mode) {
    const double* s = f.shades;
    const double mean_shade = (s[0] + s[1] + s[2] + s[3]) / 4;
    const std::string corners_and_call = pair(f, 0) + pair(f, 1) + pair(f, 3) + pair(f, 2) +
                                         format_to_string("%s%d", ps_options.patch_name.c_str(), f.component);
    switch (mode) {
        case 0: case 5: case 10: case 11:
            return pair(f, 2) + shaded_image_hex(mode, s[2], s[1], s[3], f.component, f.angle) + pair(f, 0) +
                   shaded_image_hex(mode, s[0], s[1], s[3], f.component, f.angle) + pair(f, 1) + pair(f, 3) +
                   format_to_string("S%d", f.component) + line_end(f);
        case 30:
            return texture_image_hex(f.patch_index) + pair(f, 0) + pair(f, 1) + pair(f, 3) +
                   format_to_string("S%d", f.component) + line_end(f);
        case 4: return format_to_string("%.2f ", mean_shade) + corners_and_call + line_end(f);
        case 100: {
            // Twice the area of the triangle of corners 1, 2, 3: |(c1 - c2) x (c3 - c2)| on the page.
            const double ux = f.points[2] - f.points[4], uy = f.points[3] - f.points[5];
            const double vx = f.points[6] - f.points[4], vy = f.points[7] - f.points[5];
            return format_to_string("%f ", std::fabs(ux * vy - uy * vx)) + format_to_string("%.2f ", mean_shade) +
                   corners_and_call + line_end(f);
        }
        default: return corners_and_call + line_end(f);
    }
}

void write_patch_data(FILE* out) {
    const PsProjection& q = ps_projection;
    int patches = 0;
    for (size_t i = 0; i < q.count; i++)
        if (q.store[i].component >= 0) patches++;
    if (patches == 0) {
        report_message("No patches to output.");
        return;
    }
    const int mode = params.psmode;
    if (mode == 5) run_pspattern("pass", 1);
    int done = 0;
    for (size_t i = 0; i < q.count; i++) {
        const PsFragment& f = q.store[i];
        if (f.component < 0) {
            std::fputs(ps_marker_line(f).c_str(), out);
            continue;
        }
        std::fputs(patch_line(f, mode).c_str(), out);
        if (done++ % 102 == 0) print_percentage(done, patches);
    }
    print_text("- ");
}

// From the middle of the edge before the bead, past the bead, to the middle of the next edge:
// controls C = (1 - bezcpp) M + bezcpp (bead); the ends pushed out by psfudge so that neighbouring
// curves overlap.
void write_string_data(FILE* out) {
    const PsProjection& q = ps_projection;
    const double b = params.bezcpp, fudge = params.psfudge;
    int strings = 0;
    for (size_t i = 0; i < q.count; i++)
        if (q.store[i].component >= 0) strings++;
    int done = 0;
    for (size_t n = 0; n < q.count; n++) {
        const PsFragment& f = q.store[n];
        if (f.component < 0) {
            std::fputs(ps_marker_line(f).c_str(), out);
            continue;
        }
        const double *p = f.points, *i = f.points + 2, *j = f.points + 4;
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
        std::string line = format_ps_pair(m1[0], m1[1]) + format_ps_pair(c1[0], c1[1]) + format_ps_pair(c2[0], c2[1]);
        if (q.string_kind == 1) line += format_ps_pair(m2[0], m2[1]);
        line += format_to_string("P%d", f.component) + line_end(f);
        std::fputs(line.c_str(), out);
        if (done++ % 10 == 0) print_percentage(done, strings);
    }
    print_text("- ");
}

// ---- texture ----

// Reads the next line that is neither empty nor a comment into line; false at the end.
static bool next_header_line(FILE* f, char* line, int size) {
    while (std::fgets(line, size, f))
        if (line[0] != '\n' && line[0] != '#') return true;
    return false;
}

int load_texture() {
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
