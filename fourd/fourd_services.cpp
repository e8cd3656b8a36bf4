// The 4-D view settings other subsystems set: axis labels and the projection. The 4-D drawing
// reads them once it exists.
#include "fourd/fourd.h"

#include <cstring>
#include <string>

#include "core/command.h"
#include "core/output.h"

static std::string axis_labels[4] = {"x", "y", "z", "w"};
static int perspective_projection = 1;

void set_4d_axes_option(const char* option, const char* x, const char* y, const char* z, const char* w, int count) {
    if (!option || std::strcmp(option, "axes") != 0) return;
    const char* words[4] = {x, y, z, w};
    for (int i = 0; i < 4 && i + 1 < count; i++)
        if (words[i]) axis_labels[i] = words[i];
}

void set_4d_projection_mode(int verbose_flag, const char* name, int) {
    if (match_abbrev(name, "persp")) perspective_projection = 1;
    else if (match_abbrev(name, "ortho")) perspective_projection = 0;
    else {
        report_formatted_string("!unknown 4-D projection `%s'", name);
        return;
    }
    if (verbose_flag) print_text(perspective_projection ? "4-D projection: perspective\n" : "4-D projection: orthographic\n");
}

const char* four_d_axis_label(int axis) { return axis >= 0 && axis < 4 ? axis_labels[axis].c_str() : ""; }

int four_d_perspective() { return perspective_projection; }

// No four-dimensional object can be loaded yet, so there is nothing to draw.
int fourd_object_loaded = 0;
void draw_4dknot() {}
