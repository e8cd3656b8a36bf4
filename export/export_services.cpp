// Export services before the level-map writer exists: its previews draw nothing, and the twist fix
// before a surface export is off (its switch does not exist yet).
#include "export/export_services.h"

FILE* ps_file = nullptr;
void draw_qmap_cylinder_brushes() {}
void qmap_segment_angle_pass() {}
void fix_twist_for_export(int) {}
