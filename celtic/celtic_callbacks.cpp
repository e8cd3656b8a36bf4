// Stand-in callbacks of the Celtic design view (see celtic_callbacks.h).
#include "celtic/celtic_callbacks.h"

void celtic_display_function() {}
void celtic_mouse_function(int, int, int, int) {}
void celtic_motion_function(int, int) {}
void celtic_passive_motion_function(int, int) {}
void celtic_reshape_function(int, int) {}
void celtic_keyboard_up_function(unsigned char, int, int) {}
void celtic_keyboard_function(unsigned char, int, int) {}
