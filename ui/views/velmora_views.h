// The Velmora tool's four-view solution display (interaction mode 18) and its labels.
#pragma once

// The view strings (nstring labels) belong to the label subsystem; it fills this table when it
// exists. Until then no label is found under the pointer and none is drawn.
struct VelmoraLabelHooks {
    void* (*find_view_string_at)(int x, int y);
    void (*set_highlight)(void* label, int highlight); // 0 plain, 1 over, 2 pressed on, 3 pressed off
    const char* (*click_command)(void* label);
    void (*draw_view_strings)();
};
void install_velmora_label_hooks(const VelmoraLabelHooks& hooks);
const VelmoraLabelHooks& installed_velmora_label_hooks();

// The window callbacks of interaction mode 18, with the display's own zoom (its pan is its own).
extern double velmora_zoom;
void velmora_display_function();
void velmora_mouse_function(int button, int state, int x, int y);
void velmora_motion_function(int x, int y);
void velmora_passive_motion_function(int x, int y);
// Names mode 18's callbacks to the interaction modes.
void register_velmora_view_mode();

