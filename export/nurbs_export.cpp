// The NURBS control-vertex exporters (sdl, povray, sdxf, dxf) and the tube paths (pdxf, kpath): the
// view is drawn once with a collecting method installed and the collected points are written.
// Owns the control-vertex buffer; every writer frees it, whatever way it leaves.
#include "export/nurbs_export.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "core/argument_bounds.h"
#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "export/dxf_output.h"
#include "export/export_services.h"
#include "export/mesh_text.h"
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

bool allocate_net(int nu, int nv) {
    free_control_vertices();
    if (nu < 1 || nv < 1 || static_cast<long long>(nu) * nv > (1LL << 27)) return false;
    size_t n = static_cast<size_t>(nu) * static_cast<size_t>(nv);
    control_net.points = new (std::nothrow) Vec3[n]();
    control_net.normals = new (std::nothrow) Vec3[n]();
    if (!control_net.points || !control_net.normals) {
        free_control_vertices();
        return false;
    }
    control_net.nu = nu;
    control_net.nv = nv;
    control_net.filled = 0;
    return true;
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

// The collecting pass: the view drawn once with the "NURBS" method into a fresh net.
bool collect_net(FILE* f) {
    stash_draw_method(0);
    set_draw_method("NURBS");
    bool ok = alloc_knot_control_vertices() != 0;
    ps_file = f;
    draw_view_window();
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

// t(X, Q, Y) = X + unit(unit(X - Q) + unit(Y - X)) |Y - X| / 3: the Bezier control point after X
// towards Y, along the mean of the incoming and outgoing directions.
Vec3 unit(const Vec3& v) {
    double len = vector_length(&v);
    return len > 0 ? Vec3{v.x / len, v.y / len, v.z / len} : Vec3{0, 0, 0};
}

Vec3 tangent_point(const Vec3& x, const Vec3& q, const Vec3& y) {
    Vec3 a = unit(Vec3{x.x - q.x, x.y - q.y, x.z - q.z});
    Vec3 d{y.x - x.x, y.y - x.y, y.z - x.z};
    double len = vector_length(&d);
    Vec3 b = unit(d);
    Vec3 t = unit(Vec3{a.x + b.x, a.y + b.y, a.z + b.z});
    return Vec3{x.x + t.x * len / 3, x.y + t.y * len / 3, x.z + t.z * len / 3};
}

// Moves a tangent point into the tangent plane of its corner (the corner's stored normal n).
Vec3 into_plane(const Vec3& p, const Vec3& corner, const Vec3& n) {
    Vec3 w{p.x - corner.x, p.y - corner.y, p.z - corner.z};
    double d = n.x * w.x + n.y * w.y + n.z * w.z;
    return Vec3{corner.x + w.x - n.x * d, corner.y + w.y - n.y * d, corner.z + w.z - n.z * d};
}

const Vec3& net_normal(int u, int v) {
    const ControlNet& c = control_net;
    u = ((u % c.nu) + c.nu) % c.nu;
    v = ((v % c.nv) + c.nv) % c.nv;
    return c.normals[static_cast<size_t>(v) * c.nu + u];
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
    bool ok = nv <= INT_MAX && allocate_net(nu, static_cast<int>(nv));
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
    if (!allocate_net(nu, nv)) {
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

// False (nothing written, the net freed) when the fudged mesh is empty or too large.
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
    const bool plane = params.bezplane != 0;
    const int first_counter = povray_patch_counter;
    const long patches = static_cast<long>(c.nu) * c.nv;
    povray_patch_counter += static_cast<int>(patches);
    // The patches (about 26 KB of text for each bead at 12 sections) go out through the mesh
    // files' buffer with "%f"'s own bytes, made in pieces on the worker threads and written in
    // order: printf alone spent 40 times the disk's time on them.
    // A patch's last row (C, t6, t7, D) is the next patch's first row along v (the same points and
    // the same tangent sums): its text and its two tangent points are kept and used again, a
    // quarter of the numbers not made twice.
    // "<x, y, z>" at q; returns its length.
    auto point_text = [](char* q, const Vec3& p) {
        char* start = q;
        *q++ = '<';
        q += format_printf_number(q, p.x);
        *q++ = ',';
        *q++ = ' ';
        q += format_printf_number(q, p.y);
        *q++ = ',';
        *q++ = ' ';
        q += format_printf_number(q, p.z);
        *q++ = '>';
        return static_cast<size_t>(q - start);
    };
    constexpr size_t kPointRoom = 3 * kMeshNumberRoom + 8;
    struct Row {
        long next = -1;  // the patch whose first row this is
        Vec3 t0, t1;
        size_t length = 0;
        char text[4 * (kPointRoom + 5)];
    };
    auto put_point = [&](MeshText& out, const Vec3& p) {
        out.write_with(kPointRoom, [&](char* q) { return point_text(q, p); });
    };
    auto patch = [&](MeshText& out, long index, Row& row) {
        const int i = static_cast<int>(index / c.nv), j = static_cast<int>(index % c.nv);
        const int counter = first_counter + static_cast<int>(index);
        int v = counter % c.nv;
        if (v < 0 || v > patch_limit) return;
        const Vec3 &A = net_point(i, j), &B = net_point(i + 1, j), &C = net_point(i, j + 1),
                   &D = net_point(i + 1, j + 1);
        const bool first_row_kept = row.next == index;
        Vec3 t[8];
        if (first_row_kept) {
            t[0] = row.t0;
            t[1] = row.t1;
        } else {
            t[0] = tangent_point(A, net_point(i - 1, j), B);
            t[1] = tangent_point(B, net_point(i + 2, j), A);
        }
        t[2] = tangent_point(A, net_point(i, j - 1), C);
        t[3] = tangent_point(B, net_point(i + 1, j - 1), D);
        t[4] = tangent_point(C, net_point(i, j + 2), A);
        t[5] = tangent_point(D, net_point(i + 1, j + 2), B);
        t[6] = tangent_point(C, net_point(i - 1, j + 1), D);
        t[7] = tangent_point(D, net_point(i + 2, j + 1), C);
        if (plane) {
            const Vec3* corner[8] = {&A, &B, &A, &B, &C, &D, &C, &D};
            const Vec3* normal[8] = {&net_normal(i, j),     &net_normal(i + 1, j),     &net_normal(i, j),
                                     &net_normal(i + 1, j), &net_normal(i, j + 1),     &net_normal(i + 1, j + 1),
                                     &net_normal(i, j + 1), &net_normal(i + 1, j + 1)};
            for (int k = first_row_kept ? 2 : 0; k < 8; k++) t[k] = into_plane(t[k], *corner[k], *normal[k]);
        }
        // Rows: A t0 t1 B / t2 a b t3 / t4 c d t5 / C t6 t7 D; inner points complete the
        // parallelograms at each corner.
        auto inner = [](const Vec3& p, const Vec3& q, const Vec3& corner) {
            return Vec3{p.x + q.x - corner.x, p.y + q.y - corner.y, p.z + q.z - corner.z};
        };
        Vec3 a = inner(t[0], t[2], A), b = inner(t[1], t[3], B), cc = inner(t[4], t[6], C), d = inner(t[5], t[7], D);
        const Vec3* middle[8] = {&t[2], &a, &b, &t[3], &t[4], &cc, &d, &t[5]};
        out.text("#declare knot");
        out.integer(counter);
        out.text(" = bicubic_patch {\n   type 1 flatness 0.01 u_steps 3 v_steps 3,   ");
        if (first_row_kept) {
            out.bytes(row.text, row.length);
        } else {
            const Vec3* first[4] = {&A, &t[0], &t[1], &B};
            for (int k = 0; k < 4; k++) {
                if (k) out.bytes(",\n   ", 5);
                put_point(out, *first[k]);
            }
        }
        for (const Vec3* p : middle) {
            out.bytes(",\n   ", 5);
            put_point(out, *p);
        }
        // The last row, made apart so that the next patch can take it.
        const Vec3* final_row[4] = {&C, &t[6], &t[7], &D};
        size_t used = 0;
        for (int k = 0; k < 4; k++) {
            if (k) {
                std::memcpy(row.text + used, ",\n   ", 5);
                used += 5;
            }
            used += point_text(row.text + used, *final_row[k]);
        }
        row.length = used;
        out.bytes(",\n   ", 5);
        out.bytes(row.text, row.length);
        row.next = j + 1 < c.nv ? index + 1 : -1;
        row.t0 = t[6];
        row.t1 = t[7];
        out.text("\n   texture {ksurf}\n}\nobject {knot");
        out.integer(counter);
        out.text(" transform QX_transform}\n");
    };
    constexpr long kPatchesPerPiece = 1024;  // about a megabyte of text
    auto piece = [&](MeshText& out, long k) {
        const long end = (k + 1) * kPatchesPerPiece < patches ? (k + 1) * kPatchesPerPiece : patches;
        Row row;
        for (long index = k * kPatchesPerPiece; index < end; index++) patch(out, index, row);
    };
    MeshText out(f);
    out.stop_on_interrupt("povray");
    write_pieces_in_order(out, (patches + kPatchesPerPiece - 1) / kPatchesPerPiece, piece);
    out.flush();
    povray_stopped = out.stopped();
    free_control_vertices();
}

// ---- Commands ----

static int sdl_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (knot.component_count != 1) {
        print_text("This commands only works for one component knots.\n");
        return 1;
    }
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
    if (!one_component()) return 1;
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
    if (!one_component()) return 1;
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
