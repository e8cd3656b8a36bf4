// The export command and its OBJ/MTL writer: a closed component's vertices are written in pieces
// each made from the frames of one frame chain; any other's come from the tube mesher, run with
// capturing callbacks, a window of rings at a time as it is meshed (memory for the frames or a
// window of rings, not the tube); then the faces by index arithmetic over the captured counts. Owns the export settings (size and unit, up axis,
// materials), which last for the run.
#include "export/obj_export.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/output.h"
#include "core/parallel.h"
#include "core/parameters.h"
#include "core/safe_file.h"
#include "export/mesh_text.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "mesh/tube_frames.h"
#include "mesh/tube_mesher.h"

namespace {

struct UnitName {
    const char* text;
    int code;
};
const UnitName kUnits[] = {{"none", 0}, {"m", 1}, {"cm", 2}, {"mm", 3}, {"ft", 4}, {"in", 5}};
const char* const kAxisLetters[] = {"x", "y", "z"};

int size_unit = 0;  // 0: no sizing
double target_size = 0;
std::string size_unit_text;
int up_axis = 2;
bool materials = false;
std::string mtl_name;
FILE* mtl_file = nullptr;
bool obj_stopped = false;  // the last OBJ mesh was interrupted: its file is thrown away

struct ObjGroupRecord {
    std::string name;
    bool closed = false;
    int beads = 0, nseg = 0, ncur = 0;
    double twist = 0;
};

struct CapturedComponent {
    int quads = 0;
    long offset = 0;
    std::vector<int> cap;
    ObjGroupRecord group;
};

// Capture of the component being meshed.
struct Capture {
    int quads = 0, nseg = 0, ncur = 0;
    double twist = 0;
    bool started = false;
    std::vector<int> cap;
} capture;

// The component being meshed: its first ring and then each band's new ring, as pointers into the
// mesher's own rings (valid until the next component is meshed), so its vertex lines are written
// before the next one is meshed and no point is copied. vertex_total counts the points of all
// components so far.
std::vector<const Vec3*> rings;
long vertex_total = 0;
std::vector<CapturedComponent> components;

void obj_component_start(int component, int nseg, int ncur, double twist) {
    if (params.verbose >= 2) {
        const ComponentRecord& c = knot.component_table[component];
        if (c.name[0]) print_format("component `%s' (%d)\n", c.name, nseg);
        else print_format("component %d (%d)\n", component, nseg);
    }
    capture.nseg = nseg;
    capture.ncur = ncur;
    capture.twist = twist;
    capture.quads = 0;
    capture.started = true;
}
// A band's quads have corners a j, a j+1, b j+1, b j: its new points are ring b in ring order, so
// the band's n quads append b whole.
void obj_band(const Vec3*, const Vec3* b, int n) {
    rings.push_back(b);
    capture.quads += n;
}
void obj_first_ring(const int* triangles, int count, const Vec3* ring, int nseg) {
    rings.push_back(ring);
    capture.cap.assign(triangles, triangles + (triangles ? count : 0));
}

// The coordinate order for the up axis: z up writes x y z, y up y z x, x up z x y. One line per
// point ("v x y z", or "x y z" for the entity text), the axis order decided once.
void write_point_lines(MeshText& out, const Vec3* points, long count, double s, bool entity) {
    PointLineForm form;
    form.set("v ", entity ? 0 : 2, "\n", 1);
    form.scale = s;
    const int first = up_axis == 1 ? 1 : up_axis == 0 ? 2 : 0;
    form.order[0] = first;
    form.order[1] = (first + 1) % 3;
    form.order[2] = (first + 2) % 3;
    out.point_lines(points, count, form);
}

// The vertex lines of rings from .. from+count-1 of the component meshed last, n points each.
void write_vertices(MeshText& out, long from, long count, int n, double s, bool entity) {
    for (long r = from; r < from + count; r++) write_point_lines(out, rings[static_cast<size_t>(r)], n, s, entity);
}

// The quads of complete rings first to last, with corners as write_component's general loop gives
// them (a = V(r, col)): "f a+n a+n+1 a+1 a", and at the ring's last column "f a+n a+1 a0 a" with
// a0 = V(r, 0). After a ring's n faces every counter has moved on by n, to the next ring's values.
void write_ring_quads(MeshText& out, long first, long rings, int n) {
    DecimalCounter c0, c1, c2, c3, start;
    c0.set(first);
    c1.set(first + 1);
    c2.set(first + n + 1);
    c3.set(first + n);
    const size_t line = 2 + 4 * (sizeof c0.text + 1);
    for (long r = 0; r < rings; r++) {
        start = c0;
        for (int col = 0; col < n; col++) {
            out.write_with(line, [&](char* q) {
                char* begin = q;
                *q++ = 'f';
                *q++ = ' ';
                q = c3.put(q);
                *q++ = ' ';
                q = (col + 1 < n ? c2 : c1).put(q);
                *q++ = ' ';
                q = (col + 1 < n ? c1 : start).put(q);
                *q++ = ' ';
                q = c0.put(q);
                *q++ = '\n';
                return q - begin;
            });
            c0.next();
            c1.next();
            c2.next();
            c3.next();
        }
    }
}

// The mesher's corners run clockwise as seen from outside: every face is written backwards, so
// readers that take counter-clockwise faces as front faces see the tube's outside.
void write_face(MeshText& out, const long* index, int n) {
    if (n > 8) {
        out.chr('f');
        for (int k = n - 1; k >= 0; k--) {
            out.chr(' ');
            out.integer(index[k]);
        }
        out.chr('\n');
        return;
    }
    out.write_with(static_cast<size_t>(2 + 22 * n), [&](char* q) {
        char* start = q;
        *q++ = 'f';
        for (int k = n - 1; k >= 0; k--) {
            *q++ = ' ';
            q += format_mesh_integer(q, index[k]);
        }
        *q++ = '\n';
        return q - start;
    });
}

// The complete rings of component i whose faces are written by counting: those whose corners all
// lie within the vertices (all of them, unless a capture went wrong).
long counted_rings(int i, int base) {
    const CapturedComponent& cc = components[static_cast<size_t>(i)];
    const long n = cc.group.nseg, total = vertex_total;
    if (n < 2) return 0;
    long whole = cc.quads / n;
    while (whole > 0 && cc.offset + whole * n + n - 1 >= total) whole--;
    return whole;
}

// The component's lines before its quads: the comment, its group and material, and for an open
// component the two caps.
void write_component_head(MeshText& out, int i, int base) {
    const CapturedComponent& cc = components[static_cast<size_t>(i)];
    const ObjGroupRecord& g = cc.group;
    char line[200];
    std::snprintf(line, sizeof line, "# component nseg = %d, ncur = %d, twist = %f, nbeads = %d, closed = %d\n", g.nseg,
                  g.ncur, g.twist, g.beads, g.closed ? 1 : 0);
    out.text(line);
    if (base == 1) {
        out.text("g ");
        out.text(g.name.c_str());
        out.chr('\n');
        if (materials) {
            out.text("usemtl mat");
            out.integer(i);
            out.chr('\n');
        }
    }
    int n = g.nseg;
    if (n <= 0 || g.closed) return;
    auto V = [&](long r, long col) { return cc.offset + base + r * n + col; };
    long R = cc.quads / n;
    std::vector<long> f(static_cast<size_t>(n));
    if (cc.cap.empty()) {
        for (int col = n - 1, k = 0; col >= 0; col--, k++) f[static_cast<size_t>(k)] = V(0, col);
        write_face(out, f.data(), n);
        for (int col = 0; col < n; col++) f[static_cast<size_t>(col)] = V(R, col);
        write_face(out, f.data(), n);
    } else {
        for (size_t t = 0; t + 2 < cc.cap.size(); t += 3) {
            long tri[3] = {V(R, cc.cap[t]), V(R, cc.cap[t + 1]), V(R, cc.cap[t + 2])};
            write_face(out, tri, 3);
        }
        for (size_t t = cc.cap.size(); t >= 3; t -= 3) {
            long tri[3] = {V(0, cc.cap[t - 1]), V(0, cc.cap[t - 2]), V(0, cc.cap[t - 3])};
            write_face(out, tri, 3);
        }
    }
}

// The quads from ring `from` on, one by one: quad k of the capture is ring k / n, column k % n,
// and a quad with a corner outside the vertices is left out.
void write_component_tail(MeshText& out, int i, int base, long from) {
    const CapturedComponent& cc = components[static_cast<size_t>(i)];
    const long n = cc.group.nseg, total = vertex_total;
    if (n <= 0) return;
    auto V = [&](long r, long col) { return cc.offset + base + r * n + col; };
    auto inside = [&](long v) { return v - base >= 0 && v - base < total; };
    for (long r = from, k = from * n; k < cc.quads; r++)
        for (long col = 0; col < n && k < cc.quads; col++, k++) {
            long next = col + 1 == n ? 0 : col + 1;
            long q[4] = {V(r, col), V(r, next), V(r + 1, next), V(r + 1, col)};
            if (inside(q[0]) && inside(q[1]) && inside(q[2]) && inside(q[3])) write_face(out, q, 4);
        }
}

// A piece of the face lines: a component's head, a run of its complete rings' quads, or its
// remaining quads.
struct Piece {
    enum Kind { kHead, kRings, kTail } kind;
    int component;
    long from, count;
};

// Pieces of about a megabyte: large enough that each goes to the file in one write, small enough
// that the threads share the work evenly.
constexpr long kPieceLines = 32768;

// The rings in a piece of vertex lines, n points a ring.
long rings_per_piece(long n) { return n > 0 && kPieceLines / n > 0 ? kPieceLines / n : 1; }

std::vector<Piece> plan_face_pieces(int base) {
    std::vector<Piece> pieces;
    for (int i = 0; i < static_cast<int>(components.size()); i++) {
        pieces.push_back(Piece{Piece::kHead, i, 0, 0});
        const long n = components[static_cast<size_t>(i)].group.nseg;
        // The first pieces small, growing: the face lines reach the file while the larger ones are made.
        const long count = counted_rings(i, base);
        const RampedPieces cut(count, rings_per_piece(n));
        for (long k = 0, cuts = cut.count(); k < cuts; k++)
            pieces.push_back(Piece{Piece::kRings, i, cut.first(k), cut.first(k + 1) - cut.first(k)});
        pieces.push_back(Piece{Piece::kTail, i, count, 0});
    }
    return pieces;
}

void write_piece(MeshText& out, const Piece& p, double s, int base) {
    const CapturedComponent& cc = components[static_cast<size_t>(p.component)];
    const long n = cc.group.nseg;
    switch (p.kind) {
    case Piece::kHead: write_component_head(out, p.component, base); break;
    case Piece::kRings: write_ring_quads(out, cc.offset + base + p.from * n, p.count, static_cast<int>(n)); break;
    case Piece::kTail: write_component_tail(out, p.component, base, p.from); break;
    }
}

// Each piece's text depends on the piece alone, so the file is the same whatever the number of
// threads.
void write_pieces(MeshText& out, const std::vector<Piece>& pieces, double s, int base) {
    auto make = [&](MeshText& text, long k) { write_piece(text, pieces[static_cast<size_t>(k)], s, base); };
    write_pieces_straight(out, static_cast<long>(pieces.size()), make, kMeshPieceMakers);
}

// The component being meshed goes a window of rings at a time: each window's vertex lines are
// written, in pieces made on the worker threads, before the mesher reuses its rings, so the file
// never waits for the whole tube and memory holds a window, not the tube.
struct WindowVertices {
    MeshText* text = nullptr;
    double s = 1;
    bool entity = false;
    long rings_written = 0;  // of the component being meshed
} window_vertices;

void write_window_vertices() {
    WindowVertices& w = window_vertices;
    const long n = capture.nseg, count = static_cast<long>(rings.size());
    if (n > 0 && count > 0) {
        const long step = even_piece_items(count, rings_per_piece(n)), pieces = (count + step - 1) / step;
        auto make = [&](MeshText& text, long k) {
            const long from = k * step;
            write_vertices(text, from, std::min(step, count - from), static_cast<int>(n), w.s, w.entity);
        };
        write_pieces_in_order(*w.text, pieces, make);
        w.rings_written += count;
    }
    rings.clear();
}

// A closed component whose frame chain ran once and was kept: its vertex lines in pieces each made
// from its index alone, its rings placed from the frames, written by their makers in order, with
// what the mesher's capture would have gathered; the rings written (the first ring, then each
// band's new ring, the closing band's the first ring turned by the seam). False, with nothing
// written, when no frames serve it (an open component, a radius program, too many rings).
bool write_kept_vertices(MeshText& text, int i, double s, bool entity, long* rings_written) {
    const ComponentRecord& c = knot.component_table[i];
    TubeMeshSettings m;
    if (!c.closed || !tube_mesh_settings(i, &m) || m.settings.radius_program) return false;
    // A chain whose frames would not be kept (too many rings) is left to the mesher, which runs
    // it once; after a stop nothing more is measured.
    if (text.stopped() || !tube_frames_would_keep(i, m.start, m.end, &m.settings)) return false;
    // The chain runs on a thread of its own and each piece waits only for its own rings' frames:
    // the first lines go out while the later frames are made. The path's rings are not known
    // before the chain has ended (a point at no distance from the last gives none), so the pieces
    // are counted for the most it can give, and those past its rings are empty.
    KeptFramesInFlight flight;
    if (!flight.start(i, m.start, m.end, &m.settings, m.hvc)) return false;
    const KeptTubeRings& t = flight.rings();
    const int n = t.nseg;
    const long bound = flight.ring_bound();
    obj_component_start(i, n, m.settings.ncurve, m.settings.twist);
    capture.cap.clear();
    // The first pieces small, growing: the first lines wait for few frames and little text.
    const RampedPieces cut(bound + 1, rings_per_piece(n));
    const long pieces = cut.count();
    auto make = [&](MeshText& piece, long k) {
        thread_local std::vector<Vec3> points;
        const long from = cut.first(k), until = cut.first(k + 1);
        // A piece that may hold the closing ring (past the bound) waits for the chain's end, which
        // sets it.
        if (!flight.wait_for(static_cast<int>(until))) {
            points.resize(static_cast<size_t>(until - from) * static_cast<size_t>(n));
            place_kept_tube_rings(t, static_cast<int>(from), static_cast<int>(until), points.data(), nullptr);
            write_point_lines(piece, points.data(), (until - from) * n, s, entity);
            return;
        }
        if (!flight.closes()) return;
        const long rings = flight.framed(), count = rings + 1L;
        if (from >= count) return;
        const long to = std::min(count, until), path_to = std::min(to, rings);
        points.resize(static_cast<size_t>(to - from) * static_cast<size_t>(n));
        if (from < path_to) place_kept_tube_rings(t, static_cast<int>(from), static_cast<int>(path_to), points.data(), nullptr);
        if (to == count) {
            // The closing band's new ring: the first ring's points, point j the first ring's j - seam.
            std::vector<Vec3> first(static_cast<size_t>(n));
            place_kept_tube_rings(t, 0, 1, first.data(), nullptr);
            Vec3* closing = points.data() + (to - 1 - from) * n;
            for (int j = 0; j < n; j++) closing[j] = first[static_cast<size_t>(closing_band_point(j, t.closing.seam, n))];
        }
        write_point_lines(piece, points.data(), (to - from) * n, s, entity);
    };
    write_pieces_straight(text, pieces, make, kMeshPieceMakers);
    // A chain that gave no tube wrote nothing: the mesher takes the component.
    if (!flight.finish()) return false;
    const long count = t.ring_count + 1L;
    capture.quads = static_cast<int>(static_cast<long>(t.ring_count) * n);
    *rings_written = count;
    return true;
}

// Meshes the components in order, each one's vertex lines written to text a window of rings at a
// time as they are meshed, or, for a closed one whose frames serve, made from the frames in
// pieces.
void mesh_and_write_vertices(MeshText& text, double s, int base) {
    // The frame chain runs once a tube, first; its frames serve the pieces of the vertex lines.
    KeptTubeFramesScope frames_for_the_pieces;
    set_tube_callbacks(TubeCallbacks{obj_component_start, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
    set_tube_cap_callback(obj_first_ring);
    set_tube_band_callback(obj_band);
    components.clear();
    vertex_total = 0;
    for (int i = 0; i < knot.component_count; i++) {
        capture.quads = capture.nseg = capture.ncur = 0;
        capture.twist = 0;
        capture.started = false;
        capture.cap.clear();
        rings.clear();
        window_vertices = WindowVertices{&text, s, base == 0, 0};
        if (!write_kept_vertices(text, i, s, base == 0, &window_vertices.rings_written)) {
            set_tube_window_done(write_window_vertices);
            // The window's lines are made while the next window is framed; the interrupt is asked
            // between windows on this thread.
            set_tube_window_overlap([] { return window_vertices.text->keep_going(); });
            mesh_component(i);
            set_tube_window_overlap(nullptr);
            set_tube_window_done(nullptr);
            write_window_vertices();
        }
        const ComponentRecord& c = knot.component_table[i];
        CapturedComponent out;
        if (!capture.started) capture.nseg = 0;
        out.quads = capture.quads;
        out.offset = vertex_total;
        out.cap = capture.cap;
        out.group.name = c.name[0] ? std::string(c.name) : "QXcomp" + std::to_string(i);
        out.group.closed = c.closed != 0;
        out.group.beads = c.last_bead - c.first_bead + 1;
        out.group.nseg = capture.nseg;
        out.group.ncur = capture.ncur;
        out.group.twist = capture.twist;
        if (capture.started) {
            if (capture.nseg > 0 && capture.quads % capture.nseg == 0) {
                if (params.verbose >= 2)
                    print_format("quadKount (%d) is a multiple of nseg (%d)\n", capture.quads, capture.nseg);
            } else {
                report_format("!quadKount of %d is not a multiple of nseg (%d)", capture.quads, capture.nseg);
            }
        }
        components.push_back(std::move(out));
        vertex_total += window_vertices.rings_written * capture.nseg;
    }
    set_tube_band_callback(nullptr);
    set_tube_cap_callback(nullptr);
    set_tube_callbacks(TubeCallbacks{});
}

// The materials, one per component, in component order.
void write_materials() {
    if (!mtl_file) return;
    for (int i = 0; i < static_cast<int>(components.size()); i++) {
        const ComponentRecord& c = knot.component_table[i];
        std::fprintf(mtl_file, "newmtl mat%d\nKd %f %f %f\nKs 0.3 0.3 0.3\nNs 11.0\n\n", i, c.red, c.green, c.blue);
    }
}

}  // namespace

bool ends_with_nocase(const char* text, const char* suffix) {
    size_t a = std::strlen(text), b = std::strlen(suffix);
    if (a <= b) return false;
    for (size_t i = 0; i < b; i++) {
        char x = text[a - b + i], y = suffix[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

void write_obj_mesh(std::ostream& stream, int flavour) {
    obj_stopped = false;
    if (knot.component_count == 0) {
        print_text("nothing to export\n");
        return;
    }
    int base = flavour == kEntityFlavour ? 0 : 1;
    double s = 1;
    if (size_unit != 0) {
        double d = 2 * knot_radius_about_centre();
        if (!(d > 0)) {
            report_format("!bad size of %f, aborting export", d);
            return;
        }
        s = target_size / d;
    }
    MeshText out(&stream);
    if (knot_name && knot_name[0]) {
        out.text("# ");
        out.text(knot_name);
        out.chr('\n');
    } else {
        out.text("# knot\n");
    }
    out.text("# up direction is ");
    out.text(kAxisLetters[up_axis]);
    out.chr('\n');
    if (materials && base == 1) {
        out.text("mtllib ");
        out.text(mtl_name.c_str());
        out.chr('\n');
    }
    if (base == 0) {
        // The entity text counts its vertices first: they are gathered apart until all are known.
        std::string points;
        {
            MeshText gathered(&points);
            mesh_and_write_vertices(gathered, s, base);
        }
        out.integer(vertex_total);
        out.chr('\n');
        out.bytes(points.data(), points.size());
        write_pieces(out, plan_face_pieces(base), s, base);
    } else {
        // A file may take seconds: the interrupt is asked between its pieces. (The entity text,
        // a string for the scenery, is small and whole or nothing to its caller.)
        out.stop_on_interrupt("export");
        mesh_and_write_vertices(out, s, base);
        if (materials && !out.stopped()) write_materials();
        write_pieces(out, plan_face_pieces(base), s, base);
    }
    out.flush();
    obj_stopped = out.stopped();
}

// A size with its unit ("10cm"), or "none"; 1 when taken.
static int parse_export_size(const char* spec) {
    if (std::strcmp(spec, "none") == 0) {
        size_unit = 0;
        print_text("not sizing at export\n");
        return 1;
    }
    size_t digits = std::strspn(spec, "0123456789.");
    if (spec[0] == 0 || spec[digits] == 0) {
        report_message("!need to specify length unit: m cm mm ft in");
        return 0;
    }
    const char* unit = spec + digits;
    int code = -1;
    for (const UnitName& u : kUnits)
        if (u.code != 0 && std::strcmp(unit, u.text) == 0) code = u.code;
    if (code < 0) {
        report_formatted_string("!invalid unit `%s', use one of: m cm mm ft in", unit);
        return 0;
    }
    // The number must be one plain decimal ("10", "2.5"): a unit alone, "." or "1.2.3" is refused.
    std::string number(spec, digits);
    char* end = nullptr;
    double size = number.empty() ? 0 : std::strtod(number.c_str(), &end);
    if (number.empty() || !end || *end != 0 || number.find('.') != number.rfind('.')) {
        report_formatted_string("!invalid size `%s', give a number before the unit", spec);
        return 0;
    }
    if (!(size > 0)) {
        report_formatted_string("!invalid size `%s', the size must be positive", spec);
        return 0;
    }
    size_unit = code;
    target_size = size;
    size_unit_text = unit;
    print_format("exporting at size %f %s (%d)\n", size, unit, code);
    return 1;
}

static void write_obj_export(const char* name) {
    int saved_silent = params.silent;
    params.silent = 0;
    if (knot.component_count > 0 && refuse_out_of_range_tube()) {
        params.silent = saved_silent;
        return;
    }
    std::string obj = name;
    if (!ends_with_nocase(name, ".obj")) obj += ".obj";
    if (materials) {
        mtl_name = name;
        if (!ends_with_nocase(name, ".mtl")) mtl_name += ".mtl";
        mtl_file = open_output_path(mtl_name);
        if (!mtl_file) {
            params.silent = saved_silent;
            return;
        }
    }
    FILE* out = open_output_path(obj);
    if (!out) {
        discard_output(mtl_file);
        mtl_file = nullptr;
        params.silent = saved_silent;
        return;
    }
    FileStreamBuffer buffer(out);
    std::ostream file(&buffer);
    write_obj_mesh(file, kObjFlavour);
    file.flush();
    if (obj_stopped) {  // interrupted: the files that were there stay as they were
        discard_output(out);
        discard_output(mtl_file);
        mtl_file = nullptr;
        params.silent = saved_silent;
        return;
    }
    // A full disk must not pass for an export: both files are replaced, or neither.
    bool written = (!mtl_file || std::fflush(mtl_file) == 0) && std::fclose(out) == 0;
    if (mtl_file) finish_output(mtl_file, written);
    mtl_file = nullptr;
    params.silent = saved_silent;
    if (!written) return;
    print_formatted_string("OBJ exported to file `%s'\n", obj.c_str());
    execute_command_line("echo -f");
}

static int export_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    int k = 1;
    for (; k <= argc && argv[k][0] == '-'; k++) {
        const char* w = argv[k];
        if (std::strcmp(w, "-size") == 0) {
            if (k == argc) {
                report_message("!expecting a size value");
                return 1;
            }
            parse_export_size(argv[++k]);
        } else if (std::strcmp(w, "-xup") == 0) {
            up_axis = 0;
        } else if (std::strcmp(w, "-yup") == 0) {
            up_axis = 1;
        } else if (std::strcmp(w, "-zup") == 0) {
            up_axis = 2;
        } else if (std::strcmp(w, "-mat") == 0) {
            materials = true;
        } else if (std::strcmp(w, "-nomat") == 0) {
            materials = false;
        }
    }
    if (k != argc) {
        print_text("Usage: export [options] FILENAME\n");
        return 1;
    }
    write_obj_export(argv[k]);
    return 1;
}

static int slout_command(char[][kWordSize], int*, double*, unsigned char*, int) { return 1; }

void register_obj_export_commands() {
    register_command("export", export_command);
    register_command("slout", slout_command);
}
