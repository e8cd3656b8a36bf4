// The face hooks of the drawing methods and their settings (breakup transforms, texture
// coordinates, self-emission, sampling). Hooks read and may change the face buffer; they never
// call draw_hooks for the slot they occupy (that would come back to them), only the defaults.
#include "render/scene/face_hooks.h"

#include <GL/gl.h>
#include <GL/glut.h>

#include <cmath>
#include <cstdio>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"
#include "render/tubes/cones.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/draw_knot.h"
#include "render/colour/hue_colours.h"
#include "render/colour/materials.h"
#include "render/tubes/smooth_tubes.h"
#include "render/scene/writer_methods.h"

void (*face_transform)() = break_up_stuff;
BreakupSettings breakup;
double face_tex_coords[4][2];
int tex_coord_index = 0;
SEParameters se_parameters;
double vertex_sample_probability = 1.02;
long vertex_points_written = 0;

namespace {

const DrawHooks& D() { return default_draw_hooks; }

int faces_per_ring() { return params.nsegments > 0 ? params.nsegments : 1; }
int ring_index() { return params.par_Npoly / faces_per_ring(); }
int around_index() { return params.par_Npoly % faces_per_ring(); }
bool at_ring_start() { return around_index() == 0; }

// Path points of the component being drawn: ncurve per bead.
double component_path_points() {
    int beads = drawing_component >= 0 && drawing_component < knot.component_count
                    ? component_bead_count(drawing_component)
                    : 0;
    double n = static_cast<double>(params.ncurve) * beads;
    return n > 0 ? n : 1;
}

// The hue of a ring by its place along the whole component (0 to 360).
double ring_hue() { return ring_index() * 360.0 / component_path_points(); }

void gl_colour_hsv(double h, double s, double v) {
    double r, g, b;
    colour_converter(&r, &g, &b, h, s, v);
    if (graphics_enabled) glColor3d(r, g, b);
}

// Material "knot" only when the hue changes within a component: rebuilding a material per face is
// costly. Each component starts afresh, since anything may have changed the material between draws.
double knot_hue_shown = -1e300;
void knot_hue(double h) {
    if (h == knot_hue_shown && params.par_Npoly != 0) return;
    knot_hue_shown = h;
    set_material_hsv("knot", 2, h, 1, 1);
}

Vec3 face_sum_of_normals() {
    Vec3 s{0, 0, 0};
    for (int c = 0; c < 4; c++) add_vector(&s, &s, &face_normals[c]);
    return s;
}

void apply_face_transform() {
    if (face_transform) face_transform();
}

// Rule for the texture pairs: (su j, sv i), (su (j+1), sv i), (su (j+1), sv (i+1)), (su j, sv (i+1)).
void set_face_texture_coordinates() {
    double su = texture_step_around, sv = texture_step_along;
    int j = around_index(), i = ring_index();
    const int dj[4] = {0, 1, 1, 0}, di[4] = {0, 0, 1, 1};
    for (int c = 0; c < 4; c++) {
        face_tex_coords[c][0] = su * (j + dj[c]);
        face_tex_coords[c][1] = sv * (i + di[c]);
    }
    tex_coord_index = 0;
}

// Ring r's bead along the component: k = r - ncurve/2 + 1 (wrapped by the component's path
// points), the bead first + k / ncurve and the step k mod ncurve within it.
void ring_bead_and_step(int* bead_offset, int* step) {
    int ncurve = params.ncurve > 0 ? params.ncurve : 1;
    int k = ring_index() - ncurve / 2 + 1;
    if (k < 0) k += static_cast<int>(component_path_points());
    *bead_offset = k / ncurve;
    *step = k % ncurve;
}

int component_bead(int offset) {
    if (drawing_component < 0 || drawing_component >= knot.component_count) return 0;
    const ComponentRecord& c = knot.component_table[drawing_component];
    int b = c.first_bead + offset;
    return b > c.last_bead ? c.last_bead : b;
}

}  // namespace

// ---- Face transforms ----

// The offset: s = broff x (sum of the four face normals) added to every corner.
void break_up_stuff() {
    Vec3 s = face_sum_of_normals();
    mult_vector(&s, &s, params.broff);
    for (int c = 0; c < 4; c++) add_vector(&face_vertices[c], &face_vertices[c], &s);
}

// The offset, then each corner k pulled towards its lattice cell corner L_k = O + (j + dj) X +
// (i + di) Y by the weight w = par0: at w = 1 face (j, i) lies on the flat grid cell.
void break_up_stuff_2() {
    break_up_stuff();
    const int dj[4] = {0, 1, 1, 0}, di[4] = {0, 0, 1, 1};
    int j = around_index(), i = ring_index();
    double w = params.par0;
    for (int c = 0; c < 4; c++) {
        Vec3 L, a, b;
        mult_vector(&a, &breakup.x_axis, j + dj[c]);
        mult_vector(&b, &breakup.y_axis, i + di[c]);
        add_vector(&L, &breakup.origin, &a);
        add_vector(&L, &L, &b);
        Vec3& P = face_vertices[c];
        P = {w * L.x + (1 - w) * P.x, w * L.y + (1 - w) * P.y, w * L.z + (1 - w) * P.z};
    }
}

// The offset, then the perspective division x, y times d / (d - z), d = v-dist. A face with a
// corner at z = d would divide by zero: it keeps the offset only.
void break_up_stuff_4() {
    break_up_stuff();
    double d = params.v_dist;
    for (int c = 0; c < 4; c++)
        if (d - face_vertices[c].z == 0) return;
    for (int c = 0; c < 4; c++) {
        double f = d / (d - face_vertices[c].z);
        face_vertices[c].x *= f;
        face_vertices[c].y *= f;
    }
}

// The offset, then each corner mapped by the breakup matrix in the face's own frame: origin
// corner 0, e1 along edge 0-1, e2 along edge 0-3, e3 = e1 x e2. A corner at (a, b, c) in that frame
// goes to M (a, b, c, 1), M the affine matrix (rotation block and translation column); the normals
// become the unit normal of the moved face.
void test_break_up_stuff() {
    break_up_stuff();
    Vec3 O = face_vertices[0], e1{0, 0, 0}, e2{0, 0, 0}, e3, t;
    subtract_vectors(&t, &face_vertices[1], &O);
    normalize_vector(&e1, &t);
    subtract_vectors(&t, &face_vertices[3], &O);
    normalize_vector(&e2, &t);
    cross_product(&e3, &e1, &e2);
    const double* m = breakup.matrix;
    for (int c = 0; c < 4; c++) {
        Vec3 q;
        subtract_vectors(&q, &face_vertices[c], &O);
        double a = dot_product(&q, &e1), b = dot_product(&q, &e2), cc = dot_product(&q, &e3);
        double u = m[0] * a + m[4] * b + m[8] * cc + m[12];
        double v = m[1] * a + m[5] * b + m[9] * cc + m[13];
        double w = m[2] * a + m[6] * b + m[10] * cc + m[14];
        face_vertices[c] = {O.x + u * e1.x + v * e2.x + w * e3.x, O.y + u * e1.y + v * e2.y + w * e3.y,
                            O.z + u * e1.z + v * e2.z + w * e3.z};
    }
    Vec3 a, b, n;
    subtract_vectors(&a, &face_vertices[1], &face_vertices[0]);
    subtract_vectors(&b, &face_vertices[3], &face_vertices[0]);
    cross_product(&n, &a, &b);
    if (vector_length(&n) == 0) return;  // a collapsed face keeps its normals
    normalize_vector(&n, &n);
    for (int c = 0; c < 4; c++) face_normals[c] = n;
}

namespace {
// The column-major product a = a b, as the graphics library's matrix calls compose.
void compose(double a[16], const double b[16]) {
    double r[16];
    for (int col = 0; col < 4; col++)
        for (int row = 0; row < 4; row++) {
            double s = 0;
            for (int k = 0; k < 4; k++) s += a[k * 4 + row] * b[col * 4 + k];
            r[col * 4 + row] = s;
        }
    for (int i = 0; i < 16; i++) a[i] = r[i];
}

void rotation(double out[16], double degrees, int axis) {
    double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
    for (int i = 0; i < 16; i++) out[i] = (i % 5 == 0) ? 1 : 0;
    int p = (axis + 1) % 3, q = (axis + 2) % 3;
    out[p * 4 + p] = c;
    out[p * 4 + q] = s;
    out[q * 4 + p] = -s;
    out[q * 4 + q] = c;
}
}  // namespace

// M = T(translation) Rx Ry Rz S, composed as the graphics library composes its matrix calls.
static void set_broken_matrix() {
    double* m = breakup.matrix;
    for (int i = 0; i < 16; i++) m[i] = (i % 5 == 0) ? 1 : 0;
    double t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, breakup.translation.x, breakup.translation.y,
                    breakup.translation.z, 1};
    compose(m, t);
    for (int axis = 0; axis < 3; axis++) {
        double r[16];
        rotation(r, breakup.rotation[axis], axis);
        compose(m, r);
    }
    double s[16] = {breakup.scale.x, 0, 0, 0, 0, breakup.scale.y, 0, 0, 0, 0, breakup.scale.z, 0, 0, 0, 0, 1};
    compose(m, s);
    face_transform = test_break_up_stuff;
    params.dirty = 1;
}

void set_break_up_function(int n) {
    switch (n) {
    case 2: face_transform = break_up_stuff_2; break;
    case 3: set_broken_matrix(); break;
    case 4: face_transform = break_up_stuff_4; break;
    default: face_transform = break_up_stuff; break;
    }
}

void set_break_up_stuff(const char* word, int n, int count, double x, double y, double z) {
    if (count == 1) {  // a keyword without its values; a bare `breakup` prints the settings
        report_message("!Command needs some parameters.");
        return;
    }
    Vec3 v{x, y, z};
    switch (word[0]) {
    case 'f': set_break_up_function(n); return;
    case 'r': breakup.rotation = v; set_broken_matrix(); return;
    case 's': breakup.scale = v; set_broken_matrix(); return;
    case 't': breakup.translation = v; set_broken_matrix(); return;
    case 'o': breakup.origin = v; break;
    case 'x': breakup.x_axis = v; break;
    case 'y': breakup.y_axis = v; break;
    default: break;
    }
    print_format("xHat = (%.3f, %.3f, %.3f)\n", breakup.x_axis.x, breakup.x_axis.y, breakup.x_axis.z);
    print_format("yHat = (%.3f, %.3f, %.3f)\n", breakup.y_axis.x, breakup.y_axis.y, breakup.y_axis.z);
    print_format("origin = (%.3f, %.3f, %.3f)\n", breakup.origin.x, breakup.origin.y, breakup.origin.z);
    params.dirty = 1;
}

// ---- Begin-quads hooks ----

void broken_begin_polygon() {
    apply_face_transform();
    D().begin_polygon();
}

void texture_broken_begin_polygon() {
    apply_face_transform();
    set_face_texture_coordinates();
    D().begin_polygon();
}

void texture_begin_polygon() {
    set_face_texture_coordinates();
    D().begin_polygon();
}

void texture_vertex(const double p[3]) {
    if (graphics_enabled) glTexCoord2dv(face_tex_coords[tex_coord_index]);
    tex_coord_index = (tex_coord_index + 1) % 4;
    D().vertex(p);
}

void sbroken_begin_polygon() {
    if (at_ring_start()) gl_colour_hsv(ring_hue(), params.saturation, params.value);
    apply_face_transform();
    D().begin_polygon();
}

void new_broken_begin_polygon() {
    if (at_ring_start()) {
        double jitter = 40 * rand_uniform() - 20;
        set_material_hsv("knot", 4, ring_hue() + jitter, params.saturation, params.value);
        knot_hue_shown = -1e300;
    }
    apply_face_transform();
    D().begin_polygon();
}

void c_begin_polygon() {
    if (at_ring_start()) knot_hue(ring_hue());
    D().begin_polygon();
}

void b_begin_polygon() {
    if (at_ring_start())
        gl_colour_hsv(hue_range * ring_index() / component_path_points(), params.saturation, params.value);
    D().begin_polygon();
}

// The sense of turning about the z axis: the z component of P x D, P the bead and D the step to
// its successor flattened to the xy plane.
void circ_begin_polygon() {
    int b = drawing_bead;
    if (b >= 0 && b < knot.bead_count) {
        const Vec3& P = knot.bead_positions[b];
        const Vec3& N = knot.bead_positions[knot.next_bead[b]];
        double dx = N.x - P.x, dy = N.y - P.y;
        knot_hue(P.x * dy - P.y * dx > 0 ? params.hstart : params.hstart + 180);
    }
    D().begin_polygon();
}

void r_begin_polygon() {
    if (at_ring_start() && graphics_enabled) {
        const Vec3& p = tube_path_point;
        double o = params.rnoffset, s = params.rnscale;
        glColor3d((p.x + o) * s, (p.y + o) * s, (p.z + o) * s);
    }
    D().begin_polygon();
}

void s_begin_polygon() {
    if (at_ring_start()) gl_colour_hsv(36 * vector_length(&tube_path_point), params.saturation, params.value);
    D().begin_polygon();
}

// Hue par2 + par0 r + par1 phi of the path point, r its distance from the origin and phi its polar
// angle atan2(y, x) in degrees.
void e_begin_polygon() {
    if (at_ring_start()) {
        const Vec3& p = tube_path_point;
        double phi = std::atan2(p.y, p.x) * 180 / M_PI;
        knot_hue(params.par2 + params.par0 * vector_length(&p) + params.par1 * phi);
    }
    D().begin_polygon();
}

// The force at the ring, interpolated between the bead of the ring's step and its successor:
// F = ((1 - t) |f1| + t |f2|) / fmax, t = step / ncurve; emission hue 44 F, saturation 1 - F,
// value F. With fmax not positive there is no scale: F = 0.
void forces_begin_polygon() {
    static double f1 = 0, f2 = 0;
    if (at_ring_start() && knot.bead_forces) {
        int offset, q;
        ring_bead_and_step(&offset, &q);
        if (q == 0) {
            int b = component_bead(offset);
            f1 = vector_length(&knot.bead_forces[b]);
            f2 = vector_length(&knot.bead_forces[knot.next_bead[b]]);
        }
        double t = static_cast<double>(q) / (params.ncurve > 0 ? params.ncurve : 1);
        double F = params.fmax > 0 ? ((1 - t) * f1 + t * f2) / params.fmax : 0;
        if (!std::isfinite(F)) F = 0;
        new_set_material_hsv("knot", "e", 5, 44 * F, 1 - F, F);
    }
    D().begin_polygon();
}

void d_begin_polygon() {
    if (graphics_enabled) glColor4ub(0x44, 0x99, 0xFF, 0xFF);
    D().begin_line_loop();
}

void d_end_polygon() {
    D().end_line_loop();
    if (!params.Debug || !at_ring_start() || !graphics_enabled) return;
    int offset, step;
    ring_bead_and_step(&offset, &step);
    char label[32];
    std::snprintf(label, sizeof label, "%d %d", component_bead(offset), step);
    Vec3 centre{0, 0, 0};
    for (int c = 0; c < 4; c++) add_vector(&centre, &centre, &face_vertices[c]);
    mult_vector(&centre, &centre, 0.25);
    glRasterPos3d(centre.x, centre.y, centre.z);
    for (const char* s = label; *s; s++) glutBitmapCharacter(GLUT_BITMAP_8_BY_13, *s);
}

// Faces r = par-Npoly mod (i + j + k) with i <= r < i + k are drawn, the others swallowed.
void skipping_begin_polygon() {
    int period = params.i + params.j + params.k;
    int r = period > 0 ? params.par_Npoly % period : params.i;
    if (period <= 0 || (r >= params.i && r < params.i + params.k)) {
        draw_hooks.end_quads = D().end_quads;
        draw_hooks.normal = D().normal;
        draw_hooks.vertex = D().vertex;
        D().begin_polygon();
    } else {
        draw_hooks.end_quads = no_op;
        draw_hooks.normal = do_nothing_with_vect;
        draw_hooks.vertex = do_nothing_with_vect;
    }
}

// ---- End-quads hooks ----

// One normal for the whole face: (corner 1 - corner 0) x (corner 3 - corner 0), not normalised.
void flat_end_polygon() {
    Vec3 a, b, n;
    subtract_vectors(&a, &face_vertices[1], &face_vertices[0]);
    subtract_vectors(&b, &face_vertices[3], &face_vertices[0]);
    cross_product(&n, &a, &b);
    face_normals[0] = n;
    D().begin_quads();
    D().normal(&n.x);
    for (int c = 0; c < 4; c++) D().vertex(&face_vertices[c].x);
    D().end_quads();
}

void half_flat_end_polygon() {
    Vec3 n01, n23;
    midpoint(&n01, &face_normals[0], &face_normals[1]);
    midpoint(&n23, &face_normals[2], &face_normals[3]);
    D().begin_quads();
    D().normal(&n01.x);
    D().vertex(&face_vertices[0].x);
    D().vertex(&face_vertices[1].x);
    D().normal(&n23.x);
    D().vertex(&face_vertices[2].x);
    D().vertex(&face_vertices[3].x);
    D().end_quads();
}

// Self-emission: ambient x the drawing component's colour, plus for every bead b (colour of its
// component c) in front of the face (s = d.n > 0, d = b - p, L = |d|):
// value x colour(c) x (s / L) x (linear / (2 L) + quadratic / L^2). A bead at the point itself
// (L = 0) lights nothing.
void SE_get_colour(double rgb[3], const Vec3* n, const Vec3* p) {
    double lin = se_parameters.linear * 0.5, quad = se_parameters.quadratic;
    rgb[0] = rgb[1] = rgb[2] = 0;
    if (drawing_component >= 0 && drawing_component < knot.component_count) {
        const ComponentRecord& own = knot.component_table[drawing_component];
        rgb[0] = se_parameters.ambient * own.red;
        rgb[1] = se_parameters.ambient * own.green;
        rgb[2] = se_parameters.ambient * own.blue;
    }
    const Vec3* pos = knot.bead_positions;
    double px = p->x, py = p->y, pz = p->z, nx = n->x, ny = n->y, nz = n->z;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& comp = knot.component_table[c];
        double sum = 0;
        for (int b = comp.first_bead; b <= comp.last_bead; b++) {
            double dx = pos[b].x - px, dy = pos[b].y - py, dz = pos[b].z - pz;
            double s = dx * nx + dy * ny + dz * nz;
            if (!(s > 0)) continue;
            double L2 = dx * dx + dy * dy + dz * dz;
            if (L2 == 0) continue;
            double L = std::sqrt(L2), inv = 1 / L;
            sum += s * inv * (lin * inv + quad * inv * inv);
        }
        double k = params.value * sum;
        rgb[0] += k * comp.red;
        rgb[1] += k * comp.green;
        rgb[2] += k * comp.blue;
    }
    if (se_parameters.clamp)
        for (int i = 0; i < 3; i++)
            if (rgb[i] > 1) rgb[i] = 1;
}

void SE_end_polygon() {
    if (params.par_Npoly == 0 && graphics_enabled) glDisable(GL_LIGHTING);
    D().begin_polygon();
    for (int c = 0; c < 4; c++) {
        double rgb[3];
        SE_get_colour(rgb, &face_normals[c], &face_vertices[c]);
        if (graphics_enabled) glColor3dv(rgb);
        D().vertex(&face_vertices[c].x);
    }
    D().end_polygon();
}

void set_SE_parameters(int clamp, int count, double linear, double quadratic, double ambient, double maxdist) {
    if (count >= 1 && linear >= 0) se_parameters.linear = linear;
    if (count >= 2 && quadratic >= 0) se_parameters.quadratic = quadratic;
    if (count >= 3 && ambient >= 0) se_parameters.ambient = ambient;
    if (count >= 4) se_parameters.clamp = clamp;
    if (count >= 5) se_parameters.maxdist = maxdist * maxdist;
    print_format("Rendering parameters set to:\nlinear = %f, quadratic = %f, ambient = %f,\nclamp = %d, maxdist = %.2f "
                 "(not used)\n",
                 se_parameters.linear, se_parameters.quadratic, se_parameters.ambient, se_parameters.clamp,
                 std::sqrt(se_parameters.maxdist));
}

// The normal arrows: at each ring start a cone from corner 0 along normal 0. The cone is drawn
// with the default hooks: through this hook it would come back here.
void a_end_polygon() {
    D().end_quads();
    if (!at_ring_start()) return;
    static bool inside = false;
    if (inside) return;
    inside = true;
    DrawHooks active = draw_hooks;
    draw_hooks = D();
    Vec3 p = face_vertices[0], n = face_normals[0];
    draw_cone_segment(&p, &n, params.nscale, 7, 22, 42, 12);
    draw_hooks = active;
    inside = false;
}

void vertex_end_polygon() {
    double u = rand_uniform();
    FILE* f = writer_method_hooks.output_file ? writer_method_hooks.output_file() : nullptr;
    if (!f || !(u < vertex_sample_probability)) return;
    const Vec3& p = face_vertices[0];
    std::fprintf(f, "%f %f %f\n", p.x, p.y, p.z);
    vertex_points_written++;
}

// ---- The breakup settings' reset (the command is registered with the exporters) ----

static uint64_t reset_breakup(uint64_t v) {
    set_break_up_function(1);
    return v;
}

void register_face_hook_commands() {
    register_reset_hook(reset_breakup, "breakup");
}
