// Owns the camera of the view window and its projection, and the cached matrices through which
// world points and window coordinates are converted. The per-frame knot transform (pan, view
// rotation, scale) is the frame's; the cache composes it the same way. Nothing here touches GL
// without graphics.
#include "ui/camera/camera.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/strings.h"
#include "io/file_utils.h"
#include "render/scene/display_settings.h"
#include "render/stereo/accumulation.h"
#include "render/stereo/stereo.h"
#include "ui/windows/console.h"
#include "model/view_matrix.h"
#include "ui/windows/windows.h"

// The outer braces are for Matrix4, the inner for its array. The identity reads the same by rows
// or by columns, so GL's column order does not matter here.
#define IDENTITY4 {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}

// The look-at alone, read back from GL by load_look_at, without pan, view rotation or scale;
// update_projection_matrices composes those on top of it.
Matrix4 base_view_matrix = IDENTITY4;
Matrix4 cached_modelview = IDENTITY4;
Matrix4 cached_projection = IDENTITY4;
int cached_viewport[4] = {0, 0, 0, 0};
// 0: the cache is current. 1: recompose the modelview from base_view_matrix. 2: copy the modelview
// GL holds at that moment. It starts at 1 so that the first conversion with graphics fills the
// cache.
int matrices_stale = 1;
// 2 for perspective, 1 for orthographic; reset_ortho_persp picks its branch by it.
int projection_kind = 2;
// Angle in degrees, near and far of the last perspective loaded; they stand in for values left out
// or given as "-". The initial angle of -1 fails set_perspective's range check, so it is never
// loaded as a view.
double perspective_settings[3] = {-1, -1, -1};
double near_plane = 1, far_plane = 28;
// Degrees about the z axis, multiplied into the projection whenever set_perspective loads one.
double viewport_rotation = 0;
int frustum_kind = 0;
// Half-sizes of the last orthographic box loaded, before the pixel aspect factors are applied.
double ortho_extent[3] = {0, 0, 0};
double frustum_planes[6] = {0, 0, 0, 0, 0, 0};
// The Camera page's Orthographic/Perspective radio value (1 or 2); only this page reads it.
static int projection_choice = 2;
// 2 couples the field of view and the distance, so that changing one adjusts the other; with other
// values they change independently.
int fov_distance_coupling = 1;
// Bit 2 lets set_viewing_transform mark the view dirty when it is asked to refresh.
static int camera_page_flags = 2;
static int camera_page_built = 0;
static int camera_controls_visible = 1;
// The pair whose product a coupled change preserves; 60 degrees at distance 8 gives 480.
double saved_fov = 60, saved_distance = 8;

// Angles above this were given in tenths of degrees by older scripts.
static constexpr double kTenthsThreshold = 179.0;
static constexpr double kDefaultOrthoHalfHeight = 4.0, kDefaultOrthoHalfDepth = 22.0;

// While this is false, set_perspective and set_to_ortho return without a message and leave GL and
// the recorded settings as they were.
static bool projection_allowed() { return graphics_enabled && !quad_stereo && !anaglyph_mode; }

// The inputs of the composition as the cache last used them. Pan and scale are parameters that
// any assignment may change without marking the cache stale, so a change of them counts as stale.
struct CompositionInputs {
    // The fields are compared as raw bytes, so a field added here must also be filled in
    // current_inputs or its changes go unnoticed.
    double pan[3], scale;
    Vec3 nonprop;
    Matrix4 rotation;
};
// Written only when the cache is refreshed, so it describes the matrices held, not the latest
// parameters.
static CompositionInputs cached_inputs;

static CompositionInputs current_inputs() {
    CompositionInputs in;
    // Clears the bytes between fields too, since memcmp would otherwise see a change where there
    // is none.
    std::memset(&in, 0, sizeof in);
    in.pan[0] = params.trx;
    in.pan[1] = params.try_;
    in.pan[2] = params.trz;
    in.scale = params.vscale;
    in.nonprop = nonprop_scale;
    in.rotation = view_matrix;
    return in;
}

// Every conversion below calls this first. Without graphics it returns at once and the matrices
// keep their starting values.
void update_projection_matrices() {
    if (!graphics_enabled) return;
    CompositionInputs now = current_inputs();
    // Only a current cache is compared. A pending 2 must not be turned into 1, or the modelview
    // waiting in GL would be recomposed instead of copied.
    if (matrices_stale == 0 && std::memcmp(&now, &cached_inputs, sizeof now) != 0) matrices_stale = 1;
    if (matrices_stale == 0) return;
    cached_inputs = now;
    // The glGet calls read whichever GL context is current, so the view window has to be selected
    // before them.
    select_view_window();
    if (matrices_stale == 2) {
        glGetDoublev(GL_MODELVIEW_MATRIX, cached_modelview.m);
    } else {
        // The frame's composition: camera, pan, view rotation, scale.
        GLint mode;
        // The caller may be working on another matrix stack; the mode is put back once the
        // composition has been read.
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glMatrixMode(GL_MODELVIEW);
        // The composition is built on a pushed copy, so the modelview GL was using survives the
        // conversion.
        glPushMatrix();
        glLoadMatrixd(base_view_matrix.m);
        // GL multiplies on the right, so a point meets these steps in reverse: scale, rotation,
        // pan, camera. With no rotation, scale 2 and pan (1, 0, 0), the point (1, 0, 0) goes to
        // (3, 0, 0) before the camera; swapping pan and scale would give (4, 0, 0).
        glTranslated(params.trx, params.try_, params.trz);
        glMultMatrixd(view_matrix.m);
        glScaled(nonprop_scale.x * params.vscale, params.vscale * nonprop_scale.y, params.vscale * nonprop_scale.z);
        glGetDoublev(GL_MODELVIEW_MATRIX, cached_modelview.m);
        glPopMatrix();
        glMatrixMode(static_cast<GLenum>(mode));
    }
    // The projection is read from GL rather than rebuilt, so it includes the viewport rotation and
    // pixel aspects exactly as they were loaded.
    glGetDoublev(GL_PROJECTION_MATRIX, cached_projection.m);
    glGetIntegerv(GL_VIEWPORT, cached_viewport);
    matrices_stale = 0;
}

// Rejects NaN and infinity, which can come through GLU's arithmetic even when it reports success.
static bool finite_point(const Vec3* p) { return std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z); }

// Without graphics the cached matrices and the viewport are placeholders, so whatever GLU makes of
// them is no point at all; callers that ignore the answer still get the same numbers as before.
bool world_to_screen(Vec3* window, const Vec3* world) {
    update_projection_matrices();
    // GLU can fail without writing its results, so the output is given a defined value first.
    zero_vector(window);
    // Window y counts up from the bottom, and z is the depth: 0 at the near plane, 1 at the far
    // plane.
    GLint ok = gluProject(world->x, world->y, world->z, cached_modelview.m, cached_projection.m, cached_viewport,
                          &window->x, &window->y, &window->z);
    return graphics_enabled && ok == GL_TRUE && finite_point(window);
}

// The inverse of world_to_screen. One pixel matches a whole line of world points, and the window z
// picks the point on it: 0 lies on the near plane, 1 on the far plane. GLU fails when the combined
// matrix has no inverse.
bool screen_to_world(Vec3* world, const Vec3* window) {
    update_projection_matrices();
    zero_vector(world);
    GLint ok = gluUnProject(window->x, window->y, window->z, cached_modelview.m, cached_projection.m,
                            cached_viewport, &world->x, &world->y, &world->z);
    return graphics_enabled && ok == GL_TRUE && finite_point(world);
}

// The input is copied before the result is written, so both arguments may be the same array.
bool world_to_screen(const double world[3], double window[3]) {
    Vec3 w = {world[0], world[1], world[2]}, out;
    bool ok = world_to_screen(&out, &w);
    window[0] = out.x;
    window[1] = out.y;
    window[2] = out.z;
    return ok;
}

bool screen_to_world(double x, double y, double z, double world[3]) {
    Vec3 w = {x, y, z}, out;
    bool ok = screen_to_world(&out, &w);
    world[0] = out.x;
    world[1] = out.y;
    world[2] = out.z;
    return ok;
}

// Unlike screen_to_world, this undoes only the projection and the look-at. The result still
// contains the pan, view rotation and scale of whatever is drawn at that pixel.
bool unproject_camera(Vec3* point, const Vec3* window) {
    update_projection_matrices();
    zero_vector(point);
    static const Matrix4 identity = IDENTITY4;
    // In these modes both matrices are the identity, so the result is the position within the
    // viewport: x and y run from -1 to 1, with 0 in the middle.
    bool plain = anaglyph_mode || quad_stereo || split_window;
    const double* mv = plain ? identity.m : base_view_matrix.m;
    const double* pr = plain ? identity.m : cached_projection.m;
    GLint ok = gluUnProject(window->x, window->y, window->z, mv, pr, cached_viewport, &point->x, &point->y, &point->z);
    return graphics_enabled && ok == GL_TRUE && finite_point(point);
}

// gluLookAt derives the sideways axis from the cross product of the viewing direction and up,
// which vanishes when the two are parallel.
static bool up_is_parallel(const Vec3& eye, const Vec3& centre, const Vec3& up) {
    Vec3 d;
    subtract_vectors(&d, &eye, &centre);
    return are_parallel(&up, &d);
}

// Loads the look-at into the GL modelview and keeps it as the camera.
static void load_look_at(const Vec3* eye, const Vec3* centre, const Vec3* up) {
    // Expects eye and centre to differ and up not to be parallel to the line between them; nothing
    // is checked here. Without graphics the camera matrix stays as it is and only the stale mark
    // is set.
    if (graphics_enabled) {
        select_view_window();
        glMatrixMode(GL_MODELVIEW);
        // gluLookAt multiplies onto the current matrix, so the previous camera has to be cleared
        // first.
        glLoadIdentity();
        gluLookAt(eye->x, eye->y, eye->z, centre->x, centre->y, centre->z, up->x, up->y, up->z);
        glGetDoublev(GL_MODELVIEW_MATRIX, base_view_matrix.m);
        params.dirty = 1;
    }
    // base_view_matrix is not among the compared CompositionInputs, so a new camera must mark the
    // cache stale itself.
    matrices_stale = 1;
}

// With use_given 0 the pointers are not read and may be null; the eye then sits on the z axis at
// params.v_dist, looking at the origin. A distance of 8 gives the eye (0, 0, 8).
void set_look_at(int use_given, const Vec3* eye_given, const Vec3* centre_given) {
    Vec3 eye = {0, 0, params.v_dist}, centre = {0, 0, 0};
    if (use_given) {
        eye = *eye_given;
        centre = *centre_given;
    }
    // Also catches a default view with v_dist 0. The return comes before anything is stored, so
    // the earlier view stays.
    if (equal_vectors(&eye, &centre)) {
        report_message("!View point and eye point can't coincide.");
        return;
    }
    // The viewing distance follows the eye's z coordinate, not its distance to the centre.
    params.v_dist = eye.z;
    static const Vec3 up = {0, 1, 0};
    load_look_at(&eye, &centre, &up);
    if (accumulation_on) accbuffer_clear();  // a new view starts the trail again
}

// count says how many of the three values were given, and w1 to w3 are their words, or null when
// the caller has only numbers. With 60, 1, 28 recorded, `perspective 45 - 30` uses 45, 1, 30. A
// count of 0 reloads the recorded view.
void set_perspective(int remember, double angle, double near_value, double far_value, int count, const char* w1,
                     const char* w2, const char* w3) {
    if (!projection_allowed()) return;
    matrices_stale = 1;
    projection_choice = 2;
    select_view_window();
    // In this form the second argument, near_value, is the rotation in degrees. The return leaves
    // the loaded projection and its recorded values untouched.
    if (w1 && match_abbrev(w1, "rotate")) {
        // Takes effect at the next set-up.
        viewport_rotation = near_value;
        print_format("viewport rotation set to %.2f degrees\n", viewport_rotation);
        return;
    }
    projection_kind = 2;
    double values[3] = {angle, near_value, far_value};
    const char* words[3] = {w1, w2, w3};
    for (int k = 0; k < 3; k++)
        if ((words[k] && std::strcmp(words[k], "-") == 0) || count < k + 1) values[k] = perspective_settings[k];
    angle = values[0];
    near_value = values[1];
    far_value = values[2];
    // 450 becomes 45; 1800 becomes 180, which the range check then refuses.
    if (angle > kTenthsThreshold) {
        report_message("`perspective' command now takes angle               in degrees, dividing angle by 10");
        angle /= 10.0;
    }
    // GLU loads no projection for an angle of 0 or for the near plane at the far one, and at 180
    // degrees or more the view sees nothing: such a view is refused and the camera kept.
    if (!(angle > 0 && angle < 180)) {
        report_formatted_double("!the field of view must lie between 0 and 180 degrees, not something like %g", angle);
        return;
    }
    // A near plane at or below 0 is left out of this check, since no projection is loaded for it
    // further down.
    if (near_value == far_value && near_value > 0) {
        report_formatted_double("!the near and far planes must differ, not both be %g", near_value);
        return;
    }
    params.fov = angle;
    // With the near plane at or behind the eye only the field of view is stored; the loaded
    // projection, near_plane, far_plane and perspective_settings keep their earlier values.
    if (near_value <= 0) return;
    double aspect = view_aspect * params.aspect * pixel_aspect_x / pixel_aspect_y;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Multiplied in ahead of gluPerspective, the rotation acts after the projection and so turns
    // the finished picture rather than the scene.
    if (viewport_rotation != 0) glRotated(viewport_rotation, 0, 0, 1);
    gluPerspective(params.fov * pixel_aspect_y, aspect, near_value, far_value);
    near_plane = near_value;
    far_plane = far_value;
    frustum_kind = 0;
    glMatrixMode(GL_MODELVIEW);
    params.dirty = 1;
    // Recorded after the division by 10 and only once the projection is loaded, so a later reload
    // neither divides again nor repeats a refused view.
    perspective_settings[0] = angle;
    perspective_settings[1] = near_value;
    perspective_settings[2] = far_value;
    if (params.verbose >= 3)
        print_format("using `perspective (%d, %f, %f, %f)'\n", round_to_int(angle * 10), aspect, near_value,
                     far_value);
    // set_viewing_transform passes 0 because it records saved_fov and saved_distance itself, as a
    // pair.
    if (remember) saved_fov = params.fov;
    if (camera_page_built) camera_controls_visible = 1;
}

void set_look_at(double ex, double ey, double ez, double cx, double cy, double cz, double ux, double uy, double uz) {
    // Nine zeros cannot describe a view, so they stand for the default one at params.v_dist.
    if (ex == 0 && ey == 0 && ez == 0 && cx == 0 && cy == 0 && cz == 0 && ux == 0 && uy == 0 && uz == 0) {
        set_look_at(0, nullptr, nullptr);
        return;
    }
    Vec3 eye = {ex, ey, ez}, centre = {cx, cy, cz}, up = {ux, uy, uz};
    if (up_is_parallel(eye, centre, up)) {
        report_message("!up vector can't be parallel to viewing direction");
        return;
    }
    load_look_at(&eye, &centre, &up);
}

// Computes only, without GL. In an 800 by 400 window the ratio is 2: no numbers give (8, 4, 22),
// the single number 3 gives (6, 3, 22), two numbers keep x and y with depth 22, and three are used
// as given.
void ortho_half_extents(double out[3], double x, double y, double z, int count, int w, int h) {
    // A window without height gets the ratio 1 instead of a division by zero.
    double ratio = h > 0 ? static_cast<double>(w) / h : 1.0;
    if (count <= 0) {
        y = kDefaultOrthoHalfHeight;
        x = y * ratio;
        z = kDefaultOrthoHalfDepth;
    } else if (count == 1) {
        // The single number is the half-height.
        y = x;
        // x still holds the given half-height until here, so y has to be taken from it first.
        x = y * ratio;
        z = kDefaultOrthoHalfDepth;
    } else if (count == 2) {
        z = kDefaultOrthoHalfDepth;
    }
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

static void set_to_ortho(double x, double y, double z, int count) {
    if (!projection_allowed()) return;
    select_view_window();
    // glutGet reports on the current window, hence the selection just before.
    int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    double e[3];
    ortho_half_extents(e, x, y, z, count, w, h);
    double px = pixel_aspect_x, py = pixel_aspect_y;
    // GL keeps its old box for one of no width, height or depth (in its floats), and one past
    // their range draws nothing: such a box is refused, the projection and its record kept.
    const double sides[3] = {e[0] * px, e[1] * py, e[2]};
    // The limit is half of FLT_MAX because the full width is twice the half-size. The negated
    // comparison refuses NaN as well, and the cast catches sizes such as 1e-50 that are non-zero
    // as a double but 0 as a float.
    for (double side : sides)
        if (!(std::fabs(side) <= FLT_MAX / 2) || static_cast<float>(side) == 0) {
            // With count 0 the box came from the window's shape, not from typed numbers: a window
            // 0 pixels wide gives the half-width 0, and this returns quietly.
            if (count > 0)
                report_formatted_double("!the orthographic box needs non-zero half-sizes, not something like %g", side);
            return;
        }
    projection_choice = 1;
    if (params.verbose > 1) {
        print_text("setting to orthographic projection\n");
        print_format("clipping planes x = (%f, %f), y = (%f, %f), z = (%f, %f)\n", -e[0] * px, e[0] * px, -e[1] * py,
                     e[1] * py, -e[2], e[2]);
    }
    projection_kind = 1;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The depth range is centred on the eye, so parts behind it are drawn too: with the eye at z =
    // 8 looking at the origin, depth 22 covers world z from -14 to 30.
    glOrtho(-e[0] * px, e[0] * px, -e[1] * py, e[1] * py, -e[2], e[2]);
    frustum_kind = 1;
    // Kept without the pixel aspects, unlike the sides passed to glOrtho.
    for (int i = 0; i < 3; i++) ortho_extent[i] = e[i];
    glMatrixMode(GL_MODELVIEW);
    camera_controls_visible = 0;
    matrices_stale = 1;
    params.dirty = 1;
}

// The perspective branch passes count 0, so its zeros are ignored and the recorded values are
// used; the orthographic branch gets the default box for the window's present size.
void reset_ortho_persp() {
    if (projection_kind == 2) set_perspective(1, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    else set_to_ortho(0, 0, 0, 0);
}

// ---- Camera page ----

static void set_viewing_transform(int refresh) {
    // The planes lie 7 either side of the origin as seen from the eye: distance 8 gives near 1 and
    // far 15. Count 3 with null words makes set_perspective take all three numbers as they are.
    set_perspective(0, params.fov, params.v_dist - 7, params.v_dist + 7, 3, nullptr, nullptr, nullptr);
    if (params.v_dist == 0) {
        report_message("!View point and eye point can't coincide.");
    } else {
        Vec3 eye = {0, 0, params.v_dist}, centre = {0, 0, 0}, up = {0, 1, 0};
        load_look_at(&eye, &centre, &up);
    }
    matrices_stale = 1;
    if (refresh) {
        if (camera_page_flags & 2) params.dirty = 1;
        if (params.dirty) redisplay_view_window();
    }
    // The new pair is stored last, because the coupled callers compute from the previous pair
    // before coming here.
    saved_fov = params.fov;
    saved_distance = params.v_dist;
}

static double clamp(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

// Coupled, field of view times distance stays constant, so the knot keeps about its apparent size.
void set_viewing_transform_fovy() {
    // From 60 degrees at 8, a field of view of 40 asks for 480 / 40 = 12. If the slider limits
    // clamp the result, the clamped pair sets the product for the next change. A zero field of
    // view skips the division.
    if (fov_distance_coupling == 2 && params.fov != 0)
        params.v_dist = clamp(saved_distance * saved_fov / params.fov, kDistanceSliderMin, kDistanceSliderMax);
    set_viewing_transform(1);
}

void set_viewing_transform_distance() {
    // The same product the other way round: from 60 degrees at 8, a distance of 16 asks for 30
    // degrees.
    if (fov_distance_coupling == 2 && params.v_dist != 0)
        params.fov = clamp(saved_fov * saved_distance / params.v_dist, kFovSliderMin, kFovSliderMax);
    set_viewing_transform(1);
}

// ---- Commands ----

static void print_current_eye(const Vec3& e, const Vec3& c, const Vec3& u) {
    print_format("current setting:\n  eye at %.1f %.1f %.1f lookat %.1f %.1f %.1f up %.1f %.1f %.1f\n", e.x, e.y, e.z,
                 c.x, c.y, c.z, u.x, u.y, u.z);
}

// Takes all nine numbers or prints the usage, and returns 1 on every path, refusals included.
// params.v_dist is not changed.
static int lookat_command(char[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    if (argc != 9) {
        print_lines("Usage:\n  lookat EYE_x EYE_y EYE_z CEN_X CEN_Y CEN_Z UP_X UP_Y UP_Z\n  EYE is the position of "
                    "the camera,\n  CEN is the point the camera is centred on,\n  UP is the direction of the up "
                    "vector (can't be parallel\n  to the vector EYE - CEN)\n");
        return 1;
    }
    if (!graphics_enabled) return 1;
    Vec3 eye = {doubles[0], doubles[1], doubles[2]}, centre = {doubles[3], doubles[4], doubles[5]},
         up = {doubles[6], doubles[7], doubles[8]};
    if (up_is_parallel(eye, centre, up)) {
        report_message("!up vector can't be parallel to viewing direction");
        return 1;
    }
    load_look_at(&eye, &centre, &up);
    return 1;
}

static int eye_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    // Clauses left out fall back to these values, not to the present camera: `eye up x` also puts
    // the eye back at (0, 0, 8), looking at the origin.
    Vec3 eye = {0, 0, 8}, centre = {0, 0, 0}, up = {0, 1, 0}, direction = {0, 0, 1};
    double distance = 8;
    bool by_direction = false;
    if (argc == 0) {
        print_text("Usage:\n");
        print_text("  eye at XE YE ZE lookat XL YL ZL up XU YU ZU\n");
        print_text("  eye at XE YE ZE lookat XL YL ZL up x|y|z|X|Y|Z  (uppercase for negative axis)\n");
        print_text("  replace XE YE ZY XL YL ZL XU YU ZU with numbers,\n");
        print_text("  whereas x y z X Y Z are literals\n");
        print_text("  more options are available\n");
        print_current_eye(eye, centre, up);
        // A bare `eye` does more than print: it loads the default view.
        load_look_at(&eye, &centre, &up);
        return 1;
    }
    // Word k's value is doubles[k - 1].
    auto value = [&](int word) { return doubles[word - 1]; };
    int k = 1;
    while (k <= argc) {
        const char* w = argv[k];
        // Words remaining after the keyword; need compares against it before any value is read.
        int left = argc - k;
        auto need = [&](int n) {
            if (left >= n) return true;
            report_message("!too few arguments");
            return false;
        };
        if (match_abbrev(w, "at") || match_abbrev(w, "position")) {
            if (!need(3)) return 1;
            set_vector(&eye, value(k + 1), value(k + 2), value(k + 3));
            // A later `at` overrides an earlier `from` or `distance`, and a later one of those
            // overrides `at`.
            by_direction = false;
            k += 4;
        } else if (match_abbrev(w, "centre") || match_abbrev(w, "center") || match_abbrev(w, "lookat")) {
            if (!need(3)) return 1;
            set_vector(&centre, value(k + 1), value(k + 2), value(k + 3));
            k += 4;
        } else if (match_abbrev(w, "from")) {
            if (!need(3)) return 1;
            Vec3 d = {value(k + 1), value(k + 2), value(k + 3)};
            // Only the direction of the three numbers counts; the length comes from `distance`, or
            // is 8 without it.
            unit_vector(&direction, &d);
            by_direction = true;
            k += 4;
        } else if (match_abbrev(w, "distance")) {
            if (!need(1)) return 1;
            distance = value(k + 1);
            by_direction = true;
            k += 2;
        } else if (match_abbrev(w, "up")) {
            if (!need(1)) return 1;
            // The first character alone decides the form: a letter names an axis, anything else
            // starts three numbers. `up Y` gives (0, -1, 0).
            char c = argv[k + 1][0];
            if (std::isalpha(static_cast<unsigned char>(c))) {
                double sign = std::isupper(static_cast<unsigned char>(c)) ? -1.0 : 1.0;
                char axis = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (axis == 'x') set_vector(&up, sign, 0, 0);
                else if (axis == 'y') set_vector(&up, 0, sign, 0);
                else if (axis == 'z') set_vector(&up, 0, 0, sign);
                else {
                    std::snprintf(message_buffer, sizeof message_buffer,
                                  "!unknown option `%c', should be one of: x y z X Y Z (use upper case for negative "
                                  "axis)",
                                  c);
                    report_message(message_buffer);
                    return 1;
                }
                k += 2;
            } else {
                // The check above covered only one word; the numeric form needs three.
                if (!need(3)) return 1;
                set_vector(&up, value(k + 1), value(k + 2), value(k + 3));
                std::fputs("set up", stdout);
                k += 4;
            }
        } else {
            report_formatted_string("!unknown keyword `%s'", w);
            return 1;
        }
    }
    // Done after the loop, so `from` and `distance` may come in either order. The eye is measured
    // from the origin: `from 1 0 0 distance 5` gives (5, 0, 0).
    if (by_direction) mult_vector(&eye, &direction, distance);
    if (params.Debug) print_current_eye(eye, centre, up);
    // Placed after the parsing, so wrong words are reported even without graphics.
    if (!graphics_enabled) return 1;
    if (up_is_parallel(eye, centre, up)) {
        report_message("!up vector can't be parallel to viewing direction");
        return 1;
    }
    load_look_at(&eye, &centre, &up);
    return 1;
}

static int perspective_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    // argv rows are never null, so argc is what tells set_perspective which values were left out.
    set_perspective(1, doubles[0], doubles[1], doubles[2], argc, argv[1], argv[2], argv[3]);
    return 1;
}

static int ortho_command(char[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    set_to_ortho(doubles[0], doubles[1], doubles[2], argc);
    return 1;
}

static int vpproject_command(char[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    if (argc == 0) {
        print_trimmed_line("\nUsage:\n  vpproject X Y Z\n  where X, Y, Z are the world coordinates of a point\n  "
                           "returns the viewport coordinates VX, VY, VZ\n  use vpunproject to go from viewport to "
                           "world coordinates\n");
        return 1;
    }
    Vec3 world = {doubles[0], doubles[1], doubles[2]}, window;
    // A point in the eye's plane has no window point.
    if (!world_to_screen(&window, &world)) {
        report_message(graphics_enabled ? "!the view cannot project this point: no point to project"
                                        : "!no view window: no point to project");
        return 1;
    }
    // The third number is the depth; vpunproject needs it along with the pixel to get back to the
    // same world point.
    print_format("%f %f %f\n", window.x, window.y, window.z);
    return 1;
}

static int vpunproject_command(char[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    if (argc == 0) {
        print_trimmed_line("\nUsage:\n  vpunproject VX VY VZ\n  where VX, VY, VZ are the viewport coordinates of a "
                           "point\n  returns the world coordinates X, Y, Z\n  use vpproject to go from world to "
                           "viewport coordinates\n");
        return 1;
    }
    Vec3 window = {doubles[0], doubles[1], doubles[2]}, world;
    // A view squashed flat (a scale of 0, say) cannot be inverted: there is no world point.
    if (!screen_to_world(&world, &window)) {
        report_message(graphics_enabled ? "!the view cannot be inverted: no point to unproject"
                                        : "!no view window: no point to unproject");
        return 1;
    }
    print_format("%f %f %f\n", world.x, world.y, world.z);
    return 1;
}

// A new window size keeps the projection's kind and values on the new aspect.
static void reproject_after_reshape() {
    reset_ortho_persp();
    // set_perspective and set_to_ortho can return before marking the cache, yet the viewport has
    // changed anyway, and it is not among the inputs compared for staleness.
    matrices_stale = 1;
}

void register_camera_commands() {
    // Ties the projection to the window's size; without it a reshaped window would keep the old
    // aspect.
    view_reshaped.join(reproject_after_reshape);
    register_command("lookat,look", lookat_command, kOpenInClosedWorld);
    register_command("eye", eye_command, kOpenInClosedWorld);
    register_command("perspective,persp", perspective_command, kOpenInClosedWorld);
    register_command("orthographic,ortho", ortho_command, kOpenInClosedWorld);
    register_command("vpproject,vpp", vpproject_command, kOpenInClosedWorld);
    register_command("vpunproject,vpunp", vpunproject_command, kOpenInClosedWorld);
}
