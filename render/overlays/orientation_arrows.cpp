// The view-aligned frames, the bead frames of the scenery, and the orientation arrows: their
// shape file, their display list and their placement along each component.
#include "render/overlays/orientation_arrows.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/view_matrix.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/draw_knot.h"
#include "render/scene/three_d_options.h"

static unsigned int arrow_shape_list = 0;  // GL display list of the arrow shape, 0 when none
static unsigned char arrow_shape_tried = 0;

// The rows of the view rotation are the screen axes in knot coordinates (column-major storage).
void get_rotation_axes(Vec3* x_out, Vec3* y_out, Vec3* z_out) {
    const double* m = view_matrix.m;
    if (x_out) *x_out = {m[0], m[4], m[8]};
    if (y_out) *y_out = {m[1], m[5], m[9]};
    if (z_out) *z_out = {m[2], m[6], m[10]};
}

static void apply_frame_matrix(const Vec3* a, const Vec3* b, const Vec3* c) {
    if (!graphics_enabled) return;
    double m[16] = {a->x, a->y, a->z, 0, b->x, b->y, b->z, 0, c->x, c->y, c->z, 0, 0, 0, 0, 1};
    glMultMatrixd(m);
}

// t along the knot (previous to next bead), b = unit(t x r), z' = b x t: columns b, t, z', so y
// runs along the knot and z points as nearly towards r as the tangent allows.
static void rotate_to_bead_frame(int i, const Vec3& r) {
    Vec3 d, t, b, bu, z;
    subtract_vectors(&d, &knot.bead_positions[knot.next_bead[i]], &knot.bead_positions[knot.prev_bead[i]]);
    t = {0, 0, 0};
    normalize_vector(&t, &d);
    cross_product(&b, &t, &r);
    bu = {0, 0, 0};
    normalize_vector(&bu, &b);
    cross_product(&z, &bu, &t);
    apply_frame_matrix(&bu, &t, &z);
}

void rotate_to_orientation(int bead) {
    Vec3 z;
    get_rotation_axes(nullptr, nullptr, &z);
    rotate_to_bead_frame(bead, z);
}
void rotate_to_orientation_y(int bead) {
    Vec3 y;
    get_rotation_axes(nullptr, &y, nullptr);
    rotate_to_bead_frame(bead, y);
}
void rotate_to_orientation_walk(int bead) { rotate_to_bead_frame(bead, Vec3{0, 0, 1}); }

// Lines of at most 101 characters; a line with three numbers is a vertex, any other line closes
// the polygon being read. Longer lines are refused: they would be read in pieces as several lines.
ArrowShape parse_arrow_shape(const std::string& text) {
    ArrowShape shape;
    std::vector<Vec3> current;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 101) {
            shape.message = "line too long in arrow shape";
            return shape;
        }
        float x, y, z;
        if (std::sscanf(line.c_str(), "%f%f%f", &x, &y, &z) == 3) {
            current.push_back({0.1 * x, 0.1 * y, 0.1 * z});
            shape.vertex_count++;
        } else if (!current.empty()) {
            shape.polygons.push_back(current);
            current.clear();
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    if (!current.empty()) shape.polygons.push_back(current);
    if (shape.vertex_count < 3 || shape.vertex_count > 102) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "bad number of vertices (%d)!", shape.vertex_count);
        shape.message = buf;
        return shape;
    }
    shape.ok = true;
    return shape;
}

void make_orientation_arrow_dlist(const char* file) {
    if (!graphics_enabled) return;
    FILE* f = nullptr;
    if (!open_file_on_search_path(file, "r", &f) || !f) return;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    close_file(f);
    ArrowShape shape = parse_arrow_shape(text);
    // A refused file is a complaint (counted, fatal under -duc) and keeps the shape in use.
    if (!shape.ok) {
        report_formatted_string("!%s", shape.message.c_str());
        return;
    }
    if (arrow_shape_list) glDeleteLists(arrow_shape_list, 1);
    arrow_shape_list = glGenLists(1);
    glNewList(arrow_shape_list, GL_COMPILE);
    for (const auto& polygon : shape.polygons) {
        glBegin(GL_POLYGON);
        for (const Vec3& v : polygon) glVertex3d(v.x, v.y, v.z);
        glEnd();
    }
    glEndList();
    params.dirty = 1;
}

std::vector<int> orientation_arrow_beads(int c) {
    std::vector<int> beads;
    const ComponentRecord& comp = knot.component_table[c];
    int lo = comp.first_bead, hi = comp.last_bead;
    if (!comp.closed) {
        lo = knot.next_bead[comp.first_bead];
        hi = knot.prev_bead[comp.last_bead];
    }
    int step = arrow_step > 0 ? arrow_step : 1;  // a zero step would never end
    for (int i = lo + arrow_start; i <= hi; i += step) beads.push_back(i);
    return beads;
}

static void set_packed_colour(unsigned int c) {
    glColor3ub(static_cast<GLubyte>(c & 0xFF), static_cast<GLubyte>((c >> 8) & 0xFF),
               static_cast<GLubyte>((c >> 16) & 0xFF));
}

void draw_orientation() {
    if (!graphics_enabled) return;
    if (!arrow_shape_tried) {
        arrow_shape_tried = 1;
        make_orientation_arrow_dlist("orientation_arrow.txt");
    }
    double r = (knot_drawing_mode & DRAW_SMOOTH_TUBES) ? params.sradius : params.cradius;
    double lift = arrow_offset + 1.2 * r;
    for (int c = 0; c < knot.component_count; c++) {
        knot_draw_events.component.announce(1, c);
        set_packed_colour(orientation_arrow_colour);
        if (!arrow_shape_list) continue;
        for (int i : orientation_arrow_beads(c)) {
            glPushMatrix();
            const Vec3& p = knot.bead_positions[i];
            glTranslated(p.x, p.y, p.z);
            rotate_to_orientation(i);
            glTranslated(0, 0, lift);
            glScaled(arrow_scale, arrow_scale, arrow_scale);
            glCallList(arrow_shape_list);
            glPopMatrix();
        }
    }
}
