// The drawing services of the layers above that the 4-D scene (styles, tesseract, axes, sine curve,
// polytopes) needs beyond the polygon hooks of fourd_hooks.h. Filled at start-up; an empty
// slot draws nothing, and the lighting reads as off.
#pragma once
#include <cstdint>

#include "core/vec.h"

struct FourDSceneServices {
    // The active drawing primitives for lines (a drawing method's, while one is selected).
    void (*begin_line_strip)() = nullptr;
    void (*end_line_strip)() = nullptr;
    void (*begin_line_loop)() = nullptr;
    void (*end_line_loop)() = nullptr;
    void (*set_colour)(uint32_t packed) = nullptr;  // red in the low byte
    int (*lighting_enabled)() = nullptr;
    void (*set_lighting)(int on) = nullptr;
    void (*draw_cylinder_segment)(double r, const Vec3* a, const Vec3* b) = nullptr;
    void (*draw_bead_sphere)(double r, const Vec3* p) = nullptr;
    void (*draw_rounded_corner)(const Vec3* corner, const Vec3* previous, const Vec3* next) = nullptr;
    void (*set_path_start)(int flag) = nullptr;
    // A text in the numbered font, first setting the raster position to p when asked.
    void (*draw_text_string)(const Vec3* p, int set_position, int font, const char* text) = nullptr;
    // The breakup plane of the drawing: origin and the two in-plane axes.
    void (*breakup_plane)(Vec3* origin, Vec3* x_hat, Vec3* y_hat) = nullptr;
};
extern FourDSceneServices fourd_scene_services;
