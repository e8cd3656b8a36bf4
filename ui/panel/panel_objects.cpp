// Owns the list of every panel object and their records; objects are made by the creators here
// and never destroyed. Nothing here draws or reads the mouse.
#include "ui/panel/panel_objects.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/output.h"
#include "core/vec.h"
#include "ui/windows/console.h"
#include "ui/panel/panel_colour_table.h"
#include "ui/windows/windows.h"

// Makes the panel's sliders, buttons and radio groups, holds them in one list and converts between
// slider values and knob positions. A creator allocates a PanelObject and then the record for its
// type, links the object into panel_object_list and fills in the geometry and the pointers to the
// caller's variables; it returns null when it fails. Labels and tabs are buttons with some fields
// changed afterwards. The records point back into their objects for shared flags, so the two live
// and die together, and discard_all_panel_objects frees them all and then tells the registered
// forgetters.
PanelObjectList panel_object_list = {nullptr, nullptr};
PanelObjectList visible_panel_objects = {nullptr, nullptr};
// Copied into each slider's power when it is made.
static double slider_power_exponent = 2.0;
// Stands in for the state of buttons made without one. They all flip this same number, so its
// value tells nothing about a single button.
int shared_button_state = 0;

// Prints " *** Control Panel: %s\n" on the standard error stream.
static void panel_error_message(const char* text) { std::fprintf(stderr, " *** Control Panel: %s\n", text); }

// Gives an object without a record that is not yet in the list. The creator must attach the
// record, or delete the object if that allocation fails.
static PanelObject* new_object(int type, int page) {
    PanelObject* o = new (std::nothrow) PanelObject();
    if (!o) {
        panel_error_message("Can't allocate memory for object.");
        return nullptr;
    }
    o->type = type;
    o->page_mask = page;
    o->subpanel_mask = 1;
    o->enabled = 1;
    o->needs_layout = 1;
    return o;
}

// Keeps creation order. Creators call it only once the record is attached, because list walks such
// as update_slider_knobs use the record without checking it.
static void append_object(PanelObject* o) {
    o->previous = panel_object_list.last;
    if (panel_object_list.last) panel_object_list.last->next = o;
    else panel_object_list.first = o;
    panel_object_list.last = o;
}

// Copies at most 31 characters: a longer label is cut to its room.
static void copy_slider_label(PanelSlider* s, const char* text) {
    std::snprintf(s->label, sizeof s->label, "%s", text ? text : "");
}

PanelObject* create_slider_in_subpanel(int flags, double* value, int* int_value, const char* label, void (*callback)(),
                                       int page, int sub, double x, double y, double T, double W, double min,
                                       double max) {
    // One variable is enough, but a slider with neither would have nothing to show or set.
    if (!value && !int_value) {
        report_message("!Error: Can't have both data and int_data NULL!");
        return nullptr;
    }
    PanelObject* o = new_object(PANEL_SLIDER, page);
    if (!o) return nullptr;
    PanelSlider* s = new (std::nothrow) PanelSlider();
    if (!s) {
        panel_error_message("Can't allocate memory for slider object.");
        delete o;
        return nullptr;
    }
    o->record = s;
    o->subpanel_mask = sub;
    append_object(o);
    // Points at the object's own flag, so enabling or disabling the object reaches the record too.
    s->enabled = &o->enabled;
    s->record_size = static_cast<int>(sizeof(PanelSlider));
    o->x0 = x;
    o->y0 = y;
    if (flags & SLIDER_HORIZONTAL) {
        o->x1 = x + W;
        o->y1 = y + T;
        s->box = {x, y, T, W};
    } else if (flags & SLIDER_VERTICAL_BOX) {
        o->x1 = x + T;
        o->y1 = y + W;
        s->box = {x, y, W, T};
    }
    double B = (flags & SLIDER_NARROW_LABEL) ? 10.2 : 23.0;
    // The track gets what the value box, the label and the gaps leave. With W = 100 and B = 23, L
    // is 53: the track runs from x + 1 to x + 54, the value box from x + 55 to x + 75 and the
    // label from x + 76 to x + 99.
    double L = W - 24 - B, h = T - 2;
    s->track = {x + 1, y + 1, h, L};
    s->value_box = {x + 2 + L, y + 1, h, 20};
    s->label_area = {x + 23 + L, y + 1, h, B};
    s->travel[0] = x + 1;
    // The knob is a square of side h placed by its left edge, so its travel stops h before the
    // track's end. With L = 53 and h = 8 it runs from x + 1 to x + 46.
    s->travel[1] = x + 1 + L - h;
    // Start and end are equal, so the knob never moves vertically.
    s->travel[2] = y + 1;
    s->travel[3] = y + 1;
    s->knob_height = s->knob_width = h;
    s->knob_colour = panel_colours.sbutton;
    s->flags = flags;
    // Three cases: a double alone, a double with an int, or an int alone. When both are given the
    // int leads, and the double is set from it at once.
    if (value) {
        s->value = value;
        s->creation_value = *value;
        if (int_value) {
            s->int_value = int_value;
            s->creation_int = *int_value;
            *value = *int_value;
        }
    } else {
        // An int slider has its double inside the record, so the other code can use value without
        // asking. The pointer leads into the record itself, which must therefore not be copied or
        // moved.
        s->value = &s->own_value;
        s->int_value = int_value;
        s->integer_slider = 1;
        s->creation_int = *int_value;
        s->own_value = *int_value;
        s->creation_value = *int_value;
    }
    s->power = slider_power_exponent;
    s->min = min;
    s->max = max;
    s->wheel_reference = 0;
    s->wheel_angle = 0;
    // Needs value, flags, power, min, max and travel, so it comes after all of them.
    slider_knob_from_value(s);
    s->callback = callback;
    copy_slider_label(s, label);
    return o;
}

PanelObject* create_slider(int flags, double* value, int* int_value, const char* label, void (*callback)(), int page,
                           double x, double y, double T, double W, double min, double max) {
    return create_slider_in_subpanel(flags, value, int_value, label, callback, page, 1, x, y, T, W, min, max);
}

// Adds a leading blank, which the label given at creation does not get. Null text leaves just the
// blank; objects of another type are left alone, as their record is no slider.
void set_slider_label(PanelObject* o, const char* text) {
    if (!o || o->type != PANEL_SLIDER) return;
    std::snprintf(o->slider()->label, kSliderLabelSize, " %s", text ? text : "");
}

// t along the track: logarithmic (ln v - ln min)/(ln max - ln min), linear (v - min)/(max - min),
// power with r = 1/p: (v^r - min^r)/(max^r - min^r). t is not limited: a value outside the range
// puts the knob outside the track.
void slider_knob_from_value(PanelSlider* s) {
    // The int overrules the double whenever there is one, so a change made only to the double is
    // lost here.
    if (s->int_value) *s->value = *s->int_value;
    double v = *s->value;
    switch (s->flags & SLIDER_SCALE_MASK) {
        case SLIDER_LOG:
            // The logarithms need min, max and the value above 0. From 1 to 100 the value 10 sits
            // at t = 0.5.
            s->ln_min = std::log(s->min);
            s->ln_max = std::log(s->max);
            s->t = (std::log(v) - s->ln_min) / (s->ln_max - s->ln_min);
            break;
        case SLIDER_LINEAR: s->t = (v - s->min) / (s->max - s->min); break;
        case SLIDER_POWER: {
            // With power 2 and a range of 0 to 100, the value 25 gives (5 - 0) / (10 - 0) = 0.5,
            // so low values get more of the track than on a linear scale.
            double r = 1.0 / s->power;
            s->root_min = std::pow(s->min, r);
            s->root_max = std::pow(s->max, r);
            s->t = (std::pow(v, r) - s->root_min) / (s->root_max - s->root_min);
            break;
        }
        default: break;
    }
    // Turns t into a position between the two travel ends: with travel 1 to 46, t = 0.5 gives
    // 23.5.
    s->knob_x = s->travel[0] + s->t * (s->travel[1] - s->travel[0]);
    s->knob_y = s->travel[2] + s->t * (s->travel[3] - s->travel[2]);
}

// The inverse of slider_knob_from_value: for power 2 and 0 to 100, t = 0.5 gives (0 + 0.5 * 10)^2
// = 25. It leaves t and the knob position to the caller.
void slider_value_from_fraction(PanelSlider* s, double t) {
    double v;
    switch (s->flags & SLIDER_SCALE_MASK) {
        case SLIDER_LOG:
            v = std::exp(std::log(s->min) + t * (std::log(s->max) - std::log(s->min)));
            break;
        case SLIDER_LINEAR: v = s->min + t * (s->max - s->min); break;
        case SLIDER_POWER: {
            double r = 1.0 / s->power;
            double a = std::pow(s->min, r), b = std::pow(s->max, r);
            v = std::pow(a + t * (b - a), s->power);
            break;
        }
        // Without a known scale there is no value to compute, and the variable stays as it is.
        default: return;
    }
    if (s->int_value) {
        // Rounding makes t and the value differ slightly: on a linear 0 to 10 slider t = 0.52
        // gives 5, and the next refresh puts the knob at 0.5.
        int n = round_to_int(v);
        *s->int_value = n;
        *s->value = n;
    } else {
        *s->value = v;
    }
}

// Walks all objects, not just the visible ones, so sliders on hidden pages follow their variables
// too.
static void update_slider_knobs(int redisplay) {
    if (!control_panel_exists) return;
    for (PanelObject* o = panel_object_list.first; o; o = o->next)
        if (o->type == PANEL_SLIDER) slider_knob_from_value(o->slider());
    if (redisplay) redisplay_window(PANEL_WINDOW);
}

void refresh_panel_sliders() { update_slider_knobs(1); }

void mark_panel_buttons_for_relayout() {
    for (PanelObject* o = panel_object_list.first; o; o = o->next)
        if (o->type == PANEL_BUTTON) o->needs_layout = 1;
}

// Items are the pieces between '|' characters: "|" gives two empty items, "" one. A group holds
// at most 32 items because the variable is a 32-bit mask; more are refused.
PanelObject* create_radio_button_in_subpanel(int style, int* variable, const char* texts, void (*callback)(int, int*),
                                             int page, int sub, double x, double y, double w, double h) {
    std::vector<std::string> items;
    std::string all = texts ? texts : "";
    size_t start = 0;
    // Each round adds the piece up to the next bar, and the last one the rest of the text, so
    // "a||b" gives three items with an empty one in the middle.
    for (;;) {
        size_t bar = all.find('|', start);
        items.push_back(all.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    if (items.empty()) {
        panel_error_message("No items in radio button.");
        return nullptr;
    }
    if (static_cast<int>(items.size()) > kMaxRadioItems) {
        panel_error_message("Too many items in radio button (at most 32).");
        return nullptr;
    }
    PanelObject* o = new_object(PANEL_RADIO, page);
    if (!o) return nullptr;
    PanelRadio* r = new (std::nothrow) PanelRadio();
    if (!r) {
        panel_error_message("Can't allocate memory for radio button object.");
        delete o;
        return nullptr;
    }
    // From here on nothing fails, so the list never receives a half-made group.
    o->record = r;
    o->subpanel_mask = sub;
    append_object(o);
    o->x0 = x;
    o->x1 = x + w;
    o->y0 = y;
    o->y1 = y + h;
    r->x = x;
    r->y = y;
    r->height = h;
    r->width = w;
    r->style = style;
    r->count = static_cast<int>(items.size());
    size_t longest = 0;
    for (const std::string& item : items) longest = std::max(longest, item.size());
    r->items = items;
    // Sizes follow from the row: h = 30 with 3 items gives rows of 10, a fill reaching 4 and an
    // outline reaching 4.5 from the centre, which leaves 0.5 free around the mark. The mark's cell
    // is square and the text gets the rest of the width.
    r->row_height = h / r->count;
    r->fill_half = 0.4 * r->row_height;
    r->outline_half = 0.45 * r->row_height;
    r->mark_width = r->row_height;
    r->text_height = r->row_height;
    r->label_width = w - r->row_height;
    // Without a caller's variable the group keeps its mask in its own record.
    r->variable = variable ? variable : &r->own_variable;
    r->callback = callback;
    r->enabled = &o->enabled;
    // Counts every item at the longest one's length plus a closing zero: items of 3 and 5
    // characters count as 2 * 6 = 12.
    r->record_size = static_cast<int>(sizeof(PanelRadio) + r->count * (longest + 1));
    return o;
}

PanelObject* create_radio_button(int style, int* variable, const char* texts, int page, double x, double y, double w,
                                 double h) {
    return create_radio_button_in_subpanel(style, variable, texts, nullptr, page, 1, x, y, w, h);
}

// Must run again after a text changes. "On" with the alternate "Off" adds 3 + 4 bytes; a shared
// label is counted once.
static void set_button_record_size(PanelButton* b) {
    b->record_size = static_cast<int>(sizeof(PanelButton) + b->label.size() + 1 +
                                      (b->shared_label ? 0 : b->alternate.size() + 1));
}

PanelObject* create_button_in_subpanel(int* state, void (*callback)(int), int id, const char* label,
                                       const char* alternate, PackedColour on, PackedColour off, int page, int sub,
                                       double x, double y, double width, double height) {
    PanelObject* o = new_object(PANEL_BUTTON, page);
    if (!o) return nullptr;
    PanelButton* b = new (std::nothrow) PanelButton();
    if (!b) {
        panel_error_message("Can't allocate memory for button object.");
        delete o;
        return nullptr;
    }
    o->record = b;
    o->subpanel_mask = sub;
    append_object(o);
    o->x0 = x;
    o->x1 = x + width;
    o->y0 = y;
    o->y1 = y + height;
    b->x = x;
    b->y = y;
    b->width = width;
    b->height = height;
    // The inner rectangle leaves a tenth of the width at each side and a fifth of the height above
    // and below: a 40 by 10 button has an inner part of 32 by 6, starting at (x + 4, y + 2).
    b->inner_x = x + 0.1 * width;
    b->inner_y = y + 0.2 * height;
    b->inner_height = 0.6 * height;
    b->inner_width = 0.8 * width;
    b->on_colour = on;
    b->callback = callback;
    b->id = id;
    b->label = label ? label : "";
    // A button without a state uses one text and the same colour for on and off, so flips of the
    // shared state by other buttons do not show on it. The alternate text and the off colour
    // passed in are ignored.
    if (!state) {
        b->state = &shared_button_state;
        b->shared_label = true;
        b->off_colour = on;
    } else {
        b->state = state;
        b->alternate = alternate ? alternate : "";
        b->off_colour = off;
    }
    b->press_colour = panel_colours.press;
    b->on_text_colour = b->off_text_colour = panel_colours.lowlab;
    // Shares the object's flag, so a relayout request on the object is seen through the record.
    b->needs_layout = &o->needs_layout;
    b->enabled = &o->enabled;
    set_button_record_size(b);
    return o;
}

PanelObject* create_button(int* state, void (*callback)(int), int id, const char* label, const char* alternate,
                           PackedColour on, PackedColour off, int page, double x, double y, double width,
                           double height) {
    return create_button_in_subpanel(state, callback, id, label, alternate, on, off, page, 1, x, y, width, height);
}

PanelObject* create_label_in_subpanel(const char* text, int page, int sub, double x, double y, double width,
                                      double height) {
    // A label is a button with no state and no callback, painted in the panel's background colour.
    PanelObject* o = create_button_in_subpanel(nullptr, nullptr, 0, text, nullptr, panel_colours.bgcolour,
                                               panel_colours.bgcolour, page, sub, x, y, width, height);
    if (!o) return nullptr;
    PanelButton* b = o->button();
    b->on_text_colour = b->off_text_colour = panel_colours.label;
    b->press_colour = panel_colours.bgcolour;
    // Turns the object's extent inside out, so no point lies within it. The record keeps the real
    // position and size.
    o->x1 = o->x0 - 1;
    o->y1 = o->y0 - 1;
    b->label_flag = 1;
    return o;
}

PanelObject* create_label(const char* text, int page, double x, double y, double width, double height) {
    return create_label_in_subpanel(text, page, 1, x, y, width, height);
}

static PanelObject* create_tab_in_subpanel(int* state, void (*callback)(int), int id, const char* label,
                                    const char* alternate, PackedColour text_colour, int page, int sub, double x,
                                    double y, double width, double height) {
    // The zero colours are placeholders, replaced below by the background for both states.
    PanelObject* o = create_button_in_subpanel(state, callback, id, label, alternate, 0, 0, page, sub, x, y, width,
                                               height);
    if (!o) return nullptr;
    PanelButton* b = o->button();
    b->tab_flag = 1;
    b->on_colour = b->off_colour = panel_colours.bgcolour;
    b->on_text_colour = b->off_text_colour = text_colour;
    return o;
}

PanelObject* create_tab(int* state, void (*callback)(int), int id, const char* label, const char* alternate,
                        PackedColour text_colour, int page, double x, double y, double width, double height) {
    // All bits of -1 are set, so a tab shares a bit with every non-zero subpanel mask, while the
    // other short creators use subpanel 1.
    return create_tab_in_subpanel(state, callback, id, label, alternate, text_colour, page, -1, x, y, width, height);
}

void set_button_label(PanelObject* o, const char* text) {
    if (!o || o->type != PANEL_BUTTON) return;
    PanelButton* b = o->button();
    b->label = text ? text : "";
    // The new text serves both states from now on; an earlier alternate is dropped.
    b->alternate.clear();
    b->shared_label = true;
    // A new text may need a different size, so the layout must be done again.
    o->needs_layout = 1;
    set_button_record_size(b);
}

// Made on first use: the wiring may run during another file's static initialisation.
static std::vector<void (*)()>& panel_objects_forgetters() {
    static std::vector<void (*)()> forgetters;
    return forgetters;
}

void add_panel_objects_forgetter(void (*forget)()) {
    // A function registered twice is kept once, so repeated wiring does not make it run twice.
    for (auto f : panel_objects_forgetters())
        if (f == forget) return;
    panel_objects_forgetters().push_back(forget);
}

void discard_all_panel_objects() {
    PanelObject* o = panel_object_list.first;
    while (o) {
        // Read before the object is deleted, since its link goes with it.
        PanelObject* next = o->next;
        // The record is deleted through its own type, so that the strings in buttons and radio
        // groups are freed as well.
        switch (o->type) {
            case PANEL_SLIDER: delete o->slider(); break;
            case PANEL_BUTTON: delete o->button(); break;
            case PANEL_RADIO: delete o->radio(); break;
            default: break;
        }
        delete o;
        o = next;
    }
    panel_object_list = {nullptr, nullptr};
    visible_panel_objects = {nullptr, nullptr};
    // Runs last, when both lists are already empty. Pointers to panel objects kept elsewhere are
    // dangling by now, and these functions are the place to drop them.
    for (auto forget : panel_objects_forgetters()) forget();
}
