// The wiring of the 4-D scene's drawing hooks: line primitives through the active draw hooks,
// colour, lighting, cylinders, beads, the tube path, labels in a numbered font and the breakup plane.
#include <GL/freeglut.h>

#include "app/wiring.h"
#include "core/runtime.h"
#include "fourd/scene_hooks.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/face_hooks.h"
#include "render/scene/knot_geometry.h"
#include "render/tubes/smooth_tubes.h"

namespace {

// The hooks are read at each call, so a drawing method selected later is followed.
void begin_line_strip() {
    if (draw_hooks.begin_line_strip) draw_hooks.begin_line_strip();
}
void end_line_strip() {
    if (draw_hooks.end_line_strip) draw_hooks.end_line_strip();
}
void begin_line_loop() {
    if (draw_hooks.begin_line_loop) draw_hooks.begin_line_loop();
}
void end_line_loop() {
    if (draw_hooks.end_line_loop) draw_hooks.end_line_loop();
}
void set_colour(uint32_t packed) { set_colour_rgba32(packed); }
int lighting_enabled() { return graphics_enabled && glIsEnabled(GL_LIGHTING) ? 1 : 0; }
void set_lighting(int on) {
    if (!graphics_enabled) return;
    if (on) glEnable(GL_LIGHTING);
    else glDisable(GL_LIGHTING);
}

// The font numbers of the text objects: 0 Times 10, 1 Times 24, 2 Helvetica 10, 3 Helvetica 12,
// 4 Helvetica 18, 5 8x13, 6 9x15; any other number takes Helvetica 12.
void draw_label(const Vec3* p, int set_position, int font, const char* text) {
    if (!graphics_enabled || !text) return;
    void* const fonts[7] = {GLUT_BITMAP_TIMES_ROMAN_10, GLUT_BITMAP_TIMES_ROMAN_24, GLUT_BITMAP_HELVETICA_10,
                            GLUT_BITMAP_HELVETICA_12,   GLUT_BITMAP_HELVETICA_18,   GLUT_BITMAP_8_BY_13,
                            GLUT_BITMAP_9_BY_15};
    void* f = font >= 0 && font < 7 ? fonts[font] : GLUT_BITMAP_HELVETICA_12;
    if (set_position) glRasterPos3d(p->x, p->y, p->z);
    for (const char* c = text; *c; c++) glutBitmapCharacter(f, static_cast<unsigned char>(*c));
}

void breakup_plane(Vec3* origin, Vec3* x_hat, Vec3* y_hat) {
    *origin = breakup.origin;
    *x_hat = breakup.x_axis;
    *y_hat = breakup.y_axis;
}

}  // namespace

void wire_fourd_scene_hooks() {
    FourDSceneServices& s = fourd_scene_services;
    s.begin_line_strip = begin_line_strip;
    s.end_line_strip = end_line_strip;
    s.begin_line_loop = begin_line_loop;
    s.end_line_loop = end_line_loop;
    s.set_colour = set_colour;
    s.lighting_enabled = lighting_enabled;
    s.set_lighting = set_lighting;
    s.draw_cylinder_segment = draw_cylinder_segment;
    s.draw_bead_sphere = draw_bead_sphere;
    s.draw_rounded_corner = draw_rounded_corner;
    s.set_path_start = set_path_start;
    s.draw_text_string = draw_label;
    s.breakup_plane = breakup_plane;
}
