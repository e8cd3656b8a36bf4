// The screen size the window layouts, the preferences and the layout file names use: an override
// set by a caller, else what the window system reports (0 x 0 until it reports).
#pragma once

// With a non-zero n: n becomes the override and the result is 0. With 0: the override when one is
// set, else the window system's screen size.
int screen_width(int n);
int screen_height(int n);
// The query of the window system's screen size (GLUT's), installed from above at start-up.
void set_screen_size_reader(void (*read)(int* width, int* height));
