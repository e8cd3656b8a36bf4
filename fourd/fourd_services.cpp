// Owns the services table of the 4-D views (filled by app/), the display options (the axis labels
// and their font, the drawing flags, the sine-curve settings, the `4doptions` body) and the 4-D
// scene drawing that the knot drawing calls in its 4-D style.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "fourd/display_options.h"
#include "fourd/fourd.h"
#include "fourd/fourd_hooks.h"
#include "fourd/spin_surface.h"
#include "fourd/view_4d.h"

// Keeps the hook table and the display settings as plain globals that the option code writes and
// the scene drawing reads. The option function picks its group by abbreviation, parses the words
// and then marks the parameters dirty, which the letter parser does not do by itself. In draw_4d
// the flag bits mean 1 surface, 2 tesseract, 4 axes and 8 polytope.
FourDServices fourd_services;

int drawing_flags_4d = 1;

int fourd_projection_mode() { return projection_mode_4d; }
int fourd_display_setting() { return drawing_flags_4d; }
int polytope_index_4d = 4;
int axis_label_font_4d = 4;
int sine_curve_segments = 0;
double sine_curve_phase_step = 0.1;

static std::string axis_labels[4] = {"x", "y", "z", "w"};

// The pointer belongs to the stored string, so it must not be kept across a change of the labels.
const char* four_d_axis_label(int axis) { return axis >= 0 && axis < 4 ? axis_labels[axis].c_str() : ""; }

// A plain list replaces the flags, a leading + adds to them and a leading ~ flips the listed bits
// as a group. With flags 5, `+c` gives 7 and `~sa` gives 0; an empty list clears everything.
void set_4d_drawing_mode(const char* letters, const char* text, int count) {
    const char* p = letters ? letters : "";
    bool toggle = *p == '~', add = *p == '+';
    int mask = add ? drawing_flags_4d : 0;
    if (toggle || add) p++;
    for (; *p; p++) {
        switch (*p) {
        case 's': mask |= 1; break;
        case 'c': mask |= 2; break;
        case 'a': mask |= 4; break;
        case 'p':
            mask |= 8;
            if (count >= 2 && text) {
                int iv = 0;
                double dv = 0;
                parse_argument_value(text, &iv, &dv);
                polytope_index_4d = iv;
            }
            break;
        default:
            std::snprintf(message_buffer, sizeof message_buffer,
                          "!Unknown drawing mode `%c', choose from (c a s p).", *p);
            report_message(message_buffer);
            break;
        }
    }
    // One set bit is enough for the group to count as on: flags 1 with `~sc` (mask 3) become 0,
    // not 2.
    if (!toggle) drawing_flags_4d = mask;
    else if (drawing_flags_4d & mask) drawing_flags_4d &= ~mask;
    else drawing_flags_4d |= mask;
}

void set_4d_axes_option(const char* option, const char* x, const char* y, const char* z, const char* w, int count) {
    const char* o = option ? option : "";
    if (match_abbrev(o, "axes") || match_abbrev(o, "axis")) {
        // The count includes the option word itself, hence five for four labels.
        if (count != 5) {
            report_message("Needs four labels.");
            return;
        }
        const char* words[4] = {x, y, z, w};
        for (int i = 0; i < 4; i++) axis_labels[i] = words[i] ? words[i] : "";
    } else if (match_abbrev(o, "font")) {
        int iv = 0;
        double dv = 0;
        parse_argument_value(x ? x : "", &iv, &dv);
        axis_label_font_4d = iv;
    } else if (match_abbrev(o, "display")) {
        set_4d_drawing_mode(x, y, count - 1);
    } else if (match_abbrev(o, "mrg")) {
        int iv = 0;
        double dv = 0;
        parse_argument_value(x ? x : "", &iv, &dv);
        sine_curve_segments = iv;
        parse_argument_value(y ? y : "", &iv, &dv);
        sine_curve_phase_step = dv;
        std::snprintf(text_buffer, sizeof text_buffer, "# segments in sine curve = %d, phase incr = %f\n",
                      sine_curve_segments, sine_curve_phase_step);
        print_text(text_buffer);
    } else {
        report_message("!Unknown option.");
        return;
    }
    params.dirty = 1;
}
