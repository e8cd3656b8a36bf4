// Mouse and keyboard on the control panel: finding the object under a press, dragging knobs,
// arming and firing buttons, choosing radio items, typing a slider value.
#pragma once
#include "ui/panel/panel_objects.h"

enum { PANEL_IDLE = -1, PANEL_SLIDER_GRABBED = 0, PANEL_BUTTON_PRESSED = 1, PANEL_RADIO_PRESSED = 2,
       PANEL_VALUE_ENTRY = 3 };
extern int panel_drag_state;
constexpr double kPanelDoubleClickSeconds = 0.204;
constexpr int kValueEntryLength = 8;

struct ValueEntry {
    char text[kValueEntryLength + 1];
    int cursor;
    int length;
};
extern ValueEntry value_entry;
PanelObject* grabbed_slider();  // the slider being dragged or typed into, or null
// The label of the last button that fired with a callback.
extern char last_button_label[64];

void control_panel_mouse(int button, int state, int x, int y);
void control_panel_motion(int x, int y);
void control_panel_keyboard(unsigned char key, int x, int y);
void control_panel_special_key(int key, int x, int y);
int panel_press_in_view(int button, int state, double x, double y);
void panel_motion_in_view(double x, double y);

void slider_drag(double x, double y);
void button_track(double x, double y);
void start_value_entry(PanelObject* slider);
void apply_typed_slider_value();
// A press or release in panel units, as both windows end in (returns 1 when an object took a press).
int panel_press_at(double x, double y);
void panel_release_at(double x, double y);
// Forgets any interaction in progress and the double-click clock (tests).
void reset_panel_interaction();
