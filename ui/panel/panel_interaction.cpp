// Owns the panel's interaction state: which object is grabbed, pressed or typed into. Presses in
// the panel window arrive in pixels, those of the view window's copy of the panel in panel units.
#include "ui/panel/panel_interaction.h"

#include <GL/freeglut.h>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/output.h"
#include "core/runtime.h"
#include "model/knot_memory.h"
#include "render/overlays/info_overlay.h"
#include "ui/windows/console.h"
#include "ui/panel/panel_colour_table.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_window.h"
#include "ui/events/modifiers.h"
#include "ui/windows/windows.h"

// Turns mouse and key input into changes of slider, button and radio values. A press is brought to
// panel units and offered to the visible objects in list order; the object hit sets
// panel_drag_state and one of the_slider, the_button or the_radio. Motion then moves a knob or
// arms and disarms a button, and the release fires a button or radio callback, clears the three
// pointers and returns to PANEL_IDLE. A double click on a slider's value box opens value_entry
// instead, which outlives the release and takes the keys until Return applies it or Escape drops
// it.
static void slider_double_click(PanelObject* slider, double x, double y);

int panel_drag_state = PANEL_IDLE;
ValueEntry value_entry = {{0}, 0, 0};
char last_button_label[64] = "";

// Serves both dragging and typing: a knob grab and start_value_entry each store their slider here.
static PanelObject* the_slider = nullptr;
static PanelObject* the_button = nullptr;
static PanelObject* the_radio = nullptr;
static double last_x = 0, last_y = 0;
// A press overwrites the object's own colours, so they wait here until the release.
static PackedColour saved_knob_colour = 0, saved_on_colour = 0, saved_off_colour = 0;
// Both are set by radio_press and read at the release; radio_missed stays 1 when the press was in
// the mark column but outside the mark itself.
static int pressed_item = 0, radio_missed = 1;
static double mark_x = 0, mark_y = 0;
// Lies further before clock 0 than the double-click time: a press at 0 s gives 1.02 > 0.204 and
// still counts as a first press.
static double last_slider_press = -1.02;
// The last point taken with the measuring tool, from which the next dx and dy are counted.
static double measured_x = 0, measured_y = 0;

PanelObject* grabbed_slider() { return the_slider; }

void reset_panel_interaction() {
    panel_drag_state = PANEL_IDLE;
    the_slider = the_button = the_radio = nullptr;
    last_slider_press = -1.02;
    value_entry = {{0}, 0, 0};
}

// Undoes the drawing's rotation by panel_angle about the centre of the panel extent.
static void panel_pixel_to_units(int px, int py, double* x, double* y) {
    // Window pixels count down from the top and panel units up from the bottom, hence height - py.
    const WindowRecord& p = window_table[PANEL_WINDOW];
    *x = p.unit_per_pixel_x * px;
    *y = p.unit_per_pixel_y * (p.height - py);
    if (panel_angle != 0) {
        double cx = (p.extent_min_x + p.extent_max_x) / 2, cy = (p.extent_min_y + p.extent_max_y) / 2;
        // The inverse rotation: with panel_angle at a quarter turn (c = 0, s = 1), a point 10
        // above the centre comes back as the point 10 to its right.
        double dx = *x - cx, dy = *y - cy, c = std::cos(panel_angle), s = std::sin(panel_angle);
        *x = cx + c * dx + s * dy;
        *y = cy - s * dx + c * dy;
    }
}

static void redisplay_panel() { redisplay_window(PANEL_WINDOW); }

static void refresh_knobs() {
    if (control_panel_exists) refresh_panel_sliders();
}

static void slider_press(PanelObject* o, double x, double y) {
    if (!o->enabled) return;
    PanelSlider* s = o->slider();
    double now = elapsed_seconds();
    // Only a quick second press right of the value box's left edge is a double click. Quick
    // repeated presses on the knob therefore go on to grab it as usual.
    if (now - last_slider_press < kPanelDoubleClickSeconds && x > s->value_box.x) {
        slider_double_click(o, x, y);
        return;
    }
    last_slider_press = now;
    bool grabbed;
    // A thumbwheel can be grabbed anywhere on its track, other sliders only on the knob.
    if (s->flags & SLIDER_THUMBWHEEL)
        grabbed = s->track.x < x && x < s->track.x + s->track.width && s->track.y < y &&
                  y < s->track.y + s->track.height;
    else
        grabbed = s->knob_x < x && x < s->knob_x + s->knob_width && s->knob_y < y && y < s->knob_y + s->knob_height;
    if (grabbed) {
        last_x = x;
        last_y = y;
        // The colour must be saved before the next line replaces it; panel_release_at puts it
        // back.
        saved_knob_colour = s->knob_colour;
        s->knob_colour = pressed_knob_colour;
        the_slider = o;
        panel_drag_state = PANEL_SLIDER_GRABBED;
    } else {
        // A press on the track beside the knob does not move it.
        refresh_panel_sliders();
    }
}

// Only the horizontal motion counts; a thumbwheel turns 102.2 degrees per track length.
void slider_drag(double x, double y) {
    if (!the_slider) return;
    PanelSlider* s = the_slider->slider();
    double span = s->travel[1] - s->travel[0];
    // The knob moves by the pointer's step since the last event, so it does not jump to the
    // pointer when grabbed off centre. With travel 10 to 60, a knob at 30 and a step of 5, t is
    // (35 - 10) / 50 = 0.5.
    double knob = s->knob_x + (x - last_x);
    double t = span != 0 ? (knob - s->travel[0]) / span : 0;
    // A wheel has no ends, so its t may leave 0..1; the angle is counted from wheel_reference.
    if (s->flags & SLIDER_THUMBWHEEL) {
        s->wheel_angle = (t - s->wheel_reference) * 102.2;
    } else {
        // Keeps the knob on its track and the value between min and max.
        if (t < 0) t = 0;
        if (t > 1) t = 1;
    }
    s->t = t;
    s->knob_x = s->travel[0] + t * span;
    slider_value_from_fraction(s, t);
    // The reference follows the pointer even while the knob is held at an end, so the knob moves
    // back as soon as the pointer reverses.
    last_x = x;
    last_y = y;
    // Runs after the value is stored, so the callback reads the new one.
    if (s->callback) s->callback();
    redisplay_panel();
}

// Tells by position what the second press means: the value box opens typing, the label area
// restores the creation value, and elsewhere only the knobs are refreshed.
static void slider_double_click(PanelObject* o, double x, double y) {
    PanelSlider* s = o->slider();
    const PanelRect& v = s->value_box;
    const PanelRect& l = s->label_area;
    if (v.x < x && x < v.x + v.width && v.y < y && y < v.y + v.height) {
        start_value_entry(o);
    } else if (l.x < x && x < l.x + l.width && l.y < y && y < l.y + l.height) {
        // An integer slider keeps its number twice, as int and as double, and both are written to
        // stay equal.
        if (s->integer_slider) {
            *s->int_value = s->creation_int;
            *s->value = s->creation_int;
        } else {
            *s->value = s->creation_value;
        }
        if (s->callback) s->callback();
    }
    refresh_knobs();
}

static void button_press(PanelObject* o) {
    if (!o->enabled) return;
    PanelButton* b = o->button();
    saved_on_colour = b->on_colour;
    saved_off_colour = b->off_colour;
    the_button = o;
    b->armed = 1;
    panel_drag_state = PANEL_BUTTON_PRESSED;
    // Both colours change, so the button looks pressed whichever state it is in.
    b->on_colour = b->off_colour = b->press_colour;
    redisplay_panel();
}

// Changes the record only; control_panel_motion redraws the panel after it.
void button_track(double x, double y) {
    if (!the_button) return;
    PanelButton* b = the_button->button();
    if (b->x < x && x < b->x + b->width && b->y < y && y < b->y + b->height) {
        b->armed = 1;
        b->on_colour = b->off_colour = b->press_colour;
    } else {
        b->armed = 0;
        b->on_colour = saved_on_colour;
        b->off_colour = saved_off_colour;
    }
}

// A button acts when the pointer is released over it.
static void button_release() {
    // Takes no position: armed, as left by the press or the last button_track, decides whether the
    // button acts. The state flips between 0 and 1 before the callback, so the callback sees the
    // new state. The record is read again after the callback, which must therefore leave the
    // object alive.
    if (!the_button) return;
    PanelButton* b = the_button->button();
    b->on_colour = saved_on_colour;
    b->off_colour = saved_off_colour;
    if (b->armed) {
        *b->state = 1 - *b->state;
        if (b->callback) {
            b->callback(b->id);
            std::snprintf(last_button_label, sizeof last_button_label, "%s", b->alternate_label().c_str());
        }
        b->armed = 0;
    }
}

// Tests against the mark centre stored by radio_press: a square for style 1, a circle for style 0;
// other styles accept every point.
static bool radio_mark_hit(const PanelRadio* r, double x, double y) {
    double s = r->outline_half, dx = x - mark_x, dy = y - mark_y;
    if (r->style == 1) return std::fabs(dx) <= s && std::fabs(dy) <= s;
    if (r->style == 0) return std::sqrt(dx * dx + dy * dy) <= s;
    return true;
}

static void radio_press(PanelObject* o, double x, double y) {
    if (!o->enabled) return;
    PanelRadio* r = o->radio();
    last_x = x;
    last_y = y;
    // A press on the item's text selects nothing, though panel_press_at still reports it as taken.
    if (x > r->x + r->mark_width) return;
    the_radio = o;
    panel_drag_state = PANEL_RADIO_PRESSED;
    int n = r->count;
    int row = static_cast<int>((y - r->y) / r->row_height);
    // The top edge belongs to no row; it is kept on the top item so that the item is a real one.
    if (row < 0) row = 0;
    if (row > n - 1) row = n - 1;
    // Rows count from the bottom, items from the top. With 3 items in rows 10 high, a press 25
    // above the lower edge is in row 2, which is item 0, and its mark centre lies at 25.
    pressed_item = n - 1 - row;
    mark_x = r->x + r->mark_width / 2;
    mark_y = r->y + r->row_height * (row + 0.5);
    radio_missed = 1;
    if (radio_mark_hit(r, x, y)) radio_missed = 0;
}

static void radio_release_units(double x, double y) {
    // Both the press and the release must be on the same mark; sliding off it cancels the choice.
    if (!the_radio || radio_missed) return;
    PanelRadio* r = the_radio->radio();
    if (!radio_mark_hit(r, x, y)) return;
    int old = *r->variable;
    // The variable is a bit mask. Style 0 leaves one bit set, so item 2 gives 4; style 1 flips its
    // own bit, so item 2 turns 5 into 1 and 1 back into 5.
    if (r->style == 0) *r->variable = 1 << pressed_item;
    else if (r->style == 1) *r->variable ^= 1 << pressed_item;
    // The callback receives the earlier mask as well, so it can tell which bits changed.
    if (r->callback) r->callback(old, r->variable);
}

// The first object hit ends the search, so list order decides between overlapping objects. A
// disabled object still takes the press, and the result is 1.
int panel_press_at(double x, double y) {
    for (PanelObject* o = visible_panel_objects.first; o; o = o->next_visible) {
        if (!o->hit(x, y)) continue;
        switch (o->type) {
            case PANEL_SLIDER: slider_press(o, x, y); break;
            case PANEL_BUTTON: button_press(o); break;
            case PANEL_RADIO: radio_press(o, x, y); break;
            default: break;
        }
        return 1;
    }
    return 0;
}

void panel_release_at(double x, double y) {
    switch (panel_drag_state) {
        case PANEL_SLIDER_GRABBED:
            if (!the_slider) std::printf("the_slider is null\n");
            else the_slider->slider()->knob_colour = saved_knob_colour;
            break;
        case PANEL_BUTTON_PRESSED:
            if (!the_button) std::printf("the_button is null\n");
            else button_release();
            break;
        case PANEL_RADIO_PRESSED:
            if (!the_radio) std::printf("the_radio is null\n");
            else radio_release_units(x, y);
            break;
        default: return;  // idle, or a value being typed: the entry stays open
    }
    // Cleared only after the handlers above, which still need them.
    the_slider = the_button = the_radio = nullptr;
    redisplay_panel();
    panel_drag_state = PANEL_IDLE;
}

void control_panel_mouse(int button, int state, int px, int py) {
    if (!panel_mouse_enabled || button == GLUT_RIGHT_BUTTON) return;
    frames_since_input = 0;
    bool shifted = (current_modifiers() & GLUT_ACTIVE_SHIFT) != 0;
    if (button == GLUT_MIDDLE_BUTTON || (button == GLUT_LEFT_BUTTON && shifted)) {
        // The layout measuring tool.
        if (state == GLUT_UP) {
            // Measures at the release, and the distances are from the point measured before; the
            // first ones are from (0, 0).
            double x, y;
            panel_pixel_to_units(px, py, &x, &y);
            print_format("x = %.1f, y = %.1f, dx = %.1f, dy = %.1f\n", x, y, x - measured_x, y - measured_y);
            measured_x = x;
            measured_y = y;
        }
        if (graphics_enabled) glutSetCursor(GLUT_CURSOR_TOP_SIDE);
        return;
    }
    if (button != GLUT_LEFT_BUTTON) return;
    double x, y;
    panel_pixel_to_units(px, py, &x, &y);
    if (state == GLUT_UP) {
        panel_release_at(x, y);
        return;
    }
    undo_armed = 1;
    run_panel_page_slot(PANEL_RESET_FRAME_RATE_WARMUP);
    if (params.Debug >= 101) print_format("mouse down at (%.2f, %.2f)\n", x, y);
    // A press on empty panel ground corrects the window's aspect instead.
    if (!panel_press_at(x, y)) fix_control_panel_aspect();
}

void control_panel_motion(int px, int py) {
    double x, y;
    // A pressed radio group ignores motion; only its release position matters.
    if (panel_drag_state == PANEL_SLIDER_GRABBED) {
        panel_pixel_to_units(px, py, &x, &y);
        slider_drag(x, y);
    } else if (panel_drag_state == PANEL_BUTTON_PRESSED) {
        panel_pixel_to_units(px, py, &x, &y);
        button_track(x, y);
        redisplay_panel();
    }
}

// The result says whether an object took a press, so a release gives 0 even when it fired
// something.
int panel_press_in_view(int button, int state, double x, double y) {
    if (button != GLUT_LEFT_BUTTON) return 0;
    if (state == GLUT_UP) {
        panel_release_at(x, y);
        return 0;
    }
    return panel_press_at(x, y);
}

void panel_motion_in_view(double x, double y) {
    if (panel_drag_state == PANEL_SLIDER_GRABBED) slider_drag(x, y);
    else if (panel_drag_state == PANEL_BUTTON_PRESSED) button_track(x, y);
}

// The entry starts from the value ("%d", or "%f" without its trailing zeros), cut to 7 characters.
void start_value_entry(PanelObject* o) {
    PanelSlider* s = o->slider();
    panel_drag_state = PANEL_VALUE_ENTRY;
    the_slider = o;
    char text[64];
    if (s->integer_slider) {
        std::snprintf(text, sizeof text, "%d", *s->int_value);
    } else {
        std::snprintf(text, sizeof text, "%f", *s->value);
        // 0.25 prints as "0.250000" and becomes "0.25"; 3 becomes "3.", whose point stays and
        // still reads back as a number.
        size_t n = std::strlen(text);
        while (n > 0 && text[n - 1] == '0') text[--n] = 0;
    }
    // Seven characters leave room for one more in the entry, such as a leading minus.
    text[7] = 0;
    std::snprintf(value_entry.text, sizeof value_entry.text, "%s", text);
    value_entry.length = value_entry.cursor = static_cast<int>(std::strlen(value_entry.text));
    redisplay_panel();
}

void apply_typed_slider_value() {
    // The entry is closed before anything can return early, so empty or unreadable text ends
    // typing and leaves the value as it was. A typed number is not limited to the slider's min and
    // max.
    panel_drag_state = PANEL_IDLE;
    PanelObject* o = the_slider;
    the_slider = nullptr;
    if (!o) {
        report_message("!null slider pointer discovered!");
        return;
    }
    if (value_entry.length == 0) return;
    PanelSlider* s = o->slider();
    if (s->integer_slider) {
        int n;
        if (std::sscanf(value_entry.text, "%d", &n) != 1) return;
        *s->int_value = n;
        *s->value = n;
    } else {
        double v;
        if (std::sscanf(value_entry.text, "%lf", &v) != 1) return;
        *s->value = v;
        // With both pointers set, typing 2.6 stores 3 in the int; the knob refresh below then
        // copies 3 into the double.
        if (s->int_value) *s->int_value = round_to_int(v);
    }
    if (s->callback) s->callback();
    refresh_knobs();
}

static void insert_entry_char(char c) {
    ValueEntry& e = value_entry;
    // The count includes the closing zero. Callers must check that length is below
    // kValueEntryLength first. Inserting 9 at cursor 1 of "125" gives "1925" with the cursor at 2.
    std::memmove(e.text + e.cursor + 1, e.text + e.cursor, e.length - e.cursor + 1);
    e.text[e.cursor] = c;
    e.cursor++;
    e.length++;
}

void control_panel_keyboard(unsigned char key, int x, int y) {
    // Without an open entry the keys belong to the command line.
    if (panel_drag_state != PANEL_VALUE_ENTRY) {
        if (window_keys.command_line) window_keys.command_line(key, x, y);
        return;
    }
    ValueEntry& e = value_entry;
    bool changed = false;
    const PanelSlider* s = the_slider ? the_slider->slider() : nullptr;
    switch (key) {
        case 3:
        case 24: break;
        case 8:
            if (e.cursor > 0) {
                std::memmove(e.text + e.cursor - 1, e.text + e.cursor, e.length - e.cursor + 1);
                e.cursor--;
                e.length--;
            }
            break;
        case 127:
            if (e.cursor < e.length) {
                // Moves the tail and its closing zero one place left; the cursor stays.
                std::memmove(e.text + e.cursor, e.text + e.cursor + 1, e.length - e.cursor);
                e.length--;
                changed = true;
            }
            break;
        case 13: apply_typed_slider_value(); break;
        case 22: run_pasteboard_lines(0); break;
        case 27:
            // Nothing to undo: the typed text never reached the slider.
            panel_drag_state = PANEL_IDLE;
            the_slider = nullptr;
            break;
        case '-':
            // The entry holds at most 8 characters, a leading minus included.
            if (e.cursor == 0 && e.text[0] != '-' && e.length < kValueEntryLength) {
                insert_entry_char('-');
                changed = true;
            }
            break;
        case '.':
            // One point per number, and none for an integer slider.
            if (!std::strchr(e.text, '.') && e.length < kValueEntryLength && s && !s->integer_slider) {
                insert_entry_char('.');
                changed = true;
            }
            break;
        case 201:
            if (e.cursor < e.length) {
                e.cursor++;
                changed = true;
            }
            break;
        case 203:
            if (e.cursor > 0) {
                e.cursor--;
                changed = true;
            }
            break;
        default:
            if (key >= '0' && key <= '9' && e.length < kValueEntryLength) {
                insert_entry_char(static_cast<char>(key));
                changed = true;
            }
            break;
    }
    // These keys redraw whatever happened. Backspace relies on this list, since its case does not
    // set changed.
    bool always = key == 3 || key == 24 || key == 8 || key == 13 || key == 22 || key == 27;
    if (always || changed) redisplay_panel();
}

void control_panel_special_key(int key, int x, int y) {
    if (panel_drag_state != PANEL_VALUE_ENTRY) {
        if (window_keys.special) window_keys.special(key, x, y);
        return;
    }
    ValueEntry& e = value_entry;
    // Remembered so that a cursor already at the end of the text causes no redraw.
    int before = e.cursor;
    if (key == GLUT_KEY_RIGHT) {
        if (e.cursor < e.length) e.cursor++;
    } else if (e.cursor > 0) {
        e.cursor--;
    }
    if (e.cursor != before) redisplay_panel();
}
