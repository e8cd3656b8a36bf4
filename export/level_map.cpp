// The qmap and qmop commands: owns the map settings and the working state of one map export, and
// the two preview passes of the knot draw. Planes are written as three integer points whose order
// makes (p0 - p1) x (p2 - p1) the outward normal, the map compilers' convention.
#include "export/level_map.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/strings.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "render/scene/draw_hooks.h"
#include "render/colour/materials.h"

static QmapSettings qmap_settings;

namespace {
// One qmap command's state: where it writes, what it has counted, how planes get textures.
struct QmapWork {
    FILE* out = nullptr;
    int brushes = 0;
    int entities = 0;
    char current_texture[31] = "";
    bool fixed_texture = false;  // the bns style: every plane takes the current texture
    bool preview = false;        // the q drawing mode draws the slabs instead of writing them
};
QmapWork work;

inline Vec3 plus(const Vec3& a, const Vec3& b) {
    Vec3 r;
    return *add_vector(&r, &a, &b);
}
inline Vec3 minus(const Vec3& a, const Vec3& b) {
    Vec3 r;
    return *subtract_vectors(&r, &a, &b);
}
inline Vec3 times(const Vec3& v, double s) {
    Vec3 r;
    return *mult_vector(&r, &v, s);
}
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    Vec3 r;
    return *cross_product(&r, &a, &b);
}
inline Vec3 unit(const Vec3& v) {
    Vec3 r{0, 0, 0};
    return *normalize_vector(&r, &v);
}
inline Vec3 mid(const Vec3& a, const Vec3& b) {
    Vec3 r;
    midpoint(&r, &a, &b);
    return r;
}
inline const Vec3& bead(int k) { return knot.bead_positions[k]; }
}  // namespace

// A texture slot holds at most 30 characters and its terminator.
static void copy_texture(char* slot, const char* name) {
    size_t n = std::strlen(name);
    if (n > 30) n = 30;
    std::memcpy(slot, name, n);
    slot[n] = '\0';
}

// The defaults (also the reset's step).
static void qmap_init_defaults() {
    QmapSettings& q = qmap_settings;
    copy_texture(q.wall_texture, "CRETE3_WALL01");
    copy_texture(q.ceiling_texture, "CRETE4_FLR01");
    copy_texture(q.floor_texture, "CRETE2_FLR01");
    copy_texture(q.cylinder_texture, "C3A1_W3C");
    copy_texture(q.bead_texture, "CRYS_3B");
    copy_texture(q.unseen_texture, "C3A1_W3C");
    q.up = Vec3{0, 0, 1};
    q.scale = 10.0;
    q.slab_aspect = 0.125;
    copy_texture(work.current_texture, q.unseen_texture);
}

// A map coordinate: scale x, rounded half away from zero, held inside the int range.
static int map_coordinate(double x) {
    double v = x * qmap_settings.scale;
    if (!(v > -2147483647.0)) v = -2147483647.0;
    if (v > 2147483647.0) v = 2147483647.0;
    return round_to_int(v);
}

// The plane through base = point + offset n with the points base, base + 30 b, base + 30 a (the
// first two exchanged by flip): its outward normal is a x b (b x a with flip). The texture: the
// current one when fixed, else by the outward normal's facing: floor above (. up > 0.8), ceiling
// below (< -0.8), wall between. (The outward normal, not n: the back ends of a brush are written
// with n along the brush, and would otherwise take the texture of the opposite facing.)
static void write_brush_plane(const Vec3& point, const Vec3& a, const Vec3& b, const Vec3& n, bool flip,
                              double offset) {
    const Vec3 base = plus(point, times(n, offset));
    Vec3 pts[3] = {base, plus(base, times(b, 30)), plus(base, times(a, 30))};
    if (flip) std::swap(pts[0], pts[1]);
    if (!work.fixed_texture) {
        const Vec3 outward = unit(flip ? cross(b, a) : cross(a, b));
        const double t = dot_product(&outward, &qmap_settings.up);
        const QmapSettings& q = qmap_settings;
        copy_texture(work.current_texture, t > 0.8 ? q.floor_texture : t < -0.8 ? q.ceiling_texture : q.wall_texture);
    }
    std::fputs(" ", work.out);
    for (const Vec3& p : pts)
        std::fprintf(work.out, " (%d %d %d)", map_coordinate(p.x), map_coordinate(p.y), map_coordinate(p.z));
    std::fprintf(work.out, "  %s 0 0 0 1.0 1.0\n", work.current_texture);
}

// The bisecting plane at bead k of the segments arriving at and leaving it, so consecutive segment
// brushes meet without gaps; its normal points along the knot, or back with flip cleared.
static void write_mitre_plane(int k, bool flip) {
    const Vec3 in = unit(minus(bead(k), bead(knot.prev_bead[k])));
    const Vec3 out = unit(minus(bead(knot.next_bead[k]), bead(k)));
    const Vec3 n = unit(plus(in, out));
    Vec3 p, q;
    perpendicular_pair(&p, &q, &n);
    write_brush_plane(bead(k), p, q, n, !flip, 0);
}

// The two ends of a brush along segment k -> next(k) with the cross-section axes (e1, e2),
// e1 x e2 = d: a plain end at an open component's end bead, otherwise the mitre.
static void write_segment_ends(const ComponentRecord& rec, int k, const Vec3& e1, const Vec3& e2, const Vec3& d) {
    const int next = knot.next_bead[k];
    if (!rec.closed && next == rec.last_bead)
        write_brush_plane(bead(next), e1, e2, d, false, 0);
    else
        write_mitre_plane(next, true);
    if (!rec.closed && k == rec.first_bead)
        write_brush_plane(bead(k), e2, e1, d, false, 0);
    else
        write_mitre_plane(k, false);
}

static int last_segment_start(const ComponentRecord& rec) { return rec.closed ? rec.last_bead : rec.last_bead - 1; }

// ---- Beads and sticks ----

// Unit vectors to the vertices of a regular icosahedron: the normals of a dodecahedron's faces.
static const double kBeadDirections[6][3] = {
    {-0.975677, 0.177816, 0.128204},  {-0.623196, -0.436643, -0.648822}, {-0.550563, -0.758025, 0.349683},
    {-0.437594, 0.598061, -0.671442}, {-0.320072, 0.078054, 0.944172},   {-0.250253, 0.916162, 0.313083},
};

static Vec3 bead_direction(int k) {
    const double* d = kBeadDirections[k < 6 ? k : 11 - k];
    const double s = k < 6 ? 1.0 : -1.0;
    return Vec3{s * d[0], s * d[1], s * d[2]};
}

// A cylinder brush of segment k: the two ends, then nsegments side planes at cradius around the
// axis (none for nsegments below 1).
static void write_cylinder_brush(const ComponentRecord& rec, int k) {
    std::fprintf(work.out, "{ // Brush %d (cylinder %d)\n", work.brushes, k);
    const Vec3 A = bead(knot.next_bead[k]), B = bead(k);
    const Vec3 d = unit(minus(A, B)), M = mid(A, B);
    Vec3 u, v;
    perpendicular_pair(&u, &v, &d);
    write_segment_ends(rec, k, u, v, d);
    for (int i = 0; i < params.nsegments; i++) {
        const double angle = i * 2 * M_PI / params.nsegments;
        const Vec3 w = plus(times(u, std::cos(angle)), times(v, std::sin(angle)));
        Vec3 p, q;
        perpendicular_pair(&p, &q, &w);
        write_brush_plane(M, p, q, w, false, params.cradius);
    }
    std::fprintf(work.out, "} // Brush %d\n", work.brushes);
    work.brushes++;
}

// A bead as an entity of its own: a dodecahedron whose inscribed sphere has the bead radius,
// turned at random.
static void write_bead_entity(int k) {
    std::fprintf(work.out, "{\n\"classname\" \"func_wall\"\n{ // Brush %d (bead %d)\n", work.brushes, k);
    Vec3 R, U, V;
    random_unit_vector(&R);
    perpendicular_pair(&U, &V, &R);
    for (int j = 0; j < 12; j++) {
        const Vec3 D = bead_direction(j);
        Vec3 n, p, q;
        to_basis_coordinates(&n, &D, &U, &V, &R);
        perpendicular_pair(&p, &q, &n);
        write_brush_plane(bead(k), p, q, n, false, params.bradius);
    }
    std::fprintf(work.out, "} // Brush %d\n}\n", work.brushes);
    work.brushes++;
}

// The world entity is closed before the bead entities: map compilers take entities only at the
// top level.
static void write_beads_and_sticks() {
    work.fixed_texture = true;
    if (knot_drawing_mode != DRAW_BEADS) {
        for (int c = 0; c < knot.component_count; c++) {
            const ComponentRecord& rec = knot.component_table[c];
            copy_texture(work.current_texture, qmap_settings.cylinder_texture);
            for (int k = rec.first_bead; k <= last_segment_start(rec); k++) write_cylinder_brush(rec, k);
        }
    }
    std::fputs("}\n", work.out);
    if (knot_drawing_mode != DRAW_CYLINDERS) {
        for (int c = 0; c < knot.component_count; c++) {
            const ComponentRecord& rec = knot.component_table[c];
            copy_texture(work.current_texture, qmap_settings.bead_texture);
            for (int k = rec.first_bead; k <= rec.last_bead; k++) write_bead_entity(k);
        }
    }
}

// ---- Slabs ----

// The slab of segment k: a box around the axis d, its half-sizes h along e1 = unit(d x up) and
// w = s h along e2 = d x e1, with h^2 + w^2 = cradius^2. A segment along the up direction takes
// any perpendicular pair, so its slab does not collapse.
struct SlabFrame {
    Vec3 A, B, M, d, e1, e2;
    double L, h, w;
};

static SlabFrame slab_frame(int k) {
    SlabFrame s;
    s.A = bead(knot.next_bead[k]);
    s.B = bead(k);
    s.M = mid(s.A, s.B);
    const Vec3 diff = minus(s.A, s.B);
    s.L = vector_length(&diff);
    s.d = unit(diff);
    const Vec3 across = cross(s.d, qmap_settings.up);
    if (vector_length(&across) > 1e-9) {
        s.e1 = unit(across);
        s.e2 = cross(s.d, s.e1);
    } else {
        perpendicular_pair(&s.e1, &s.e2, &s.d);
    }
    const double ratio = qmap_settings.slab_aspect;
    s.h = params.cradius / std::sqrt(1 + ratio * ratio);
    s.w = ratio * s.h;
    // The planes' points are rounded to whole map units: a half-size below two units (the default
    // cradius 0.1 gives 0.12 units of thickness) would let both faces round onto one plane and
    // leave a brush without an inside. The slab keeps at least that, and is never narrower than thick.
    const double least = 2.0 / qmap_settings.scale;
    if (s.w < least) s.w = least;
    if (s.h < s.w) s.h = s.w;
    return s;
}

static void write_slab_brush(const ComponentRecord& rec, int k) {
    const SlabFrame s = slab_frame(k);
    std::fprintf(work.out, "{ // Brush %d (cylinder %d)\n", work.brushes, k);
    write_segment_ends(rec, k, s.e1, s.e2, s.d);
    write_brush_plane(s.M, s.d, s.e1, s.e2, false, s.w);
    write_brush_plane(s.M, s.e1, s.d, times(s.e2, -1), false, s.w);
    write_brush_plane(s.M, s.e2, s.d, s.e1, false, s.h);
    write_brush_plane(s.M, s.d, s.e2, times(s.e1, -1), false, s.h);
    std::fprintf(work.out, "} // Brush %d\n", work.brushes);
    work.brushes++;
}

// One face quad: centre c, corners c -/+ a -/+ b counter-clockwise about the normal a x b.
static void draw_face(const Vec3& c, const Vec3& a, const Vec3& b, const Vec3& n) {
    const Vec3 corners[4] = {minus(minus(c, a), b), minus(plus(c, a), b), plus(plus(c, a), b), plus(minus(c, a), b)};
    draw_hooks.begin_polygon();
    const double normal[3] = {n.x, n.y, n.z};
    draw_hooks.normal(normal);
    for (const Vec3& p : corners) {
        const double v[3] = {p.x, p.y, p.z};
        draw_hooks.vertex(v);
    }
    draw_hooks.end_polygon();
}

static void draw_slab(int k) {
    const SlabFrame s = slab_frame(k);
    const Vec3 along = times(s.d, s.L / 2);
    draw_face(plus(s.M, times(s.e2, s.w)), along, times(s.e1, s.h), s.e2);
    draw_face(minus(s.M, times(s.e2, s.w)), times(s.e1, s.h), along, times(s.e2, -1));
    draw_face(plus(s.M, times(s.e1, s.h)), times(s.e2, s.w), along, s.e1);
    draw_face(minus(s.M, times(s.e1, s.h)), along, times(s.e2, s.w), times(s.e1, -1));
}

static void for_each_map_segment(void (*each)(const ComponentRecord&, int)) {
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& rec = knot.component_table[c];
        for (int k = rec.first_bead; k <= last_segment_start(rec); k++) each(rec, k);
    }
}

void draw_qmap_cylinder_brushes() {
    work.preview = true;
    use_material(12);
    for_each_map_segment([](const ComponentRecord&, int k) { draw_slab(k); });
}

void qmap_segment_angle_pass() { use_material(12); }

// ---- Spans ----

// The rung through beads a and b of a component pair.
static Vec3 rung(int a, int b) { return mid(bead(a), bead(b)); }

// The plane through rung R1 bisecting the turn R0 -> R1 -> R2, tilted a little by two draws of
// the program's generator; its normal points forward, or back with flip.
static void write_jittered_mitre(const Vec3& R0, const Vec3& R1, const Vec3& R2, bool flip) {
    Vec3 n = unit(plus(unit(minus(R1, R0)), unit(minus(R2, R1))));
    Vec3 p, q;
    perpendicular_pair(&p, &q, &n);
    const double g1 = next_random_int() / 2147483647.0;
    const double g2 = next_random_int() / 2147483647.0;
    n = unit(plus(n, plus(times(p, 0.005 * g1), times(q, 0.005 * g2))));
    perpendicular_pair(&p, &q, &n);
    write_brush_plane(R1, p, q, n, flip, 0);
}

// A deck between segment a -> a' of one component and b -> b' of its partner: two knot units
// thick (N), reaching across from one segment to the other (G) and along to the next rung (F).
static void write_span_brush(const ComponentRecord& one, int a, int b) {
    const int a1 = knot.next_bead[a], b1 = knot.next_bead[b];
    const Vec3 E1 = mid(bead(a), bead(a1)), E2 = mid(bead(a1), bead(b1)), E3 = mid(bead(b1), bead(b));
    const Vec3 C = mid(E3, E1);
    Vec3 F = minus(E2, C), G = minus(E3, C);
    const double fl = vector_length(&F), gl = vector_length(&G);
    const Vec3 N = unit(cross(G, F));
    F = unit(cross(N, G));
    G = cross(F, N);
    std::fprintf(work.out, "{ // Brush %d\n", work.brushes);
    write_brush_plane(C, G, F, N, false, 1.0);
    write_brush_plane(C, F, G, N, false, -1.0);
    write_brush_plane(C, F, N, G, false, gl);
    write_brush_plane(C, N, F, G, false, -gl);
    if (!one.closed && a1 == one.last_bead)
        write_brush_plane(C, N, G, F, false, fl);
    else
        write_jittered_mitre(rung(a, b), rung(a1, b1), rung(knot.next_bead[a1], knot.next_bead[b1]), false);
    if (!one.closed && a == one.first_bead)
        write_brush_plane(C, G, N, F, false, -fl);
    else
        write_jittered_mitre(rung(knot.prev_bead[a], knot.prev_bead[b]), rung(a, b), rung(a1, b1), true);
    std::fprintf(work.out, "} // Brush %d\n", work.brushes);
    work.brushes++;
}

static void write_spans() {
    const int n = knot.component_count;
    if (n < 2 || n % 2) {
        report_message("!Must have even number (>=2) of components.");
        return;
    }
    for (int i = 0; i < n / 2; i++) {
        const ComponentRecord& one = knot.component_table[i];
        const ComponentRecord& two = knot.component_table[i + n / 2];
        const int beads = one.last_bead - one.first_bead + 1;
        if (beads != two.last_bead - two.first_bead + 1 || (one.closed != 0) != (two.closed != 0)) {
            print_format("!Each component pair must be same type and size, skipping (%d, %d).\n", i, i + n / 2);
            continue;
        }
        for (int j = 0; j <= last_segment_start(one) - one.first_bead; j++)
            write_span_brush(one, one.first_bead + j, two.first_bead + j);
    }
}

// ---- The wall list ----

static void write_wall_list(const char* style) {
    const bool c_form = std::strcmp(style, "414c") == 0;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& rec = knot.component_table[c];
        if (c_form) {
            std::fprintf(work.out, "// Component #%d\n", c);
            std::fprintf(work.out, "  set_vector (current_colour, %f, %f, %f);\n", rec.red, rec.green, rec.blue);
        } else {
            std::fprintf(work.out, "texture comp%d\n", c);
        }
        for (int k = rec.first_bead; k <= last_segment_start(rec); k++) {
            const Vec3& p = bead(k);
            const Vec3& q = bead(knot.next_bead[k]);
            std::fprintf(work.out, c_form ? "  wall (%f, %f, %f, %f);\n" : "wall %f %f  %f %f\n", p.x, p.y, q.x, q.y);
            work.brushes++;
        }
    }
}

// ---- The map file ----

static void write_map_header(const std::string& name) {
    FILE* f = work.out;
    char when[80];
    format_utc_time(when);
    std::fprintf(f, "// %s\n// Generated by Quixoran\n// %s\n", name.c_str(), when);
    std::fprintf(f, "// cradius = %f, bradius = %f, nseg = %d\n", params.cradius, params.bradius, params.nsegments);
    std::fprintf(f, "// distance in MAP units = (distance in QX units) * %.2f\n", qmap_settings.scale);
    std::fputs("{\n \"classname\" \"worldspawn\"\n"
               "\"wad\" \"\\program files\\sierra\\valve\\halflife.wad;\\program files\\sierra\\valve\\decals.wad\"\n",
               f);
    work.entities++;
}

static void write_closing_entities() {
    std::fputs("{\n \"classname\" \"info_player_start\"\n \"origin\" \"0 0 0\"\n}\n", work.out);
    work.entities++;
    std::fputs("{\n\"classname\" \"light\"\n\"_light\" \"255 255 128 300\"\n\"origin\" \"0 0 56\"\n}\n", work.out);
    work.entities++;
}

// Writes the map in the style named by the word ("bns", "slabs", "span", or "414..." for the wall
// list) to the file (".map" added); 1 when the file was written.
static int write_qmap_file(const char* style, const char* given) {
    std::string name = given && given[0] ? given : "knot";
    if (!has_suffix_nocase(".map", name.c_str())) name += ".map";
    if (refuse_out_of_range_knot()) return 0;
    // An unknown style is refused before the file is opened, so no file of a header alone is left.
    if (std::strncmp(style, "414", 3) != 0 && !match_abbrev(style, "bns") && !match_abbrev(style, "slabs") &&
        !match_abbrev(style, "span")) {
        report_formatted_string("!unknown output option `%s', choose from: bns slabs span 414 414c", style);
        return 0;
    }
    if (std::strncmp(style, "414", 3) != 0 && match_abbrev(style, "span") &&
        (knot.component_count < 2 || knot.component_count % 2)) {
        report_message("!Must have even number (>=2) of components.");
        return 0;
    }
    FILE* f = nullptr;
    if (!open_file_on_search_path(name.c_str(), "w", &f) || !f) return 0;
    work.out = f;
    work.brushes = work.entities = 0;
    work.fixed_texture = false;
    if (std::strncmp(style, "414", 3) == 0) {
        write_wall_list(style);
    } else {
        write_map_header(name);
        bool world_closed = false;
        if (match_abbrev(style, "bns")) {
            write_beads_and_sticks();
            world_closed = true;
        } else if (match_abbrev(style, "slabs")) {
            work.preview = false;
            for_each_map_segment(write_slab_brush);
        } else if (match_abbrev(style, "span")) {
            write_spans();
        }
        if (!world_closed) std::fputs("}\n", f);
        write_closing_entities();
    }
    work.fixed_texture = false;
    work.out = nullptr;
    const bool written = !std::ferror(f);
    if (!close_file(f)) return 0;
    if (!written) {
        report_formatted_string("!error writing file `%s'", name.c_str());
        return 0;
    }
    print_format("QMAP output (%d brushes, %d entities) written to file `%s'.\n", work.brushes, work.entities,
                 name.c_str());
    return 1;
}

// ---- The commands ----

static int qmap_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc < 1) {
        report_message("needs more parameters");
        return 1;
    }
    write_qmap_file(argv[1], argument_word(argv, 2, argc));
    return 1;
}

static void print_up_vector() {
    const Vec3& u = qmap_settings.up;
    print_format("%f %f %f\n", u.x, u.y, u.z);
}

static int qmop_command(char argv[][kWordSize], int*, double* doubles, unsigned char* types, int argc) {
    QmapSettings& q = qmap_settings;
    struct TextureSlot {
        const char* keyword;
        char* name;
    };
    const TextureSlot textures[] = {{"wall", q.wall_texture},         {"ceiling", q.ceiling_texture},
                                    {"floor", q.floor_texture},       {"cylinder", q.cylinder_texture},
                                    {"bead", q.bead_texture},         {"unseen", q.unseen_texture}};
    const char* word = argument_word(argv, 1, argc);
    if (argc < 1) {
        for (const TextureSlot& t : textures) print_format("%s %s\n", t.keyword, t.name);
        return 1;
    }
    for (const TextureSlot& t : textures) {
        if (!match_abbrev(word, t.keyword)) continue;
        if (argc < 2) {
            print_format("%s %s\n", t.keyword, t.name);
        } else if (std::strlen(argv[2]) > 30) {
            report_message("Texture name too long.");
        } else if (argv[2][0] == '\0' || std::strpbrk(argv[2], " \t\"(){}/")) {
            // A plane line ends in the name: a blank, quote, bracket or slash would break the file.
            report_formatted_string("!texture name `%s' must be one word without quotes, brackets or slashes", argv[2]);
        } else {
            copy_texture(t.name, argv[2]);
        }
        return 1;
    }
    if (match_abbrev(word, "reset")) {
        qmap_init_defaults();
    } else if (match_abbrev(word, "scale")) {
        if (argc < 2 || !(doubles[1] > 0) || !std::isfinite(doubles[1])) {
            report_message("!the map scale must be a positive number");
            return 1;
        }
        q.scale = doubles[1];
    } else if (match_abbrev(word, "slaspect")) {
        if (argc == 2) {
            if (!(doubles[1] > 0) || !std::isfinite(doubles[1]) || types[1] == ARG_TEXT) {
                report_message("!the slab aspect must be a positive number");
                return 1;
            }
            q.slab_aspect = doubles[1];
            params.dirty = 1;
        }
        print_formatted_double("slab aspect is %f\n", q.slab_aspect);
    } else if (match_abbrev(word, "up")) {
        if (argc == 4 && types[1] != ARG_TEXT && types[2] != ARG_TEXT && types[3] != ARG_TEXT) {
            const Vec3 v{doubles[1], doubles[2], doubles[3]};
            const double l = vector_length(&v);
            if (!(l > 0) || !std::isfinite(l)) {
                report_message("!the up direction must be a non-zero vector");
                return 1;
            }
            q.up = unit(v);
            params.dirty = 1;
        } else if (argc == 2 && match_abbrev(argv[2], "random")) {
            random_unit_vector(&q.up);
            params.dirty = 1;
        }
        print_up_vector();
    } else {
        report_formatted_string("!unknown option `%s'", word);
    }
    return 1;
}

void register_qmap_commands() {
    qmap_init_defaults();
    join_reset_place(RESET_STEP_7, qmap_init_defaults);
    register_command("qmap", qmap_command);
    register_command("qmop", qmop_command);
}
