// Stereo viewing: the physical eye model, the off-axis frustum per eye, the quad-buffer, anaglyph
// and side-by-side switches, the stereo camera and the aa command (the view frame draws the eyes).
#pragma once

extern int quad_stereo;     // left and right back buffers
extern int anaglyph_mode;   // 0 off
extern int split_window;    // side-by-side stereo in one window
extern double anaglyph_saturation;  // saturation scale of the anaglyph materials, 0.29 at start

// The physical model (centimetres) and the stereo camera (scene units).
extern double eye_separation;        // 3.0 cm
extern double stereo_eye[3], stereo_dir[3], stereo_up[3];
extern double screen_corner_hi[3], screen_corner_lo[3];
extern double stereo_near, stereo_far;
extern double scaled_separation;
extern int stereo_captured;
extern int stereo_method;            // 1 off-axis frustum per eye, 0 the loaded projection for both
extern int eye_colour_masks[3][2];   // red, green, blue; left and right eye

// Where stereo hands on each eye's camera: the frustum (tiled output reads it), the matrices
// (picking reads them), the view's width in side-by-side mode, and the plain camera back once no
// stereo layout is on. Empty entries are skipped.
struct StereoEyeHooks {
    void (*record_frustum)(const double planes[6]);  // left, right, top, bottom, near, far
    void (*capture_matrices)(const double projection[16], const double modelview[16]);
    void (*set_view_record_width)(int width);
    void (*restore_camera)();  // the plain projection and look-at once no stereo layout is on
};
extern StereoEyeHooks stereo_eye_hooks;

void set_eye_geometry(int width, int height);
void stereo_set_eye_spacing(double cm);
void set_stereo_camera(const double* eye, const double* dir, const double* up);
// The left (0) and right (1) eye's frustum in scene units, without GL: left, right, bottom, top.
void stereo_frustum_planes(int eye, double planes[4]);
void stereo_set_frustum(int eye);
bool stereo_or_anaglyph_on();
void register_stereo_commands();
