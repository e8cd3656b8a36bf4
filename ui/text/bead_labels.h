// Component labels in the view: bead ticks with numbers or masses, component flags, end labels
// and centred screen-space labels, chosen by the parameter label-mode.
#pragma once
#include <string>

#include "core/vec.h"

// The boxes placed in the scene, when a build has them: their count and their labels along the
// view axes.
struct LabelHooks {
    int (*box_count)();
    void (*draw_box_labels)(const Vec3* x_axis, const Vec3* y_axis);
};
extern LabelHooks label_hooks;

// The tick text of bead i in label modes 0 to 2 (empty for other modes).
std::string bead_tick_text(int mode, int bead);
void draw_bead_labels();
