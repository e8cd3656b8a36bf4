// The NURBS control-vertex exporters (sdl, povray, sdxf, dxf) and the tube paths (pdxf, kpath): the
// view is drawn once with a collecting method installed and the collected points are written.
// Owns the control-vertex buffer; every writer frees it, whatever way it leaves.
#include "export/nurbs_export.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>

#include "core/argument_bounds.h"
#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/ordered_pieces.h"
#include "core/output.h"
#include "core/parallel.h"
#include "core/parameters.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "export/dxf_output.h"
#include "export/export_services.h"
#include "export/mesh_text.h"
#include "mesh/tube_band_writer.h"
#include "mesh/tube_frames.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/view_matrix.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/draw_knot.h"
#include "render/scene/face_hooks.h"
#include "render/scene/frame.h"
#include "render/tubes/smooth_tubes.h"

static void free_control_vertices();
static int alloc_knot_control_vertices();

ControlNet control_net;
int povray_patch_counter = 0;

namespace {

int patch_limit = INT_MAX;
int skip_sizes[4] = {1, 1, 0, 0};  // shown by "povray skip"; nothing else reads them
int path_start = 0, path_skip = 1, path_polygons = 0, path_rings = 0;

const char* const kDxfTail = "SEQEND\n  8\n0\n  0\nENDSEC\n  0\nEOF\n";

// A net its drawing fills from the start (zeroed false) is not cleared first: the drawing writes
// its places in order and zero_unfilled_net clears the places after the last it wrote.
bool allocate_net(int nu, int nv, bool zeroed) {
    free_control_vertices();
    if (nu < 1 || nv < 1 || static_cast<long long>(nu) * nv > (1LL << 27)) return false;
    size_t n = static_cast<size_t>(nu) * static_cast<size_t>(nv);
    control_net.points = zeroed ? new (std::nothrow) Vec3[n]() : new (std::nothrow) Vec3[n];
    control_net.normals = zeroed ? new (std::nothrow) Vec3[n]() : new (std::nothrow) Vec3[n];
    if (!control_net.points || !control_net.normals) {
        free_control_vertices();
        return false;
    }
    control_net.nu = nu;
    control_net.nv = nv;
    control_net.filled = 0;
    return true;
}

// The writers read every place of the net: those a drawing left (a tube of fewer faces than the
// net's room) read as zero, as in a cleared net.
void zero_unfilled_net() {
    ControlNet& c = control_net;
    if (!c.points) return;
    const size_t room = static_cast<size_t>(c.nu) * static_cast<size_t>(c.nv);
    const size_t filled = static_cast<size_t>(std::max(c.filled, 0));
    if (filled >= room) return;
    std::fill(c.points + filled, c.points + room, Vec3{0, 0, 0});
    std::fill(c.normals + filled, c.normals + room, Vec3{0, 0, 0});
}

const Vec3& net_point(int u, int v) {
    const ControlNet& c = control_net;
    u = ((u % c.nu) + c.nu) % c.nu;
    v = ((v % c.nv) + c.nv) % c.nv;
    return c.points[static_cast<size_t>(v) * c.nu + u];
}

bool one_component() {
    if (knot.component_count == 1) return true;
    report_message("!This commands only works for one component knots.");
    return false;
}

// The DXF file begins with the header resource, copied by the program itself (no shell sees the
// name) into the file being written.
bool copy_dxf_header(const char* resource, FILE* out) {
    std::string from = resource_dir + "/" + resource;
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) {
        report_format("!can't read the DXF header `%s'", from.c_str());
        return false;
    }
    char buf[1 << 14];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) std::fwrite(buf, 1, n, out);
    bool ok = !std::ferror(in);
    std::fclose(in);
    if (!ok) report_format("!can't read the DXF header `%s'", from.c_str());
    return ok;
}

// A smooth tube's bands taken whole: face i of the band from ring b to ring b + 1 stores its first
// corner, ring b's point (i + offset) mod n, and that point's normal, as the face-by-face store
// does; on several threads, each face into its own place of the net. The faces past the net's
// room are dropped, as the store drops them. Through the faces' hooks the net took three times as
// long as everything else a large tube's file needs before its first byte.
int take_net_rings(const TubeRings* r) {
    ControlNet& c = control_net;
    const int n = r->nseg;
    const int bands = tube_ring_bands(r);
    if (bands <= 0 || n <= 0) return 0;
    const long room = c.points ? static_cast<long>(c.nu) * c.nv - c.filled : 0;
    const long faces = std::min(static_cast<long>(bands) * n, std::max(room, 0L));
    constexpr int kBandsPerBlock = 256;
    Vec3* const points = c.points + c.filled;
    Vec3* const normals = c.normals + c.filled;
    auto copy = [&](int block) {
        const long first = static_cast<long>(block) * kBandsPerBlock * n;
        const long last = std::min(faces, first + static_cast<long>(kBandsPerBlock) * n);
        for (long face = first; face < last; face++) {
            const int b = static_cast<int>(face / n), i = static_cast<int>(face % n);
            const int offset = tube_band_offset(r, b, bands);
            const size_t at = static_cast<size_t>(b) * static_cast<size_t>(n) + static_cast<size_t>((i + offset) % n);
            points[face] = r->points[at];
            normals[face] = r->normals[at];
        }
    };
    if (faces > 0) parallel_blocks(static_cast<int>((faces + static_cast<long>(kBandsPerBlock) * n - 1) / (static_cast<long>(kBandsPerBlock) * n)), copy);
    c.filled += static_cast<int>(faces);
    return bands * n;
}

// The collecting pass: the view drawn once with the "NURBS" method into a fresh net.
bool collect_net(FILE* f) {
    stash_draw_method(0);
    set_draw_method("NURBS");
    bool ok = alloc_knot_control_vertices() != 0;
    ps_file = f;
    tube_rings_writer = take_net_rings;
    draw_view_window();
    zero_unfilled_net();
    tube_rings_writer = nullptr;
    ps_file = nullptr;
    stash_draw_method(1);
    return ok;
}

void write_knot_list(FILE* f, int count, int (*value)(int p, int n), int n) {
    for (int p = 0; p < count; p++) {
        if (p > 0) std::fputs(p % 8 == 7 ? ",\n               " : ",", f);
        std::fprintf(f, " %d.0", value(p, n));
    }
}
int plain_knot(int p, int) { return p; }
int clamped_knot(int p, int nu) {
    if (p == 0) return 2;
    int v = p < nu - 1 ? p : nu - 1;
    return v > 2 ? v : 2;
}

// t(X, Q, Y) = X + unit(unit(X - Q) + unit(Y - X)) |Y - X| / 3 (unit(0) = 0): the Bezier control
// point after X towards Y, along the mean of the incoming and outgoing directions. The POV-Ray
// writer makes it from the net's edges (NetEdges below).

// Moves a tangent point into the tangent plane of its corner (the corner's stored normal n).
Vec3 into_plane(const Vec3& p, const Vec3& corner, const Vec3& n) {
    Vec3 w{p.x - corner.x, p.y - corner.y, p.z - corner.z};
    double d = n.x * w.x + n.y * w.y + n.z * w.z;
    return Vec3{corner.x + w.x - n.x * d, corner.y + w.y - n.y * d, corner.z + w.z - n.z * d};
}

}  // namespace

static void free_control_vertices() {
    delete[] control_net.points;
    delete[] control_net.normals;
    control_net.points = control_net.normals = nullptr;
    control_net.nu = control_net.nv = control_net.filled = 0;
}

// The knot's net: nu = nsegments, nv = ncurve x beads; 1 when allocated, else selects "nothing".
static int alloc_knot_control_vertices() {
    int nu = params.nsegments;
    long long nv = static_cast<long long>(params.ncurve) * knot.bead_count;
    print_format("Number of CVs in U is %d, in V is %lld.\n", nu, nv);
    if (params.Debug) print_format("Trying to get %lld bytes for control vertex buffer... ", nu * nv * 24);
    bool ok = nv <= INT_MAX && allocate_net(nu, static_cast<int>(nv), false);
    if (ok && params.Debug)
        print_format("Got it!\nTrying to get %lld bytes for normals buffer... Got it!\n", nu * nv * 24);
    control_net.surface_mode = 0;
    if (!ok) {
        report_message("Can't allocate memory for control vertices.");
        free_control_vertices();
        set_draw_method("nothing");
        return 0;
    }
    return 1;
}

int alloc_control_vertices(int nu, int nv, Vec3** buffer, FILE* file) {
    ps_file = file;
    if (params.Debug) print_format("Number of CVs in U is %d, in V is %d.\n", nu, nv);
    if (!allocate_net(nu, nv, true)) {
        report_message("!Can't allocate memory for control vertices.");
        return 0;
    }
    control_net.surface_mode = 1;
    control_net.filled = nu * nv;
    if (buffer) *buffer = control_net.points;
    return 1;
}

void store_nurbs_control_vertex() {
    ControlNet& c = control_net;
    if (!c.points || c.filled >= c.nu * c.nv) return;
    c.points[c.filled] = face_vertices[0];
    c.normals[c.filled] = face_normals[0];
    c.filled++;
}

// ---- SDL ----

void write_sdl_patch_header(const char* patch, const char* shader) {
    FILE* f = ps_file;
    if (!f) return;
    std::fprintf(f, "patch %s (\n", patch);
    std::fputs("     udegree = 3, vdegree = 3,\n     doublesided = TRUE, opposite = FALSE,\n"
               "     subdivide = adaptive,\n     divisions = (2, 4),\n     curvature = 0.960000,\n",
               f);
    if (control_net.surface_mode == 0) std::fputs("     uclosed = TRUE, vclosed = TRUE,\n", f);
    std::fprintf(f, "     shader = ( %s ),\n", shader);
    std::fputs("     casts_shadow = TRUE,\n     active = TRUE,\n", f);
}

void write_sdl_patch_cvs(const char* patch) {
    FILE* f = ps_file;
    const ControlNet& c = control_net;
    if (!f || !c.points) {
        report_message("!Memory for control vertices not allocated.");
        free_control_vertices();
        return;
    }
    bool tube = c.surface_mode == 0;
    std::fputs("     uknots = (", f);
    if (tube) write_knot_list(f, c.nu + 5, plain_knot, c.nu);
    else write_knot_list(f, c.nu + 2, clamped_knot, c.nu);
    std::fputs(" ),\n     vknots = (", f);
    write_knot_list(f, c.nv + 5, plain_knot, c.nv);
    std::fputs(" ),\n     cvs = (\n", f);
    int e = tube ? 3 : 0, rows = c.nu + e;
    for (int r = 0; r < rows; r++) {
        if (r % 3 == 0) print_percentage(r, rows);
        std::fputs("          (", f);
        for (int s = 0; s < c.nv + 3; s++) {
            if (s > 0) std::fputs(",\n           ", f);
            const Vec3& p = net_point(r, s);
            std::fprintf(f, "cv(( %f, %f, %f), %f)", p.x, p.y, p.z, params.weight);
        }
        std::fputs(r == rows - 1 ? " )\n" : " ),\n\n", f);
    }
    std::fprintf(f, "    )\n);  /* End of patch %s */\n\n", patch);
    print_text("-\n");
    free_control_vertices();
}

// ---- DXF polygon mesh ----

// False (nothing written, the net freed) when the fudged mesh is empty or too large.
static bool write_dxf_polymesh_fudged(int ufudge, int vfudge) {
    FILE* f = ps_file;
    const ControlNet& c = control_net;
    if (!f || !c.points) {
        report_message("!Memory for control vertices not allocated.");
        free_control_vertices();
        return false;
    }
    bool plain = ufudge == 0 && vfudge == 0;
    if (!plain) print_format("ufudge = %d, vfudge = %d.\n", ufudge, vfudge);
    // The fudged counts in 64 bits: a mesh with no rows, or one past a sane file, is refused.
    const long long rows = static_cast<long long>(c.nv) + vfudge, columns = static_cast<long long>(c.nu) + ufudge;
    if (rows < 1 || columns < 1) {
        report_message("!the fudges leave the mesh without vertices");
        free_control_vertices();
        return false;
    }
    if (!output_size_allowed(static_cast<double>(rows) * static_cast<double>(columns) * 64.0, kOutputCapBytes, "")) {
        free_control_vertices();
        return false;
    }
    const int m = static_cast<int>(rows), n = static_cast<int>(columns);
    std::fprintf(f, "%d\n 72\n%d\n 73\n%d\n 74\n%d\n  0\n", m, n, m, n);
    for (int i = 0; i < n; i++) {
        if (plain && i % 3 == 0) print_percentage(i, n);
        for (int k = 0; k < m; k++) {
            // Index (k mod nv) + nv (i mod nu): for zero fudges every stored vertex in buffer order.
            long idx = static_cast<long>(k % c.nv) + static_cast<long>(c.nv) * (i % c.nu);
            const Vec3& p = c.points[idx];
            std::fprintf(f, "VERTEX\n  8\n0\n 10\n%f\n 20\n%f\n 30\n%f\n 70\n80\n  0\n", p.x, p.y, p.z);
        }
    }
    std::fputs(kDxfTail, f);
    if (plain) print_text("-\n");
    free_control_vertices();
    return true;
}

void write_dxf_polymesh() { write_dxf_polymesh_fudged(0, 0); }

// ---- POV-Ray ----

namespace {

// The patches' tangent points come from the net's edges: t(X, Q, Y) takes unit(X - Q), unit(Y - X)
// and |Y - X|, and every edge serves the tangents at both its ends, so an edge's unit vectors (each
// way) and its length are made once. The two tangents at a point along one direction of the net,
// towards either neighbour, have mean directions of the same length (their sums differ in sign
// only), so that root is taken once too. The two columns of a cell, and the two ends of its edge
// around the tube, go through the same operations side by side in two lanes. Every number is the
// one t() makes, by the same operations in the same order: the same bytes, with 9 roots and 51
// divisions a cell where six tangents made whole took 24 and 72, and those two at a time.
typedef double Lanes __attribute__((vector_size(16)));
typedef long long LaneMask __attribute__((vector_size(16)));

struct Lanes3 {
    Lanes x, y, z;
};

Lanes3 lanes(const Vec3& a, const Vec3& b) { return Lanes3{Lanes{a.x, b.x}, Lanes{a.y, b.y}, Lanes{a.z, b.z}}; }
Vec3 lane(const Lanes3& v, int k) { return Vec3{v.x[k], v.y[k], v.z[k]}; }
Lanes3 operator+(const Lanes3& a, const Lanes3& b) { return Lanes3{a.x + b.x, a.y + b.y, a.z + b.z}; }
Lanes3 operator-(const Lanes3& a, const Lanes3& b) { return Lanes3{a.x - b.x, a.y - b.y, a.z - b.z}; }

Lanes root(Lanes v) {
#if defined(__SSE2__)
    return _mm_sqrt_pd(v);
#else
    return Lanes{std::sqrt(v[0]), std::sqrt(v[1])};
#endif
}
// |v| as vector_length makes it.
Lanes length(const Lanes3& v) { return root(v.x * v.x + v.y * v.y + v.z * v.z); }
Lanes pick(LaneMask m, Lanes a, Lanes b) { return (Lanes)(((LaneMask)a & m) | ((LaneMask)b & ~m)); }
Lanes3 pick(LaneMask m, const Lanes3& a, const Lanes3& b) {
    return Lanes3{pick(m, a.x, b.x), pick(m, a.y, b.y), pick(m, a.z, b.z)};
}
// unit(v) with |v| given: zero where the length is not positive.
Lanes3 unit_of(const Lanes3& v, Lanes len) {
    const LaneMask positive = len > 0;
    const Lanes zero = {0, 0};
    return Lanes3{pick(positive, v.x / len, zero), pick(positive, v.y / len, zero), pick(positive, v.z / len, zero)};
}

// Edges from p to q: unit(q - p) and unit(p - q) (zero for a point edge), |q - p|.
struct NetEdges {
    Lanes3 ahead, back;
    Lanes length;
};

NetEdges net_edges(const Lanes3& p, const Lanes3& q) {
    const Lanes3 d = q - p;
    NetEdges e;
    e.length = length(d);
    e.ahead = unit_of(d, e.length);
    // p - q is -(q - p) exactly, and so is its quotient, but for the sign of a zero difference.
    const Lanes3 b = p - q;
    const Lanes zero = {0, 0};
    e.back = Lanes3{pick(b.x == 0, b.x, -e.ahead.x), pick(b.y == 0, b.y, -e.ahead.y), pick(b.z == 0, b.z, -e.ahead.z)};
    const LaneMask positive = e.length > 0;
    e.back = Lanes3{pick(positive, e.back.x, zero), pick(positive, e.back.y, zero), pick(positive, e.back.z, zero)};
    return e;
}

// x + unit(s) |Y - X| / 3, with |s| given.
Lanes3 along(const Lanes3& x, const Lanes3& s, Lanes s_length, Lanes edge_length) {
    const Lanes3 t = unit_of(s, s_length);
    return Lanes3{x.x + t.x * edge_length / 3, x.y + t.y * edge_length / 3, x.z + t.z * edge_length / 3};
}

// The tangent points at row r of the columns i and i + 1 that the cells (i, r - 1) and (i, r) use:
// along u, t(P(i,r), P(i-1,r), P(i+1,r)) and t(P(i+1,r), P(i+2,r), P(i,r)); along v, for each of the
// two columns c, t(P(c,r), P(c,r-1), P(c,r+1)) and t(P(c,r), P(c,r+1), P(c,r-1)); with `bezplane'
// each in the tangent plane of its corner. The text of the row's first-row points (P(i,r), the two
// u tangents, P(i+1,r)) is the last row of the cell before and the first of the cell at r.
struct NetRow {
    Vec3 u_ahead, u_back, v_ahead[2], v_back[2];
    NetEdges v_edge;  // from P(c,r) to P(c,r+1), the columns in the lanes
    int text_length = -1;  // not made yet
    char text[4 * (3 * kMeshNumberRoom + 8) + 16];
};

// "<x, y, z>" at q, as "<%f, %f, %f>" writes it.
char* put_point(char* q, const Vec3& p) {
    *q++ = '<';
    q += format_printf_number(q, p.x);
    q[0] = ',', q[1] = ' ';
    q += 2;
    q += format_printf_number(q, p.y);
    q[0] = ',', q[1] = ' ';
    q += 2;
    q += format_printf_number(q, p.z);
    *q++ = '>';
    return q;
}

char* put_separator(char* q) {
    std::memcpy(q, ",\n   ", 5);
    return q + 5;
}

// Room for one patch's text: sixteen points of three numbers of any size and the words around them.
constexpr size_t kPatchRoom = 16 * (3 * kMeshNumberRoom + 8) + 256;
constexpr long kPatchesPerPiece = 1024;  // about three quarters of a megabyte of text
constexpr size_t kPieceStretch = 64 << 10;

// The text of the cells first .. first + count - 1 (i = index / nv around the tube, outer; j along
// it, inner) of the net, as POV-Ray bicubic patches named from counter on; a cell whose counter
// mod nv exceeds limit is left out (its number is still used).
class PatchMaker {
public:
    PatchMaker(const ControlNet& net, int first_counter, int limit, bool plane)
        : net_(net), first_counter_(first_counter), limit_(limit), plane_(plane) {}

    void make(std::string& piece, long first, long count) const {
        size_t used = 0;
        for (long index = first; index < first + count;) {
            const int i = static_cast<int>(index / net_.nv), ja = static_cast<int>(index % net_.nv);
            const int jb = static_cast<int>(std::min<long>(net_.nv, ja + (first + count - index)));
            column(piece, used, i, ja, jb, index);
            index += jb - ja;
        }
        piece.resize(used);
    }

private:
    const Vec3& point(int u, int v) const {
        u = ((u % net_.nu) + net_.nu) % net_.nu;
        v = ((v % net_.nv) + net_.nv) % net_.nv;
        return net_.points[static_cast<size_t>(v) * net_.nu + u];
    }
    const Vec3& normal(int u, int v) const {
        u = ((u % net_.nu) + net_.nu) % net_.nu;
        v = ((v % net_.nv) + net_.nv) % net_.nv;
        return net_.normals[static_cast<size_t>(v) * net_.nu + u];
    }

    // Row r's tangents; previous holds the edges from row r - 1 to r of both columns.
    void row(NetRow& out, int i, int r, const NetEdges& previous) const {
        const Vec3 &p = point(i, r), &q = point(i + 1, r);
        const Lanes3 here = lanes(p, q);
        out.v_edge = net_edges(here, lanes(point(i, r + 1), point(i + 1, r + 1)));
        const Lanes3 ahead = previous.ahead + out.v_edge.ahead, back = out.v_edge.back + previous.back;
        const Lanes mean = length(ahead);  // that of back too
        const Lanes3 v_ahead = along(here, ahead, mean, out.v_edge.length);
        const Lanes3 v_back = along(here, back, mean, previous.length);
        // Around the tube: the edges before p and after q in the lanes, the edge from p to q in
        // both; the tangent at p takes their ahead units, the one at q their back units.
        const NetEdges outer = net_edges(lanes(point(i - 1, r), q), lanes(p, point(i + 2, r)));
        const NetEdges middle = net_edges(lanes(p, p), lanes(q, q));
        const LaneMask first = {-1, 0};
        const Lanes3 mean_u = pick(first, outer.ahead, outer.back) + pick(first, middle.ahead, middle.back);
        const Lanes3 u = along(here, mean_u, length(mean_u), middle.length);
        out.u_ahead = lane(u, 0);
        out.u_back = lane(u, 1);
        for (int k = 0; k < 2; k++) {
            out.v_ahead[k] = lane(v_ahead, k);
            out.v_back[k] = lane(v_back, k);
        }
        if (plane_) {
            out.u_ahead = into_plane(out.u_ahead, p, normal(i, r));
            out.u_back = into_plane(out.u_back, q, normal(i + 1, r));
            for (int k = 0; k < 2; k++) {
                const Vec3& n = normal(i + k, r);
                out.v_ahead[k] = into_plane(out.v_ahead[k], point(i + k, r), n);
                out.v_back[k] = into_plane(out.v_back[k], point(i + k, r), n);
            }
        }
        out.text_length = -1;
    }

    static void row_text(NetRow& row, const Vec3& first, const Vec3& last) {
        if (row.text_length >= 0) return;
        char* q = row.text;
        q = put_separator(put_point(q, first));
        q = put_separator(put_point(q, row.u_ahead));
        q = put_separator(put_point(q, row.u_back));
        q = put_point(q, last);
        row.text_length = static_cast<int>(q - row.text);
    }

    // The cells (i, ja) .. (i, jb - 1), the first of them at index.
    void column(std::string& piece, size_t& used, int i, int ja, int jb, long index) const {
        NetRow rows[2];
        row(rows[0], i, ja, net_edges(lanes(point(i, ja - 1), point(i + 1, ja - 1)), lanes(point(i, ja), point(i + 1, ja))));
        DecimalCounter name;
        name.set(static_cast<long>(first_counter_) + index);
        for (int j = ja; j < jb; j++, index++, name.next()) {
            NetRow& r0 = rows[(j - ja) & 1];
            NetRow& r1 = rows[(j - ja + 1) & 1];
            row(r1, i, j + 1, r0.v_edge);
            const int v = static_cast<int>((static_cast<long>(first_counter_) + index) % net_.nv);
            if (v < 0 || v > limit_) continue;
            // Grown a stretch at a time: a piece comes back from the writer as long as the one
            // before, and growing it by doubling cleared as many bytes again for every piece.
            if (used + kPatchRoom > piece.size()) piece.resize(used + kPatchRoom + kPieceStretch);
            const Vec3 &A = point(i, j), &B = point(i + 1, j), &C = point(i, j + 1), &D = point(i + 1, j + 1);
            // Rows: A t0 t1 B / t2 a b t3 / t4 c d t5 / C t6 t7 D; the inner points complete the
            // parallelograms at the corners.
            auto inner = [](const Vec3& p, const Vec3& q, const Vec3& corner) {
                return Vec3{p.x + q.x - corner.x, p.y + q.y - corner.y, p.z + q.z - corner.z};
            };
            const Vec3 middle[8] = {r0.v_ahead[0], inner(r0.u_ahead, r0.v_ahead[0], A),
                                    inner(r0.u_back, r0.v_ahead[1], B), r0.v_ahead[1],
                                    r1.v_back[0], inner(r1.v_back[0], r1.u_ahead, C),
                                    inner(r1.v_back[1], r1.u_back, D), r1.v_back[1]};
            row_text(r0, A, B);
            row_text(r1, C, D);
            char* const start = &piece[used];
            char* q = start;
            static const char kHead[] = "#declare knot";
            static const char kType[] = " = bicubic_patch {\n   type 1 flatness 0.01 u_steps 3 v_steps 3,   ";
            static const char kTail[] = "\n   texture {ksurf}\n}\nobject {knot";
            static const char kEnd[] = " transform QX_transform}\n";
            std::memcpy(q, kHead, sizeof kHead - 1);
            q = name.put(q + sizeof kHead - 1);
            std::memcpy(q, kType, sizeof kType - 1);
            q += sizeof kType - 1;
            std::memcpy(q, r0.text, static_cast<size_t>(r0.text_length));
            q += r0.text_length;
            for (const Vec3& p : middle) q = put_point(put_separator(q), p);
            q = put_separator(q);
            std::memcpy(q, r1.text, static_cast<size_t>(r1.text_length));
            q += r1.text_length;
            std::memcpy(q, kTail, sizeof kTail - 1);
            q = name.put(q + sizeof kTail - 1);
            std::memcpy(q, kEnd, sizeof kEnd - 1);
            q += sizeof kEnd - 1;
            used += static_cast<size_t>(q - start);
        }
    }

    const ControlNet& net_;
    const int first_counter_, limit_;
    const bool plane_;
};

}  // namespace

bool write_povray_net_patches(FILE* f, const ControlNet& net, int first_counter, int limit, bool plane) {
    if (!net.points || net.nu < 1 || net.nv < 1) return true;
    const long patches = static_cast<long>(net.nu) * net.nv;
    const PatchMaker maker(net, first_counter, limit, plane);
    auto make = [&](std::string& piece, long k) {
        maker.make(piece, k * kPatchesPerPiece, std::min(kPatchesPerPiece, patches - k * kPatchesPerPiece));
    };
    // A maker makes some 1.7 GB of text a second and writes its piece from its cache at about
    // 6 GB/s: a few keep the writing going. With the makers each on a processor of their own, four
    // beat eight both beside busy loops on every processor and without them (0.63-1.33 of the
    // plain fwrite against 0.53-0.73 beside the loops, 0.98 against 0.85 without, in turn): the
    // file's writes take turns in the system, and the makers past four only queue there.
    constexpr int kMakers = 4;
    const bool went_on =
        write_ordered_pieces(f, (patches + kPatchesPerPiece - 1) / kPatchesPerPiece, make, "povray", kMakers);
    return went_on;
}

// The last patches' writing was interrupted: the file is thrown away.
static bool povray_stopped = false;

static void write_povray_patches() {
    povray_stopped = false;
    FILE* f = ps_file;
    const ControlNet& c = control_net;
    if (!f || !c.points) {
        report_message("!Memory for control vertices not allocated.");
        free_control_vertices();
        return;
    }
    if (povray_patch_counter == 0) {
        double s = params.vscale, ax, ay, az;
        matrix_to_euler_angles(&ax, &ay, &az, &view_matrix);
        std::fprintf(f, "//#declare QX_transform = transform {scale <%f, %f, %f>}\n\n", s, s, s);
        std::fprintf(f,
                     "#declare QX_transform = transform {\n   rotate <%f,0,0>\n   rotate <0,%f,0>\n"
                     "   rotate <0,0,%f>\n   scale <%f, %f, %f>\n   translate <%f, %f, %f>\n}\n\n",
                     ax, ay, az, s, s, s, params.trx, params.try_, params.trz);
    }
    const int first_counter = povray_patch_counter;
    povray_patch_counter += static_cast<int>(static_cast<long>(c.nu) * c.nv);
    // The patches (about 26 KB of text for each bead at 12 sections) are made in pieces on the
    // worker threads and written in order while the next ones are made: printf alone spent 40
    // times the disk's time on them.
    povray_stopped = !write_povray_net_patches(f, c, first_counter, patch_limit, params.bezplane != 0);
    free_control_vertices();
}

// ---- Commands ----

static int sdl_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (knot.component_count != 1) {
        print_text("This commands only works for one component knots.\n");
        return 1;
    }
    if (refuse_out_of_range_tube()) return 1;
    fix_twist_for_export(1);
    std::string name = argc >= 1 ? std::string(argv[1]) + ".sdl" : "knot.sdl";
    const char* patch = argc >= 2 ? argv[2] : "KnotPatch";
    const char* shader = argc >= 3 ? argv[3] : "KnotShader";
    FILE* f = nullptr;
    if (!open_file_on_search_path(name.c_str(), "w", &f) || !f) return 1;
    stash_draw_method(0);
    set_draw_method("NURBS");
    alloc_knot_control_vertices();
    ps_file = f;
    write_sdl_patch_header(patch, shader);
    draw_view_window();
    zero_unfilled_net();
    write_sdl_patch_cvs(patch);
    ps_file = nullptr;
    bool written = std::fclose(f) == 0;
    stash_draw_method(1);
    free_control_vertices();
    if (written) print_formatted_string("Data written to file `%s'.\n", name.c_str());
    return 1;
}

static int povray_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    if (argc >= 1 && match_abbrev(argv[1], "skip")) {
        if (argc >= 2)
            for (int k = 0; k < 4 && k + 2 <= argc; k++) skip_sizes[k] = ints[k + 1];
        print_format("Bezier patch hsize = %d, vsize = %d, hskip = %d, vskip = %d.\n", skip_sizes[0], skip_sizes[1],
                     skip_sizes[2], skip_sizes[3]);
        return 1;
    }
    if (knot.component_count < 1 || knot.bead_count <= 2) {
        report_message("!nothing to output");
        return 1;
    }
    if (params.ncurve < 1) {
        report_formatted_int("!bad value (%d) for ncur", params.ncurve);
        return 1;
    }
    if (knot.component_count > 1) {
        report_message("!this commands only works for one component knots");
        return 1;
    }
    const ComponentRecord& c = knot.component_table[0];
    int beads = c.last_bead - c.first_bead + 1;
    if (refuse_out_of_range_tube()) return 1;
    patch_limit = c.closed || params.Debug == 75465 ? INT_MAX : params.ncurve * (beads - 3);
    fix_twist_for_export(1);
    char name[kWordSize + 8];
    std::snprintf(name, sizeof name, "%s", argc == 1 ? argv[1] : "knot");
    add_suffix_if_missing(".pov", name);
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "w", &f) || !f) return 1;
    povray_patch_counter = 0;
    collect_net(f);
    ps_file = f;
    write_povray_patches();
    ps_file = nullptr;
    if (povray_stopped) {  // interrupted: the file that was there stays as it was
        discard_output(f);
        return 1;
    }
    bool written = std::fclose(f) == 0;
    free_control_vertices();
    if (written) print_formatted_string("data written to file `%s'\n", name);
    return 1;
}

static int dxf_mesh(char argv[][kWordSize], int argc, int ufudge, int vfudge) {
    if (knot_drawing_mode & 2) {
        print_text("Writing DXF 3DFACEs.\n");
        write_dxf_faces(argv[1], "", argc);
        return 1;
    }
    if (!one_component() || refuse_out_of_range_tube()) return 1;
    fix_twist_for_export(1);
    std::string name = argc >= 1 ? std::string(argv[1]) + ".dxf" : "knot.dxf";
    FILE* f = nullptr;
    if (!open_file_on_search_path(name.c_str(), "w", &f) || !f) return 1;
    if (!copy_dxf_header("Header.dxf", f)) {
        discard_output(f);
        return 1;
    }
    collect_net(f);
    ps_file = f;
    bool meshed = write_dxf_polymesh_fudged(ufudge, vfudge);
    ps_file = nullptr;
    if (!meshed) {
        discard_output(f);
        return 1;
    }
    bool written = std::fclose(f) == 0;
    free_control_vertices();
    if (written) print_formatted_string("Data written to file `%s'.\n", name.c_str());
    return 1;
}

static int sdxf_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    return dxf_mesh(argv, argc, argc >= 3 ? ints[1] : 0, argc >= 3 ? ints[2] : 0);
}
static int dxf_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    return dxf_mesh(argv, argc, 0, 0);
}

// ---- Tube paths ----

// Polygon k is written when it sits at the start position of its ring and its ring is a multiple
// of the skip: a line along the surface at a fixed place of the ring.
static const Vec3* path_vertex_due() {
    int n = params.nsegments > 0 ? params.nsegments : 1;
    int k = path_polygons++;
    if (k % n != path_start) return nullptr;
    int r = path_rings++;
    return r % path_skip == 0 ? &face_vertices[0] : nullptr;
}

void write_dxf_tube_vertex() {
    const Vec3* p = path_vertex_due();
    if (p && ps_file)
        std::fprintf(ps_file, "VERTEX\n  8\n0\n 10\n%f\n 20\n%f\n 30\n%f\n 70\n48\n  0\n", p->x, p->y, p->z);
}

void write_raw_tube_vertex() {
    const Vec3* p = path_vertex_due();
    if (p && ps_file) std::fprintf(ps_file, "%f %f %f\n", p->x, p->y, p->z);
}

static int tube_path(char argv[][kWordSize], int* ints, int argc, bool dxf) {
    int start = 0, skip = 1;
    if (!(argc == 2 && std::strcmp(argv[2], "frame") == 0)) {
        if (argc >= 2) start = ints[1];
        if (argc >= 3) skip = match_abbrev(argv[3], "ncur") ? params.ncurve : ints[2];
        if (skip < 1) {
            report_message("!Skip value must be positive.");
            return 1;
        }
    }
    int n = params.nsegments > 0 ? params.nsegments : 1;
    start = ((start % n) + n) % n;
    if (start != 0) print_formatted_int("Starting at vertex %d.\n", start);
    if (!one_component() || refuse_out_of_range_tube()) return 1;
    fix_twist_for_export(1);
    std::string name;
    FILE* f = nullptr;
    if (dxf) {
        name = argc >= 1 ? std::string(argv[1]) + ".dxf" : "knot-path.dxf";
        if (!open_file_on_search_path(name.c_str(), "w", &f) || !f) return 1;
        if (!copy_dxf_header("Bspline-curve-header.dxf", f)) {
            discard_output(f);
            return 1;
        }
    } else {
        name = argc >= 1 ? argv[1] : "knot-path";
        if (!open_file_on_search_path(name.c_str(), "w", &f) || !f) return 1;
    }
    path_start = start;
    path_skip = skip;
    path_polygons = path_rings = 0;
    stash_draw_method(0);
    set_draw_method(dxf ? "path" : "rawpath");
    int saved_drawing = params.Drawing, saved_mode = knot_drawing_mode;
    params.Drawing = 1;
    if (knot_drawing_mode != 512) knot_drawing_mode = 1;
    ps_file = f;
    draw_knot();
    ps_file = nullptr;
    params.Drawing = saved_drawing;
    knot_drawing_mode = saved_mode;
    if (dxf) std::fputs(kDxfTail, f);
    bool written = std::fclose(f) == 0;
    stash_draw_method(1);
    if (written) print_formatted_string("Data written to file `%s'.\n", name.c_str());
    return 1;
}

static int pdxf_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    return tube_path(argv, ints, argc, true);
}
static int kpath_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    return tube_path(argv, ints, argc, false);
}

void register_nurbs_commands() {
    register_command("sdl", sdl_command);
    register_command("povray", povray_command);
    register_command("sdxf", sdxf_command);
    register_command("dxf", dxf_command);
    register_command("pdxf", pdxf_command);
    register_command("kpath", kpath_command);
}
