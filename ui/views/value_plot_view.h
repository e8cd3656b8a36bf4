// The value plot's drawing, called by the text-overlay pass each frame (nothing while it is off).
#pragma once

void draw_value_plot();
