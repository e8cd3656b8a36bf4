// Headless forms of the camera, edit, panel and exhibit services (see ui_services.h).
#include "ui/ui_services.h"

int camera_flying = 0;
int exhibit_stop_requested = 0;
int hovered_bead = -1;
int dragged_bead = -1;
int push_along_ray = 0;
int push_sign = 1;
Vec3 pick_ray_direction = {0, 0, -1};

void draw_control_panel() {}
void fly_step() { camera_flying = 0; }
void check_for_exhibit_interrupt() {}
int check_user_interrupt() { return 0; }
void enable_magnet(int) {}
void update_drag_point_window_position() {}
