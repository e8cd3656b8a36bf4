// The wiring of the Celtic designer's hooks: colours from the renderer, the point primitive and the
// window services of the Celtic view from the window layer, and its control-panel page.
#include "app/wiring.h"

#include <GL/freeglut.h>

#include "celtic/celtic_hooks.h"
#include "celtic/celtic_interaction.h"
#include "celtic/celtic_view.h"
#include "celtic/celtic_view_hooks.h"
#include "render/colour/colour.h"
#include "render/scene/gl_state.h"
#include "render/scene/scene_passes.h"
#include "ui/camera/camera.h"
#include "ui/pages/celtic_page.h"
#include "ui/modes/modes.h"
#include "ui/panel/panel_hooks.h"
#include "ui/camera/trackball.h"
#include "ui/windows/windows.h"

static void celtic_hsv(double h, double s, double v, double rgb[3]) { hsv_to_rgb(&rgb[0], &rgb[1], &rgb[2], h, s, v); }

// The Celtic reshape's projection is the GL matrices as they stand: the camera cache reads them.
static void celtic_view_resized(int w, int h) {
    window_table[VIEW_WINDOW].width = w;
    window_table[VIEW_WINDOW].height = h;
    matrices_stale = 2;
}

static void celtic_draw_scenery() { draw_scene_pass("scenery"); }

static void celtic_swap_buffers() {
    if (double_buffered) glutSwapBuffers();
    else glFlush();
}

static void celtic_idle(void (*step)()) { idleFunc(step); }

void wire_celtic_hooks() {
    CelticHooks hooks = {};
    hooks.hsv_to_rgb = celtic_hsv;
    hooks.colour_spec_to_rgb = colour_spec_to_rgb_array;
    hooks.own_page_shown = celtic_page_shown;
    hooks.emit_point = celtic_emit_gl_point;
    hooks.click = celtic_click;
    install_celtic_hooks(hooks);

    CelticViewHooks view = {};
    view.view_mouse = trackball_mouse_up_down;
    view.view_mouse_motion = view_mouse_motion;
    view.set_idle_callback = celtic_idle;
    view.view_resized = celtic_view_resized;
    view.draw_backdrop = celtic_draw_scenery;
    view.swap_buffers = celtic_swap_buffers;
    install_celtic_view_hooks(view);

    set_panel_page_slot(PANEL_ENTER_CELTIC_MODE, enter_celtic_mode);
    set_panel_page_slot(PANEL_LEAVE_CELTIC_MODE, leave_celtic_mode);
}
