// The stlout and jvxout exporters. Both mesh the smooth tubes the screen shows straight from the
// tube geometry (export/stl_mesh_writer, export/wavefront_tubes), and take them from the drawn view
// where only the drawing makes them (panics allowed, progressive drawing); jvxout's cylinders and
// beads are its own. Owns the STL settings (flavour, ordering, scale, margin), which the reset puts
// back.
#include "export/stl_jvx_export.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/argument_bounds.h"
#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "export/export_services.h"
#include "export/mesh_settings.h"
#include "export/mesh_text.h"
#include "export/stl_mesh_writer.h"
#include "export/wavefront_export.h"
#include "export/wavefront_tubes.h"
#include "io/byte_order.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "model/segment_iterators.h"
#include "mesh/tube_frames.h"
#include "render/colour/hue_colours.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/display_settings.h"
#include "render/scene/draw_knot.h"
#include "render/scene/face_hooks.h"
#include "render/scene/frame.h"
#include "render/scene/knot_geometry.h"
#include "render/tubes/smooth_tubes.h"

static void stl_reset_defaults();

int stl_band_writing = 1;

namespace {

enum { kAscii = kStlAscii, kBinary = kStlBinary, kColour = kStlColour };
enum { kClockwise = kStlClockwise, kCounterClockwise = kStlCounterClockwise };

struct StlSettings {
    int flavour = kAscii;
    int ordering = kCounterClockwise;
    double scale = 1.0;
    double margin = 0.5;
    int show_bounds = 0;  // the panel's "Show StL" box: the view draws the space bounds
} stl;

// The run's facets: settings, count and extent. expected is the count the header promises.
StlFacets run;
int expected = 0;

// The generator lines of one cylinder for JVX: pairs (bead i's end, bead j's end).
std::vector<Vec3> generators;

// The facets of a drawn run go through one large buffer. Null outside stlout's drawing.
MeshText* stl_text = nullptr;

// The 80-byte header: the program, its address and the time, then newlines, byte 79 a form feed;
// no byte 0 or 13 (some readers stop at them).
void write_stl_header(FILE* f) {
    char when[64];
    format_utc_time(when);
    std::string text = std::string("Created by Quixoran (") + kProductWebAddress + ") " + when + "\n";
    unsigned char header[80];
    std::memset(header, '\n', sizeof header);
    std::memcpy(header, text.data(), text.size() < 80 ? text.size() : 80);
    header[79] = 12;
    for (unsigned char& b : header)
        if (b == 0 || b == 13) b = 10;
    std::fwrite(header, 1, sizeof header, f);
    int32_t count = expected;
    write_le_i32(&count, f);
}

// The header's count when it promised another (tubes with their own nseg or ncur, rings lost to
// coincident beads): a binary reader takes exactly that many facets, so it must be the written one.
// A failed write fails the stream, whose close then reports it.
void correct_stl_facet_count(FILE* f, long long written) {
    int32_t count = written > INT32_MAX ? INT32_MAX : static_cast<int32_t>(written);
    if (std::fflush(f) != 0 || std::fseek(f, 80, SEEK_SET) != 0) return;
    write_le_i32(&count, f);
    if (std::fflush(f) == 0) std::fseek(f, 0, SEEK_END);
}

const char* const kFlavourNames[] = {"ascii", "binary", "colour", "color"};

int stl_settings_command(char argv[][kWordSize]) {
    if (match_abbrev(argv[1], "ordering")) {
        if (match_abbrev_nocase(argv[2], "cw")) stl.ordering = kClockwise;
        else if (match_abbrev_nocase(argv[2], "ccw")) stl.ordering = kCounterClockwise;
        else {
            report_message("!Unknown option, choose from CW or CCW.");
            return 1;
        }
        print_text("Vertex ordering set to ");
        if (stl.ordering == kCounterClockwise) print_text("C");
        print_text("CW as seen from outside.\n");
        return 1;
    }
    int which = -1;
    for (int k = 0; k < 4 && which < 0; k++)
        if (match_abbrev_nocase(argv[2], kFlavourNames[k])) which = k;
    if (which < 0) {
        report_message("!unknown option, choose from ascii, binary, or colour");
        return 1;
    }
    stl.flavour = which == 0 ? kAscii : which == 1 ? kBinary : kColour;
    print_text("StL flavour set to ");
    print_text(which == 0 ? "ASCII.\n" : which == 1 ? "binary.\n" : "colour.\n");
    return 1;
}

// Whether the run's corners and normals are numbers the file can hold (a huge scale or margin puts
// them beyond): every corner within the range of the flavour's numbers, and the extent small enough
// that a facet's normal, which squares its edges twice, stays finite.
bool stl_numbers_in_range(const StlFacets& r) {
    const double most = r.flavour == kAscii ? DBL_MAX : FLT_MAX;
    const double lo[3] = {r.lo.x, r.lo.y, r.lo.z}, hi[3] = {r.hi.x, r.hi.y, r.hi.z};
    double span = 0;
    for (int k = 0; k < 3; k++) {
        if (!(std::fabs(lo[k]) <= most && std::fabs(hi[k]) <= most)) return false;
        span = std::fmax(span, hi[k] - lo[k]);
    }
    return std::isfinite(12 * (span * span) * (span * span));
}

int stlout_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    if (argc == 2 && (match_abbrev(argv[1], "ordering") || match_abbrev(argv[1], "flavour") ||
                      match_abbrev(argv[1], "flavor")))
        return stl_settings_command(argv);
    if (knot.component_count == 0) {
        report_message("!nothing to output");
        return 1;
    }
    if (knot_drawing_mode != 1) {
        report_message("!only works for smooth tubes drawing mode");
        return 1;
    }
    for (int c = 0; c < knot.component_count; c++)
        if (!knot.component_table[c].closed) {
            report_message("!open ended components not supported yet");
            return 1;
        }
    if (argc >= 2 && !(doubles[1] > 0)) {
        report_message("!Scale must be positive.");
        return 1;
    }
    if (refuse_out_of_range_tube()) return 1;
    char name[kWordSize + 8];
    std::snprintf(name, sizeof name, "%s", argc >= 1 ? argv[1] : "knot");
    add_suffix_if_missing(".stl", name);
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, stl.flavour == kAscii ? "w" : "wb", &f) || !f) return 1;
    const StlSettings before = stl;
    if (argc >= 2) stl.scale = doubles[1];
    if (argc == 3) stl.margin = doubles[2];
    Vec3 hi, lo;
    bounding_box(&hi, &lo);
    double pad = params.cyl_rad + stl.margin;
    run = StlFacets();
    run.flavour = stl.flavour;
    run.ordering = stl.ordering;
    run.scale = stl.scale;
    run.origin = Vec3{lo.x - pad, lo.y - pad, lo.z - pad};
    print_format("Vertex_StL = %f * [Vertex_QX - (%f, %f, %f)], using margin of %f QX units.\n", stl.scale,
                 run.origin.x, run.origin.y, run.origin.z, stl.margin);
    // The frames the twist fix makes serve the writer too: the tube is not framed twice.
    KeptTubeFramesScope frames_for_the_writer;
    fix_twist_for_export(1);
    long long most = 2LL * params.nsegments * params.ncurve * knot.bead_count;
    expected = most > INT32_MAX ? INT32_MAX : static_cast<int>(most);
    if (stl.flavour == kAscii) std::fprintf(f, "solid %s\n", name);
    else write_stl_header(f);
    bool stopped = false;
    {
        MeshText text(f);
        // The point-by-point emitter of PanicAllow and progressive drawing exist only in the
        // drawing: those tubes are taken from the drawn view, face by face.
        if (stl_band_writing && smooth_tubes_mesh_directly()) {
            text.stop_on_interrupt("stlout");
            write_stl_tubes(text, run);
            text.flush();
            stopped = text.stopped();
        } else {
            stash_draw_method(0);
            set_draw_method("StL");
            stl_text = &text;
            ps_file = f;
            draw_view_window();
            ps_file = nullptr;
            stl_text = nullptr;
            stash_draw_method(1);
        }
    }
    if (stopped) {  // interrupted: the file that was there stays as it was
        discard_output(f);
        return 1;
    }
    if (!stl_numbers_in_range(run)) {
        discard_output(f);
        stl = before;
        report_message("!scale and margin put the StL numbers out of range: nothing written");
        return 1;
    }
    if (stl.flavour == kAscii) std::fputs("endsolid\n", f);
    if (run.written != expected) {
        report_format("!Warning: error in number of facets (expected %d, output %lld).", expected, run.written);
        if (stl.flavour != kAscii) correct_stl_facet_count(f, run.written);
    }
    if (std::fclose(f) != 0) return 1;  // the output routine says why not
    print_format("Model extent: %f < x < %f, %f < y < %f, %f < z < %f.\nVertices ordered ", run.lo.x, run.hi.x,
                 run.lo.y, run.hi.y, run.lo.z, run.hi.z);
    if (stl.ordering == kCounterClockwise) print_text("C");
    print_text("CW as seen from outside. ");
    print_text(stl.flavour == kAscii ? "ASCII" : stl.flavour == kBinary ? "Binary" : "Colour");
    print_format(" StL data (%lld facets) written to file `%s'.\n", run.written, name);
    if (run.lo.x <= 0 || run.lo.y <= 0 || run.lo.z <= 0)
        print_text("Non-positive vertex coordinates, you should increase the value of the margin.\n");
    return 1;
}

// ---- JVX ----

const double kIcosahedron[12][3] = {
    {-0.975677, 0.177816, 0.128204},  {-0.623196, -0.436643, -0.648822}, {-0.550563, -0.758025, 0.349683},
    {-0.437594, 0.598061, -0.671442}, {-0.320072, 0.078054, 0.944172},   {-0.250253, 0.916162, 0.313083},
    {0.250254, -0.916162, -0.313082}, {0.320073, -0.078055, -0.944172},  {0.437594, -0.598061, 0.671442},
    {0.550564, 0.758025, -0.349683},  {0.623196, 0.436643, 0.648822},    {0.975677, -0.177816, -0.128204}};
const int kIcosahedronFaces[20][3] = {{9, 10, 11}, {10, 4, 8}, {9, 11, 7}, {11, 8, 6}, {9, 7, 3},
                                      {7, 6, 1},   {9, 3, 5},  {3, 1, 0},  {9, 5, 10}, {5, 0, 4},
                                      {8, 11, 10}, {2, 8, 4},  {6, 7, 11}, {2, 6, 8},  {1, 3, 7},
                                      {2, 1, 6},   {0, 5, 3},  {2, 0, 1},  {4, 10, 5}, {2, 4, 0}};

constexpr const char kPointTrailer[] =
    "          <thickness>2.0</thickness>\n          <color type=\"rgb\">255 0 0</color>\n"
    "          <colorTag type=\"rgb\">255 0 255</colorTag>\n        </points>\n      </pointSet>\n";

void point_trailer(FILE* f) { std::fputs(kPointTrailer, f); }

long channel(double v) { return std::lround(255 * v); }

void write_jvx_colour_block(FILE* f, double r, double g, double b, const Vec3& c1, const Vec3& c2) {
    std::fprintf(f, "          <color type=\"rgb\">%ld %ld %ld</color>\n", channel(r), channel(g), channel(b));
    long e = std::lround(255 * (1 - std::fmax(r, std::fmax(g, b))));
    std::fputs("          <colorTag type=\"rgb\">255 0 255</colorTag>\n        </faces>\n        <edges>\n"
               "          <thickness>1.0</thickness>\n",
               f);
    std::fprintf(f, "          <color type=\"rgb\">%ld %ld %ld</color>\n", e, e, e);
    std::fputs("          <colorTag type=\"rgb\">255 0 0</colorTag>\n        </edges>\n      </faceSet>\n"
               "      <bndbox visible=\"hide\">\n",
               f);
    std::fprintf(f, "        <p>%f %f %f</p>\n        <p>%f %f %f</p>\n", c1.x, c1.y, c1.z, c2.x, c2.y, c2.z);
    std::fputs("      </bndbox>\n      <center visible=\"hide\">\n        <p>0.0 0.0 0.0</p>\n      </center>\n", f);
}

// The point and face lines of component c's tube taken from the drawn view: the point pass, then
// the face lines, written from the count when the point pass met the counted faces.
void jvx_drawn_tube_lines(FILE* f, int c, const char* faces_head) {
    const WavefrontLines& w = wavefront_lines;
    first_tube_component = last_tube_component = c;
    set_draw_method("wavefront-1");
    bool written = false;
    {
        WavefrontBuffer lines(f);
        WavefrontPointPass pass;
        draw_view_window();
        written = pass.write_with_faces(std::string(kPointTrailer) + faces_head);
    }
    if (!written) {
        std::fputs(kPointTrailer, f);
        std::fputs(faces_head, f);
        set_draw_method("wavefront-2");
        // A face line depends on its number alone, so when the point pass met exactly the
        // counted polygons the faces are written without meshing the tube a third time.
        WavefrontBuffer lines(f);
        if (params.npoly == w.polygons) write_wavefront_faces(w.polygons);
        else draw_view_window();
    }
}

// A tube component was interrupted while written: the file is thrown away.
bool jvx_stopped = false;

void jvx_tube_component(FILE* f, int c, const Vec3& hi, const Vec3& lo) {
    const bool direct = smooth_tubes_mesh_directly() && wavefront_direct_meshing;
    if (direct) {
        colour_tubes_as_drawn(1);
        prepare_wavefront_tube(c);
    } else {
        prepare_wavefront_component(c);
    }
    const WavefrontLines& w = wavefront_lines;
    int points = w.polygons + (w.open ? w.nseg : 0);
    std::fprintf(f, "    <geometry name=\"Component #%d\">\n      <pointSet point=\"hide\" dim=\"3\">\n", c);
    std::fprintf(f, "        <points num=\"%d\">\n          <p>0.0 0.0 0.0</p>\n", points + 1);
    params.npoly = 0;
    char faces_head[96];
    std::snprintf(faces_head, sizeof faces_head, "      <faceSet edge=\"show\" face=\"show\">\n        <faces num=\"%d\">\n",
                  w.polygons);
    if (direct) {
        // One buffer for the points, the text between and the faces: the faces' indices follow
        // from the counted faces alone.
        MeshText text(f);
        text.stop_on_interrupt("jvxout");
        if (!write_wavefront_kept_tube(text, c, std::string(kPointTrailer) + faces_head, w.polygons)) {
            write_wavefront_tube_points(text, c);
            text.text(kPointTrailer);
            text.text(faces_head);
            write_wavefront_face_lines(text, w.polygons);
        }
        text.flush();
        if (text.stopped()) jvx_stopped = true;
    } else {
        jvx_drawn_tube_lines(f, c, faces_head);
    }
    const ComponentRecord& r = knot.component_table[c];
    write_jvx_colour_block(f, r.red, r.green, r.blue, hi, lo);
    std::fputs("    </geometry>\n", f);
}

// Writes the cylinders to f, or, when counting, writes nothing and returns at least the bytes
// they would take: a long knot of long edges makes gigabytes of rings.
double jvx_cylinders(FILE* f, bool counting) {
    double bytes = 0;
    unsigned mode = static_cast<unsigned>(knot_drawing_mode);
    set_draw_method("jvx-generators");
    ps_file = f;
    for_each_segment([&](int i, int comp) {
        // Past the output cap the stream has failed: the rest would be formatted for nothing.
        if (std::ferror(f)) return;
        int j = knot.next_bead[i];
        const Vec3* p = knot.bead_positions;
        double len = std::sqrt(distance_squared(&p[i], &p[j]));
        // A ring of points every 0.9 along the straight cylinder, at most 256 rings: more add
        // nothing to its shape, and an edge thousands long would fill the disk with them.
        constexpr double kMaxSteps = 256;
        long steps = std::lround(std::fmin(len / 0.9, kMaxSteps));
        if (!(steps >= 1)) steps = 1;
        generators.clear();
        drawing_component = comp;
        if (mode & 2) draw_cylinder_segment(params.cradius, &p[j], &p[i]);
        else draw_bevelled_cylinder(&p[knot.next_bead[j]], &p[j], &p[i], &p[knot.prev_bead[i]], params.cradius);
        int g_count = static_cast<int>(generators.size() / 2);
        if (g_count == 0) return;
        long P = static_cast<long>(g_count) * (steps + 1);
        if (counting) {
            // Lines of about the size of the cylinder's first point and middle face.
            const Vec3& A = generators[0];
            long m = P / 2;
            bytes += static_cast<double>(P) * std::snprintf(nullptr, 0, "          <p>%.3f %.3f %.3f</p>\n", A.x, A.y, A.z) +
                     static_cast<double>(g_count * steps) *
                         std::snprintf(nullptr, 0, "          <f>%ld %ld %ld %ld</f>\n", m, m, m, m);
            return;
        }
        std::fprintf(f, "    <geometry name=\"Cylinder #%d\">\n      <pointSet point=\"hide\" dim=\"3\">\n", i);
        std::fprintf(f, "        <points num=\"%ld\">\n", P);
        for (int g = 0; g < g_count; g++) {
            const Vec3 &A = generators[2 * g], &B = generators[2 * g + 1];
            for (long s = 0; s <= steps; s++) {
                double t = static_cast<double>(s) / steps;
                std::fprintf(f, "          <p>%.3f %.3f %.3f</p>\n", (1 - t) * A.x + t * B.x, (1 - t) * A.y + t * B.y,
                             (1 - t) * A.z + t * B.z);
            }
        }
        point_trailer(f);
        std::fprintf(f, "      <faceSet edge=\"show\" face=\"show\">\n        <faces num=\"%ld\">\n", g_count * steps);
        for (int g = 0; g < g_count; g++)
            for (long s = 0; s < steps; s++) {
                // Counter-clockwise seen from outside the cylinder: the normals point outwards.
                long a = g * (steps + 1) + s;
                std::fprintf(f, "          <f>%ld %ld %ld %ld</f>\n", a, (a + steps + 1) % P, (a + steps + 2) % P, a + 1);
            }
        const ComponentRecord& r = knot.component_table[comp];
        Vec3 mn{std::fmin(p[i].x, p[j].x), std::fmin(p[i].y, p[j].y), std::fmin(p[i].z, p[j].z)};
        Vec3 mx{std::fmax(p[i].x, p[j].x), std::fmax(p[i].y, p[j].y), std::fmax(p[i].z, p[j].z)};
        write_jvx_colour_block(f, r.red, r.green, r.blue, mn, mx);
        std::fputs("    </geometry>\n", f);
    });
    return bytes;
}

void jvx_beads(FILE* f, const Vec3& hi, const Vec3& lo) {
    for (int k = 0; k < knot.bead_count; k++) {
        const Vec3& b = knot.bead_positions[k];
        std::fprintf(f, "    <geometry name=\"Bead #%d\">\n      <pointSet point=\"hide\" dim=\"3\">\n", k);
        std::fputs("        <points num=\"12\">\n", f);
        for (const auto& v : kIcosahedron)
            std::fprintf(f, "          <p>%f %f %f</p>\n", b.x + params.bradius * v[0], b.y + params.bradius * v[1],
                         b.z + params.bradius * v[2]);
        point_trailer(f);
        std::fputs("      <faceSet edge=\"show\" face=\"show\">\n        <faces num=\"20\">\n", f);
        for (const auto& t : kIcosahedronFaces) std::fprintf(f, "          <f>%d %d %d</f>\n", t[0], t[1], t[2]);
        write_jvx_colour_block(f, 1, 1, 0, hi, lo);
        std::fputs("    </geometry>\n", f);
    }
}

int jvxout_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (knot.component_count == 0) {
        report_message("!Nothing to output!");
        return 1;
    }
    if ((knot_drawing_mode & 1) && refuse_out_of_range_tube()) return 1;
    char name[kWordSize + 8];
    std::snprintf(name, sizeof name, "%s", argc >= 1 ? argv[1] : "knot");
    add_suffix_if_missing(".jvx", name);
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "w", &f) || !f) return 1;
    KeptTubeFramesScope frames_for_the_writer;
    fix_twist_for_export(1);
    stash_draw_method(0);
    WavefrontLines saved_lines = wavefront_lines;
    WavefrontLines& w = wavefront_lines;
    w.point_prefix = "<p>";
    w.point_suffix = "</p>";
    w.face_prefix = "<f>";
    w.face_suffix = "</f>";
    w.normals = 0;
    Vec3 hi, lo;
    bounding_box(&hi, &lo);
    int saved_silent = params.silent;
    params.silent = 1;
    char when[64], title[4 * kWordSize + 16];
    format_utc_time(when);
    append_xml_escaped(title, sizeof title, name);
    std::fprintf(f, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"no\"?>\n"
                    "<!DOCTYPE jvx-model SYSTEM \"%s\">\n<jvx-model>\n", kJvxDtdLocation);
    std::fprintf(f, "  <meta generator=\"Quixoran %.4f (build %d%s)\"/>\n", static_cast<double>(version_number),
                 build_number, build_suffix.c_str());
    std::fprintf(f, "  <meta date=\"%s\"/>\n  <version type=\"dump\">0.10</version>\n", when);
    std::fprintf(f, "  <title>%s</title>\n  <geometries>\n", title);
    ps_file = f;
    jvx_stopped = false;
    unsigned mode = static_cast<unsigned>(knot_drawing_mode);
    if (mode & 1) {
        int saved_mode = knot_drawing_mode;
        knot_drawing_mode = 1;
        for (int c = 0; c < knot.component_count && !jvx_stopped; c++) jvx_tube_component(f, c, hi, lo);
        knot_drawing_mode = saved_mode;
        first_tube_component = 0;
        last_tube_component = 1000000000;
    }
    bool fits = !jvx_stopped;
    if (fits && (mode & (2 | 4))) {
        const double bytes = jvx_cylinders(f, true);
        params.silent = saved_silent;  // the refusal is the user's to see
        fits = output_size_allowed(bytes, kOutputCapBytes, name);
        params.silent = 1;
    }
    if (fits && (mode & (2 | 4))) jvx_cylinders(f, false);
    if (fits && (mode & 16)) jvx_beads(f, hi, lo);
    ps_file = nullptr;
    params.silent = saved_silent;
    stash_draw_method(1);
    wavefront_lines = saved_lines;
    wavefront_lines.polygons = 0;
    if (!fits) {
        // The interrupt's message came while the writing was silent: it is said now.
        if (jvx_stopped) report_message("!jvxout interrupted");
        discard_output(f);
        return 1;
    }
    std::fputs("  </geometries>\n</jvx-model>\n", f);
    if (std::fclose(f) != 0) return 1;
    print_formatted_string("Data written to file `%s'.\n", name);
    return 1;
}

uint64_t stl_reset_hook(uint64_t value) {
    stl_reset_defaults();
    return value;
}

}  // namespace

void stl_polygon_hook() {
    if (!ps_file || !stl_text) return;
    Vec3 c[4];
    for (int k = 0; k < 4; k++) {
        const Vec3& p = face_vertices[k];
        c[k] = Vec3{run.scale * (p.x - run.origin.x), run.scale * (p.y - run.origin.y), run.scale * (p.z - run.origin.z)};
    }
    // The renderer's corners run clockwise as seen from outside; taken backwards, the triangles
    // are counter-clockwise, which the ordering setting then keeps or turns.
    const uint16_t attribute = run.flavour == kColour ? stl_colour_attribute(drawing_component) : 0;
    write_stl_facet(*stl_text, run, c[0], c[3], c[2], attribute);
    write_stl_facet(*stl_text, run, c[2], c[1], c[0], attribute);
    // The two facets' corners are the quad's four: the extent takes each once.
    for (const Vec3& p : c) {
        if (p.x < run.lo.x) run.lo.x = p.x;
        if (p.y < run.lo.y) run.lo.y = p.y;
        if (p.z < run.lo.z) run.lo.z = p.z;
        if (p.x > run.hi.x) run.hi.x = p.x;
        if (p.y > run.hi.y) run.hi.y = p.y;
        if (p.z > run.hi.z) run.hi.z = p.z;
    }
}

void jvx_capture_generator() {
    generators.push_back(face_vertices[3]);
    generators.push_back(face_vertices[0]);
}

// The STL settings back to their defaults (a reset hook).
static void stl_reset_defaults() { stl = StlSettings(); }

bool smooth_tubes_mesh_directly() { return !params.PanicAllow && !head_enabled; }

void colour_tubes_as_drawn(unsigned mode) {
    // The drawing of smooth tubes gives the components their hue colours first.
    if (params.scmode == 2 && (params.ccmode == 2 || !(mode & (0x2 | 0x8)))) set_component_hue_colours(1);
}

void append_xml_escaped(char* out, int room, const char* text) {
    int k = 0;
    for (const char* s = text; *s && k < room - 7; s++) {
        const char* e = *s == '&' ? "&amp;" : *s == '<' ? "&lt;" : *s == '>' ? "&gt;" : *s == '"' ? "&quot;" : nullptr;
        if (e) {
            std::strcpy(out + k, e);
            k += static_cast<int>(std::strlen(e));
        } else {
            out[k++] = *s;
        }
    }
    out[k] = 0;
}

void register_stl_jvx_commands() {
    register_command("stlout", stlout_command);
    register_command("jvxout", jvxout_command);
    register_reset_hook(stl_reset_hook, "stlout");
}

StlPanelBindings stl_panel_bindings() { return {&stl.ordering, &stl.flavour, &stl.margin, &stl.scale, &stl.show_bounds}; }
