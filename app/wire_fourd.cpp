// The wiring of the 4-D views' hooks: drawing through the active draw hooks, materials, arrows,
// culling, the colour converter, the idle loop, the panel and the "spin" special of the scene.
#include "app/wiring.h"

#include <cstring>

#include "fourd/fourd_hooks.h"
#include "render/tubes/cones.h"
#include "render/scene/draw_hooks.h"
#include "render/colour/hue_colours.h"
#include "render/colour/materials.h"
#include "render/scene/render_modes.h"
#include "render/overlays/scene_extras.h"
#include "ui/windows/console.h"
#include "ui/modes/modes.h"
#include "ui/panel/panel.h"

namespace {

// The hooks are read at each call, so a drawing method selected later is followed.
void begin_polygon() {
    if (draw_hooks.begin_polygon) draw_hooks.begin_polygon();
}
void end_polygon() {
    if (draw_hooks.end_polygon) draw_hooks.end_polygon();
}
void normal(const double n[3]) {
    if (draw_hooks.normal) draw_hooks.normal(n);
}
void vertex(const double p[3]) {
    if (draw_hooks.vertex) draw_hooks.vertex(p);
}

void switch_special(const char* name) { set_special_display(name, 0, 1); }

uint32_t converted_colour(double h, double s, double v) { return colour_converter(nullptr, nullptr, nullptr, h, s, v); }

}  // namespace

void wire_fourd_hooks() {
    FourDServices& s = fourd_services;
    s.begin_polygon = begin_polygon;
    s.end_polygon = end_polygon;
    s.normal = normal;
    s.vertex = vertex;
    s.use_material = use_material;
    s.draw_cone_segment = draw_cone_segment;
    s.set_backface_culling = set_backface_culling;
    s.set_special_display = switch_special;
    s.hsv_to_rgb = converted_colour;
    s.set_idle_function = set_idle_function;
    s.set_idle_callback = idleFunc;
    s.redisplay_view_window = redisplay_view_window;
    wire_fourd_scene_hooks();
}
