// The wiring of the render and ui hooks: each hook gets the function of the layer that serves it.
#include "app/wiring.h"

#include "core/view_requests.h"
#include "render/frame.h"
#include "render/render_services.h"
#include "ui/camera.h"
#include "ui/console.h"
#include "ui/modes.h"
#include "ui/windows.h"

static void camera_matrices_stale() { matrices_stale = 1; }

static void wire_view_requests() {
    ViewRequests r = {};
    r.redisplay_window = redisplay_window;
    r.redisplay_view = redisplay_view_window;
    r.redisplay_current = postRedisplayForWindow;
    r.draw_view_now = draw_view_window;
    r.select_view_window = select_view_window;
    r.view_window_live = view_window_live;
    r.set_interaction_mode = set_interaction_mode;
    r.camera_matrices_stale = camera_matrices_stale;
    r.check_for_dirt = check_for_dirt;
    install_view_requests(r);
}

void wire_view_hooks() { wire_view_requests(); }
