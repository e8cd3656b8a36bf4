// Draws the DNA looping model's extras on the utility sphere after the knot (the loops themselves
// are the knot): search cones at t0 and v0, fans at u0 and w0, arrows, zone rings, points, labels.
#include "render/objects/dna_looping_drawing.h"

#include <GL/freeglut.h>

#include <cmath>

#include "core/geometry.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "dna/dna_loop.h"
#include "dna/dna_services.h"
#include "model/world.h"
#include "render/tubes/cones.h"
#include "render/colour/materials.h"
#include "render/overlays/specials_hooks.h"
#include "render/tubes/sphere_rings.h"

DnaLoopingDrawCounts dna_looping_draw_counts;

namespace {
constexpr double kDeg = M_PI / 180.0;
// The list name survives a change of the close angle; zone_list_built alone says whether its
// contents are current.
unsigned zone_list = 0;
bool zone_list_built = false;

// Multiplies the matrix by the rotation whose columns are e1, e2, e3.
void apply_frame_matrix(const Vec3& e1, const Vec3& e2, const Vec3& e3) {
    // OpenGL reads the array column by column, so each group of four is one column; the last one
    // is the origin, meaning no translation.
    const GLdouble m[16] = {e1.x, e1.y, e1.z, 0, e2.x, e2.y, e2.z, 0, e3.x, e3.y, e3.z, 0, 0, 0, 0, 1};
    glMultMatrixd(m);
}

// Turns the frame so that its z axis is z (a unit vector).
void face_along(const Vec3& z) {
    Vec3 u, w;
    perpendicular_pair(&u, &w, &z);
    apply_frame_matrix(u, w, z);
}

// Without a hook no text appears, yet the callers still count their labels.
void marked_up(const char* text) {
    if (specials_hooks.draw_marked_up_text) specials_hooks.draw_marked_up_text(text);
}

// The rings are compiled around the z axis of the unit sphere, so one list serves all four points
// once the caller has turned the frame. A stale list is rebuilt and drawn in the same pass by
// GL_COMPILE_AND_EXECUTE. Its glColor3d leaves red as the current colour.
void draw_zone_list() {
    if (zone_list_built && zone_list) {
        glCallList(zone_list);
        return;
    }
    double polar[64], azimuth[24];
    const int n = dna_zone_polar_angles(dna_params.close, polar, 64);
    for (int j = 0; j < 24; j++) azimuth[j] = 15.0 * j;
    if (!zone_list) zone_list = glGenLists(1);
    glNewList(zone_list, GL_COMPILE_AND_EXECUTE);
    glColor3d(1, 0, 0);
    draw_sphere_rings(polar, n, azimuth, 24);
    glEndList();
    zone_list_built = true;
    dna_looping_draw_counts.zone_list_builds++;
}

// The label at point (R offset) + centre with a leader line towards the sphere.
void draw_point_label(const Vec3& point, const char* label) {
    // Labels are drawn after the unit-sphere matrix is popped, so radius and centre are applied by
    // hand here.
    const double R = utility_sphere_radius;
    const Vec3& c = utility_sphere_centre;
    const double off = dna_params.label_offset;
    double d;
    if (dna_label_leader(off, &d)) {
        glBegin(GL_LINES);
        glVertex3d(point.x * R * d + c.x, point.y * R * d + c.y, point.z * R * d + c.z);
        glVertex3d(point.x * R + c.x, point.y * R + c.y, point.z * R + c.z);
        glEnd();
        dna_looping_draw_counts.leader_lines++;
    }
    // glRasterPos also latches the current colour for bitmap text, so the colour must be set
    // before this call.
    glRasterPos3d(point.x * R * off + c.x, point.y * R * off + c.y, point.z * R * off + c.z);
    marked_up(label);
    dna_looping_draw_counts.point_labels++;
}

void draw_vector_label(const Vec3& point, const Vec3& direction, const char* letter) {
    const double R = utility_sphere_radius;
    const Vec3& c = utility_sphere_centre;
    // The letter sits a tenth of the scaled vector length past vscale, plus a fixed 0.4 that does
    // not grow with R. With R = 5 and vscale = 0.5, k is 2.75 + 0.4 = 3.15.
    const double k = R * dna_params.vscale * 1.1 + 0.4;
    glRasterPos3d(point.x * R + c.x + direction.x * k, point.y * R + c.y + direction.y * k,
                  point.z * R + c.z + direction.z * k);
    marked_up(letter);
    dna_looping_draw_counts.vector_labels++;
}
}  // namespace

// For close = 45, 4.5 rounds to n = 5 and the step is 22.5 / 4 = 5.625, giving 0, 5.625, 11.25,
// 16.875 and 22.5. Room caps n after the minimum of 3 is applied, and must be at least 2 because
// the step divides by n - 1.
int dna_zone_polar_angles(double close, double* out, int room) {
    int n = static_cast<int>(std::lround(close / 10));
    if (n < 3) n = 3;
    if (n > room) n = room;
    const double step = (close / 2) / (n - 1);
    for (int i = 0; i < n; i++) out[i] = step * i;
    return n;
}

// Makes no GL call, so it can run without a current context.
void dna_zones_changed() { zone_list_built = false; }

bool dna_label_leader(double offset, double* d) {
    if (offset <= 1) {
        *d = offset + 0.2;
        return *d <= 1;
    }
    *d = offset - 0.1;
    return *d >= 1;
}

void dna_looping_predraw() {}

void draw_dna_looping() {
    // The counts restart with each call, even without graphics; only zone_list_builds carries
    // over, as it totals rebuilds across frames.
    dna_looping_draw_counts = DnaLoopingDrawCounts{0, 0, 0, 0, 0, 0, 0, 0, dna_looping_draw_counts.zone_list_builds};
    if (!graphics_enabled) return;
    // Bit 2 shows points and their labels, 4 arrows and their letters, 8 cones, 16 fans, 32 zone
    // rings.
    const int bits = sphere_display_flags;
    const DnaLoopState& s = dna_loop;
    const DnaLoopParameters& p = dna_params;
    const Vec3* points[4] = {&s.t0, &s.u0, &s.v0, &s.w0};
    const Vec3* directions[4] = {&s.dir_t, &s.dir_u, &s.dir_v, &s.dir_w};

    // Covers the culling, lighting, two-sided model, material and colour changes below, so an
    // early return added after this must still reach glPopAttrib.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    use_material(10);
    glPushMatrix();
    const Vec3& c = utility_sphere_centre;
    const double R = utility_sphere_radius;
    // Until the matching glPopMatrix a unit-sphere point q lands at R q + c, so lengths such as
    // cone_height and vscale are in units of R.
    glTranslated(c.x, c.y, c.z);
    glScaled(R, R, R);
    if (bits & 8) {
        // apex on the point, opening outwards with the search cone's angle
        for (const Vec3* q : {&s.t0, &s.v0}) {
            Vec3 inward;
            negate_vector(&inward, q);
            glPushMatrix();
            glTranslated(q->x, q->y, q->z);
            face_along(inward);
            // glutSolidCone has its base at z = 0 and its apex at z = height. With z facing
            // inward, stepping back by the height puts the apex on the point and the base outside
            // the sphere. The cone angle is the full opening: 90 degrees gives a base radius equal
            // to the height.
            glTranslated(0, 0, -p.cone_height);
            glutSolidCone(p.cone_height * std::tan(p.cone * kDeg / 2), p.cone_height, p.slices, p.stacks);
            glPopMatrix();
            dna_looping_draw_counts.cones++;
        }
    }
    if (bits & 16) {
        // the limits between which the default method draws dir_u and dir_w
        const Vec3* pairs[2][2] = {{&s.u0, &s.dir_v}, {&s.w0, &s.dir_t}};
        for (auto& pair : pairs) {
            Vec3 a, b;
            // fangle is the fan's full opening, so 60 puts its two edges at +30 and -30 degrees.
            perpendicular_at_angle(&a, pair[1], pair[0], p.fangle * kDeg / 2);
            perpendicular_at_angle(&b, pair[1], pair[0], -p.fangle * kDeg / 2);
            draw_angle_arc(p.fan_height, pair[0], &a, &b);
            dna_looping_draw_counts.fans++;
        }
    }
    if (bits & 4) {
        use_material(2);
        for (int i = 0; i < 4; i++) {
            draw_cone_segment(points[i], directions[i], p.vscale, 7, 22, 42, 12);
            dna_looping_draw_counts.arrows++;
        }
    }
    // Lighting stays off until glPopAttrib, so that rings, points, leader lines and labels take
    // their colour from glColor.
    glDisable(GL_LIGHTING);
    if (bits & 32) {
        for (const Vec3* q : points) {
            glPushMatrix();
            face_along(*q);
            draw_zone_list();
            glPopMatrix();
            dna_looping_draw_counts.zone_caps++;
        }
    }
    // Judges the background by its second-lowest byte alone: 0x808080 gives 128 and black ink,
    // 0x7f7f7f gives 127 and white. The ink is set after the rings because their list leaves red
    // behind.
    const bool light = ((params.background >> 8) & 0xff) >= 128;
    if (light) glColor3d(0, 0, 0);
    else glColor3d(1, 1, 1);
    if ((bits & 2) && dna_loop_solution_found) {
        glBegin(GL_POINTS);
        for (const Vec3* q : points) glVertex3d(q->x, q->y, q->z);
        glEnd();
        dna_looping_draw_counts.points += 4;
    }
    // Popped before any label, because the label functions scale and shift by themselves; inside
    // the matrix R and c would apply twice.
    glPopMatrix();
    switch (p.label_font) {
        case 1: marked_up("`H"); break;
        case 2: marked_up("`h"); break;
        case 4: marked_up("`T"); break;
        case 8: marked_up("`P"); break;
        default: break;
    }
    if (dna_loop_solution_found) {
        if (bits & 2) {
            const char* labels[4] = {"t_{0}", "u_{0}", "v_{0}", "w_{0}"};
            for (int i = 0; i < 4; i++) draw_point_label(*points[i], labels[i]);
        }
        if (bits & 4) {
            const char* letters[4] = {"t", "u", "v", "w"};
            for (int i = 0; i < 4; i++) draw_vector_label(*points[i], *directions[i], letters[i]);
        }
    }
    glPopAttrib();
}
