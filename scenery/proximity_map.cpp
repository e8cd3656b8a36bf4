// Owns the proximity map: the packed triangle of the measure, its five heatmaps, the map window and
// its callbacks, the map page of the control panel, the exports and the `map` command. Every callback
// that makes the map window current leaves the view window current when it returns.
#include "scenery/proximity_map.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/argument_bounds.h"
#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/geometry.h"
#include "core/interrupt_check.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "core/vec.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "render/colour/colour.h"
#include "render/colour/hue_colours.h"
#include "ui/windows/console.h"
#include "ui/events/keyboard.h"
#include "ui/panel/panel_colours.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_pages.h"
#include "ui/windows/windows.h"
#include "core/module_state.h"

// Shared by the callbacks, the panel sliders, the exports and the command. The matrix holds raw
// measures, and colours are worked out at drawing time, so a change of heatmap, offset, scale or
// angle needs a redraw but no new distances. Its n is the bead count when the map was made and can
// differ from knot.bead_count until the next computation.
ProximityMapState proximity_map;
// Nonzero while the map window exists; it is set and cleared together with win.id, and code that
// touches the window tests it first.
int proximity_map_open = 0;

namespace {
// Indexed by the position of the mode's single bit: modes 1, 2, 4 and 8 give entries 0, 1, 2 and
// 3.
const char* const kModeNames[4] = {"edges", "beads", "lattice", "angle"};

// Window and drag state kept apart from the map's own state. The saved values are those at the
// button press, so each motion is worked out from the press and rounding does not build up along a
// drag.
struct MapWindow {
    int id = 0;
    int width = 432, height = 432;
    // The shorter window side in pixels. The reshape projection fits the unit square to it, so
    // this many pixels span n cells at scale 1, which is what panning relies on.
    double smaller = 432;
    bool dragging = false;
    int drag = 0;  // 0 none, 1 zoom, 2 pan, 3 rotate, 4 pick
    double saved_scale = 1, saved_xoff = 0, saved_yoff = 0, saved_angle = 0;
    // The pointer at the press, with y0 already flipped to count upward from the bottom of the
    // window as GL does.
    int x0 = 0, y0 = 0;
    // Filled at a press that starts a pick and used by the motions of that same drag; the other
    // kinds of drag do not read them.
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    bool panel_built = false;
};
MapWindow win;

// The destructor puts the view window back, whichever way the callback leaves.
struct ViewWindowAfter {
    ~ViewWindowAfter() { select_view_window(); }
};

// The bound on k gives an empty name, rather than a read past the table, for a mode whose bit lies
// beyond the four known ones.
const char* mode_name() {
    const int k = single_bit_index(proximity_map.mode);
    return k < 4 ? kModeNames[k] : "";
}

// Start of row i in the packed upper triangle: sum over k < i of (n - k).
inline std::size_t row_start(std::size_t i, std::size_t n) { return i * n - i * (i - 1) / 2; }

// Both conditions are needed by the readers: a stopped computation leaves a null matrix and n of
// 0, and several callers divide or take remainders by n.
bool has_matrix() { return proximity_map.matrix && proximity_map.n > 0; }

// Posts a redraw without drawing, and leaves the map window current. Callers that go on to touch
// the view must put it back, as ViewWindowAfter does; map_slider_changed relies on the map window
// being current afterwards.
void redisplay_map_window() {
    if (!proximity_map_open || win.id <= 0) return;
    glutSetWindow(win.id);
    glutPostRedisplay();
}

// Measures the pair afresh from the present bead positions instead of reading the matrix, so the
// printed number can differ from the drawn cell if the knot has moved since the map was computed.
void print_pick_distance() {
    const ProximityMapState& m = proximity_map;
    print_format("distance between %s %d and %d is %f\n", mode_name(), m.pick_i, m.pick_j,
                 proximity_distance(m.pick_i, m.pick_j));
}

// Clears the outline and returns the pick to cell (0, 0), an index valid for any map size; needed
// whenever n changes, since an old pick could lie past the new edge.
void hide_pick() {
    proximity_map.marker = 0;
    proximity_map.pick_i = proximity_map.pick_j = 0;
}

// Scale by 1/n, move the centre to (n/2 + xoff, n/2 + yoff), rotate by angle about z, scale, and
// move the map's centre to the origin: cell (i, j) is [i, i+1] x [j, j+1].
void apply_map_transform() {
    const ProximityMapState& m = proximity_map;
    const double n = m.n;
    glScaled(1 / n, 1 / n, 1);
    // The offsets are in cells, not pixels or fractions: with n = 100 and xoff = 10 the centre
    // goes to 60 cells, which the outer scaling turns into 0.6 of the unit square.
    glTranslated(n / 2 + m.xoff, n / 2 + m.yoff, 0);
    glRotated(m.angle, 0, 0, 1);
    glScaled(m.scale, m.scale, 1);
    glTranslated(-n / 2, -n / 2, 0);
}
}  // namespace

// edges: closest distance of segments i and j; beads: |p_i - p_j|; lattice: the rounded L1
// distance; angle: (1 - |t_i . t_j|) |p_i - p_j| with t_k the unit direction of the segment into k.
double proximity_distance(int i, int j) {
    // Checked against the knot's present bead count, because the pick and the exports may carry
    // indices from a map made when the knot had more beads.
    if (i < 0 || j < 0 || i >= knot.bead_count || j >= knot.bead_count) return 0.0;
    const Vec3* p = knot.bead_positions;
    switch (proximity_map.mode) {
        // Segment i runs from bead i to its successor in next_bead, so the closing segment of a
        // component is handled like the others. The closest points a and b are not used.
        case 1: {
            Vec3 a, b;
            return closest_points_on_segments(&p[i], &p[knot.next_bead[i]], &p[j], &p[knot.next_bead[j]], &a, &b);
        }
        case 2: {
            const double dx = p[i].x - p[j].x, dy = p[i].y - p[j].y, dz = p[i].z - p[j].z;
            return std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        case 4:
            // Each coordinate difference is rounded before the sum: differences of 0.9, 2.1 and 0
            // give 1 + 2 + 0 = 3.
            return double(std::abs(round_to_int(std::fabs(p[i].x - p[j].x))) +
                          std::abs(round_to_int(std::fabs(p[i].y - p[j].y))) +
                          std::abs(round_to_int(std::fabs(p[i].z - p[j].z))));
        case 8: {
            // The segment into k comes from prev_bead. One of zero length keeps a zero vector
            // instead of dividing by 0; the dot product is then 0 and the measure falls back to
            // the plain distance.
            auto tangent = [&](int k) {
                const Vec3& q = p[knot.prev_bead[k]];
                Vec3 t{p[k].x - q.x, p[k].y - q.y, p[k].z - q.z};
                const double l = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
                if (l > 0) t = {t.x / l, t.y / l, t.z / l};
                return t;
            };
            const Vec3 ti = tangent(i), tj = tangent(j);
            const double dx = p[i].x - p[j].x, dy = p[i].y - p[j].y, dz = p[i].z - p[j].z;
            // Parallel and antiparallel directions both give 0 however far apart the beads are,
            // and perpendicular ones give the full distance.
            return (1 - std::fabs(ti.x * tj.x + ti.y * tj.y + ti.z * tj.z)) * std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        default:
            return 0.0;
    }
}

// Reads the stored measure, in contrast to proximity_distance, which computes it. Without a matrix
// or outside it the answer is 0.
double proximity_value(int i, int j) {
    const ProximityMapState& m = proximity_map;
    if (!has_matrix() || i < 0 || j < 0 || i >= m.n || j >= m.n) return 0.0;
    // The measure is symmetric and the triangle holds j >= i, so the pair is put in order first.
    // With n = 5, cell (3, 1) becomes (1, 3): row 1 starts at 5, and 5 + 2 gives entry 7.
    if (i > j) std::swap(i, j);
    return m.matrix[row_start(std::size_t(i), std::size_t(m.n)) + std::size_t(j - i)];
}

// r, g, b in [0, 1] of the value d by the current heatmap.
static void proximity_colour(double d, double* r, double* g, double* b) {
    const ProximityMapState& m = proximity_map;
    // Heatmaps 0, 1 and 2 share this ramp: 0 at distance zero, 1 at cldist and beyond. The
    // division is why the command accepts a clamping distance above 0 and refuses others.
    double t = std::fmin(d / m.cldist, 1.0);
    switch (m.heatmap) {
        case 1:
            *r = *g = *b = 1 - t;
            return;
        case 2:
            RGB_Colour_2(r, g, b, m.hue_start + t * m.hrange, 1, 1 - t);
            return;
        // Bands of width M running from red to blue, black beyond the last. With M = 2 and 10
        // steps, d = 7 falls in band 3 and gets red 0.7 and blue 0.3; band 10 is pure blue and
        // band 11 black.
        case 3: {
            const int k = int(d / m.M);
            if (k <= m.steps) {
                *r = double(m.steps - k) / m.steps;
                *g = 0;
                *b = double(k) / m.steps;
            } else {
                *r = *g = *b = 0;
            }
            return;
        }
        // Highlights distances near D: brightest at D itself and black once W away on either side.
        // With D = 10 and W = 4, d = 11 gives t = 0.25, thus a brightness of 0.75.
        case 4:
            t = std::fmin(std::fabs(d - m.D) / m.W, 1.0);
            break;
        default:
            break;
    }
    // Reached by heatmaps 0 and 4, which differ in how t was found. The brightness 1 - t fades to
    // black as t reaches 1, whatever the hue.
    hsv_to_rgb(r, g, b, m.hue_start + t * m.hrange, 1, 1 - t);
}

// Fills the triangle row by row from the current knot and mode. The early refusals for too few
// beads, an unmeasurable knot, too many beads or no memory leave the previous matrix as it was; a
// stop in the middle discards it.
void compute_proximity_map() {
    ProximityMapState& m = proximity_map;
    const int count = knot.bead_count;
    if (count < 4 || refuse_unmeasurable_knot()) return;
    if (count > m.bead_limit) {
        // This runs again on refreshes, so the warning is given once for a bead count and repeated
        // when a different excessive count turns up.
        if (count != m.warned_count) {
            m.warned_count = count;
            report_message("!map: too many beads!");
            print_format("only allowing %d but you have %d, use `map nbeads NEWMAX' to increase limit\n", m.bead_limit,
                         count);
        }
        return;
    }
    // The redraw is posted ahead of the work; GLUT draws after control returns to its loop, by
    // which time the matrix is complete.
    if (graphics_enabled && proximity_map_open) {
        ViewWindowAfter back;
        redisplay_map_window();
    }
    if (count != m.n || !m.matrix) {
        // n + n^2 doubles, sized in 64 bits; what cannot be had is refused and the old map kept.
        const uint64_t doubles = uint64_t(count) + uint64_t(count) * uint64_t(count);
        // The new block is obtained before the old one is released, so a failed allocation leaves
        // a usable map. The test against SIZE_MAX keeps the byte count from wrapping where size_t
        // is narrower than 64 bits.
        double* block = doubles <= SIZE_MAX / sizeof(double) ? new (std::nothrow) double[std::size_t(doubles)]() : nullptr;
        if (!block) {
            report_format("!map: no room for the map of %d beads", count);
            return;
        }
        delete[] m.matrix;
        m.matrix = block;
        m.n = count;
        // The pick may point past the new size, so it goes back to cell (0, 0). A recomputation at
        // the same bead count keeps the pick and its outline.
        hide_pick();
    }
    // The write pointer advances through rows i, each from its diagonal entry to j = n - 1. The
    // same order is assumed by row_start and by the running pointer in the display callback, so
    // the three must change together.
    double* v = m.matrix;
    for (int i = 0; i < count; i++) {
        // With `map nbeads' raised, n^2 / 2 segment distances take minutes: a stop leaves no map
        // rather than a part of one.
        if (!long_loop_may_go_on("map")) {
            delete[] m.matrix;
            m.matrix = nullptr;
            m.n = 0;
            hide_pick();
            return;
        }
        *v++ = 0.0;
        for (int j = i + 1; j < count; j++) *v++ = proximity_distance(i, j);
    }
}

// Does nothing while the window is closed, so a changing knot does not pay for n^2 / 2 distances
// nobody sees.
void refresh_proximity_map() {
    if (graphics_enabled && proximity_map_open) compute_proximity_map();
}

static void reset_proximity_map_state() { hide_pick(); }

// Page Up/Down: the largest (smallest) value of the nine cells around the pick, indices mod n,
// di outer and dj inner; only a strictly better cell replaces the best, so ties keep scan order.
void step_to_extreme_neighbour(bool largest) {
    // Reads the stored matrix, so the step follows the map as last computed. The centre cell is
    // one of the nine, so the pick stays where it is when no neighbour is better and the centre
    // comes first among equals.
    ProximityMapState& m = proximity_map;
    if (!has_matrix()) return;
    const int n = m.n;
    int bi = m.pick_i, bj = m.pick_j;
    bool first = true;
    double best = 0;
    for (int di = -1; di <= 1; di++)
        for (int dj = -1; dj <= 1; dj++) {
            // The sum of remainder and n keeps the index non-negative, as C++ remainders take the
            // sign of the dividend: with n = 10, pick 0 and step -1, -1 becomes 9.
            const int i = ((m.pick_i + di) % n + n) % n, j = ((m.pick_j + dj) % n + n) % n;
            const double v = proximity_value(i, j);
            // The first cell is taken unconditionally, so the starting value of best plays no part
            // for either direction of search.
            if (first || (largest ? v > best : v < best)) best = v, bi = i, bj = j, first = false;
        }
    m.pick_i = bi;
    m.pick_j = bj;
}

namespace {
// ---- The map window's callbacks.

void display_proximity_map() {
    // GLUT makes the map window current before calling this; the guard hands the context back to
    // the view.
    ViewWindowAfter back;
    const ProximityMapState& m = proximity_map;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    if (has_matrix() && knot.bead_count >= 4) {
        apply_map_transform();
        glBegin(GL_QUADS);
        // Walks the triangle in storage order, one value for each pair with j >= i, so no index
        // arithmetic is needed.
        const double* v = m.matrix;
        double r, g, b;
        for (int i = 0; i < m.n; i++)
            for (int j = i; j < m.n; j++) {
                proximity_colour(*v++, &r, &g, &b);
                glColor3d(r, g, b);
                // One stored value paints two cells, (i, j) and its mirror image (j, i); on the
                // diagonal the two coincide.
                glVertex2i(i, j), glVertex2i(i + 1, j), glVertex2i(i + 1, j + 1), glVertex2i(i, j + 1);
                glVertex2i(j, i), glVertex2i(j + 1, i), glVertex2i(j + 1, i + 1), glVertex2i(j, i + 1);
            }
        glEnd();
        if (m.marker) {
            glColor3d(1, 1, 1);
            glBegin(GL_LINE_LOOP);
            const int i = m.pick_i, j = m.pick_j;
            // Drawn after the cells and at z = 0.2, in front of their plane at 0, so that the
            // outline is not hidden by them.
            glVertex3d(i, j, 0.2), glVertex3d(i + 1, j, 0.2), glVertex3d(i + 1, j + 1, 0.2), glVertex3d(i, j + 1, 0.2);
            glEnd();
        }
    }
    glPopMatrix();
    glutSwapBuffers();
}

void reshape_proximity_map(int width, int height) {
    ViewWindowAfter back;
    // A height of 0 would make the aspect ratio below a division by zero.
    if (height < 1) height = 1;
    glutSetWindow(win.id);
    win.width = width, win.height = height;
    win.smaller = width < height ? width : height;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The unit square of the map stays square and centred, and the longer side gets the surplus.
    // For 600 x 400, a = 1.5 and x runs from -0.25 to 1.25 while y keeps 0 to 1.
    const double a = double(width) / height;
    if (a >= 1) gluOrtho2D(-(a - 1) / 2, 1 + (a - 1) / 2, 0, 1);
    else {
        const double e = 1 / a - 1;
        gluOrtho2D(0, 1, -e / 2, 1 + e / 2);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The view is redrawn along with the map, and the sliders are refreshed because a drag writes the
// same fields they display.
void after_map_change() {
    redisplay_map_window();
    redisplay_view_window();
    refresh_panel_sliders();
}

}  // namespace

// Also called straight from the press, so a click without movement already picks a cell. Without a
// drag in progress it does nothing.
void map_motion(int x, int y) {
    ViewWindowAfter back;
    ProximityMapState& m = proximity_map;
    if (!has_matrix() || m.n < 4 || !win.dragging || !win.drag) return;
    // GLUT counts y downward from the top; the flip matches GL's upward axis and the way y0 was
    // stored.
    const int yu = win.height - y;
    switch (win.drag) {
        // Zoom is exponential in the distance dragged: 102.2 pixels to the right double the scale
        // at the press, and the same distance to the left halves it.
        case 1: m.scale = win.saved_scale * std::pow(2.0, (x - win.x0) / 102.2); break;
        case 2:
            // Pixels are turned into cells, so the map follows the pointer at any zoom, the offset
            // being applied outside the scaling. With n = 100 and a shorter side of 432, a drag of
            // 108 pixels moves it 25 cells.
            m.xoff = win.saved_xoff + m.n * double(x - win.x0) / win.smaller;
            m.yoff = win.saved_yoff + m.n * double(yu - win.y0) / win.smaller;
            break;
        case 3: {
            // One pixel is one degree, then the angle drops to a multiple of 15: from 30 a drag of
            // 50 gives 80, and 80 / 15 = 5 in integers gives 75. Adding 3600 does not change the
            // angle modulo 360.
            const int a = round_to_int(floor_mod(win.saved_angle + (x - win.x0) + 3600, 360));
            m.angle = 15 * (a / 15);
            break;
        }
        case 4: {
            GLdouble ux = 0, uy = 0, uz = 0;
            // Maps the window point back through the matrices saved at the press, giving
            // coordinates in cells whose integer parts are the two bead indices.
            gluUnProject(x, yu, 0, win.modelview, win.projection, win.viewport, &ux, &uy, &uz);
            auto clamp = [&](double u) {
                // A point outside the map picks the nearest edge cell, and a result that is not
                // finite picks 0. The test precedes the conversion, because turning an
                // out-of-range double into int is undefined.
                int k = std::isfinite(u) ? (u >= m.n ? m.n - 1 : u <= 0 ? 0 : int(u)) : 0;
                return k;
            };
            m.pick_i = clamp(ux);
            m.pick_j = clamp(uy);
            m.marker = 1;
            if (params.Debug) std::fprintf(stderr, "%d %d %f %f\n", x, yu, ux, uy);
            break;
        }
    }
    after_map_change();
}

// Takes the modifiers as an argument because glutGetModifiers is meant to be called inside an
// input callback; map_mouse supplies them there.
void map_mouse_with_modifiers(int button, int state, int x, int y, int mods) {
    ViewWindowAfter back;
    if (!has_matrix()) return;
    if (state == GLUT_UP) {
        win.dragging = false;
        win.drag = 0;
        return;
    }
    const ProximityMapState& m = proximity_map;
    // Taken at each press, before any motion changes them; map_motion builds on these values for
    // the whole drag.
    win.saved_scale = m.scale, win.saved_xoff = m.xoff, win.saved_yoff = m.yoff, win.saved_angle = m.angle;
    win.x0 = x, win.y0 = win.height - y;
    win.dragging = true;
    // The order decides mixed cases: the right button or Shift zooms even with Ctrl held, then the
    // middle button or Ctrl pans, then Alt rotates, and what remains picks.
    if (button == GLUT_RIGHT_BUTTON || (mods & GLUT_ACTIVE_SHIFT)) win.drag = 1;
    else if (button == GLUT_MIDDLE_BUTTON || (mods & GLUT_ACTIVE_CTRL)) win.drag = 2;
    else if (mods & GLUT_ACTIVE_ALT) win.drag = 3;
    else {
        win.drag = 4;
        // The matrix and viewport queries below read the current context, so the map window has to
        // be current first.
        glutSetWindow(win.id);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        // The display callback pops its transform when it ends, so the drawn modelview is rebuilt
        // here on a pushed matrix, read out, and popped again.
        glLoadIdentity();
        apply_map_transform();
        glGetDoublev(GL_MODELVIEW_MATRIX, win.modelview);
        glPopMatrix();
        glGetDoublev(GL_PROJECTION_MATRIX, win.projection);
        glGetIntegerv(GL_VIEWPORT, win.viewport);
    }
    map_motion(x, y);
}

namespace {
void map_mouse(int button, int state, int x, int y) {
    map_mouse_with_modifiers(button, state, x, y, glutGetModifiers());
}

void redisplay_both_and_report() {
    redisplay_map_window();
    redisplay_view_window();
    print_pick_distance();
}

}  // namespace

// Keys that use the pick check n first, since the pick means nothing without a map.
void map_keyboard(unsigned char key, int x, int y) {
    ViewWindowAfter back;
    ProximityMapState& m = proximity_map;
    switch (key) {
        case 27: command_line_key(key, x, y); break;
        case ' ':
            if (m.n != 0) redisplay_both_and_report();
            break;
        case ',': case '<':
            if (m.n != 0) step_to_extreme_neighbour(false), redisplay_both_and_report();
            break;
        case '.': case '>':
            if (m.n != 0) step_to_extreme_neighbour(true), redisplay_both_and_report();
            break;
        case 'm': {
            // Advances the mode's bit and wraps around: 1, 2, 4, 8, then 1 again, as index 3 plus
            // 1 is 0 modulo 4. It goes through the command so that the recomputation and the
            // clearing of the pick happen too.
            const int next = 1 << ((single_bit_index(m.mode) + 1) % 4);
            execute_formatted_command("map mode %d", next);
            break;
        }
        default: warn_typing_in_view(); break;
    }
}

void map_special_key(int key, int, int) {
    ViewWindowAfter back;
    ProximityMapState& m = proximity_map;
    const int n = m.n;
    // The remainders below would divide by zero with no map.
    if (n == 0) return;
    switch (key) {
        // Left and right move along the horizontal index, up and down along the vertical one,
        // wrapping at the edges. Adding n - 1 instead of subtracting 1 keeps the dividend
        // non-negative: with n = 10, 0 becomes 9.
        case GLUT_KEY_LEFT: m.pick_i = (m.pick_i + n - 1) % n; break;
        case GLUT_KEY_RIGHT: m.pick_i = (m.pick_i + 1) % n; break;
        case GLUT_KEY_UP: m.pick_j = (m.pick_j + 1) % n; break;
        case GLUT_KEY_DOWN: m.pick_j = (m.pick_j + n - 1) % n; break;
        case GLUT_KEY_PAGE_UP: step_to_extreme_neighbour(true); break;
        case GLUT_KEY_PAGE_DOWN: step_to_extreme_neighbour(false); break;
        default: break;
    }
    redisplay_both_and_report();
}

namespace {
// ---- Opening and closing.

// The window manager's close gadget (and close_proximity_map_window's destroy) close the map
// alone; a notice for a window that is no longer ours changes nothing.
static void proximity_map_window_closed() {
    // The flag and the identifier are both tested, so a late notice cannot clear the state of a
    // window opened since.
    if (!proximity_map_open || glutGetWindow() != win.id) return;
    proximity_map_open = 0;
    win.id = 0;
    hide_pick();
}

// words counts the sizes given: none means the default square, one a square of that side, two a
// width and a height. The window goes 20 pixels in from the right and bottom of the screen.
void open_proximity_map_window(int words, int w, int h) {
    if (!graphics_enabled) return;
    int W = 432, H = 432;
    if (words == 1) W = H = w;
    else if (words >= 2) W = w, H = h;
    if ((W < H ? W : H) <= 4) {
        report_message("!not good values for window dimensions");
        return;
    }
    ViewWindowAfter back;
    const int x = screen_pixels.width - W - 20, y = screen_pixels.height - H - 20;
    // An open window is resized and moved rather than created again, so win.id keeps naming the
    // one map window and its pick survives.
    if (proximity_map_open) {
        report_message("!already opened, resizing");
        glutSetWindow(win.id);
        glutReshapeWindow(W, H);
        glutPositionWindow(x, y);
        return;
    }
    hide_pick();
    glutInitWindowSize(W, H);
    glutInitWindowPosition(x, y);
    // The new window becomes current, so the callback registrations and GL settings that follow
    // apply to it and not to the view.
    win.id = glutCreateWindow("Quixoran Proximity Map");
    glutCloseFunc(proximity_map_window_closed);
    win.width = W, win.height = H, win.smaller = W < H ? W : H;
    glutDisplayFunc(display_proximity_map);
    glutReshapeFunc(reshape_proximity_map);
    glutKeyboardFunc(map_keyboard);
    glutSpecialFunc(map_special_key);
    glutMouseFunc(map_mouse);
    glutMotionFunc(map_motion);
    glDisable(GL_LIGHTING);
    glClearColor(0, 0, 0, 1);
    // Angle and scale start afresh with each new window, while the offsets and heatmap settings
    // carry over from before.
    proximity_map.angle = 0;
    proximity_map.scale = 1;
    proximity_map_open = 1;
}

void close_proximity_map_window() {
    if (!proximity_map_open) {
        report_message("!not opened");
        return;
    }
    if (win.id <= 0) {
        report_message("!invalid window ID!");
        return;
    }
    // Destroying the current window leaves GLUT with none, hence the explicit return to the view
    // at the end. The clearing below repeats what the close notice may have done and is harmless
    // twice.
    glutDestroyWindow(win.id);
    proximity_map_open = 0;
    win.id = 0;
    hide_pick();
    select_view_window();
}

// ---- The control-panel page.

void map_slider_changed() {
    ViewWindowAfter back;
    if (!proximity_map_open) return;
    redisplay_map_window();
    if (proximity_map.ontop) glutPopWindow();
}

// The identifiers are those given to create_button in the page builder, and the two lists must
// agree.
void map_panel_button(int id) {
    switch (id) {
        case 0: execute_command_line("map untran"); break;
        case 1:
            execute_command_line("clrfun zf");
            execute_command_line("disp t");
            execute_command_line("clrfun n");
            break;
        case 2:
            execute_command_line("clrfun zf");
            execute_command_line("disp t");
            break;
        case 3:
            // Toggles between drawing modes 1 and 18; from any other mode the first press goes to
            // 1.
            knot_drawing_mode = knot_drawing_mode == 1 ? 18 : 1;
            redisplay_view_window();
            break;
    }
}

void mode_radio_changed(int previous, int* variable) {
    // The radio button has already written the variable when this runs. The highest single mode
    // bit is 8, so a larger value is undone and the previous mode restored.
    if (*variable < 9) execute_formatted_command("map mode %d", *variable);
    else *variable = previous;
}
// The button holds a bit and the command wants a number, so bit 8 is sent as heatmap 3.
void heatmap_radio_changed(int, int* variable) { execute_formatted_command("map heatmap %d", single_bit_index(*variable)); }

void build_map_panel_page() {
    // The map command calls this each time it runs with graphics on; the flag keeps the page from
    // being filled with duplicate controls.
    if (win.panel_built) return;
    win.panel_built = true;
    ProximityMapState& m = proximity_map;
    const int P = page_mask(PAGE_MAP);
    const int f = SLIDER_HORIZONTAL | SLIDER_LINEAR;
    const PackedColour on = button_colour, off = 0xFF33FF44;
    create_label("Proximity map", P, 4, 275, 40, 10);
    // The sliders hold pointers straight into proximity_map, which lives as long as the program,
    // so dragging one changes the drawing state with no command involved.
    create_slider(f, &m.xoff, nullptr, " xoff", map_slider_changed, P, 4, 260, 10, 74, -10.8, 10.8);
    create_slider(f, &m.yoff, nullptr, " yoff", map_slider_changed, P, 82, 260, 10, 74, -10.8, 10.8);
    create_slider(f, &m.scale, nullptr, " scale", map_slider_changed, P, 4, 246, 10, 74, 0.2, 10);
    create_slider(f, &m.angle, nullptr, " angle", map_slider_changed, P, 82, 246, 10, 74, 0, 360);
    create_button(nullptr, map_panel_button, 0, "untran", nullptr, on, off, P, 4, 232, 25, 10);
    create_slider(f, &m.hue_start, nullptr, " hstart", map_slider_changed, P, 4, 218, 10, 74, 0, 360);
    create_slider(f, &m.hrange, nullptr, " hrange", map_slider_changed, P, 82, 218, 10, 74, 0, 360);
    create_slider(f, &m.cldist, nullptr, " cldist", map_slider_changed, P, 4, 204, 10, 74, 0.5, 108);
    create_slider(f, &m.M, nullptr, " M", map_slider_changed, P, 82, 204, 10, 74, 0.05, 108);
    // The number of steps is an integer, so it goes in the integer pointer's place and the double
    // pointer is null.
    create_slider(f, nullptr, &m.steps, " steps", map_slider_changed, P, 4, 190, 10, 74, 2, 22);
    create_slider(f, &m.D, nullptr, " D", map_slider_changed, P, 82, 190, 10, 74, 0.5, 108);
    create_slider(f, &m.W, nullptr, " W", map_slider_changed, P, 4, 176, 10, 74, 0.1, 54);
    create_label("mode:", P, 4, 162, 40, 10);
    create_radio_button_in_subpanel(0, &m.mode, " edges| beads| lattice| angle", mode_radio_changed, P, 1, 4, 122, 5,
                                    36);
    create_label("heatmap:", P, 82, 162, 40, 10);
    create_radio_button_in_subpanel(0, &m.heatmap_bit, " 0| 1| 2| 3| 4", heatmap_radio_changed, P, 1, 82, 112, 5, 46);
    create_button(nullptr, map_panel_button, 1, "paint", nullptr, on, off, P, 4, 96, 25, 10);
    create_button(nullptr, map_panel_button, 2, "no paint", nullptr, on, off, P, 33, 96, 30, 10);
    create_button(nullptr, map_panel_button, 3, "toggle drawing mode", nullptr, on, off, P, 67, 96, 60, 10);
}
}  // namespace

// ---- Exports.

// The beads of a map file: the map's, or the knot's where it has fewer now. Before any map is
// made, the knot's: the size of its file is known then, so a knot whose file could never be
// written says so before the minutes its map would take.
static int map_file_beads() {
    return has_matrix() && proximity_map.n < knot.bead_count ? proximity_map.n : knot.bead_count;
}

// Each line i holds the measure to every j, computed afresh so both halves are full precision.
static int write_proximity_csv(const char* word) {
    char name[kWordSize];
    // Eight bytes are held back from the name so that the suffix fits even when a long word has
    // been cut. A missing or empty word gives the default name.
    std::snprintf(name, sizeof name - 8, "%s", word && *word ? word : "proxmap");
    add_suffix_if_missing(".csv", name);
    // n x n entries of about a dozen characters: a large knot's table passes any sane file, and
    // a long one answers a stop (the old file then stays).
    const int n = map_file_beads();
    // The product starts from a double, so n * n cannot overflow an int for a large knot.
    if (!output_size_allowed(12.0 * n * n, kOutputCapBytes, name)) return 0;
    if (!has_matrix()) {
        report_message("!nothing to output!");
        return 0;
    }
    if (refuse_out_of_range_knot()) return 0;
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "w", &f) || !f) return 0;
    // Singular forms for the message completed after the file is closed; the angle mode adds no
    // word.
    static const char* const words[] = {"edge", "bead", "lattice", ""};
    const int k = single_bit_index(proximity_map.mode);
    print_text(k < 4 ? words[k] : "");
    for (int i = 0; i < n; i++) {
        if (!long_loop_may_go_on("map csvout")) {
            discard_output(f);
            return 0;
        }
        // The separator precedes each entry but the first, so a line has no trailing comma.
        for (int j = 0; j < n; j++) std::fprintf(f, j ? ", %f" : "%f", proximity_distance(i, j));
        std::fputc('\n', f);
    }
    // Buffered data may reach the disk as late as the close, so success is announced when the
    // close has succeeded.
    if (std::fclose(f) == 0)
        print_formatted_string(" proximity map written to file `%s'\n", name);
    return 1;
}

// A binary P6 image of n x n, bead 0 in the bottom row as on screen. Three bytes a pair: checked
// against the cap as the table is, and a long one answers a stop (the old file then stays).
static int write_proximity_ppm(const char* word) {
    char name[kWordSize];
    std::snprintf(name, sizeof name - 8, "%s", word && *word ? word : "proxmap");
    add_suffix_if_missing(".ppm", name);
    const int n = map_file_beads();
    char header[64];
    const int header_bytes = std::snprintf(header, sizeof header, "P6\n%d %d\n255\n", n, n);
    // The header's own length is counted in: for 100 beads, 30000 bytes of pixels and 15 of
    // header.
    if (!output_size_allowed(3.0 * n * n + header_bytes, kOutputCapBytes, name)) return 0;
    if (!has_matrix()) {
        report_message("!nothing to output!");
        return 0;
    }
    if (refuse_out_of_range_knot()) return 0;
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "wb", &f) || !f) return 0;
    std::fputs(header, f);
    double r, g, b;
    // PPM stores the top row first, so the rows are written from the last bead down to put bead 0
    // at the bottom.
    for (int i = n - 1; i >= 0; i--) {
        if (!long_loop_may_go_on("map imgout")) {
            discard_output(f);
            return 0;
        }
        for (int j = 0; j < n; j++) {
            // Uses the heatmap in force now but distances measured afresh, so the picture shows
            // the present bead positions; the pan, zoom and rotation of the window do not enter.
            proximity_colour(proximity_distance(i, j), &r, &g, &b);
            const unsigned char px[3] = {(unsigned char)round_to_int(255 * r), (unsigned char)round_to_int(255 * g),
                                         (unsigned char)round_to_int(255 * b)};
            std::fwrite(px, 1, 3, f);
        }
    }
    if (std::fclose(f) == 0)
        print_format("Proximity map image of size %d by %d written to file `%s'\n", n, n, name);
    return 1;
}

namespace {
bool is_number(unsigned char t) { return t & (ARG_INT | ARG_REAL); }

// The redraw is posted here as well because compute_proximity_map can return early, for instance
// with too many beads, and a changed offset or colour must still appear.
void recompute() {
    compute_proximity_map();
    if (graphics_enabled && proximity_map_open) {
        ViewWindowAfter back;
        redisplay_map_window();
    }
}

// argv counts the command word while the value arrays do not, so word k has its value at entry k -
// 1. For `map open 300 200', argc is 3 and the sizes are in ints[1] and ints[2].
int map_command(char argv[][kWordSize], int* ints, double* d, unsigned char* types, int argc) {
    ProximityMapState& m = proximity_map;
    m.menu_flag = 1;
    if (graphics_enabled) build_map_panel_page();
    if (argc < 1) return 1;
    const char* key = argv[1];
    // Tests the type as well as the count, so that a word in the value's place is not taken for a
    // number.
    const bool value = argc >= 2 && is_number(types[1]);
    const char* word2 = argc >= 2 ? argv[2] : nullptr;
    if (!std::strcmp(key, "open")) {
        const int words = argc - 1;
        open_proximity_map_window(words, words >= 1 ? ints[1] : 0, words >= 2 ? ints[2] : 0);
        if (knot.bead_count >= 4) recompute();
    } else if (!std::strcmp(key, "close")) {
        close_proximity_map_window();
    } else if (!std::strcmp(key, "demo")) {
        read_home_script("proximity_map_demo.qxs");
    } else if (!std::strcmp(key, "distance") || match_abbrev(key, "cldistance")) {
        if (argc >= 2) {
            // Zero and negative values are refused because the heatmaps divide by this distance.
            if (value && d[1] > 0) {
                m.cldist = d[1];
                recompute();
            } else {
                report_formatted_double("!unfortunate value of %f for clamping distance, ignoring...", d[1]);
            }
        }
        if (!std::strcmp(key, "distance"))
            report_formatted_string("!keyword `%s' is deprecated, but I'll allow it this time.  Use `cldist' instead",
                                    key);
        print_format("clipping distance is %.2f\n", m.cldist);
    } else if (!std::strcmp(key, "nbeads")) {
        // Changes the limit without computing anything; a map refused earlier appears at the next
        // recomputation.
        if (value) m.bead_limit = ints[1];
        print_format("Bead limit set to %d\n", m.bead_limit);
    } else if (!std::strcmp(key, "angle") || !std::strcmp(key, "scale")) {
        // A reference lets both keywords share one path. The distances do not depend on either
        // value, so a redraw suffices.
        double& target = key[0] == 'a' ? m.angle : m.scale;
        if (value) {
            target = d[1];
            map_slider_changed();
            refresh_panel_sliders();
        }
        print_format(key[0] == 'a' ? "map angle is %f\n" : "map scale is %f\n", target);
    } else if (!std::strcmp(key, "imgout")) {
        write_proximity_ppm(word2);
    } else if (!std::strcmp(key, "ontop")) {
        if (argc >= 2) m.ontop = ints[1] != 0;
        print_text("proximity map on top of other windows: ");
        print_text(m.ontop ? "yes\n" : "no\n");
    } else if (!std::strcmp(key, "offset")) {
        // Both offsets must be given to change them; with fewer the map is just recomputed.
        if (argc >= 3) {
            m.xoff = d[1];
            m.yoff = d[2];
        }
        recompute();
    } else if (!std::strcmp(key, "shift")) {
        recompute();
    } else if (!std::strcmp(key, "untran")) {
        m.angle = m.xoff = m.yoff = 0;
        m.scale = 1.0;
        recompute();
        refresh_panel_sliders();
    } else if (!std::strcmp(key, "cmode") || match_abbrev(key, "heatmap")) {
        if (argc >= 2) {
            const int h = ints[1];
            if (h < 0 || h > 4) {
                report_formatted_int("!shocking value of %d for heatmap", h);
                return 1;
            }
            m.heatmap = h;
            // Keeps the panel's radio button in step with the number: heatmap 3 is stored as bit
            // 8.
            m.heatmap_bit = 1 << h;
            recompute();
        }
        print_format("current heatmap is %d\n", m.heatmap);
    } else if (!std::strcmp(key, "csvout")) {
        write_proximity_csv(word2);
    } else if (!std::strcmp(key, "mode")) {
        if (argc >= 2) {
            const char* w = word2;
            // A mode may be given by name or by its bit value. A word that is not an integer
            // yields -1, which matches none of the numbers, and an unknown choice leaves the mode
            // as it was.
            const int v = (types[1] & ARG_INT) ? ints[1] : -1;
            if (!std::strcmp(w, "edges") || !std::strcmp(w, "cylinders") || v == 1) m.mode = 1;
            else if (!std::strcmp(w, "beads") || !std::strcmp(w, "vertices") || v == 2) m.mode = 2;
            else if (!std::strcmp(w, "lattice") || v == 4) m.mode = 4;
            else if (!std::strcmp(w, "angle") || v == 8) m.mode = 8;
            else report_formatted_string("!unknown option %s, use one of: edges/cylinders beads/vertices lattice", w);
        }
        print_formatted_string("map mode is `%s'\n", mode_name());
        recompute();
        // Clearing the pick after recomputing is in time, since the redraw has been posted but not
        // yet carried out. The view is redrawn as well.
        hide_pick();
        redisplay_view_window();
    } else if (!std::strcmp(key, "panel")) {
        execute_command_line("panel set map");
    } else {
        report_formatted_string("!unknown option `%s'", key);
    }
    return 1;
}
}  // namespace

void register_map_commands() { register_command("map", map_command); }

namespace {
// Registers the reset through a static initialiser, so no start-up code has to call it; the
// constant exists to make that call happen.
const bool proximity_registered =
    register_module_state("proximity map", nullptr, nullptr, RESET_STEP_16, reset_proximity_map_state);
}  // namespace
