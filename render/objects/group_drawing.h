// Drawing a component group (model/component_groups.h) at the current time.
#pragma once

void draw_group(int index);
