// The control panel's objects: sliders, buttons (labels and tabs too) and radio groups, the one
// list that holds them all, their creators and the map between a slider's value and its knob.
#pragma once
#include <string>
#include <vector>

#include "ui/panel/panel_colour_table.h"

enum { PANEL_SLIDER = 0, PANEL_BUTTON = 1, PANEL_RADIO = 2 };

// Slider flags: the scale in the low three bits, the orientation in 0xC0.
enum {
    SLIDER_LOG = 1, SLIDER_LINEAR = 2, SLIDER_POWER = 4, SLIDER_SCALE_MASK = 7,
    SLIDER_VERTICAL_BOX = 0x40, SLIDER_HORIZONTAL = 0x80, SLIDER_THUMBWHEEL = 0x100, SLIDER_NARROW_LABEL = 0x800
};

struct PanelSlider;
struct PanelButton;
struct PanelRadio;

// Positions are panel units: x to the right, y upwards from the lower-left corner, 160 wide.
// Pages and sub-panels are bit masks (page mask = 1 << page number).
struct PanelObject {
    PanelObject* previous;
    PanelObject* next;
    PanelObject* next_visible;
    int type;
    int page_mask;
    int subpanel_mask;
    int enabled;
    int hidden;
    int needs_layout;
    double x0, x1, y0, y1;  // the hit box, strict on every side
    void* record;
    PanelSlider* slider() const { return static_cast<PanelSlider*>(record); }
    PanelButton* button() const { return static_cast<PanelButton*>(record); }
    PanelRadio* radio() const { return static_cast<PanelRadio*>(record); }
    bool hit(double x, double y) const { return x0 < x && x < x1 && y0 < y && y < y1; }
};

struct PanelRect {
    double x, y, height, width;
};

constexpr int kSliderLabelSize = 32;  // 31 characters and the terminator

struct PanelSlider {
    PanelRect box, track, value_box, label_area;
    double t;                    // the knob's place along the track (0..1 inside the range)
    double wheel_reference, wheel_angle;
    double travel[4];            // knob x at t = 0 and t = 1, knob y at t = 0 and t = 1
    double knob_x, knob_y, knob_height, knob_width;
    int flags;
    double power;
    double min, max;
    double ln_min, ln_max;
    double root_min, root_max;   // min^(1/p), max^(1/p)
    double* value;
    int* int_value;
    int integer_slider;          // made with an int only: value points at own_value
    double creation_value;
    int creation_int;
    void (*callback)();
    PackedColour knob_colour;
    int record_size;
    int* enabled;
    char label[kSliderLabelSize];
    double own_value;
};

struct PanelButton {
    double x, y, width, height;
    double inner_x, inner_y, inner_height, inner_width;
    double on_text_x, on_text_y, off_text_x, off_text_y;
    int on_font_index, off_font_index;
    PackedColour on_colour, off_colour, press_colour, on_text_colour, off_text_colour;
    std::string label;       // shown while the state is on
    std::string alternate;   // shown while the state is off (unused while shared_label)
    bool shared_label;       // a button without a state has one text for both
    int* state;
    int armed;
    int* needs_layout;
    int label_flag;
    void (*callback)(int id);
    int id;
    int tab_flag;
    int record_size;
    int* enabled;
    const std::string& alternate_label() const { return shared_label ? label : alternate; }
};

constexpr int kMaxRadioItems = 32;  // the variable is a 32-bit mask

struct PanelRadio {
    double x, y, height, width;
    int count;
    int style;                   // 0 radio buttons, 1 check boxes, other: no marks, no change
    double fill_half, outline_half;
    double mark_width, label_width, row_height, text_height;
    int* variable;
    int own_variable;
    int record_size;
    int* enabled;
    void (*callback)(int old_value, int* variable);
    std::vector<std::string> items;
};

struct PanelObjectList {
    PanelObject* first;
    PanelObject* last;
};
extern PanelObjectList panel_object_list;
extern PanelObjectList visible_panel_objects;
extern int shared_button_state;       // the state of every button made without one

PanelObject* create_slider(int flags, double* value, int* int_value, const char* label, void (*callback)(), int page,
                           double x, double y, double thickness, double length, double min, double max);
PanelObject* create_slider_in_subpanel(int flags, double* value, int* int_value, const char* label, void (*callback)(),
                                       int page, int sub, double x, double y, double thickness, double length,
                                       double min, double max);
PanelObject* create_radio_button(int style, int* variable, const char* texts, int page, double x, double y,
                                 double width, double height);
PanelObject* create_radio_button_in_subpanel(int style, int* variable, const char* texts,
                                             void (*callback)(int, int*), int page, int sub, double x, double y,
                                             double width, double height);
PanelObject* create_button(int* state, void (*callback)(int), int id, const char* label, const char* alternate,
                           PackedColour on, PackedColour off, int page, double x, double y, double width,
                           double height);
PanelObject* create_button_in_subpanel(int* state, void (*callback)(int), int id, const char* label,
                                       const char* alternate, PackedColour on, PackedColour off, int page, int sub,
                                       double x, double y, double width, double height);
PanelObject* create_label(const char* text, int page, double x, double y, double width, double height);
PanelObject* create_label_in_subpanel(const char* text, int page, int sub, double x, double y, double width,
                                      double height);
PanelObject* create_tab(int* state, void (*callback)(int), int id, const char* label, const char* alternate,
                        PackedColour text_colour, int page, double x, double y, double width, double height);

void set_slider_label(PanelObject* slider, const char* text);
void set_button_label(PanelObject* button, const char* text);
// Places the knob from the bound value (an int pointer rules the double first).
void slider_knob_from_value(PanelSlider* s);
// Writes the bound value from the fraction t by the slider's scale (ints rounded, halves away
// from zero); other scales write nothing.
void slider_value_from_fraction(PanelSlider* s, double t);
void refresh_panel_sliders();
void mark_panel_buttons_for_relayout();
// Deletes every object and empties both chains (tests that need a fresh panel), then calls the
// forgetters: a page that keeps pointers to its objects drops them and builds anew when next shown.
void discard_all_panel_objects();
void add_panel_objects_forgetter(void (*forget)());
