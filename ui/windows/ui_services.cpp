// Headless forms of the camera, edit, panel and exhibit services (see ui_services.h).
#include "ui/windows/ui_services.h"

#include "core/dates.h"

int exhibit_stop_requested = 0;

void update_drag_point_window_position() {}

unsigned char exhibit_event_fired = 0;
