// Draws the visible chain of panel objects in panel units; every colour comes from the objects and
// the panel colour table, dimmed while the panel's mouse is off.
#include "ui/panel/panel_drawing.h"

#include <GL/freeglut.h>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/runtime.h"
#include "render/scene/knot_geometry.h"
#include "ui/windows/console.h"
#include "ui/panel/panel_colour_table.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_interaction.h"
#include "ui/panel/panel_window.h"
#include "ui/windows/windows.h"

// Paints the visible chain with immediate-mode GL and turns numbers into the text shown.
// draw_panel_objects runs the page hook, then sends each object that is not hidden to the routine
// for its type, which reads the linked variable at that moment. Button texts are placed on the
// first draw after a layout is asked for. This function dims while the mouse is off: each
// component loses its low bit and is halved, so 0xee becomes 0x77 and no bit slides into its
// neighbour, and alpha is set to opaque.
PackedColour panel_draw_colour(PackedColour c) {
    if (panel_mouse_enabled) return c;
    return ((c & 0xfe) >> 1) | (((c >> 8) & 0xfe) >> 1) << 8 | (((c >> 16) & 0xfe) >> 1) << 16 | 0xff000000u;
}

static void set_panel_draw_colour(PackedColour c) { set_colour_rgba32(panel_draw_colour(c)); }

void draw_panel_portals(int page) {
    // Draws nothing when no portal service is installed.
    if (panel_services.draw_portals) panel_services.draw_portals(page);
}

static void raster_text(const char* text, double x, double y) {
    // GL takes the text colour from the current colour at this call, so the colour must be set
    // before it. If the point falls outside the view volume, GL draws none of the string.
    glRasterPos3d(x, y, 0.2);
    // The cast keeps bytes above 127 from turning into negative character codes.
    for (const char* p = text; *p; p++) glutBitmapCharacter(panel_font, static_cast<unsigned char>(*p));
}

// Slider values, slider labels and radio texts go to the stroke-text routine in stroke-font mode.
static void scalable_text(const char* text, double x, double y) {
    if (stroke_text_mode) scaled_text_stub(text, 21, text_scale);
    else raster_text(text, x, y);
}

// The baseline sits a third of the box height above its lower edge.
static void draw_panel_text(const char* text, double x, double y, double h) { scalable_text(text, x, y + h / 3); }

// Below 1e6: two blanks and a field of 6 (7 for a negative value) with 4 - trunc(log10|v| + 2)
// decimals kept within 0..4, so that about four figures show; 1e6 and above in "%.3g".
std::string real_value_text(double v) {
    char text[64];
    if (v >= 1e6) {
        std::snprintf(text, sizeof text, "%.3g", v);
        return text;
    }
    int width = v < 0 ? 7 : 6;
    int decimals = 4;
    // 12.5 gives trunc(3.09) = 3 and one decimal; 250 gives 4 and none; 0.001 gives -1, and the
    // resulting 5 is cut to 4. Zero is kept out because its logarithm is not finite.
    if (v != 0) decimals = 4 - static_cast<int>(std::log10(std::fabs(v)) + 2);
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    char format[16];
    // Builds the format as text first: width 6 with one decimal becomes "  %6.1f".
    std::snprintf(format, sizeof format, "  %%%1d.%1df", width, decimals);
    std::snprintf(text, sizeof text, format, v);
    return text;
}

static void draw_real_value(const double* value, double x, double y, double h) {
    draw_panel_text(real_value_text(*value).c_str(), x, y, h);
}

static void draw_int_value(const int* value, double x, double y, double w, double h) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", *value);
    // Centres by an estimate of 2.5 panel units a character instead of measuring: "42" in a box 20
    // wide starts 7.5 from its left edge.
    scalable_text(text, x + (w - 2.5 * std::strlen(text)) / 2, y + h / 3);
}

// 22 ribs on a cylinder of radius 0.5 and height 1 along y, each covering 0.3 of its step.
static void draw_thumbwheel() {
    const double step = 2 * M_PI / 22;
    glBegin(GL_QUADS);
    for (int k = 0; k < 22; k++) {
        // The rib ends at 0.3 of the step and the gap after it stays open, which lets the turning
        // of the wheel be seen.
        double a = k * step, b = a + 0.3 * step;
        glVertex3d(0.5 * std::sin(a), 0.5, 0.5 * std::cos(a));
        glVertex3d(0.5 * std::sin(a), -0.5, 0.5 * std::cos(a));
        glVertex3d(0.5 * std::sin(b), -0.5, 0.5 * std::cos(b));
        glVertex3d(0.5 * std::sin(b), 0.5, 0.5 * std::cos(b));
    }
    glEnd();
}

// Shows the text being typed for the grabbed slider in a white field over its value box, with a
// red underline at the cursor. Without a grabbed slider it does nothing.
static void draw_value_entry() {
    PanelObject* o = grabbed_slider();
    if (!o) return;
    const PanelRect& v = o->slider()->value_box;
    const WindowRecord& p = window_table[PANEL_WINDOW];
    // Saves the line width but not the colour. The colour is red on return, so draw_slider sets
    // its own again.
    glPushAttrib(GL_LINE_BIT);
    glLineWidth(2);
    glColor3d(1, 1, 1);
    glBegin(GL_QUADS);
    glVertex3d(v.x, v.y, 0.1);
    glVertex3d(v.x + v.width, v.y, 0.1);
    glVertex3d(v.x + v.width, v.y + v.height, 0.1);
    glVertex3d(v.x, v.y + v.height, 0.1);
    glEnd();
    glColor3d(0, 0, 0);
    double pen_x = v.x + 1.02, pen_y = v.y + v.height / 3;
    glRasterPos3d(pen_x, pen_y, 0.2);
    // Only the characters before the cursor are measured, in pixels turned into panel units, so
    // pen_x ends where the cursor mark belongs. The loop after this one needs no position because
    // GL moves the raster position on with each character.
    for (int i = 0; i < value_entry.cursor; i++) {
        unsigned char c = static_cast<unsigned char>(value_entry.text[i]);
        glutBitmapCharacter(panel_font, c);
        pen_x += glutBitmapWidth(panel_font, c) * p.unit_per_pixel_x;
    }
    for (int i = value_entry.cursor; i < value_entry.length; i++)
        glutBitmapCharacter(panel_font, static_cast<unsigned char>(value_entry.text[i]));
    glColor3d(1, 0, 0);
    glBegin(GL_LINES);
    glVertex3d(pen_x, pen_y - 0.7, 0.2);
    // The mark is as wide as the digit 0, whatever character stands above it.
    glVertex3d(pen_x + glutBitmapWidth(panel_font, '0') * p.unit_per_pixel_x, pen_y - 0.7, 0.2);
    glEnd();
    glPopAttrib();
}

static void filled_rect(double x0, double y0, double x1, double y1) {
    glBegin(GL_QUADS);
    glVertex2d(x0, y0);
    glVertex2d(x1, y0);
    glVertex2d(x1, y1);
    glVertex2d(x0, y1);
    glEnd();
}

static void draw_slider(PanelObject* o) {
    PanelSlider* s = o->slider();
    bool enabled = o->enabled != 0;
    // A disabled slider gets the ghost colour here, and the later colour changes are skipped for
    // it, so its value, label and box stay ghost as well.
    set_panel_draw_colour(enabled ? s->knob_colour : panel_colours.ghost);
    if (s->flags & SLIDER_THUMBWHEEL) {
        glPushMatrix();
        // GL applies these in reverse order: the wheel, one unit across and one high, is turned
        // about y, stretched to the track, then moved to the track's centre.
        glTranslated(s->track.x + s->track.width / 2, s->track.y + s->track.height / 2, 0);
        glScaled(s->track.width, s->track.height, 1);
        glRotated(s->wheel_angle, 0, 1, 0);
        draw_thumbwheel();
        glPopMatrix();
    } else {
        filled_rect(s->knob_x, s->knob_y, s->knob_x + s->knob_width, s->knob_y + s->knob_height);
    }
    if (enabled) set_colour_rgba32(panel_colours.svalue);
    const PanelRect& v = s->value_box;
    // During typing the entry text takes the place of the variable's value.
    if (panel_drag_state == PANEL_VALUE_ENTRY && grabbed_slider() == o) {
        draw_value_entry();
        if (enabled) set_colour_rgba32(panel_colours.svalue);
    } else if (s->integer_slider) {
        // The flag decides which of the two value pointers is read.
        draw_int_value(s->int_value, v.x, v.y, v.width, v.height);
    } else {
        draw_real_value(s->value, v.x, v.y, v.height);
    }
    if (enabled) set_panel_draw_colour(panel_colours.label);
    scalable_text(s->label, s->label_area.x, s->label_area.y + s->label_area.height / 3);
    if (enabled) set_panel_draw_colour(panel_colours.sbox);
    const PanelRect& b = s->box;
    glBegin(GL_LINE_LOOP);
    glVertex2d(b.x, b.y);
    glVertex2d(b.x + b.width, b.y);
    glVertex2d(b.x + b.width, b.y + b.height);
    glVertex2d(b.x, b.y + b.height);
    glEnd();
}

// Places both texts of a button in the middle of its inner box. The sums are done in pixels, since
// font widths are, and then turned into panel units: an inner width of 40 pixels and a text of 24
// leave 8 on each side, or 4 units at 0.5 unit a pixel.
static void lay_out_button(PanelObject* o) {
    PanelButton* b = o->button();
    const WindowRecord& w = window_table[PANEL_WINDOW];
    double ux = w.unit_per_pixel_x, uy = w.unit_per_pixel_y;
    o->needs_layout = 0;
    int p = ux > 0 ? static_cast<int>(std::lround(b->inner_width / ux)) : 0;
    b->off_text_x = b->inner_x + ux * ((p - bitmap_string_width(panel_font, b->alternate_label().c_str())) / 2.0);
    b->on_text_x = b->inner_x + ux * ((p - bitmap_string_width(panel_font, b->label.c_str())) / 2.0);
    // The text height is taken as 1.6 times the width of an "x" in the panel font.
    b->on_text_y = b->off_text_y = b->inner_y + (b->inner_height - 1.6 * uy * bitmap_string_width(panel_font, "x")) / 2;
    // Labels are not centred but start at the left edge.
    if (b->label_flag) b->on_text_x = b->off_text_x = b->x;
}

static void draw_button(PanelObject* o) {
    PanelButton* b = o->button();
    // The positions depend on the font and the window's scale, so needs_layout must be set again
    // whenever either changes.
    if (o->needs_layout) lay_out_button(o);
    bool on = *b->state != 0;
    const std::string* text;
    if (!o->enabled) {
        set_panel_draw_colour(panel_colours.ghost);
        text = &b->alternate_label();
    } else if (!on) {
        set_panel_draw_colour(b->off_colour);
        text = &b->alternate_label();
    } else {
        set_panel_draw_colour(b->on_colour);
        text = &b->label;
    }
    // Labels and tabs get no filled face; a tab gets its outline further down.
    if (!b->label_flag && !b->tab_flag) filled_rect(b->x, b->y, b->x + b->width, b->y + b->height);
    set_panel_draw_colour(on ? b->on_text_colour : b->off_text_colour);
    if (on) raster_text(text->c_str(), b->on_text_x, b->on_text_y);
    else raster_text(text->c_str(), b->off_text_x, b->off_text_y);
    if (b->tab_flag) {
        // The tab of the page shown opens into it: no bottom edge.
        glBegin(b->id == current_panel_page ? GL_LINE_STRIP : GL_LINE_LOOP);
        // The points run from the lower right corner over the top to the lower left, so the edge
        // left out of an open strip is the bottom one. At 20 wide and 10 high the top runs from x
        // + 18 to x + 2 at y + 9.
        glVertex2d(b->x + b->width, b->y);
        glVertex2d(b->x + 0.9 * b->width, b->y + 0.9 * b->height);
        glVertex2d(b->x + 0.1 * b->width, b->y + 0.9 * b->height);
        glVertex2d(b->x, b->y);
        glEnd();
    }
}

static void draw_radio_button(PanelObject* o) {
    PanelRadio* r = o->radio();
    bool enabled = o->enabled != 0;
    PackedColour outline = enabled ? panel_colours.rbborder : panel_colours.ghost;
    PackedColour fill = enabled ? panel_colours.rbfill : panel_colours.ghost;
    PackedColour text = enabled ? panel_colours.label : panel_colours.ghost;
    int n = r->count;
    double m = r->mark_width, rh = r->row_height, s = r->outline_half, f = r->fill_half;
    double cx = r->x + m / 2;
    // A style other than 0 or 1 draws no marks, but its texts still appear.
    for (int k = 0; k < n && (r->style == 0 || r->style == 1); k++) {
        // Row 0 is at the top: with three rows 4 high, its centre is at y + 10 and that of row 2
        // at y + 2.
        double cy = r->y + rh / 2 + rh * (n - 1 - k);
        // Bit k of the variable belongs to row k, so a value of 5 marks rows 0 and 2.
        bool chosen = (*r->variable >> k) & 1;
        set_panel_draw_colour(outline);
        glBegin(GL_LINE_LOOP);
        if (r->style == 0) {
            glVertex2d(cx, cy - s);
            glVertex2d(cx + s, cy);
            glVertex2d(cx, cy + s);
            glVertex2d(cx - s, cy);
        } else {
            glVertex2d(cx - s, cy - s);
            glVertex2d(cx + s, cy - s);
            glVertex2d(cx + s, cy + s);
            glVertex2d(cx - s, cy + s);
        }
        glEnd();
        if (!chosen) continue;
        set_panel_draw_colour(fill);
        glBegin(GL_QUADS);
        if (r->style == 0) {
            glVertex2d(cx, cy - f);
            glVertex2d(cx + f, cy);
            glVertex2d(cx, cy + f);
            glVertex2d(cx - f, cy);
        } else {
            glVertex2d(cx - f, cy - f);
            glVertex2d(cx + f, cy - f);
            glVertex2d(cx + f, cy + f);
            glVertex2d(cx - f, cy + f);
        }
        glEnd();
    }
    set_panel_draw_colour(text);
    // items must hold at least count strings, as the index is not checked here.
    for (int k = 0; k < n; k++) scalable_text(r->items[k].c_str(), r->x + m, r->y + rh * (n - 1 - k) + rh / 3);
}

void draw_panel_objects() {
    glNormal3d(0, 0, 1);
    double saved_scale = text_scale;
    // text_scale is shared with other drawing, so the panel's value is put back at the end.
    text_scale = 3;
    PanelObject* o = visible_panel_objects.first;
    // Runs at every draw, not only when the page changes, and is given the page's mask.
    if (PanelPageHook hook = page_shown_hook()) hook(current_panel_page);
    for (; o; o = o->next_visible) {
        if (o->hidden) continue;
        switch (o->type) {
            case PANEL_SLIDER: draw_slider(o); break;
            case PANEL_BUTTON: draw_button(o); break;
            case PANEL_RADIO: draw_radio_button(o); break;
            default: break;
        }
    }
    text_scale = saved_scale;
}

void draw_panel_in_view() { draw_panel_objects(); }
