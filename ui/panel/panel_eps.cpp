// The control panel as Encapsulated PostScript: a header, our prologue resource
// "control_panel_header", and one small group of calls to its procedures per visible object.
#include "ui/panel/panel_eps.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "render/colour/colour.h"
#include "ui/panel/panel_colours.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_window.h"
#include "ui/windows/windows.h"

// Writes the visible control panel, or a horizontal band of it, to an EPS file. write_panel_eps
// settles the file name and the band, writes the header and prologue, sets the scale, then walks
// the visible chain and hands each object to the writer for its type. Those writers emit raw panel
// coordinates, so the translate and scale must already be in the stream. They also read the band
// from the shared eps_y0 and eps_y1, which must be set before the walk. install_panel_eps puts the
// entry point into the panel's service table.
static void write_panel_eps_header(FILE* f, const char* title, int llx, int lly, int urx, int ury) {
    char date[32];
    format_utc_time(date);
    std::fprintf(f, "%%!PS-Adobe-2.0 EPSF-2.0\n");
    std::fprintf(f, "%%%%Title: %s\n", title);
    std::fprintf(f, "%%%%Creator: Quixoran\n");
    std::fprintf(f, "%%%%CreationDate: %s\n", date);
    std::fprintf(f, "%%%%BoundingBox: %d %d %d %d\n", llx, lly, urx, ury);
    std::fprintf(f, "%%%%Pages: 1\n");
    std::fprintf(f, "%%%%EndComments\n\n");
}

static EpsHeaderWriter panel_eps_header_writer = write_panel_eps_header;

namespace {

// The paper's scale: PostScript coordinate = 30 + 2.2 * panel coordinate.
constexpr double kEpsScale = 2.2;
// The translate line in write_panel_eps spells this 30 out in its string; change both together, or
// the drawing shifts against its bounding box.
constexpr double kEpsOffset = 30;
// The factor of the font-size index; it stays 0, so every index written is 0.
double eps_text_scale = 0;
double eps_y0 = 0, eps_y1 = 0;

// Both ends are inclusive, so an object whose lower edge lies exactly on the border of two
// adjoining bands appears in both pictures.
bool in_band(double y) { return y >= eps_y0 && y <= eps_y1; }

// index = min(9, max(0, trunc(trunc(h * scale / uy - 6) / 2))), uy the panel units per pixel.
int font_size_index(double h) {
    double uy = window_table[PANEL_WINDOW].unit_per_pixel_y;
    // Written as a negated test so that a NaN scale is turned away along with zero and negative
    // ones before the division.
    if (!(uy > 0)) return 0;
    // With the scale at 0 this is trunc(-6) / 2 = -3 for an ordinary height, which the next test
    // turns into index 0.
    double i = std::trunc(std::trunc(h * eps_text_scale / uy - 6) / 2);
    if (!(i > 0)) return 0;
    return i > 9 ? 9 : static_cast<int>(i);
}

void set_rgb(FILE* f, PackedColour c) {
    double r, g, b;
    unpack_rgb(c, &r, &g, &b);
    std::fprintf(f, "%f %f %f setrgbcolor\n", r, g, b);
}

void open_box(FILE* f, double x, double y, double w, double h) {
    std::fprintf(f, "%f %f %f %f drawopenbox\n", x, y, w, h);
}
// PanelRect stores height before width, while drawopenbox is given width first; passing the
// members by name keeps the two orders apart.
void open_box(FILE* f, const PanelRect& r) { open_box(f, r.x, r.y, r.width, r.height); }

void show_text(FILE* f, int index, const char* text) {
    std::fprintf(f, "%d setfontsize (%s) show\n", index, postscript_string_body(text).c_str());
}

void text_to_eps(FILE* f, const char* text, double x, double y, double h) {
    // The baseline sits a third of the row height above the lower edge: y = 20 and h = 9 give 23.
    std::fprintf(f, "0 setgray\n%f %f moveto\n", x, y + h / 3);
    show_text(f, font_size_index(h), text);
}

void real_value_to_eps(FILE* f, double v, double x, double y, double h) {
    text_to_eps(f, eps_value_text(v).c_str(), x, y, h);
}

void slider_to_eps(FILE* f, PanelSlider* s) {
    if (!in_band(s->box.y)) return;
    set_rgb(f, s->knob_colour);
    std::fprintf(f, "%f %f %f %f drawbox\n", s->knob_x, s->knob_y, s->knob_width, s->knob_height);
    open_box(f, s->box);
    open_box(f, s->track);
    open_box(f, s->value_box);
    open_box(f, s->label_area);
    // The int pointer wins when both are bound, and a slider bound to neither prints 0.
    double v = s->int_value ? *s->int_value : s->value ? *s->value : 0;
    real_value_to_eps(f, v, s->value_box.x, s->value_box.y, s->value_box.height);
    const PanelRect& l = s->label_area;
    std::fprintf(f, "0 setgray\n%f %f moveto\n", l.x, l.y + l.height / 3);
    show_text(f, font_size_index(l.height), s->label);
}

void button_to_eps(FILE* f, PanelButton* b) {
    if (!in_band(b->y)) return;
    if (!b->label_flag) {
        std::fprintf(f, "0 setgray\n");
        // current_panel_page holds a mask, not a page number (page 3 is 8), so a tab is drawn as
        // current when its id equals that mask.
        if (b->tab_flag)
            std::fprintf(f, "%d %f %f %f %f drawtab\n", b->id == current_panel_page ? 1 : 0, b->x, b->y, b->width,
                         b->height);
        else
            open_box(f, b->x, b->y, b->width, b->height);
    }
    std::fprintf(f, "0 setgray\n");
    // A button without a state pointer takes the off branch, with the off font, position and text.
    if (b->state && *b->state) {
        std::fprintf(f, "%d setfontsize %f %f moveto\n", b->on_font_index, b->on_text_x, b->on_text_y);
        std::fprintf(f, "(%s) show\n", postscript_string_body(b->label.c_str()).c_str());
    } else {
        std::fprintf(f, "%d setfontsize %f %f moveto\n", b->off_font_index, b->off_text_x, b->off_text_y);
        std::fprintf(f, "(%s) show\n", postscript_string_body(b->alternate_label().c_str()).c_str());
    }
}

// On paper item 0 is the lowest row and the marks are circles (the screen: top row, diamonds).
void radio_to_eps(FILE* f, PanelRadio* r) {
    if (!in_band(r->y)) return;
    double m = r->mark_width, rh = r->row_height, s = r->outline_half, fill = r->fill_half;
    int bits = r->variable ? *r->variable : 0;
    double fr, fg, fb;
    unpack_rgb(panel_colours.rbfill, &fr, &fg, &fb);
    // Any other style skips the marks, but the item texts below are still written.
    for (int k = 0; k < r->count && (r->style == 0 || r->style == 1); k++) {
        // Rows count upwards from r->y: with y = 10 and a row height of 6, item 1 has its centre
        // at 10 + 6 * 1.5 = 19.
        double cx = r->x + m / 2, cy = r->y + rh * (k + 0.5);
        // Bit k belongs to item k, so a value of 5 marks items 0 and 2.
        bool set = (bits >> k) & 1;
        // A set mark leaves the fill colour in force, so black is restored before each outline.
        std::fprintf(f, "0 setgray\n");
        if (r->style == 1) {
            // The side is written once and dup supplies the second dimension, which makes the box
            // square.
            std::fprintf(f, "%f %f %f dup drawopenbox\n", cx - s, cy - s, 2 * s);
            if (set) {
                std::fprintf(f, "%f %f %f setrgbcolor\n", fr, fg, fb);
                std::fprintf(f, "%f %f %f dup drawbox\n", cx - fill, cy - fill, 2 * fill);
            }
        } else {
            std::fprintf(f, "%f %f %f drawopencircle\n", cx, cy, s);
            if (set) {
                std::fprintf(f, "%f %f %f setrgbcolor\n", fr, fg, fb);
                std::fprintf(f, "%f %f %f drawcircle\n", cx, cy, fill);
            }
        }
    }
    // Bounded by the vector's size as well as count, so a count larger than the stored texts
    // cannot read past them.
    for (int k = 0; k < r->count && k < static_cast<int>(r->items.size()); k++) {
        std::fprintf(f, "0 setgray\n%f %f moveto\n", r->x + m, r->y + k * rh + rh / 3);
        show_text(f, font_size_index(rh), r->items[k].c_str());
    }
}

}  // namespace

std::string postscript_string_body(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; p++) {
        // An unescaped parenthesis could end the string early or leave it open, and a lone
        // backslash would start an escape; a(b) becomes a\(b\).
        if (*p == '(' || *p == ')' || *p == '\\') out += '\\';
        out += *p;
    }
    return out;
}

std::string eps_value_text(double v) {
    int d = 4;
    // For 12.5 the logarithm is about 1.097, trunc(3.097) = 3 and one decimal remains; 250 gets
    // none and 0.05 gets four. Zero skips this because its logarithm is minus infinity, which has
    // no int value.
    if (v != 0) d = 4 - static_cast<int>(std::trunc(std::log10(std::fabs(v)) + 2));
    if (d < 0) d = 0;
    if (d > 4) d = 4;
    char format[16];
    // Builds the format first, for instance two blanks and %6.1f for 12.5; a negative value gets
    // one more column for its sign.
    std::snprintf(format, sizeof format, "  %%%1d.%1df", v < 0 ? 7 : 6, d);
    // The largest double has 309 digits before the point, so this size also holds the blanks, the
    // sign and the decimals.
    char text[400];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

void write_panel_eps(const char* file, int y0, int y1, int count) {
    if (!control_panel_exists) return;
    const WindowRecord& p = window_table[PANEL_WINDOW];
    eps_y0 = y0;
    eps_y1 = y1;
    // The extra room beyond a command word is for the suffix added later.
    char name[kWordSize + 8];
    if (count <= 0) {
        std::snprintf(name, sizeof name, "%s", "cpanel");
    } else {
        std::snprintf(name, sizeof name, "%s", file ? file : "");
    }
    // Runs after the arguments were stored, so with fewer than three words the panel's own extents
    // replace the edges that were not given.
    if (count <= 1) {
        eps_y0 = p.extent_min_y;
        eps_y1 = p.extent_max_y;
    } else if (count == 2) {
        eps_y1 = p.extent_max_y;
    }
    // The box is written in whole points: a band past 1e8 panel units has no such box.
    constexpr int kLargestBandEdge = 100000000;
    // Tested before the file is opened for writing, so a refused band leaves an existing file
    // untouched. At the limit the box edge is 1e8 * 2.2 + 30 = 220000030, which still fits an int.
    if (std::abs(eps_y0) > kLargestBandEdge || std::abs(eps_y1) > kLargestBandEdge) {
        report_message("!the band's edges Y0 and Y1 must lie within 1e8 of 0: nothing written");
        return;
    }
    add_suffix_if_missing(".eps", name);
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "w", &f)) return;
    (panel_eps_header_writer ? panel_eps_header_writer : write_panel_eps_header)(
        f, name, static_cast<int>(p.extent_min_x * kEpsScale + kEpsOffset),
        static_cast<int>(eps_y0 * kEpsScale + kEpsOffset), static_cast<int>(p.extent_max_x * kEpsScale + kEpsOffset),
        static_cast<int>(eps_y1 * kEpsScale + kEpsOffset));
    copy_file_to_stream(resource_dir.c_str(), "control_panel_header", f);
    // From here on coordinates are panel units; the bounding box was converted by hand because it
    // is stated in unscaled points.
    std::fprintf(f, "30 dup translate %f dup scale\n\n", kEpsScale);
    std::fprintf(f, "0 setgray\n\n");
    open_box(f, p.extent_min_x, eps_y0, p.extent_max_x - p.extent_min_x, eps_y1 - eps_y0);
    // An object is chosen by its lower edge and may reach above the band: the picture stays inside
    // the bounding box it declares.
    std::fprintf(f, "newpath %f %f moveto %f 0 rlineto 0 %f rlineto %f 0 rlineto closepath clip newpath\n",
                 p.extent_min_x, eps_y0, p.extent_max_x - p.extent_min_x, eps_y1 - eps_y0,
                 -(p.extent_max_x - p.extent_min_x));
    for (PanelObject* o = visible_panel_objects.first; o; o = o->next_visible) {
        switch (o->type) {
            case PANEL_SLIDER: slider_to_eps(f, o->slider()); break;
            case PANEL_BUTTON: button_to_eps(f, o->button()); break;
            case PANEL_RADIO: radio_to_eps(f, o->radio()); break;
            default: break;
        }
    }
    if (!params.badEPSF) std::fprintf(f, "\n\nshowpage\n\n");
    // The error flag has to be read while the stream is still open.
    bool written = !std::ferror(f);
    if (!close_file(f)) return;
    if (!written) {
        report_formatted_string("!error writing file `%s'", name);
        return;
    }
    print_formatted_string("Data written to file `%s'.\n", name);
}

void install_panel_eps() { panel_services.write_panel_eps = write_panel_eps; }
