// Headless forms of the rendering services (see render_services.h).
#include "render/render_services.h"

#include <GL/freeglut.h>

#include "core/runtime.h"
#include "render/frame.h"
#include "ui/windows.h"


void check_for_dirt() {}

// Weak, so the frame, stereo, overlay and clip-plane modules replace them by defining their own.
__attribute__((weak)) void (*display_function)() = draw_view_window;
__attribute__((weak)) void reset_default_display_func() {
    display_function = draw_view_window;
    if (view_window_live()) {
        select_view_window();
        glutDisplayFunc(display_function);
    }
}
__attribute__((weak)) int clear_next_frame = 0;
__attribute__((weak)) int clear_on_view_drag = 0;
__attribute__((weak)) int split_window = 0;
__attribute__((weak)) int frames_since_input = 0;
__attribute__((weak)) int clip_enabled = 0;
__attribute__((weak)) void apply_clip_plane() {}
