// Polls the watched descriptors from a GLUT timer while windows are open; it re-arms itself only
// while a descriptor is watched, so an idle program keeps no timer.
#include "ui/windows/input_watch_timer.h"

#include <GL/freeglut.h>

#include "core/input_watch.h"

static bool timer_armed = false;

static void input_watch_tick(int) {
    timer_armed = false;
    service_input_watches(0, false);
    start_input_watch_timer();
}

void start_input_watch_timer() {
    if (timer_armed || !input_watches_active() || !glutGet(GLUT_INIT_STATE)) return;
    timer_armed = true;
    glutTimerFunc(40, input_watch_tick, 0);
}
