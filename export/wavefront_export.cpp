// The drawing-method writers of the older surface exports (Wavefront OBJ point and face passes and
// their broken forms, vertex samples, SDL faces, raw and optik polygons) and the commands objout
// (whose smooth tubes are meshed straight from the tube geometry, export/wavefront_tubes, where the
// view draws nothing else), vertex, psdl, lobjout and cmask; breakup and surface forward to the
// renderer's handlers.
#include "export/wavefront_export.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/module_state.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/strings.h"
#include "core/view_requests.h"
#include "export/export_services.h"
#include "export/mesh_settings.h"
#include "export/mesh_text.h"
#include "export/nurbs_export.h"
#include "export/stl_jvx_export.h"
#include "export/wavefront_tubes.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/draw_knot.h"
#include "render/scene/face_hooks.h"
#include "render/scene/frame.h"
#include "render/tubes/radius_machine.h"
#include "render/tubes/smooth_tubes.h"
#include "mesh/tube_band_writer.h"


namespace {

std::vector<Vec3> tail_points, tail_normals;  // an open tube's last ring, in ring order
int objout_max_components = 100;
int objout_group = 0;
int deprecation_notices = 0;
int lobjout_counter = 1;
std::string psdl_shader = "KnotShader";
bool psdl_broken = false;

// The buffer of the live WavefrontBuffer, if any: the hooks' lines go there instead of to the file.
// What the writers' commands leave behind for the rest of the run, put back after each unit test.
struct WavefrontCommandState {
    int max_components, group, notices, lobjout;
    std::string shader;
    bool broken;
};
WavefrontCommandState kept_command_state;
const bool command_state_registered = register_module_state(
    "Wavefront writers' options",
    [] {
        kept_command_state = {objout_max_components, objout_group, deprecation_notices,
                              lobjout_counter,       psdl_shader,  psdl_broken};
    },
    [] {
        const WavefrontCommandState& k = kept_command_state;
        objout_max_components = k.max_components;
        objout_group = k.group;
        deprecation_notices = k.notices;
        lobjout_counter = k.lobjout;
        psdl_shader = k.shader;
        psdl_broken = k.broken;
    });

MeshText* wavefront_text = nullptr;
// The points of a live WavefrontPointPass, in file order, waiting for their lines.
bool keeping_points = false;
std::vector<Vec3> kept_points;
void keep_point(const Vec3& p);

void put_numbers(FILE* f, const Vec3& p) {
    char a[kMeshNumberRoom], b[kMeshNumberRoom], c[kMeshNumberRoom];
    format_mesh_number(a, p.x);
    format_mesh_number(b, p.y);
    format_mesh_number(c, p.z);
    std::fprintf(f, "%s %s %s", a, b, c);
}

void put_normal_line(FILE* f, const Vec3& n) {
    if (MeshText* t = wavefront_text) {
        const double v[3] = {n.x, n.y, n.z};
        t->point("vn ", v, "\n");
        return;
    }
    std::fputs("vn ", f);
    put_numbers(f, n);
    std::fputc('\n', f);
}

void put_point_line(FILE* f, const Vec3& p, const Vec3& n) {
    const WavefrontLines& w = wavefront_lines;
    if (keeping_points) {
        keep_point(p);
        return;
    }
    if (MeshText* t = wavefront_text) {
        const double v[3] = {p.x, p.y, p.z};
        t->point(w.point_prefix.c_str(), v, w.point_suffix.c_str());
        t->chr('\n');
    } else {
        std::fputs(w.point_prefix.c_str(), f);
        put_numbers(f, p);
        std::fputs(w.point_suffix.c_str(), f);
        std::fputc('\n', f);
    }
    if (w.normals) put_normal_line(f, n);
}

}  // namespace

WavefrontBuffer::WavefrontBuffer(FILE* f) { wavefront_text = f ? new MeshText(f) : nullptr; }

WavefrontBuffer::~WavefrontBuffer() {
    delete wavefront_text;  // flushes
    wavefront_text = nullptr;
}

// The renderer counts a band's faces itself: the count needs no call per face.
static void count_band(const Vec3*, const Vec3*, int, int) {}

// The smooth-tube polygons of one component as the view draws them (nothing is written).
static int count_component_polygons(int component) {
    if (component < 0 || component >= knot.component_count) return 0;
    int saved_mode = knot_drawing_mode;
    stash_draw_method(0);
    set_draw_method("nothing");
    auto saved_band_writer = tube_band_writer;
    tube_band_writer = count_band;
    knot_drawing_mode = 1;
    first_tube_component = last_tube_component = component;
    params.par_Npoly = 0;
    draw_knot();
    int faces = params.par_Npoly;
    tube_band_writer = saved_band_writer;
    first_tube_component = 0;
    last_tube_component = 1000000000;
    knot_drawing_mode = saved_mode;
    stash_draw_method(1);
    return faces;
}

void prepare_wavefront_component(int component) {
    WavefrontLines& w = wavefront_lines;
    w.polygons = count_component_polygons(component);
    w.nseg = params.nsegments > 0 ? params.nsegments : 1;
    w.open = component >= 0 && component < knot.component_count && !knot.component_table[component].closed;
}

// Vertex k + 1 is polygon k's first corner; an open tube's last ring follows as vertices
// polygons + 1 .. polygons + nseg.
void wavefront_point_hook() {
    if (!ps_file) return;
    const WavefrontLines& w = wavefront_lines;
    int k = params.npoly++;
    int total = wavefront_polygon_total();
    if (k % 102 == 0) print_percentage(params.npoly, total);
    put_point_line(ps_file, face_vertices[0], face_normals[0]);
    if (w.open && w.polygons > 0 && k >= w.polygons - w.nseg && k < w.polygons) {
        int c = k - (w.polygons - w.nseg);
        tail_points.resize(static_cast<size_t>(w.nseg));
        tail_normals.resize(static_cast<size_t>(w.nseg));
        tail_points[static_cast<size_t>(c)] = face_vertices[3];
        tail_normals[static_cast<size_t>(c)] = face_normals[3];
        if (k == w.polygons - 1)
            for (int j = 0; j < w.nseg; j++)
                put_point_line(ps_file, tail_points[static_cast<size_t>(j)], tail_normals[static_cast<size_t>(j)]);
    }
}

namespace {

void write_early_points();
void stop_early_points();

// A band of the cached tube as its n faces would come to the point hook, which keeps each face's
// first corner and, on an open tube's last ring, its fourth. Away from that ring the points are
// kept at once, with the hook's progress texts.
void point_band(const Vec3* prev, const Vec3* cur, int n, int offset) {
    if (!ps_file) return;
    const WavefrontLines& w = wavefront_lines;
    const int k0 = params.npoly;
    if (w.open && w.polygons > 0 && k0 + n > w.polygons - w.nseg && k0 < w.polygons) {
        for (int i = 0; i < n; i++) {
            face_vertices[0] = prev[(i + offset) % n];
            face_vertices[3] = cur[i];
            wavefront_point_hook();
        }
        return;
    }
    const size_t at = kept_points.size();
    if (at + static_cast<size_t>(n) > kept_points.capacity()) stop_early_points();
    kept_points.resize(at + static_cast<size_t>(n));
    Vec3* out = &kept_points[at];
    for (int i = 0, u = offset % n; i < n; i++, u = u + 1 == n ? 0 : u + 1) out[i] = prev[u];
    // The hook's progress texts, at every 102nd polygon.
    const int total = wavefront_polygon_total();
    for (int k = (k0 + 101) / 102 * 102; k < k0 + n; k += 102) print_percentage(k + 1, total);
    params.npoly = k0 + n;
    write_early_points();
}


}  // namespace

// Face k joins ring positions c and c + 1 of its ring to the same positions of the next ring. On
// the last ring of a closed tube the next ring is the first; the seam's turn is already in the
// order of the last ring's first corners, so the face closes onto positions c and c + 1 there.
void wavefront_face_hook() {
    if (!ps_file) return;
    int k = params.npoly;
    int total = wavefront_polygon_total();
    put_wavefront_face_line(wavefront_text, ps_file, k, wavefront_face_ring_size(), total);
    params.npoly++;
    if (k % 204 == 0) print_percentage(params.npoly, total);
}

namespace {

// The lines the point hook writes for points from .. to-1.
void put_wavefront_point_lines(MeshText& t, const Vec3* points, long from, long to) {
    const std::string& prefix = wavefront_lines.point_prefix;
    const std::string& suffix = wavefront_lines.point_suffix;
    for (long i = from; i < to; i++) {
        const Vec3& p = points[i];
        t.write_with(prefix.size() + suffix.size() + 3 * kMeshNumberRoom + 3, [&](char* q) {
            char* start = q;
            std::memcpy(q, prefix.data(), prefix.size());
            q += prefix.size();
            q = put_mesh_numbers(q, p.x, p.y, p.z);
            std::memcpy(q, suffix.data(), suffix.size());
            q += suffix.size();
            *q++ = '\n';
            return q - start;
        });
    }
}

// The kept points' lines are made and written from a thread of their own while the drawing goes
// on, so the writing starts with the drawing instead of after it. The points are kept in room
// taken for all of them when the pass starts, so they stay where they are while the thread reads
// them; the drawing tells it from time to time how many there are, and it makes their lines in
// small pieces (the first soon made, the threads kept evenly busy) as they come. Should the room
// run out, the thread is stopped first and the rest waits for the pass's end.
constexpr long kEarlyLines = kWavefrontLinesPerPiece / 8;
std::unique_ptr<FollowingPieces> early_points;  // the live pass's thread, once started
long early_told = 0, early_written = 0;         // points told to it, and written by it
bool early_stopped = false;                     // no thread for the rest of the pass

// Tells the thread of the points kept so far, starting it with the first eight pieces' worth.
void write_early_points() {
    const long kept = static_cast<long>(kept_points.size());
    if (early_stopped || kept - early_told < (early_points ? kEarlyLines : 8 * kEarlyLines)) return;
    if (!early_points) {
        const Vec3* points = kept_points.data();
        early_points.reset(new FollowingPieces(*wavefront_text, kEarlyLines, [points](MeshText& t, long from, long to) {
            put_wavefront_point_lines(t, points, from, to);
        }));
    }
    early_points->ready(kept);
    early_told = kept;
}

// Lets the thread write what it was told and waits for it; no other starts in this pass.
void stop_early_points() {
    early_stopped = true;
    if (!early_points) return;
    early_written = early_points->finish();
    early_points.reset();
}

// Keeps a point, the thread stopped first if the room must grow.
void keep_point(const Vec3& p) {
    if (kept_points.size() == kept_points.capacity()) stop_early_points();
    kept_points.push_back(p);
}

// Pieces of the kept points from the first the thread did not write.
long rest_pieces() {
    return (static_cast<long>(kept_points.size()) - early_written + kWavefrontLinesPerPiece - 1) / kWavefrontLinesPerPiece;
}
void put_rest_piece(MeshText& t, long k) {
    const long from = early_written + k * kWavefrontLinesPerPiece;
    put_wavefront_point_lines(t, kept_points.data(), from,
                              std::min(static_cast<long>(kept_points.size()), from + kWavefrontLinesPerPiece));
}

}  // namespace

// The lines are made on the worker threads in pieces and written in order (the pass's progress
// percentages are not printed).
void write_wavefront_faces(int polygons) {
    params.npoly = polygons;  // where the pass would leave it
    if (!ps_file || polygons <= 0) return;
    if (wavefront_text) {
        write_wavefront_face_lines(*wavefront_text, polygons);
    } else {
        MeshText out(ps_file);
        write_wavefront_face_lines(out, polygons);
    }
}

WavefrontPointPass::WavefrontPointPass() {
    if (!wavefront_whole_passes || !wavefront_text || wavefront_lines.normals) return;
    keeping_points = true;
    kept_points.clear();
    const WavefrontLines& w = wavefront_lines;
    kept_points.reserve(static_cast<size_t>(w.polygons > 0 ? w.polygons + (w.open ? w.nseg : 0) : 0));
    early_told = early_written = 0;
    early_stopped = false;
    tube_band_writer = point_band;
}

bool WavefrontPointPass::write_with_faces(const std::string& between) {
    const int polygons = wavefront_lines.polygons;
    if (!keeping_points || !ps_file || params.npoly != polygons || polygons <= 0) return false;
    keeping_points = false;
    tube_band_writer = nullptr;
    stop_early_points();
    // One run of pieces: the faces are made while the points are written.
    const int n = wavefront_face_ring_size(), total = wavefront_polygon_total();
    const long points = rest_pieces();
    auto piece = [&](MeshText& t, long k) {
        if (k < points) put_rest_piece(t, k);
        else if (k == points) t.text(between.c_str());
        else put_wavefront_face_piece(t, k - points - 1, polygons, n, total);
    };
    write_pieces_in_order(*wavefront_text, points + 1 + wavefront_face_pieces(polygons), piece);
    kept_points.clear();
    params.npoly = polygons;  // where the face pass would leave it
    return true;
}

WavefrontPointPass::~WavefrontPointPass() {
    stop_early_points();
    if (!keeping_points) return;
    keeping_points = false;
    tube_band_writer = nullptr;
    auto piece = [&](MeshText& t, long k) { put_rest_piece(t, k); };
    write_pieces_in_order(*wavefront_text, rest_pieces(), piece);
    kept_points.clear();
}

void broken_point_hook() {
    if (!ps_file) return;
    if (face_transform) face_transform();
    int k = params.npoly++;
    if (k % 102 == 0) print_percentage(params.npoly, wavefront_polygon_total());
    for (int c = 0; c < 4; c++) {
        std::fputs("v ", ps_file);
        put_numbers(ps_file, face_vertices[c]);
        std::fputc('\n', ps_file);
    }
    if (wavefront_lines.normals)
        for (int c = 0; c < 4; c++) put_normal_line(ps_file, face_normals[c]);
}

void broken_face_hook() {
    if (!ps_file) return;
    int k = params.npoly;
    int v = 4 * k;
    if (wavefront_lines.normals)
        std::fprintf(ps_file, "f %d//%d %d//%d  %d//%d  %d//%d\n", v + 1, v + 1, v + 2, v + 2, v + 3, v + 3, v + 4, v + 4);
    else std::fprintf(ps_file, "f %d %d %d %d\n", v + 1, v + 2, v + 3, v + 4);
    params.npoly++;
    if (k % 204 == 0) print_percentage(params.npoly, wavefront_polygon_total());
}

void sdl_face_hook() {
    if (!ps_file) return;
    if (psdl_broken && face_transform) face_transform();
    int k = params.npoly++;
    std::fprintf(ps_file, "\n\nface KnotFace%d (active = TRUE, divisions = 4,\n     shader = (%s),\n", k,
                 psdl_shader.c_str());
    std::fputs(params.shadows ? "     casts_shadow = TRUE,\n " : "     casts_shadow = FALSE,\n ", ps_file);
    std::fputs("    boundaries = (\n         (degree = 1,\n             knots = (0.0, 1.0, 2.0, 3.0, 4.0),\n"
               "             cvs = ( \n",
               ps_file);
    for (int i = 0; i < 5; i++) {
        const Vec3& p = face_vertices[i % 4];
        std::fprintf(ps_file, "%s                cv((%f, %f, %f), 1.0)", i ? ",\n" : "", p.x, p.y, p.z);
    }
    std::fputs(")\n        )\n));\n", ps_file);
}

// Four corners, each followed by its normal, as 8-byte doubles in the machine's order.
void raw_polygon_hook() {
    if (!ps_file) return;
    for (int c = 0; c < 4; c++) {
        std::fwrite(&face_vertices[c].x, sizeof(double), 3, ps_file);
        std::fwrite(&face_normals[c].x, sizeof(double), 3, ps_file);
    }
}

// Two triangles per quad (corners 0 1 2 and 2 3 0), with their corner normals.
void optik_patch_hook() {
    if (!ps_file) return;
    static const int kTriangles[2][3] = {{0, 1, 2}, {2, 3, 0}};
    for (const auto& t : kTriangles) {
        std::fprintf(ps_file, "add object patch%05d triangle ", povray_patch_counter);
        for (int c : t) std::fprintf(ps_file, " %f %f %f ", face_vertices[c].x, face_vertices[c].y, face_vertices[c].z);
        for (int c : t) std::fprintf(ps_file, " %f %f %f ", face_normals[c].x, face_normals[c].y, face_normals[c].z);
        std::fprintf(ps_file, "\nsurface patch%05d %s\n", povray_patch_counter, "ksurf");
        povray_patch_counter++;
    }
}

// ---- objout ----

// Returns 1 when written, 0 when nothing was.
static int write_wavefront_obj(const char* first, const char* second, int count) {
    WavefrontLines& w = wavefront_lines;
    w.normals = 0;
    char name[kWordSize + 8];
    if (count < 2) {
        std::snprintf(name, sizeof name, "%s", count >= 1 ? first : "knot");
    } else {
        if (!match_abbrev(first, "normals")) {
            report_formatted_string("!unknown option: `%s'", first);
            return 0;
        }
        std::snprintf(name, sizeof name, "%s", second);
        w.normals = 1;
    }
    add_suffix_if_missing(".obj", name);
    if (refuse_out_of_range_tube()) return 0;
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "w", &f) || !f) return 0;
    fix_twist_for_export(1);
    bool broken = broken_method_active != 0;
    // The view of smooth tubes alone, unbroken, is the tube's faces: those are meshed straight
    // from the tube geometry. Anything else the view draws comes from the drawing.
    const bool direct = !broken && knot_drawing_mode == 1 && smooth_tubes_mesh_directly() && wavefront_direct_meshing;
    if (direct) {
        colour_tubes_as_drawn(static_cast<unsigned>(knot_drawing_mode));
        prepare_wavefront_tube(0);
    } else {
        prepare_wavefront_component(0);
    }
    stash_draw_method(0);
    if (broken) print_text("Drawing as a broken surface.\n");
    ps_file = f;
    std::fputs("\ng\n", f);
    print_text("writing vertices: ");
    if (direct) {
        MeshText text(f);
        write_wavefront_tube_points(text, 0);
    } else {
        set_draw_method(broken ? "bwavefront-1" : "wavefront-1");
        WavefrontBuffer lines(f);
        draw_view_window();
    }
    std::fprintf(f, "\ng knot%02d\n", objout_group++);
    print_text("\nwriting polygons: ");
    if (direct) {
        // The face hook's progress texts, at every 204th face.
        const int total = wavefront_polygon_total();
        for (int k = 0; k < w.polygons; k += 204) print_percentage(k + 1, total);
        MeshText text(f);
        write_wavefront_face_lines(text, w.polygons);
    } else {
        set_draw_method(broken ? "bwavefront-2" : "wavefront-2");
        WavefrontBuffer lines(f);
        draw_view_window();
    }
    ps_file = nullptr;
    bool written = std::fclose(f) == 0;
    stash_draw_method(1);
    w.polygons = 0;
    if (written) print_formatted_string("\ndata written to file `%s'\n", name);
    return 1;
}

static int objout_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    if (deprecation_notices < 2) {
        deprecation_notices++;
        print_text("*** This command is deprecated, use `export FILENAME' instead\n");
    }
    WavefrontLines& w = wavefront_lines;
    w.point_prefix = "v ";
    w.point_suffix.clear();
    w.face_prefix = "f ";
    w.face_suffix.clear();
    if (argc == 2 && std::strcmp(argv[1], "maxcomps") == 0) {
        objout_max_components = ints[1];
        print_formatted_int("Maximum number of components allowed set to %d.\n", objout_max_components);
        return 1;
    }
    if (knot.component_count == 1) {
        write_wavefront_obj(argv[1], argv[2], argc);
        return 1;
    }
    if (knot.component_count == 0) {
        report_message("!Nothing to export!");
        return 1;
    }
    if (knot.component_count > objout_max_components) {
        print_text("Too many components!  To increase the number use the command:\n    objout maxcomps N\n");
        print_text("where `N' is an integer.\n");
        return 1;
    }
    if (argc > 2) {
        report_message("!Wrong number of arguments for this command.");
        return 1;
    }
    // Refused here, the link is not taken apart for nothing.
    if (refuse_out_of_range_tube()) return 1;
    std::string base = argc == 0 ? "knot" : argc == 1 ? argv[1] : argv[2];
    int saved_silent = params.silent;
    params.silent = 1;
    save_knot_to_memory(".objout");
    params.silent = saved_silent;
    int components = knot.component_count;
    std::vector<std::string> written;
    for (int i = 0; i < components; i++) {
        char file[kWordSize + 16];
        std::snprintf(file, sizeof file, "%s%02d", base.c_str(), i);
        keep_only_component(i, 1);
        knot_changed();
        int ok = argc == 2 ? write_wavefront_obj(argv[1], file, 2) : write_wavefront_obj(file, nullptr, 1);
        params.silent = 1;
        load_knot_from_memory(".objout", 0, 0, 0);
        params.silent = saved_silent;
        knot_changed();
        if (!ok) break;
        add_suffix_if_missing(".obj", file);
        written.push_back(file);
    }
    print_text("Each link component's data written to separate files: ");
    for (const std::string& s : written) print_formatted_string(" `%s'", s.c_str());
    print_text(".\n");
    return 1;
}

// ---- vertex, psdl, lobjout, cmask ----

static int vertex_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    std::string name = argc >= 1 ? std::string(argv[1]) + ".vert" : "knot.vert";
    // The renderer's vertex method samples the faces into the export file.
    vertex_sample_probability = argc >= 2 ? doubles[1] : 1.02;
    FILE* f = nullptr;
    if (!open_file_on_search_path(name.c_str(), "w", &f) || !f) return 1;
    vertex_points_written = 0;
    stash_draw_method(0);
    set_draw_method("vertex");
    ps_file = f;
    draw_view_window();
    ps_file = nullptr;
    bool closed = std::fclose(f) == 0;
    stash_draw_method(1);
    if (!closed) return 1;
    long total = static_cast<long>(params.ncurve) * params.nsegments * knot.bead_count;
    print_formatted_string("Data written to file `%s'.\n", name.c_str());
    const long written = vertex_points_written;
    print_format("%ld of %ld vertices output (%.2f%%).\n", written, total,
                 total > 0 ? 100.0 * written / static_cast<double>(total) : 0.0);
    return 1;
}

static int psdl_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    report_message("!command no longer supported, turn debugging on to use this command");
    if (!params.Debug) return 1;
    if ((knot_drawing_mode & 1) && refuse_out_of_range_tube()) return 1;
    std::string base = argc >= 1 ? argv[1] : "knot";
    psdl_shader = argc >= 2 ? argv[2] : "KnotShader";
    std::string definition = base + "D.sdl", model = base + "M.sdl";
    FILE* f = nullptr;
    if (!open_file_on_search_path(definition.c_str(), "w", &f) || !f) return 1;
    fix_twist_for_export(1);
    stash_draw_method(0);
    psdl_broken = (argc >= 3 && match_abbrev(argv[3], "broken")) || broken_method_active;
    if (psdl_broken) print_text("Outputing broken surface.\n");
    set_draw_method("alias");
    ps_file = f;
    draw_view_window();
    ps_file = nullptr;
    bool written = std::fclose(f) == 0;
    stash_draw_method(1);
    if (!written) return 1;
    print_formatted_string("SDL DEFINITION written to file `%s'.\n", definition.c_str());
    int faces = params.npoly;
    if (!open_file_on_search_path(model.c_str(), "w", &f) || !f) return 1;
    for (int i = 0; i < faces; i++) std::fprintf(f, "   instance KnotFace%d();\n", i);
    if (std::fclose(f) != 0) return 1;
    print_formatted_string("SDL MODEL written to file `%s'.\n", model.c_str());
    return 1;
}

static int lobjout_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (knot.component_count == 0) {
        print_text("nothing to output\n");
        return 1;
    }
    char name[kWordSize + 16];
    if (argc >= 1) std::snprintf(name, sizeof name, "%s", argv[1]);
    else std::snprintf(name, sizeof name, "knot %d", lobjout_counter++);
    add_suffix_if_missing(".obj", name);
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "w", &f) || !f) return 1;
    MeshText out(f);
    out.text("# line OBJ written by Quixoran (");
    out.text(kProductWebAddress);
    out.text(")\no ");
    out.text(knot_name && knot_name[0] ? knot_name : name);
    out.chr('\n');
    for (int i = 0; i < knot.bead_count; i++) out.point("v ", &knot.bead_positions[i].x, "\n");
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        for (int i = r.first_bead; i < r.last_bead; i++) {
            out.text("l ");
            out.integer(i + 1);
            out.chr(' ');
            out.integer(i + 2);
            out.chr('\n');
        }
        if (r.closed && r.last_bead > r.first_bead) {
            out.text("l ");
            out.integer(r.last_bead + 1);
            out.chr(' ');
            out.integer(r.first_bead + 1);
            out.chr('\n');
        }
    }
    out.flush();
    if (std::fclose(f) != 0) return 1;
    print_formatted_string("line OBJ written to `%s'\n", name);
    return 1;
}

// The colour write mask of the view; without graphics there is no mask to set.
static int cmask_command(char[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    if (!graphics_enabled) return 1;
    GLboolean m[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    if (argc > 0)
        for (int k = 0; k < 4; k++) {
            if (argc == 3 && k == 3) break;
            if (k < argc) m[k] = (ints[k] & 0xff) ? GL_TRUE : GL_FALSE;
        }
    make_view_window_current();
    glColorMask(m[0], m[1], m[2], m[3]);
    return 1;
}


// breakup and surface belong to the renderer: the handlers only pass the words on.
static int breakup_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    set_break_up_stuff(argv[1], ints[1], argc, doubles[1], doubles[2], doubles[3]);
    return 1;
}

static int surface_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    surface_command_body(&argv[1], ints, argc);
    return 1;
}

void register_wavefront_commands() {
    register_command("breakup", breakup_command);
    register_command("surface,surf", surface_command);
    register_command("cmask", cmask_command);
    register_command("psdl", psdl_command);
    register_command("vertex", vertex_command);
    register_command("objout", objout_command);
    register_command("lobjout", lobjout_command);
}

