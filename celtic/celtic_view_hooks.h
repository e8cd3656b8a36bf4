// What the Celtic view asks of the layers above it: the general mouse handlers for drags, the idle
// callback, the view window's record, the backdrop drawn behind the design and the buffer swap.
// Filled once at start-up; an empty slot does nothing.
#pragma once

struct CelticViewHooks {
    void (*view_mouse)(int button, int state, int x, int y);  // the 3-D view's press and release
    void (*view_mouse_motion)(int x, int y);                  // its drags (pan and zoom)
    void (*set_idle_callback)(void (*step)());                // null removes the idle callback
    void (*view_resized)(int width, int height);              // window record and camera cache
    void (*draw_backdrop)();  // the objects placed around the design
    void (*swap_buffers)();
};

// Replaces the whole table (once at start-up; tests put back what they change).
void install_celtic_view_hooks(const CelticViewHooks& hooks);
const CelticViewHooks& celtic_view_hooks();
