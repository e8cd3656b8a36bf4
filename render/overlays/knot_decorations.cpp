// The knot draw's decorations: open tube ends, points, lines, anchors, the shadow, filled regions
// and arrow heads. Anchor lines and the shadow's cylinders go through the draw hooks; the rest is
// direct GL and drawn only with graphics.
#include <GL/gl.h>
#include <GL/glu.h>
#include <array>
#include <cstdlib>
#include <deque>
#include <vector>

#include "core/geometry.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "dynamics/forces.h"
#include "model/knot_arrays.h"
#include "render/colour/component_style.h"
#include "render/colour/hue_colours.h"
#include "render/scene/display_settings.h"
#include "render/scene/draw_hooks.h"
#include "model/draw_mode.h"
#include "render/overlays/glyphs.h"
#include "render/scene/knot_geometry.h"
#include "render/colour/materials.h"
#include "render/tubes/smooth_tubes.h"
#include "render/scene/three_d_options.h"
#include "render/tubes/tube_cache.h"
#include "mesh/tube_frames.h"
#include "mesh/tube_settings.h"
#include "model/view_matrix.h"

// Draws the parts that accompany or replace the knot's tube, reading the shared bead arrays,
// component table and params. For an open end, section points go to the tube emitter, one
// resulting ring is kept, and draw_tube_cap closes it or hands it to the tube cache while that is
// recording. The filled region keeps its tessellator, projected points and crossing points between
// calls. Arrow heads replay a display list that is compiled again when its rebuild flag is set.
// Packed colours carry red in the lowest byte and alpha in the highest.
void set_colour_rgba32(unsigned int packed) {
    if (!graphics_enabled) return;
    glColor4f((packed & 255) / 255.0f, ((packed >> 8) & 255) / 255.0f, ((packed >> 16) & 255) / 255.0f,
              ((packed >> 24) & 255) / 255.0f);
}

// ---- Open tube ends ----

void draw_tube_cap(const Vec3* ring, int n, const Vec3& normal, bool reverse) {
    // Fewer than three points enclose no area, so nothing is drawn or recorded.
    if (!graphics_enabled || n < 3) return;
    if (tube_cache_recording()) {
        tube_cache_record_polygon(&normal.x, &ring[0].x, n, reverse);
        return;
    }
    glNormal3d(normal.x, normal.y, normal.z);
    glBegin(GL_POLYGON);
    for (int k = 0; k < n; k++) {
        // Reversing walks the ring from its last point, 3, 2, 1, 0 for n = 4, which turns the
        // polygon's front side over while the normal stays as given.
        const Vec3& p = ring[reverse ? n - 1 - k : k];
        glVertex3d(p.x, p.y, p.z);
    }
    glEnd();
}

// The flat cap over the ring kept in ring_cap_points, facing outwards along normal.
static void draw_flat_cap(const Vec3& normal, bool reverse) {
    if (!path_has_ring()) return;
    draw_tube_cap(ring_cap_points, params.nsegments, normal, reverse);
}

// The ring is copied because the emitter goes on to overwrite ring_points. The copy takes
// nsegments + 1 points, one more than the cap draws, and stops at tube_limits.around.
static void keep_cap_ring() {
    if (!path_has_ring()) return;
    for (int i = 0; i <= params.nsegments && i <= tube_limits.around; i++) ring_cap_points[i] = ring_points[i];
}

// The half edge from the end bead to its neighbour's midpoint is cut into s steps that the path
// emitter turns into rings (the points come from the shared tube frames), so the tube ends flat at
// the bead itself.
void draw_end_caps_open_component(int which, int comp) {
    if (comp < 0 || comp >= knot.component_count) return;
    static std::vector<Vec3> points;
    // The buffer is kept between calls and grows when ncurve does; it does not shrink.
    if (points.size() < static_cast<size_t>(params.ncurve) + 2) points.resize(static_cast<size_t>(params.ncurve) + 2);
    Vec3 direction, normal;
    int s = open_end_section_points(which, comp, params.ncurve, points.data(), &direction);
    for (int i = 0; i < s; i++) {
        drawStripLegacy(&points[static_cast<size_t>(i)]);
        // At the start of the component (which 0) the section begins at the bead, so the ring is
        // taken as soon as the second point has gone through. At the other end the bead comes
        // last, and the ring is taken after the loop.
        if (which == 0 && i == 1) keep_cap_ring();
    }
    if (which == 1) keep_cap_ring();
    normal = direction;
    normalize_vector(&normal, &direction);
    // One winding looks opposite from the two ends of a tube, so the starting cap walks its ring
    // backwards to face outwards.
    draw_flat_cap(normal, which == 0);
}

// ---- Points and lines ----

void draw_beads_as_points() {
    // Lighting is saved and restored here, so the caller's setting survives, unlike in
    // draw_knot_as_lines, which leaves it enabled.
    if (!graphics_enabled) return;
    glPushAttrib(GL_LIGHTING_BIT);
    glDisable(GL_LIGHTING);
    set_colour_rgba32(points_colour);
    glBegin(GL_POINTS);
    for (int i = 0; i < knot.bead_count; i++) glVertex3dv(&knot.bead_positions[i].x);
    glEnd();
    glPopAttrib();
}

void draw_knot_as_lines() {
    if (!graphics_enabled) return;
    glDisable(GL_LIGHTING);
    // The width grows with the view scale, so lines thicken along with the knot when zooming in.
    // It stays in force after the return.
    glLineWidth(static_cast<float>(line_width_factor * line_width * params.vscale));
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        glColor3d(r.red, r.green, r.blue);
        // A loop adds the edge from the last bead back to the first; a strip leaves an open
        // component open. Both need a component's beads to be consecutive in the array.
        glBegin(r.closed ? GL_LINE_LOOP : GL_LINE_STRIP);
        for (int j = r.first_bead; j <= r.last_bead; j++) glVertex3dv(&knot.bead_positions[j].x);
        glEnd();
    }
    glEnable(GL_LIGHTING);
}

// ---- Anchors and shadow ----

// The viewing direction in model coordinates: the third row of the view rotation.
static Vec3 viewing_direction() { return {view_matrix.m[2], view_matrix.m[6], view_matrix.m[10]}; }

// init_anchors must run before anchor_points is read. The spheres and lines are issued even
// without graphics, so whatever is installed in draw_hooks still receives the lines; direct GL
// calls are guarded.
void draw_anchors() {
    if (!params.anchor) return;
    init_anchors();
    use_material(4);
    for (int i = 0; i < knot.bead_count; i++) draw_bead_sphere(params.bradius, &anchor_points[i]);
    Vec3 facing = viewing_direction();
    double r, g, b;
    colour_converter(&r, &g, &b, 0, 0.6, 1);
    if (graphics_enabled) {
        // A line has no surface of its own, so a single normal along the view direction gives all
        // the anchor lines the same lighting.
        glNormal3d(facing.x, facing.y, facing.z);
        glColor4d(r, g, b, 1.0);
    }
    for (int i = 0; i < knot.bead_count; i++) {
        draw_hooks.begin_line_strip();
        draw_hooks.vertex(&knot.bead_positions[i].x);
        draw_hooks.vertex(&anchor_points[i].x);
        draw_hooks.end_line_strip();
    }
}

void drawKnotShadow(int comp) {
    if (comp < 0 || comp >= knot.component_count) return;
    if (graphics_enabled) {
        glDisable(GL_LIGHTING);
        glColor3d(0, 0, 0);
    }
    const ComponentRecord& c = knot.component_table[comp];
    // The last bead of an open component has no edge after it, so the loop ends one bead earlier:
    // five beads give four cylinders when open and five when closed.
    int last = c.closed ? c.last_bead : knot.prev_bead[c.last_bead];
    // An open component of a single bead has no edges and casts no shadow.
    if (c.closed || c.first_bead != c.last_bead)
        for (int j = c.first_bead; j <= last; j++) {
            Vec3 a = knot.bead_positions[j], b = knot.bead_positions[knot.next_bead[j]];
            // Both ends get the same height, which flattens the segment onto the shadow plane and
            // leaves x and y alone.
            a.z = b.z = shadow_plane_z;
            draw_cylinder_segment(params.cradius, &a, &b);
        }
    if (graphics_enabled) glEnable(GL_LIGHTING);
}

// ---- Filled regions ----

static GLUtesselator* tessellator = nullptr;
// New vertices where contours cross: GLU keeps their addresses until the polygon ends, so the pool
// only grows (a deque never moves its elements) and is reused from the start by the next polygon.
static std::deque<std::array<double, 3>> combine_pool;
// The number of pool entries taken by the current polygon. It is reset when a polygon starts, so
// between draws it still tells how many crossings the last one had.
static size_t combine_count = 0;
static Vec3* filled_scratch = nullptr;
static int filled_scratch_size = 0;

#ifndef CALLBACK
#define CALLBACK
#endif
// gluTessCallback accepts one untyped function pointer for all events, so the handlers are cast to
// it; GLU calls each with the arguments its event defines.
typedef void(CALLBACK* TessCallback)();

// The data is the pointer given to gluTessVertex or returned by combineCallback; both point at
// three consecutive doubles.
static void CALLBACK tess_vertex(void* data) { glVertex3dv(static_cast<const GLdouble*>(data)); }
static void CALLBACK tess_begin(GLenum mode) { glBegin(mode); }
static void CALLBACK tess_end() { glEnd(); }
// The weights are ignored because a vertex carries nothing but its position. The pool grows only
// when its entries are used up: after a polygon with three crossings, the next one takes entries 0
// to 2 again.
static void CALLBACK combineCallback(GLdouble coords[3], void**, GLfloat*, void** out) {
    if (combine_count == combine_pool.size()) combine_pool.emplace_back();
    double* v = combine_pool[combine_count++].data();
    v[0] = coords[0];
    v[1] = coords[1];
    v[2] = coords[2];
    *out = v;
}

size_t filled_region_combined_vertices() { return combine_count; }

// Indexed by tess_winding_rule; a value outside 0 to 4 falls back to the odd rule.
static const GLenum kWindingRules[5] = {GLU_TESS_WINDING_ODD, GLU_TESS_WINDING_NONZERO, GLU_TESS_WINDING_POSITIVE,
                                        GLU_TESS_WINDING_NEGATIVE, GLU_TESS_WINDING_ABS_GEQ_TWO};

void draw_eofill_polygon() {
    if (!graphics_enabled || knot.bead_count < 1) return;
    // The winding rule is set only when the tessellator is created, so a change of rule discards
    // the old one and the code below makes another.
    if (tessellator && tess_rule_changed) {
        gluDeleteTess(tessellator);
        tessellator = nullptr;
    }
    // Can be cleared even when no tessellator existed, since a new one reads the current rule
    // anyway.
    tess_rule_changed = 0;
    if (!tessellator) {
        tessellator = gluNewTess();
        if (!tessellator) return;
        gluTessCallback(tessellator, GLU_TESS_VERTEX, reinterpret_cast<TessCallback>(tess_vertex));
        gluTessCallback(tessellator, GLU_TESS_BEGIN, reinterpret_cast<TessCallback>(tess_begin));
        gluTessCallback(tessellator, GLU_TESS_END, reinterpret_cast<TessCallback>(tess_end));
        gluTessCallback(tessellator, GLU_TESS_COMBINE, reinterpret_cast<TessCallback>(combineCallback));
        int rule = tess_winding_rule >= 0 && tess_winding_rule < 5 ? tess_winding_rule : 0;
        gluTessProperty(tessellator, GLU_TESS_WINDING_RULE, kWindingRules[rule]);
    }
    // GLU keeps the address of each point until the polygon ends, so the array gets its full size
    // before the first vertex and must not move afterwards. If allocation fails the size becomes
    // 0, and the next draw tries again.
    if (filled_scratch_size < knot.bead_count) {
        std::free(filled_scratch);
        filled_scratch = static_cast<Vec3*>(std::calloc(static_cast<size_t>(knot.bead_count), sizeof(Vec3)));
        filled_scratch_size = filled_scratch ? knot.bead_count : 0;
    }
    if (!filled_scratch) return;
    combine_count = 0;
    glPushMatrix();
    glTranslated(tess_offset.x, tess_offset.y, tess_offset.z);
    glDisable(GL_LIGHTING);
    // Both halves must hold. A mode with none of these bits passes whatever scmode and ccmode are,
    // while mode 1 passes only with scmode 2. This comes before the loop because the loop reads
    // the component colours.
    unsigned m = static_cast<unsigned>(knot_drawing_mode);
    if ((params.scmode == 2 || !(m & 0x800009u)) && (params.ccmode == 2 || !(m & (0x2u | 0x8u))))
        set_component_hue_colours(1);
    Vec3 n = viewing_direction();
    // Giving the normal saves GLU from estimating one and fixes the sign of winding numbers as
    // seen by the viewer, which the positive and negative rules depend on.
    gluTessNormal(tessellator, n.x, n.y, n.z);
    // The closed components become contours of a single polygon, so their windings add up: under
    // the odd rule, a ring inside another cuts a hole.
    gluTessBeginPolygon(tessellator, nullptr);
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        // An open component bounds no region.
        if (!r.closed) continue;
        if (tess_use_component_colour) glColor3d(r.red, r.green, r.blue);
        else glColor3dv(tess_colour);
        gluTessBeginContour(tessellator);
        for (int j = r.first_bead; j <= r.last_bead; j++) {
            // The bead projected onto the plane through the origin perpendicular to the view.
            const Vec3& p = knot.bead_positions[j];
            // Removes the part of p along n, which must have length 1. With n = (0, 0, 1), the
            // bead (3, 4, 5) gives d = 5 and lands on (3, 4, 0).
            double d = dot_product(&p, &n);
            filled_scratch[j] = {p.x - d * n.x, p.y - d * n.y, p.z - d * n.z};
            // The same address serves as the coordinates and as the data that tess_vertex later
            // receives.
            gluTessVertex(tessellator, &filled_scratch[j].x, &filled_scratch[j].x);
        }
        gluTessEndContour(tessellator);
    }
    gluTessEndPolygon(tessellator);
    glEnable(GL_LIGHTING);
    glPopMatrix();
}

// ---- Arrow heads ----

ArrowHeads arrow_heads;

void init_arrow_heads() {
    // Each pair is a constant and a factor of params.sradius, so the heads grow with the tube.
    // Setting rebuild at the end makes the next draw compile the list with these values.
    arrow_heads.b0 = 0.1;
    arrow_heads.b1 = 2.0;
    arrow_heads.h0 = 0.2;
    arrow_heads.h1 = 4.0;
    arrow_heads.o0 = -0.1;
    arrow_heads.o1 = 0;
    arrow_heads.slices = 12;
    arrow_heads.stacks = 5;
    arrow_heads.N = 30;
    arrow_heads.cap = 0;
    arrow_heads.rebuild = 1;
}

static void make_list_oarrow() {
    if (!graphics_enabled) return;
    // Cleared only once graphics are known to be on, so a request made without them is kept.
    arrow_heads.rebuild = 0;
    // The list name is generated once and reused by later rebuilds.
    if (!arrow_heads.list) arrow_heads.list = glGenLists(1);
    double sr = params.sradius;
    // With the initial settings and sradius 0.1, the base is 0.1 + 0.1 * 2 = 0.3 and the height
    // 0.2 + 0.1 * 4 = 0.6. The sizes are fixed in the list, so a new sradius shows only after a
    // rebuild.
    double base = arrow_heads.b0 + sr * arrow_heads.b1, height = arrow_heads.h0 + sr * arrow_heads.h1;
    glNewList(arrow_heads.list, GL_COMPILE);
    // Recorded in the list, so calling it moves the current matrix; the push and pop in
    // draw_component_arrows keep the shifts from adding up.
    glTranslated(0, 0, arrow_heads.o0 + sr * arrow_heads.o1);
    solidCone(base, height, arrow_heads.slices, arrow_heads.stacks);
    if (arrow_heads.cap && arrow_heads.slices > 0) {
        glNormal3d(0, 0, -1);
        glBegin(GL_POLYGON);
        // The disc has one corner per slice, 30 degrees apart for 12 slices, and lies in the
        // cone's base plane.
        double t = M_PI / 2, dt = 2 * M_PI / arrow_heads.slices;
        for (int i = 0; i < arrow_heads.slices; i++, t += dt) glVertex3d(base * std::cos(t), base * std::sin(t), 0);
        glEnd();
    }
    glEndList();
}

void draw_component_arrows(int comp) {
    if (!graphics_enabled || comp < 0 || comp >= knot.component_count) return;
    if (arrow_heads.rebuild || !arrow_heads.list) make_list_oarrow();
    const ComponentRecord& c = knot.component_table[comp];
    // A spacing below 1 would keep the loop from ending, so it counts as 1.
    int step = arrow_heads.N < 1 ? 1 : arrow_heads.N;
    // Counting back from the last bead puts a head at the component's end whatever its length:
    // beads 0 to 69 with N = 30 get heads at 69, 39 and 9.
    for (int j = c.last_bead; j >= c.first_bead; j -= step) {
        const Vec3* p = knot.bead_positions;
        Vec3 d;
        // An end bead of an open component has one neighbour, so its direction is that of its
        // single edge. Elsewhere the chord from the previous to the next bead is used, which
        // follows the curve through the bead more evenly than either edge.
        if (!c.closed && j == c.first_bead) subtract_vectors(&d, &p[knot.next_bead[j]], &p[j]);
        else if (!c.closed && j == c.last_bead) subtract_vectors(&d, &p[j], &p[knot.prev_bead[j]]);
        else subtract_vectors(&d, &p[knot.next_bead[j]], &p[knot.prev_bead[j]]);
        Vec3 dir = d;
        normalize_vector(&dir, &d);
        Vec3 u, w;
        perpendicular_pair(&u, &w, &dir);
        // Columns u, w, d: the cone's axis (its z) turns onto the path direction.
        double rot[16] = {u.x, u.y, u.z, 0, w.x, w.y, w.z, 0, dir.x, dir.y, dir.z, 0, 0, 0, 0, 1};
        glPushMatrix();
        // The translation comes first so that the rotation turns the head about its own bead and
        // not about the origin.
        glTranslated(p[j].x, p[j].y, p[j].z);
        glMultMatrixd(rot);
        glCallList(arrow_heads.list);
        glPopMatrix();
    }
}
