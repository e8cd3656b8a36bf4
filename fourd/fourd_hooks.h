// The services of the layers above that the 4-D views call: drawing, materials, the scene's special
// elements, the colour converter and the idle loop. Filled at start-up; an empty slot does
// nothing (and a missing colour converter gives black).
#pragma once
#include <cstdint>

#include "core/vec.h"

struct FourDServices {
    // The active drawing primitives (a drawing method's, while one is selected).
    void (*begin_polygon)() = nullptr;
    void (*end_polygon)() = nullptr;
    void (*normal)(const double n[3]) = nullptr;
    void (*vertex)(const double p[3]) = nullptr;
    void (*use_material)(int number) = nullptr;
    // An arrow from p along the unit direction, shaft length t and the four sizes of the cone drawing.
    void (*draw_cone_segment)(const Vec3* p, const Vec3* direction, double t, double r, double h, double l,
                              double b) = nullptr;
    void (*set_backface_culling)(int on) = nullptr;
    // "+spin", "-spin", "-labels", "-intro": a scene special on or off.
    void (*set_special_display)(const char* name) = nullptr;
    // (hue in degrees, saturation, value) -> packed colour, red in the low byte, alpha 255.
    uint32_t (*hsv_to_rgb)(double h, double s, double v) = nullptr;
    // The idle command (an empty text with 0 clears it) and the idle callback (null clears it).
    void (*set_idle_function)(const char* text, int flag) = nullptr;
    void (*set_idle_callback)(void (*callback)()) = nullptr;
    void (*redisplay_view_window)() = nullptr;
};
extern FourDServices fourd_services;
