// The GL error check, the capability report, the live text buffers and the small graphics commands
// (ui/windows/graphics_init.cpp); the view's first GL state is the graphics start-up's.
#pragma once

extern bool accum_buffer_usable;  // the accumulation buffer is real (hardware support)

void set_dowker_text_buffer(char* buffer);
void set_xinginfo_text_buffer(char* buffer);  // the live crossing summary (300 bytes)
// The buffers registered now (null: none is filled).
char* registered_dowker_text_buffer();
char* registered_xinginfo_text_buffer();
// With graphics: reports a pending GL error with the place it was found.
void check_gl_error(const char* place);
// The capability report (the GLinfo command): with count 0 the summary, with "ext" the extensions.
void gl_info(int count, const char* word);

void register_graphics_commands();
