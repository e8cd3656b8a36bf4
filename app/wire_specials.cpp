// The wiring of the special elements' and the overlay's hooks: text and fonts of the console, the
// camera's unprojection and viewport, the control panel objects and its window extent.
#include "app/wiring.h"

#include "core/clock.h"
#include "render/overlays/clip_plane.h"
#include "render/objects/lattice_site_points.h"
#include "render/overlays/orientation_arrows.h"
#include "render/lighting/sky_box.h"
#include "render/overlays/specials_hooks.h"
#include "render/objects/utility_sphere.h"
#include "render/objects/worm_drawing.h"
#include "scenery/blocks.h"
#include "scenery/bspline.h"
#include "ui/text/bead_labels.h"
#include "ui/camera/camera.h"
#include "ui/windows/console.h"
#include "ui/text/marked_up_text.h"
#include "ui/text/glyph_atlas.h"
#include "ui/panel/panel_drawing.h"
#include "ui/text/txt.h"
#include "ui/windows/windows.h"

namespace {

void marked_up_text(const char* text) { draw_marked_up_string(text, 0, nullptr); }

// Unknown font numbers keep the font in force.
void* select_font(int number) {
    void* before = text_font;
    if (void* font = txt_font_handle(number)) text_font = font;
    return before;
}
void restore_font(void* font) {
    if (font) text_font = font;
}

void unproject(const double window[3], double out[3]) {
    Vec3 w = {window[0], window[1], window[2]}, p = {0, 0, 0};
    unproject_camera(&p, &w);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

void viewport(int vp[4]) {
    for (int i = 0; i < 4; i++) vp[i] = cached_viewport[i];
}

void panel_extent(double* width, double* height) {
    const WindowRecord& r = window_table[PANEL_WINDOW];
    *width = r.extent_max_x - r.extent_min_x;
    *height = r.extent_max_y - r.extent_min_y;
}

double clock_ms() { return elapsed_seconds() * 1000.0; }

// The scenery's named blocks are the labels' boxes; their leader lines run one unit right and
// one up on the screen.
void block_labels_along(const Vec3* x_axis, const Vec3* y_axis) {
    draw_block_labels({x_axis->x + y_axis->x, x_axis->y + y_axis->y, x_axis->z + y_axis->z});
}

}  // namespace

void wire_specials_hooks() {
    SpecialsHooks& h = specials_hooks;
    h.draw_text = draw_text_string;
    h.draw_marked_up_text = marked_up_text;
    h.draw_window_texts = draw_window_texts;
    h.select_text_font = select_font;
    h.restore_text_font = restore_font;
    h.unproject_camera = unproject;
    h.view_viewport = viewport;
    h.draw_controls = draw_panel_objects;
    h.controls_extent = panel_extent;
    h.clock_ms = clock_ms;
    h.draw_all_worms = draw_all_worms;
    h.draw_splines = draw_splines;
    h.draw_utility_sphere = draw_utility_sphere;
    h.load_sky_box = init_skybox;
    h.draw_sky_box = draw_sky_box;
    h.draw_clip_plane = draw_clip_plane;
    h.draw_orientation_arrows = draw_orientation;
    h.draw_component_labels = draw_bead_labels;
    h.load_arrow_shape = make_orientation_arrow_dlist;
    label_hooks.box_count = block_count;
    label_hooks.draw_box_labels = block_labels_along;
    h.sphere_shown_changed = [](int shown) { utility_sphere_shown_mirror = shown; };
    h.draw_lattice_sites = draw_lattice_sites;
}
