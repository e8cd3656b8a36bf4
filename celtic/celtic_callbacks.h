// The Celtic design view's window callbacks, installed by the Celtic interaction mode; the
// drawing is celtic_view.cpp's, the pointer and keys celtic_interaction.cpp's.
#pragma once

void celtic_display_function();
void celtic_mouse_function(int button, int state, int x, int y);
void celtic_motion_function(int x, int y);
void celtic_passive_motion_function(int x, int y);
void celtic_reshape_function(int width, int height);
void celtic_keyboard_up_function(unsigned char key, int x, int y);
void celtic_keyboard_function(unsigned char key, int x, int y);
