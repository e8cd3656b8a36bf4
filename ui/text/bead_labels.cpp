// Component labels: ticks and flags along each component, end labels and centred screen-space
// labels, drawn as bitmap text at points taken through the window.
#include "ui/text/bead_labels.h"

#include <GL/freeglut.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/parameters.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"
#include "render/scene/draw_hooks.h"
#include "render/overlays/orientation_arrows.h"
#include "render/overlays/specials_hooks.h"
#include "render/scene/three_d_options.h"
#include "ui/camera/camera.h"
#include "ui/windows/console.h"

LabelHooks label_hooks = {};

static void set_packed_colour(unsigned int c) {
    glColor3ub(static_cast<GLubyte>(c & 0xFF), static_cast<GLubyte>((c >> 8) & 0xFF),
               static_cast<GLubyte>((c >> 16) & 0xFF));
}

static void hook_line(const Vec3& a, const Vec3& b) {
    const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
    draw_hooks.begin_line_strip();
    draw_hooks.vertex(pa);
    draw_hooks.vertex(pb);
    draw_hooks.end_line_strip();
}

// Masses in hundredths, halves rounded away from zero (std::lround); modes other than 0 to 2
// show the tick alone. Returns whether there is a text.
static bool format_tick_text(int mode, int i, char* buf, size_t size) {
    long m = knot.bead_masses ? std::lround(100 * knot.bead_masses[i]) : 0;
    if (mode == 0) std::snprintf(buf, size, "%d", i);
    else if (mode == 1) std::snprintf(buf, size, "%ld", m);
    else if (mode == 2) std::snprintf(buf, size, "%d:%ld", i, m);
    else buf[0] = 0;
    return buf[0] != 0;
}

std::string bead_tick_text(int mode, int i) {
    char buf[48];
    format_tick_text(mode, i, buf, sizeof buf);
    return buf;
}

// The labels of one frame, gathered first and drawn afterwards by kind: all lines, then all texts
// in one font, so the GL sees one colour and font change per kind instead of one per bead (a
// raster position between two line strips ends the batch of lines). The buffers keep their room
// from frame to frame.
namespace {

struct LabelText {
    Vec3 window;    // window x, y and depth (0..1) of the raster position
    size_t offset;  // into label_chars
};
struct LabelLine {
    Vec3 from, to;
};

std::vector<LabelLine> tick_lines, flag_lines;
std::vector<LabelText> tick_texts, flag_texts, end_texts;
std::vector<char> label_chars;

// The GL's own transformation of the frame, read once: every label point is projected once on
// the CPU and its raster position set in window coordinates, since a glRasterPos per label costs
// a trip through the whole vertex pipeline (most of a labelled frame's time under Mesa). A point
// the GL would clip (outside the view volume or behind an enabled user clip plane) gets no text,
// as with an invalid raster position.
struct LabelProjector {
    double modelview[16], projection[16];
    int viewport[4];
    int planes;
    double plane[6][4];  // eye coordinates
};
LabelProjector projector;

void read_projector() {
    LabelProjector& P = projector;
    glGetDoublev(GL_MODELVIEW_MATRIX, P.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, P.projection);
    glGetIntegerv(GL_VIEWPORT, P.viewport);
    P.planes = 0;
    for (int k = 0; k < 6; k++)
        if (glIsEnabled(GL_CLIP_PLANE0 + k)) glGetClipPlane(GL_CLIP_PLANE0 + k, P.plane[P.planes++]);
}

// Column-major 4x4 times (x, y, z, w).
void transform(const double* m, const double in[4], double out[4]) {
    for (int r = 0; r < 4; r++) out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
}

bool project_label_point(const Vec3& p, Vec3* window) {
    const LabelProjector& P = projector;
    const double object[4] = {p.x, p.y, p.z, 1};
    double eye[4], clip[4];
    transform(P.modelview, object, eye);
    for (int k = 0; k < P.planes; k++) {
        const double* e = P.plane[k];
        if (e[0] * eye[0] + e[1] * eye[1] + e[2] * eye[2] + e[3] * eye[3] < 0) return false;
    }
    transform(P.projection, eye, clip);
    const double w = clip[3];
    if (!(w > 0) || std::fabs(clip[0]) > w || std::fabs(clip[1]) > w || std::fabs(clip[2]) > w) return false;
    window->x = P.viewport[0] + (clip[0] / w + 1) * 0.5 * P.viewport[2];
    window->y = P.viewport[1] + (clip[1] / w + 1) * 0.5 * P.viewport[3];
    window->z = (clip[2] / w + 1) * 0.5;  // the depth range is applied by the drawer
    return true;
}

// `window` in window coordinates; shifted by (dx, dy) pixels after projection.
void add_window_text(std::vector<LabelText>& texts, const char* text, const Vec3& window) {
    texts.push_back({window, label_chars.size()});
    label_chars.insert(label_chars.end(), text, text + std::strlen(text) + 1);
}

void add_text(std::vector<LabelText>& texts, const char* text, const Vec3& at) {
    Vec3 window;
    if (project_label_point(at, &window)) add_window_text(texts, text, window);
}
void clear_batches() {
    tick_lines.clear();
    flag_lines.clear();
    tick_texts.clear();
    flag_texts.clear();
    end_texts.clear();
    label_chars.clear();
}

void draw_lines(const std::vector<LabelLine>& lines, unsigned int colour) {
    if (lines.empty()) return;
    set_packed_colour(colour);
    for (const LabelLine& l : lines) hook_line(l.from, l.to);
}

// One batch per kind, in one font, through the specials' text seam (the overlay's readouts use
// its single-text entry): GLUT_BITMAP_8_BY_13 or GLUT_BITMAP_HELVETICA_18.
std::vector<WindowText> batch;
void draw_texts(const std::vector<LabelText>& texts, void* font) {
    if (texts.empty()) return;
    batch.clear();
    for (const LabelText& t : texts) batch.push_back({t.window.x, t.window.y, t.window.z, &label_chars[t.offset]});
    if (specials_hooks.draw_window_texts)
        specials_hooks.draw_window_texts(font, static_cast<int>(batch.size()), batch.data());
}

void* const kHelvetica18 = GLUT_BITMAP_HELVETICA_18;
void* const kFixed8x13 = GLUT_BITMAP_8_BY_13;

}  // namespace

// The raster position is set at the point's window position, where the point is seen.
static void text_through_window(const char* text, const Vec3& p) { add_text(end_texts, text, p); }

static void end_labels(int c, int start_only, const Vec3& z) {
    const ComponentRecord& comp = knot.component_table[c];
    double o = std::max(params.sradius, params.cradius) + 0.2;
    Vec3 lift = {o * z.x, o * z.y, o * z.z}, p;
    char buf[32];
    const Vec3& first = knot.bead_positions[comp.first_bead];
    const Vec3& last = knot.bead_positions[comp.last_bead];
    if (!comp.closed) {
        add_vector(&p, &first, &lift);
        std::snprintf(buf, sizeof buf, start_only ? "%d" : "f%d", c);
        text_through_window(buf, p);
        if (!start_only) {
            add_vector(&p, &last, &lift);
            std::snprintf(buf, sizeof buf, "l%d", c);
            text_through_window(buf, p);
        }
    } else {
        p = {(first.x + last.x) / 2 + lift.x, (first.y + last.y) / 2 + lift.y, (first.z + last.z) / 2 + lift.z};
        std::snprintf(buf, sizeof buf, "%d", c);
        text_through_window(buf, p);
    }
}

static void centred_label(const char* text, const Vec3& p) {
    Vec3 s;
    if (!project_label_point(p, &s)) return;
    s.x += -bitmap_string_width(GLUT_BITMAP_HELVETICA_18, text) / 2 + label_offset.x;
    s.y += -9 + label_offset.y;
    add_window_text(end_texts, text, s);
}

static Vec3 midpoint(int a, int b) {
    const Vec3 &p = knot.bead_positions[a], &q = knot.bead_positions[b];
    return {(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
}

static void screen_labels(int c) {
    const ComponentRecord& comp = knot.component_table[c];
    char buf[32];
    std::snprintf(buf, sizeof buf, "F %d", c);
    centred_label(buf, midpoint(comp.first_bead, knot.next_bead[comp.first_bead]));
    if (comp.last_bead - comp.first_bead >= 3) {
        std::snprintf(buf, sizeof buf, "L %d", c);
        int other = comp.closed ? comp.first_bead : knot.prev_bead[comp.last_bead];
        centred_label(buf, midpoint(comp.last_bead, other));
    }
    for (int i = comp.first_bead; i <= comp.last_bead; i++) {
        std::snprintf(buf, sizeof buf, "%d", i);
        centred_label(buf, knot.bead_positions[i]);
    }
}

static void tick_labels(int c, const Vec3& x, const Vec3& y) {
    const ComponentRecord& comp = knot.component_table[c];
    const int mode = params.label_mode;
    const double L = params.cyl_rad + 1.022;
    for (int i = comp.first_bead; i <= comp.last_bead; i++) {
        const Vec3& p = knot.bead_positions[i];
        Vec3 d, e, q;
        subtract_vectors(&d, &knot.bead_positions[knot.next_bead[i]], &p);
        if (std::fabs(dot_product(&d, &x)) > std::fabs(dot_product(&d, &y))) {
            double s = dot_product(&p, &y) > 0 ? L : -L;
            e = {p.x + s * y.x, p.y + s * y.y, p.z + s * y.z};
            q = e;
        } else {
            bool right = dot_product(&p, &x) > 0;
            double s = right ? L : -L;
            e = {p.x + s * x.x, p.y + s * x.y, p.z + s * x.z};
            q = right ? e : Vec3{e.x - 0.6 * x.x, e.y - 0.6 * x.y, e.z - 0.6 * x.z};
        }
        tick_lines.push_back({p, e});
        char buf[64];
        if (format_tick_text(mode, i, buf, sizeof buf)) add_text(tick_texts, buf, q);
        if ((i - comp.first_bead) % 15 == 0) {
            Vec3 perp, n0, n = {0, 0, 0}, f;
            perpendicular_vector(&perp, &d);
            cross_product(&n0, &perp, &d);
            normalize_vector(&n, &n0);
            double k = 3.5 * params.cyl_rad;
            f = {p.x + d.x + k * n.x, p.y + d.y + k * n.y, p.z + d.z + k * n.z};
            flag_lines.push_back({p, f});
            if (comp.name[0]) std::snprintf(buf, sizeof buf, "%s (%d)", comp.name, c);
            else std::snprintf(buf, sizeof buf, " Comp #%d", c);
            add_text(flag_texts, buf, f);
        }
    }
}

void draw_bead_labels() {
    if (!graphics_enabled) return;
    clear_batches();
    read_projector();
    if (params.HVA) {
        char buf[32];
        for (int i = 0; i < knot.bead_count; i++) {
            std::snprintf(buf, sizeof buf, "  %d", i);
            add_text(tick_texts, buf, knot.bead_positions[i]);
        }
        set_packed_colour(label_colours[0]);
        draw_texts(tick_texts, kFixed8x13);
        return;
    }
    Vec3 x, y, z;
    get_rotation_axes(&x, &y, &z);
    const int mode = params.label_mode;
    for (int c = 0; c < knot.component_count; c++) {
        if (knot.component_table[c].attributes & kComponentHidden) continue;
        switch (mode) {
            case 5: end_labels(c, 1, z); break;
            case 4: screen_labels(c); break;
            case 3: end_labels(c, 0, z); break;
            default: tick_labels(c, x, y); break;
        }
    }
    if (!false) draw_lines(tick_lines, label_colours[1]);
    draw_lines(flag_lines, label_colours[3]);
    if (!tick_texts.empty()) set_packed_colour(label_colours[2]);
    draw_texts(tick_texts, kFixed8x13);
    if (!flag_texts.empty()) set_packed_colour(label_colours[3]);
    draw_texts(flag_texts, kFixed8x13);
    // End labels keep the colour in force; screen-space labels are in colc.
    if (mode == 4 && !end_texts.empty()) set_packed_colour(label_colours[2]);
    draw_texts(end_texts, kHelvetica18);
    if (label_hooks.box_count && label_hooks.box_count() && label_hooks.draw_box_labels) {
        set_packed_colour(0xFF99CCFFu);
        label_hooks.draw_box_labels(&x, &y);
    }
}
