// The view window's frame: clear, view transform, scene, overlays, swap.
#pragma once

void draw_view_window();
