// Owns the exports of the spun surface (SDL patch, DXF mesh and faces, PostScript patches) and the
// SDL frame sequence: the scene split around its named patch, each frame's patch spliced in and an
// outside renderer started from an argument vector with a time bound. Scene parts and spliced
// scenes are removed on every way out of asmovie.
#include "export/spun_surface_export.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/bounded_run.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "core/vec.h"
#include "export/export_services.h"
#include "export/nurbs_export.h"
#include "export/dxf_output.h"
#include "export/ps_fragments.h"
#include "fourd/spin_surface.h"
#include "fourd/view_4d.h"
#include "model/knot_arrays.h"
#include "render/scene/draw_knot.h"
#include "render/scene/frame.h"
#include "render/tubes/smooth_tubes.h"
#include "ui/panel/panel_objects.h"

// Turns the records of the spun surface into a control net for an SDL patch, a DXF mesh, single
// DXF faces or shaded PostScript patches. The writers copy projected points from
// spin_surface.records into a net or the shared face_vertices and leave the formatting to the
// export helpers. The movie command builds on the SDL writer: it splits the scene once, then for
// each frame spins the knot, writes a patch, splices it between the two scene parts and runs the
// renderer. spun_movie keeps names, renderer choice and time bound between commands; the frame
// number and increment live in params.
static SpunMovieSettings spun_movie;

namespace {

// Both DXF commands print this first, even with debugging on; params.Debug then decides whether
// they go on.
constexpr const char* kNotSupported = "!command no longer supported, turn debugging on to use this command";

Vec3 as_vec(const double p[3]) { return Vec3{p[0], p[1], p[2]}; }

// The SDL and mesh writers spin the knot first when no surface is ready for the current beads.
int ensure_spun_surface() {
    // A changed bead count means the records belong to another knot, so they are rebuilt even
    // though the ready flag is set.
    if (!spin_state.spun_ready || knot.bead_count != spin_records_bead_count()) return spin_knot();
    return 1;
}

// Whole lines of any length (the scene's lines are copied as they are).
bool read_whole_line(FILE* f, std::string* line) {
    line->clear();
    // fgets takes at most 203 characters a turn, so a line of 500 is joined from three pieces;
    // only a newline or the end of the file finishes it.
    char piece[204];
    while (std::fgets(piece, sizeof piece, f)) {
        *line += piece;
        if (!line->empty() && line->back() == '\n') return true;
    }
    // A last line without a newline still counts as a line; the call after it finds nothing and
    // returns false.
    return !line->empty();
}

bool copy_stream(FILE* from, FILE* to) {
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, from)) > 0)
        if (std::fwrite(buffer, 1, n, to) != n) return false;
    // fread returns 0 both at the end of the file and on a read error, and only ferror tells them
    // apart.
    return !std::ferror(from);
}

// A copy done by the program: no shell sees either name.
bool copy_file(const std::string& from, FILE* out) {
    // Only the input is opened and closed here; the output stays open and remains the caller's to
    // close or discard, also after a failure.
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) {
        report_formatted_string("!can't open file `%s'", from.c_str());
        return false;
    }
    bool ok = copy_stream(in, out);
    std::fclose(in);
    return ok;
}

// With the scene name "spun" this gives "sdl/spun" for the user's scene and "sdl/spun.temp" for
// the spliced one, while the two parts below lie outside the sdl folder as "spun.temp.beg" and
// "spun.temp.end".
std::string scene_file(const char* suffix) { return "sdl/" + spun_movie.scene + suffix; }
std::string beginning_part() { return spun_movie.scene + ".temp.beg"; }
std::string end_part() { return spun_movie.scene + ".temp.end"; }

// The names are built from spun_movie.scene at the moment of the call, so the scene name must not
// change between the split and this cleanup. A file that was never made is no problem: unlink just
// fails and the result is ignored.
void remove_scene_files() {
    unlink(beginning_part().c_str());
    unlink(end_part().c_str());
    unlink(scene_file(".temp").c_str());
}

bool is_patch_line(const std::string& line, const std::string& patch) {
    const std::string head = "patch " + patch;
    if (line.compare(0, head.size(), head) != 0) return false;
    // The character after the name must end it, or a longer name would match too: for patch "Spun"
    // the line "patch SpunKnot(" has 'K' at index 10 and is refused.
    char after = line.size() > head.size() ? line[head.size()] : '\0';
    return after == '\0' || after == ' ' || after == '\t' || after == '(' || after == '\n' || after == '\r';
}

}  // namespace

// The net: u along the arc (c + 1 points: the start bead and the end of each arc edge), v around
// the turn (m = 4dss spin steps); entry u + (c + 1) v. Record j m + v holds arc edge j at spin step v.
static int write_spun_surface_sdl(const char* name, const char* patch, const char* shader, int mode) {
    if (!ensure_spun_surface()) return 0;
    std::string file = "spun-knot.sdl";
    std::string patch_name = "SpunKnot", shader_name = "SpunKnotShader";
    // mode is the number of arguments given, so each name not typed keeps its default; "spsdl a"
    // writes a.sdl with the patch SpunKnot and the shader SpunKnotShader.
    if (mode >= 1) file = std::string(name ? name : "") + ".sdl";
    if (mode >= 2) patch_name = patch ? patch : "";
    if (mode >= 3) shader_name = shader ? shader : "";
    FILE* f = nullptr;
    if (!open_file_on_search_path(file.c_str(), "w", &f) || !f) return 0;
    // c is the number of arc edges: 120 records with m = 40 give c = 3. An m of 0 gives c = 0
    // without dividing, which is then refused as nothing to output.
    const int m = params.p4dss, c = m > 0 ? spin_surface.count / m : 0;
    Vec3* net = nullptr;
    if (c < 1 || !alloc_control_vertices(c + 1, m, &net, f)) {
        if (c < 1) report_message("!nothing to output");
        discard_output(f);
        ps_file = nullptr;
        return 0;
    }
    const SpinSegment4ds* r = spin_surface.records;
    // The start bead of edge 0 fills column 0, and the end of edge j fills column j + 1. With m =
    // 4 and c = 3 a row holds 4 points, and record 9 (j = 2, v = 1) lands at net[3 + 4 * 1] =
    // net[7].
    for (int v = 0; v < m; v++) {
        net[(c + 1) * v] = as_vec(r[v].projected[0]);
        for (int j = 0; j < c; j++) net[j + 1 + (c + 1) * v] = as_vec(r[j * m + v].projected[1]);
    }
    write_sdl_patch_header(patch_name.c_str(), shader_name.c_str());
    write_sdl_patch_cvs(patch_name.c_str());
    // The shared output pointer is cleared before the stream is closed, so no later writer finds a
    // closed file in it.
    ps_file = nullptr;
    if (std::fclose(f) != 0) return 0;
    print_formatted_string("Data written to file `%s'.\n", file.c_str());
    return 1;
}

static void write_spun_surface_dxf(const char* name, int nooption, int count) {
    report_message(kNotSupported);
    if (!params.Debug) return;
    if (!ensure_spun_surface()) return;
    std::string file = count >= 1 && name && name[0] ? std::string(name) + ".dxf" : "spun-knot.dxf";
    FILE* f = nullptr;
    if (!open_file_on_search_path(file.c_str(), "w", &f) || !f) return;
    if (!copy_file(resource_dir + "/SphereHeader.dxf", f)) {
        discard_output(f);
        return;
    }
    // Here the net runs around the turn first and along the arc second, the reverse of the SDL
    // net. That is the order of the records themselves, so they are copied straight through by
    // index.
    const int m = params.p4dss, c = m > 0 ? spin_surface.count / m : 0;
    const SpinSegment4ds* r = spin_surface.records;
    Vec3* net = nullptr;
    if (nooption) {
        print_text("Not using option.\n");
        if (c < 1 || !alloc_control_vertices(m, c, &net, f)) {
            discard_output(f);
            ps_file = nullptr;
            return;
        }
        for (int i = 0; i < m * c; i++) net[i] = as_vec(r[i].projected[1]);
    } else {
        print_text("Using option.\n");
        if (c < 1 || !alloc_control_vertices(m, c + 1, &net, f)) {
            discard_output(f);
            ps_file = nullptr;
            return;
        }
        for (int i = 0; i < m; i++) net[i] = as_vec(r[0].projected[0]);
        // The first m entries are taken by the extra starting row, so record i moves up to net[m +
        // i].
        for (int i = 0; i < m * c; i++) net[m + i] = as_vec(r[i].projected[1]);
    }
    write_dxf_polymesh();
    ps_file = nullptr;
    if (std::fclose(f) != 0) return;
    print_formatted_string("Data written to file `%s'.\n", file.c_str());
}

static void write_spun_faces_dxf(const char* name, int count) {
    report_message(kNotSupported);
    if (!params.Debug) return;
    // Unlike the mesh writers this one never spins the knot itself; it writes the records as they
    // stand and refuses when there are none.
    if (spin_surface.count < 1 || !spin_surface.records) {
        report_message("!nothing to output");
        return;
    }
    char file[kWordSize + 8];
    std::snprintf(file, sizeof file, "%s", count >= 1 && name && name[0] ? name : "spface.dxf");
    add_suffix_if_missing(".dxf", file);
    FILE* f = nullptr;
    if (!open_file_on_search_path(file, "w", &f) || !f) return;
    print_format("number of faces is %d\n", spin_surface.count);
    char date[kDateTextSize];
    format_utc_time(date);
    // The text ends on a group code 0 whose value is still to come; with no active face, the
    // ENDSEC written after the loop supplies it.
    std::fprintf(f, "0\nSECTION\n2\nENTITIES\n999\nOriginal 4D surface from Quixoran. Creation date: %s\n0\n", date);
    // write_dxf_3dface gets no file argument, so the stream is lent to it through ps_file, and the
    // previous value is put back before this file is closed.
    FILE* saved = ps_file;
    ps_file = f;
    const SpinSegment4ds* r = spin_surface.records;
    for (int i = 0; i < spin_surface.count; i++) {
        if (!r[i].active) continue;
        params.npoly = i;
        for (int k = 0; k < 4; k++) face_vertices[k] = as_vec(r[i].projected[k]);
        write_dxf_3dface();
    }
    ps_file = saved;
    std::fputs("ENDSEC\n0\nEOF\n", f);
    if (!close_file(f)) return;
    print_formatted_string("-\ndata written to file `%s'\n", file);
}

// Newell's normal of the polygon a b c d (not unit): the area vector, also for a quad that has
// collapsed into a triangle at a pole of the surface.
static Vec3 quad_area_normal(const Vec3* v) {
    // The sum has twice the polygon's area as its length: the unit square (0,0), (1,0), (1,1),
    // (0,1) at z = 0 gives (0, 0, 2). Two equal neighbouring corners add nothing, which is why a
    // collapsed quad still gets the normal of its triangle.
    Vec3 n{0, 0, 0};
    for (int k = 0; k < 4; k++) {
        const Vec3& p = v[k];
        const Vec3& q = v[(k + 1) % 4];
        n.x += (p.y - q.y) * (p.z + q.z);
        n.y += (p.z - q.z) * (p.x + q.x);
        n.z += (p.x - q.x) * (p.y + q.y);
    }
    return n;
}

// Corners P0, P3, P2, P1 with n = unit((P3 - P0) x (P1 - P0)) turned towards the viewer (n.D >= 0).
// Where P1 or P3 falls on P0 (the faces around a pole) that product is 0 and would shade the face
// black: the face's Newell normal is taken instead, and a face without area is left out.
void emit_spun_surface_postscript() {
    drawing_component = 0;
    // The view direction has to be set before this runs, since it decides which way each normal is
    // turned; write_postscript computes it ahead of its drawing pass.
    const Vec3& D = ps_projection.D;
    const SpinSegment4ds* r = spin_surface.records;
    for (int i = 0; i < spin_surface.count; i++) {
        if (!r[i].active) continue;
        const int order[4] = {0, 3, 2, 1};
        for (int k = 0; k < 4; k++) face_vertices[k] = as_vec(r[i].projected[order[k]]);
        Vec3 a, b, n;
        subtract_vectors(&a, &face_vertices[1], &face_vertices[0]);
        subtract_vectors(&b, &face_vertices[3], &face_vertices[0]);
        cross_product(&n, &a, &b);
        double l = std::sqrt(dot_product(&n, &n));
        // Written as a negated comparison so that a NaN length also takes this branch; the same
        // test below then drops such a face instead of dividing by it.
        if (!(l > 0)) {
            n = quad_area_normal(face_vertices);
            l = std::sqrt(dot_product(&n, &n));
            if (!(l > 0)) continue;
        }
        mult_vector(&n, &n, 1.0 / l);
        if (dot_product(&n, &D) < 0) mult_vector(&n, &n, -1.0);
        // All four corners get the same normal, so the patch carries one flat orientation and not
        // a smooth one.
        for (int k = 0; k < 4; k++) face_normals[k] = n;
        ps_emit_patch_fragment();
    }
}

// The limit and the cut differ: 25 characters are kept whole, while 26 come out as 24. A refused
// empty text leaves the old name in place.
static void set_name_string(std::string* slot, const char* text) {
    if (!text || !text[0]) {
        report_message("!Must specify a string.");
        return;
    }
    std::string s = text;
    if (s.size() >= 26) {
        report_message("!String too long, truncating.");
        s.resize(24);
    }
    *slot = s;
}

// With no option it only fills in missing names and prints the settings, which is how asmovie
// calls it. The keywords are tried in order, so an abbreviation that fits several goes to the
// first one tested.
static void spun_movie_setup(const char* option, const char* value) {
    SpunMovieSettings& m = spun_movie;
    const char* o = option ? option : "";
    if (o[0]) {
        if (match_abbrev(o, "run")) {
            if (value && value[0] && match_abbrev(value, "renderer")) m.renderer = 0;
            else if (value && value[0] && match_abbrev(value, "raytracer")) m.renderer = 1;
            else {
                report_message("!Unknown option.");
                return;
            }
        } else if (match_abbrev(o, "frame")) {
            int iv = 0;
            parse_argument_value(value ? value : "", &iv, &params.frame);
        } else if (match_abbrev(o, "increment") || match_abbrev(o, "frame-increment") ||
                   match_abbrev(o, "frame_increment")) {
            int iv = 0;
            parse_argument_value(value ? value : "", &iv, &params.fr_incr);
        } else if (match_abbrev(o, "shader")) {
            set_name_string(&m.shader, value);
        } else if (match_abbrev(o, "sdl")) {
            set_name_string(&m.scene, value);
        } else if (match_abbrev(o, "patch")) {
            set_name_string(&m.patch, value);
        } else if (match_abbrev(o, "timeout")) {
            int iv = 0;
            double seconds = 0;
            parse_argument_value(value ? value : "", &iv, &seconds);
            // Only a positive number replaces the bound, so zero, negative and NaN values leave
            // the former one in force.
            if (seconds > 0) m.renderer_seconds = seconds;
            else report_message("!the renderer's time bound must be positive.");
        }
    }
    // Names still empty get their defaults here, ahead of the scene split, which builds its file
    // names from them.
    if (m.shader.empty()) m.shader = "SpunKnotShader";
    if (m.patch.empty()) m.patch = "SpunKnot";
    if (m.scene.empty()) m.scene = "spun";
    print_text("ALIAS Spun Movie Setup: ");
    print_format("%s  starting at frame %.3f, increment %.3f\n", m.renderer == 0 ? "renderer" : "raytracer",
                 params.frame, params.fr_incr);
    print_format("Shader: %s   Patch: %s   SDL file: %s\n", m.shader.c_str(), m.patch.c_str(), m.scene.c_str());
}

// An empty text reports "!Must specify a string." and keeps the slot; 26 or more characters are
// cut to 24.
static int split_sdl_scene() {
    // Everything before the named patch goes to the beginning part and everything after it to the
    // end part; the patch's own lines are dropped, since each frame supplies new ones. If the
    // patch is not in the scene, the whole scene becomes the beginning part and the end part stays
    // empty, so the new patch is added after it.
    const std::string scene = scene_file("");
    FILE* in = nullptr;
    if (!open_file_on_search_path(scene.c_str(), "r", &in) || !in) return 0;
    FILE* beg = open_output_path(beginning_part());
    if (!beg) {
        std::fclose(in);
        return 0;
    }
    std::string line;
    bool found = false;
    while (read_whole_line(in, &line)) {
        if (is_patch_line(line, spun_movie.patch)) {
            found = true;
            break;
        }
        std::fputs(line.c_str(), beg);
    }
    // Buffered text may only reach the disk at the close, so a full disk can show up here first
    // and has to fail the split.
    if (std::fclose(beg) != 0) {
        std::fclose(in);
        return 0;
    }
    // The old patch ends at the first line with ");" in its first two columns; an indented one
    // does not count, and without such a line the rest of the scene is dropped with the patch.
    if (found)
        while (read_whole_line(in, &line))
            if (line.size() >= 2 && line[0] == ')' && line[1] == ';') break;
    FILE* end = open_output_path(end_part());
    if (!end) {
        std::fclose(in);
        return 0;
    }
    while (read_whole_line(in, &line)) std::fputs(line.c_str(), end);
    std::fclose(in);
    return std::fclose(end) == 0;
}

static int render_spun_movie_frame() {
    const double k = 180.0 / M_PI;
    print_format("\nFrame %.3f: 4D rotation (%.3f, %.3f, %.3f).\n", params.frame, spin_theta[0] * k, spin_theta[1] * k,
                 spin_theta[2] * k);
    const std::string temporary = make_temp_file_name();
    const std::string patch_file = temporary + ".sdl";
    // Mode 3 makes the writer use all three names given, and it adds ".sdl" itself, so the patch
    // lands in patch_file.
    int written = write_spun_surface_sdl(temporary.c_str(), spun_movie.patch.c_str(), spun_movie.shader.c_str(), 3);
    unlink(temporary.c_str());
    if (!written) {
        unlink(patch_file.c_str());
        return 0;
    }
    // A folder that already exists is the normal case from the second frame on, so EEXIST is not
    // an error.
    if (mkdir("sdl", 0755) != 0 && errno != EEXIST) {
        report_message("!can't make the folder `sdl'");
        unlink(patch_file.c_str());
        return 0;
    }
    const std::string spliced = scene_file(".temp");
    FILE* out = open_output_path(spliced);
    if (!out) {
        unlink(patch_file.c_str());
        return 0;
    }
    bool ok = true;
    for (const std::string& part : {beginning_part(), patch_file, end_part()}) {
        FILE* in = std::fopen(part.c_str(), "r");
        // The copy is tested before ok, so later parts are still copied after a failure, yet one
        // missing or unreadable part keeps ok false to the end.
        ok = in && copy_stream(in, out) && ok;
        if (in) std::fclose(in);
    }
    bool spliced_ok = finish_output(out, ok);
    unlink(patch_file.c_str());
    if (!ok) report_formatted_string("!can't write the scene `%s'", spliced.c_str());
    if (!spliced_ok) return 0;
    const char* program = spun_movie.renderer == 0 ? "renderer" : "raytracer";
    char start[64], stop[64];
    // Start and stop carry the same number, so the renderer is asked for this frame alone: frame
    // 1.5 gives -s1.500000 and -e1.500000.
    std::snprintf(start, sizeof start, "-s%.6f", params.frame);
    std::snprintf(stop, sizeof stop, "-e%.6f", params.frame);
    print_format("Executing: %s %s %s %s\n", program, start, stop, spliced.c_str());
    std::fflush(stdout);
    int status = 0;
    BoundedRunResult r = run_with_time_bound({program, start, stop, spliced}, spun_movie.renderer_seconds, &status);
    if (r == kRunNotStarted) {
        report_formatted_string("!can't start `%s'", program);
        return 0;
    }
    // A renderer stopped at the time bound is reported but the frame still returns 1, so the movie
    // goes on; one that cannot be started ends it.
    if (r == kRunStopped)
        report_format("!`%s' still running after %.0f seconds: stopped.", program, spun_movie.renderer_seconds);
    return 1;
}

static int make_spun_movie(int n, double d0, double d1, double d2) {
    if (n < 1) {
        report_message("!Number of frames must be positive.");
        return 0;
    }
    if (spin_state.spin_mode != 2) {
        report_message("!This command only works for spun knots.");
        return 0;
    }
    if (secure_mode) {
        report_message("!secure mode: asmovie starts no renderer");
        return 0;
    }
    // The defaults must be filled in before the split, and the split is done once because its two
    // parts serve all the frames.
    spun_movie_setup(nullptr, nullptr);
    if (!split_sdl_scene()) {
        remove_scene_files();
        return 0;
    }
    const double d[3] = {d0, d1, d2};
    for (int i = 0; i < n; i++) {
        // Angles are brought back into 0 to 2 pi before each spin, so long movies do not let them
        // grow.
        for (double& t : spin_theta) t = floor_mod(t, 2 * M_PI);
        if (!spin_knot()) break;
        if (graphics_enabled) draw_view_window();
        for (int k = 0; k < 3; k++) spin_theta_degrees[k] = spin_theta[k] * 180.0 / M_PI;
        if (graphics_enabled) refresh_panel_sliders();
        if (!render_spun_movie_frame()) break;
        params.frame += params.fr_incr;
        // The increments are in degrees and the angles in radians. The step comes after the
        // rendering, so the first frame shows the current angles: from 0 with d0 = 90, four frames
        // show 0, 90, 180 and 270 degrees, and the angle is left at a full turn.
        for (int k = 0; k < 3; k++) spin_theta[k] += d[k] * M_PI / 180.0;
    }
    // A failed frame breaks out of the loop and so reaches this cleanup as well; params.frame
    // keeps its advanced value for the next asmovie.
    remove_scene_files();
    return 1;
}

namespace {

int spsdl_handler(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    write_spun_surface_sdl(argument_word(argv, 1, argc), argument_word(argv, 2, argc), argument_word(argv, 3, argc),
                           argc);
    return 1;
}
int spdxf_handler(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    // Words are counted from 1 but the number arrays from 0, so ints[1] is the second argument,
    // the one after the file name.
    write_spun_surface_dxf(argument_word(argv, 1, argc), argc >= 2 ? ints[1] : 0, argc);
    return 1;
}
int spface_handler(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    write_spun_faces_dxf(argument_word(argv, 1, argc), argc);
    return 1;
}
int asmsetup_handler(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    spun_movie_setup(argument_word(argv, 1, argc), argument_word(argv, 2, argc));
    return 1;
}
int asmovie_handler(char[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    // For "asmovie 36 0 10 0", ints[0] is the 36 frames and doubles[1] to doubles[3] are the
    // degrees per frame of the three angles. Angles left out are 0, and without a frame count the
    // movie is refused.
    make_spun_movie(argc >= 1 ? ints[0] : 0, argc >= 2 ? doubles[1] : 0.0, argc >= 3 ? doubles[2] : 0.0,
                    argc >= 4 ? doubles[3] : 0.0);
    return 1;
}

}  // namespace

void register_spun_export_commands() {
    register_command("spsdl", spsdl_handler);
    register_command("spdxf", spdxf_handler);
    register_command("spface", spface_handler);
    register_command("asmsetup", asmsetup_handler);
    register_command("asmovie", asmovie_handler);
}
