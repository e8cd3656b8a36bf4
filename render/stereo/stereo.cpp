// Owns the stereo model and camera (the stereo frames are the view frame's, render/scene/frame).
// The camera layer's records are written only through stereo_eye_hooks.
#include "render/stereo/stereo.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <cmath>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/view_requests.h"

// Turns the window size and the eye spacing into one off-axis frustum and one camera position per
// eye. set_eye_geometry stores the screen corners as seen from the viewer, the near and far planes
// and half the spacing; stereo_frustum_planes projects those corners, and stereo_set_frustum loads
// the result into GL and passes it to the hooks. The geometry has to be set before a frustum is
// asked for, because the corners start at zero and the projection divides by their z. Setting it
// also resets the camera, so a camera from set_stereo_camera or the aa command must come after it.
int quad_stereo = 0;
int anaglyph_mode = 0;
double anaglyph_saturation = 0.29;
int split_window = 0;

double eye_separation = 3.0;
double stereo_eye[3] = {0, 0, 0}, stereo_dir[3] = {0, 0, -1}, stereo_up[3] = {0, 1, 0};
double screen_corner_hi[3] = {0, 0, 0}, screen_corner_lo[3] = {0, 0, 0};
double stereo_near = 1, stereo_far = 1022;
static double eye_offset[3] = {0, 0, 0};
double scaled_separation = 0;
int stereo_captured = 0;
int stereo_method = 1;
int eye_colour_masks[3][2] = {{1, 0}, {0, 1}, {0, 1}};
// All entries start empty; the two used here are tested before each call, so stereo works with no
// listener attached.
StereoEyeHooks stereo_eye_hooks = {nullptr, nullptr, nullptr, nullptr};

// The window is a real screen of 92 pixels per inch seen from 68 cm; centimetres become scene
// units by this factor.
static constexpr double kCmPerPixel = 2.54 / 92.0;
// The viewer's 68 cm become 68 * 0.40609137 = 27.614 scene units.
static constexpr double kSceneUnitsPerCm = 0.40609137;
static const double viewer_position[3] = {0, 0, 68};
// The last size given to set_eye_geometry, reused by stereo_set_eye_spacing while no window is
// live.
static int geometry_width = 0, geometry_height = 0;

static void normalise3(double* v) {
    double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is left as it is, which avoids dividing by zero.
    if (n > 0)
        for (int i = 0; i < 3; i++) v[i] /= n;
}

void set_eye_geometry(int width, int height) {
    geometry_width = width;
    geometry_height = height;
    const double s = kSceneUnitsPerCm;
    // Each eye gets half the window in side-by-side mode, so the modelled screen is half as wide;
    // an odd pixel is dropped, 801 giving 400.
    int w = split_window ? width / 2 : width;
    double hx = w * kCmPerPixel * s / 2, hy = height * kCmPerPixel * s / 2;
    stereo_up[0] = 0, stereo_up[1] = 1, stereo_up[2] = 0;
    stereo_dir[0] = 0, stereo_dir[1] = 0, stereo_dir[2] = -1;
    for (int i = 0; i < 3; i++) stereo_eye[i] = s * viewer_position[i];
    // The matrices handed on earlier no longer match, so the next pair of eyes is captured again.
    stereo_captured = 0;
    double rel[3];
    // The screen centre is the origin, so seen from the viewer it lies at z = -27.614; the corners
    // inherit this negative z, which the plane formulas rely on.
    for (int i = 0; i < 3; i++) rel[i] = -s * viewer_position[i];
    const double half[3] = {hx, hy, 0};
    for (int i = 0; i < 3; i++) {
        screen_corner_hi[i] = rel[i] + half[i];
        screen_corner_lo[i] = rel[i] - half[i];
    }
    stereo_far = 1022;
    stereo_near = 0.2 * std::sqrt(rel[0] * rel[0] + rel[1] * rel[1] + rel[2] * rel[2]);
    // The same half spacing, 3.0 * 0.40609 / 2 = 0.609, shifts the frustum here and the eye
    // position in stereo_set_frustum. If the two differ, the eyes no longer agree on the screen
    // plane.
    eye_offset[0] = eye_separation * s / 2, eye_offset[1] = 0, eye_offset[2] = 0;
    scaled_separation = eye_separation * s;
}

void stereo_set_eye_spacing(double cm) {
    eye_separation = cm;
    int w = geometry_width, h = geometry_height;
    if (view_window_is_live()) {
        // glutGet reports on the current window, so the view window must be made current first.
        make_view_window_current();
        w = glutGet(GLUT_WINDOW_WIDTH);
        h = glutGet(GLUT_WINDOW_HEIGHT);
    }
    set_eye_geometry(w, h);
}

void set_stereo_camera(const double* eye, const double* dir, const double* up) {
    // Working copies keep the caller's arrays unchanged while they are normalised.
    double d[3] = {dir[0], dir[1], dir[2]}, u[3] = {up[0], up[1], up[2]};
    for (int i = 0; i < 3; i++) stereo_eye[i] = eye[i];
    normalise3(d);
    for (int i = 0; i < 3; i++) stereo_dir[i] = d[i];
    // A zero up vector means keep the present one.
    if (u[0] != 0 || u[1] != 0 || u[2] != 0) {
        normalise3(u);
        for (int i = 0; i < 3; i++) stereo_up[i] = u[i];
    }
}

// The screen rectangle, shifted by half the eye spacing against the eye, projected onto the near
// plane: left = -B.x n / B.z, bottom = -B.y n / B.z, right = -A.x n / A.z, top = -A.y n / A.z.
void stereo_frustum_planes(int eye, double planes[4]) {
    // For a 920 pixel wide window the half width is 5.157, so the left eye has B.x = -4.548 and
    // A.x = 5.766. With n / 27.614 = 0.2 this gives left = -0.910 and right = 1.153; the right eye
    // gets the mirror image.
    double sign = eye == 0 ? 1 : -1, A[3], B[3];
    for (int i = 0; i < 3; i++) {
        A[i] = screen_corner_hi[i] + sign * eye_offset[i];
        B[i] = screen_corner_lo[i] + sign * eye_offset[i];
    }
    double n = stereo_near;
    planes[0] = -B[0] * n / B[2];
    planes[1] = -A[0] * n / A[2];
    planes[2] = -B[1] * n / B[2];
    planes[3] = -A[1] * n / A[2];
}

void stereo_set_frustum(int eye) {
    // Direction cross up points to the viewer's right: (0, 0, -1) and (0, 1, 0) give (1, 0, 0).
    // The left eye therefore subtracts it.
    double side[3] = {stereo_dir[1] * stereo_up[2] - stereo_dir[2] * stereo_up[1],
                      stereo_dir[2] * stereo_up[0] - stereo_dir[0] * stereo_up[2],
                      stereo_dir[0] * stereo_up[1] - stereo_dir[1] * stereo_up[0]};
    // Up need not be perpendicular to the direction, so the product can be shorter than 1 and
    // would shrink the spacing.
    normalise3(side);
    double position[3];
    for (int i = 0; i < 3; i++) {
        side[i] *= scaled_separation / 2;
        position[i] = eye == 0 ? stereo_eye[i] - side[i] : stereo_eye[i] + side[i];
    }
    double p[4];
    stereo_frustum_planes(eye, p);
    if (!graphics_enabled) return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(p[0], p[1], p[2], p[3], stereo_near, stereo_far);
    // The hook takes top before bottom, the reverse of glFrustum, hence p[3] ahead of p[2].
    const double record[6] = {p[0], p[1], p[3], p[2], stereo_near, stereo_far};
    if (stereo_eye_hooks.record_frustum) stereo_eye_hooks.record_frustum(record);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Both eyes look along parallel lines; the shifted frustum, not a turned camera, brings them
    // together at the screen.
    gluLookAt(position[0], position[1], position[2], position[0] + stereo_dir[0], position[1] + stereo_dir[1],
              position[2] + stereo_dir[2], stereo_up[0], stereo_up[1], stereo_up[2]);
    // Eye 1 closes the capture, so drawing eye 0 first hands on both pairs of matrices, the right
    // eye's last. Later frames skip the readback until set_eye_geometry clears the flag.
    if (!stereo_captured) {
        double projection[16], modelview[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        if (stereo_eye_hooks.capture_matrices) stereo_eye_hooks.capture_matrices(projection, modelview);
        if (eye == 1) stereo_captured = 1;
    }
}

bool stereo_or_anaglyph_on() { return quad_stereo || anaglyph_mode || split_window; }

static void aa_stereo(const double* nine, int count) {
    // Exactly nine numbers, as eye, direction and up, set the camera; with another count the
    // command only prints the present one.
    if (count == 9) set_stereo_camera(nine, nine + 3, nine + 6);
    print_format("Eye: %.3f %.3f %.3f\n", stereo_eye[0], stereo_eye[1], stereo_eye[2]);
    print_format("Dir: %.3f %.3f %.3f\n", stereo_dir[0], stereo_dir[1], stereo_dir[2]);
    print_format("Up:  %.3f %.3f %.3f\n", stereo_up[0], stereo_up[1], stereo_up[2]);
    if (graphics_enabled) {
        params.dirty = 1;
        if (view_window_is_live()) request_view_redisplay();
    }
}

static int aa(char[][kWordSize], int*, double* doubles, unsigned char* types, int argc) {
    int numbers = 0;
    while (numbers < argc && (types[numbers] & (ARG_INT | ARG_REAL))) numbers++;
    // One word that is not a number makes the count 0, so a mixed line never sets part of the
    // camera.
    aa_stereo(doubles, numbers == argc ? argc : 0);
    return 1;
}

void register_stereo_commands() { register_command("aa", aa, kOpenInClosedWorld); }
