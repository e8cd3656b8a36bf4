// The window loop's service of the watched descriptors: a GLUT timer that polls them.
#pragma once

// Arms the timer (every 40 ms while any descriptor is watched); does nothing without GLUT.
void start_input_watch_timer();
