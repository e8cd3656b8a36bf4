// The display settings at start; their commands (nonprop, head, clrfun, tess) come with their own
// module and change these values.
#include "render/scene/display_settings.h"

Vec3 nonprop_scale = {1.0, 1.0, 1.0};
unsigned char head_enabled = 0;
int head_count = 0;
int clear_on_view_drag = 0;
int sketch_active = 0;
Vec3 tess_offset = {0.0, 0.0, -22.0};
int tess_winding_rule = 0;
double tess_colour[3] = {0.0, 0.0, 0.0};
unsigned char tess_use_component_colour = 0;
int tess_rule_changed = 0;
