// The one display set-up every graphics test shares: GLUT initialised once per process, the view
// and command windows opened, and closed again before the process ends. Without a display
// (no DISPLAY) display_ready() is false and the tests skip.
#pragma once
#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/register_all.h"
#include "core/command.h"
#include "core/files.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/view_matrix.h"
#include "render/colour/colour.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/knot_geometry.h"
#include "render/tubes/smooth_tubes.h"
#include "tests/unit/output_capture.h"
#include "ui/camera/camera.h"
#include "ui/windows/graphics_startup.h"
#include "ui/events/timed_commands.h"
#include "ui/panel/panel.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_pages.h"
#include "ui/text/txt.h"
#include "ui/windows/console.h"
#include "ui/windows/windows.h"

namespace gl_test {

// Windows are closed before the process ends, so the GL driver never writes to a window the X
// server has already dropped. Timed commands still pending (the scripts a panel page queues) are
// cancelled first: the last events would run them while the program's statics are destroyed.
inline void close_windows() {
    reset_tfuncs(0, false);
    for (int i = kWindowSlots - 1; i >= 0; i--)
        if (window_table[i].open) {
            glutDestroyWindow(window_table[i].id);
            window_table[i].open = 0;
        }
    for (int i = 0; i < 5; i++) glutMainLoopEvent();
}

// The view window's place and size as the display set-up left it.
inline int startup_view_x = 0, startup_view_y = 0, startup_view_width = 0, startup_view_height = 0;

inline bool display_ready() {
    static int state = -1;
    if (state < 0) {
        state = std::getenv("DISPLAY") != nullptr;
        if (state) {
            int argc = 1;
            char name[] = "qx_graphics";
            char* argv[] = {name, nullptr};
            glutInit(&argc, argv);
            glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
            glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
            if (!command_exists("eye")) register_all_commands();
            set_default_parameters();
            init_default_draw_hooks();
            set_max_par_nseg(40);
            // The working folder heads the read and write lists, as the home search leaves them:
            // a test that puts a folder of the home on the read list must not hide the files
            // another test writes where it works.
            add_search_dirs(".", "w");
            add_search_dirs(".", "r");
            init_arrow_heads();
            graphics_enabled = 1;
            init_window_table();
            open_view_window();
            init_graphics();
            open_monitor_window();
            for (int i = 0; i < 20; i++) glutMainLoopEvent();
            startup_view_x = window_table[VIEW_WINDOW].x;
            startup_view_y = window_table[VIEW_WINDOW].y;
            startup_view_width = window_table[VIEW_WINDOW].width;
            startup_view_height = window_table[VIEW_WINDOW].height;
            std::atexit(close_windows);
        }
    }
    return state == 1;
}

// The view as the process's first test finds it, whatever the tests before left: the window at
// its start-up place and size (the window commands' tests move and resize it), the default parameters (a loaded knot
// rescales the view), no rotation, the start-up camera and perspective loaded into GL (a mode's
// own projection stays there until the next camera command), and no text objects over the scene.
// Tests that read the view's pixels, size or projection start from it.
inline void fresh_view() {
    select_view_window();
    const int x = startup_view_x, y = startup_view_y, w = startup_view_width, h = startup_view_height;
    auto placed = [&] {
        return glutGet(GLUT_WINDOW_X) == x && glutGet(GLUT_WINDOW_Y) == y && glutGet(GLUT_WINDOW_WIDTH) == w &&
               glutGet(GLUT_WINDOW_HEIGHT) == h;
    };
    if (!placed()) {
        glutPositionWindow(x, y);
        glutReshapeWindow(w, h);
        for (int i = 0; i < 1000 && !placed(); i++) {
            glutMainLoopEvent();
            select_view_window();
        }
    }
    view_window_reshape(w, h);
    set_default_parameters();
    set_view_matrix(&kIdentityMatrix4);
    run_captured("persp 60 1 28");
    run_captured("eye");
    txt_reset_all();
}

// The shipped resource folder, with the colour names read afresh from it at the next look-up:
// whatever folder a test before left, and whatever names it had read (another file's, or none when
// a name was looked up before any folder was set). The names are read once and kept, so a test that
// names colours sets both.
inline void use_shipped_colours() {
    resource_dir = QX_SOURCE_HOME "/resource";
    forget_colour_database();
}

// A test that points the resource folder elsewhere: the folder goes back when it ends, also after a
// failed assertion, and the colour names read from the other folder are forgotten with it.
struct ResourceFolderKept {
    std::string saved = resource_dir;
    ~ResourceFolderKept() {
        resource_dir = saved;
        forget_colour_database();
    }
};

// GLUT window coordinates (y from the top) of a world point under the current camera.
inline void window_point(const Vec3& world, int* x, int* y) {
    matrices_stale = 1;
    update_projection_matrices();
    Vec3 w;
    world_to_screen(&w, &world);
    *x = static_cast<int>(std::lround(w.x));
    *y = window_table[VIEW_WINDOW].height - static_cast<int>(std::lround(w.y));
}

// The fixed camera the picking tests aim with: no rotation, scale 1, the eye at z = 8 looking at
// the origin under a 60 degree perspective. Outside the main loop the projection is only applied
// at the next frame: it is loaded here.
inline void use_pick_camera() {
    params.vscale = 1.0;
    set_view_matrix(&kIdentityMatrix4);
    view_window_reshape(window_table[VIEW_WINDOW].width, window_table[VIEW_WINDOW].height);
    set_perspective(1, params.fov, params.v_dist - 7, params.v_dist + 20, 0, nullptr, nullptr, nullptr);
    set_look_at(0, 0, 8, 0, 0, 0, 0, 1, 0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, 1.0, 1.0, 28.0);
    glMatrixMode(GL_MODELVIEW);
    matrices_stale = 1;
}

inline void pump() {
    for (int i = 0; i < 10; i++) glutMainLoopEvent();
}

// The control panel is opened once a process, by whichever test needs it first: always on a bare
// main page (the tab rows alone), so no test finds the program's own main-page objects over the
// ones it placed there, whatever ran before it. The bare builders are put back at every call, the
// panel open or not: registering every command again (the first run_and_capture of a process
// does) installs the program's own, which would fill the main page at the next page entry.
inline void open_panel_once() {
    set_panel_page_slot(PANEL_BUILD_MAIN_PAGE, build_tab_only_main_page);
    set_panel_page_slot(PANEL_BUILD_DYNAMICS_PAGE, nullptr);
    if (control_panel_exists) return;
    open_control_panel(panel_offset);
    pump();
}

}  // namespace gl_test
