// The frame's extra element whose command does not exist yet: the accumulation buffer stays off
// and draws nothing (the clip plane has its own file).
#include "render/scene_extras.h"

int accumulation_on = 0;

void accumulate_frame() {}
