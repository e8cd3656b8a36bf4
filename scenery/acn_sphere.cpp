// The crossing-number sphere: a timed icosahedron subdivision whose triangles are coloured by the
// measure of the knot seen along each triangle's direction, and its `scenery acn` sub-keywords.
#include "scenery/acn_sphere.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/clock.h"
#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/timespec.h"
#include "invariants/crossings.h"
#include "invariants/measures.h"
#include "render/colour/colour.h"
#include "render/objects/icosahedron.h"
#include "scenery/eobj.h"
#include "ui/windows/console.h"

// Draws a unit icosahedral sphere from a GL display list that is rebuilt only when a setting asks
// for it. The command changes the shared state in acn_sphere and requests a redisplay; the next
// draw then recompiles the list if the regenerate flag is set, or just replays it. During a
// rebuild the subdivision passes each triangle to a callback, which measures the knot along that
// direction and emits a colour and three vertices. The same state carries counts, timing and the
// stop flag from the callback back to the draw, which reports them.
AcnSphere acn_sphere;

// A negative measure latches measure_stopped, so the remaining triangles of this build skip the
// measurement. They get the minimum, which makes k zero and leaves them clear.
static int measure_of(const Vec3& d) {
    if (acn_sphere.measure_stopped) return acn_sphere.min_crossings;
    const int m = acn_sphere.measure ? acn_sphere.measure(d) : crossings_in_direction(d);
    if (m >= 0) return m;
    acn_sphere.measure_stopped = true;
    return acn_sphere.min_crossings;
}

// k crossings above the minimum: alpha min(k, 3) / 4 (the minimum itself is clear) and the hue
// moves by one increment per crossing up to twenty.
void acn_sphere_triangle(const double* a, const double* b, const double* c) {
    // The sum of the corners points through the triangle's centre, so normalizing it gives the
    // viewing direction without dividing by three. A zero sum is left as it is, avoiding a
    // division by zero.
    Vec3 d{a[0] + b[0] + c[0], a[1] + b[1] + c[1], a[2] + b[2] + c[2]};
    const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len > 0) d = Vec3{d.x / len, d.y / len, d.z / len};
    const int k = std::max(0, measure_of(d) - acn_sphere.min_crossings);
    // With k = 5 the hue moves five increments and alpha is 0.75; with k = 25 the hue stops at
    // twenty increments. A count below the minimum is treated as k = 0.
    const double hue = acn_sphere.hue_start + acn_sphere.hue_increment * std::min(k, 20);
    const double alpha = std::min(k, 3) / 4.0;
    // Colour is sent only when it differs from the last one, since GL keeps the current colour
    // between vertices.
    if (hue != acn_sphere.last_hue || alpha != acn_sphere.last_alpha) {
        double r, g, bl;
        hsv_to_rgb(&r, &g, &bl, hue, 1, 1);
        eobj_gl.colour4(r, g, bl, alpha);
        acn_sphere.colour_changes++;
        acn_sphere.last_hue = hue;
        acn_sphere.last_alpha = alpha;
    }
    eobj_gl.vertex(a[0], a[1], a[2]);
    eobj_gl.vertex(b[0], b[1], b[2]);
    eobj_gl.vertex(c[0], c[1], c[2]);
    const int previous = acn_sphere.triangles++;
    if (params.verbose && previous % 10220 == 0) print_percentage(acn_sphere.triangles, acn_sphere.expected_triangles);
}

// The estimate for the whole level scales the time taken by the triangles still missing (the
// subdivision's own estimate is a fixed number, not a measurement).
int build_acn_triangles() {
    const double start = elapsed_seconds();
    acn_sphere.colour_changes = 0;
    acn_sphere.measure_stopped = false;
    acn_sphere.triangles = 0;
    // Outside the 0 to 0.75 range of real alphas, so the first triangle of each build always sends
    // its colour.
    acn_sphere.last_alpha = -1022.0;
    // Each level splits a triangle into four: level 2 gives 20 * 2^4 = 320.
    acn_sphere.expected_triangles = int(std::lround(20.0 * std::pow(2.0, 2.0 * acn_sphere.level)));
    double unused = 0;
    const int complete =
        subdivide_icosahedron_timed(&unused, acn_sphere.level, acn_sphere_triangle, acn_sphere.time_limit);
    const double spent = elapsed_seconds() - start;
    acn_sphere.timed_out = complete ? 0 : 1;
    // For example, 80 of 320 triangles in 2 seconds gives an estimate of 8 seconds. With no
    // triangles done, the time spent stands in, avoiding a division by zero.
    acn_sphere.estimate =
        acn_sphere.triangles > 0 ? spent * acn_sphere.expected_triangles / acn_sphere.triangles : spent;
    return complete;
}

// The script lives with the resources; a copy on the search path is the fallback.
static void run_timeout_script() {
    const std::string resident = resource_dir + "/generic/icos_subd_timout.qxs";
    // Opened only to test that the file can be read; the command line below opens it by name.
    std::FILE* probe = resource_dir.empty() ? nullptr : std::fopen(resident.c_str(), "r");
    if (probe) std::fclose(probe);
    if (probe)
        execute_command_line(("<" + resident).c_str());
    else
        read_home_script("icos_subd_timout.qxs");
}

void draw_acn_sphere() {
    if (acn_sphere.regenerate) {
        acn_sphere.regenerate = 0;
        const double start = elapsed_seconds();
        if (params.verbose)
            print_format("Generating scenery sphere at level %d, minimum xing number %d, hue start/incr = %.1f/%.1f...\n",
                         acn_sphere.level, acn_sphere.min_crossings, acn_sphere.hue_start, acn_sphere.hue_increment);
        if (!acn_sphere.display_list) acn_sphere.display_list = glGenLists(1);
        glNewList(acn_sphere.display_list, GL_COMPILE);
        // Recorded in the list with its matching pop, so each replay restores the caller's
        // lighting state.
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_LIGHTING);
        glEnable(GL_NORMALIZE);
        glBegin(GL_TRIANGLES);
        build_acn_triangles();
        glEnd();
        glPopAttrib();
        glEndList();
        if (params.verbose)
            print_format("\nDone!  (%d triangles (%d), %s)\n", acn_sphere.expected_triangles, acn_sphere.colour_changes,
                         format_duration(elapsed_seconds() - start).c_str());
        if (acn_sphere.timed_out) {
            // Runs after glEndList, so GL calls made by the script's commands cannot be compiled
            // into the sphere's list.
            run_timeout_script();
            print_format("Current settings equivalent to `scenery acn time %.1f'\n", acn_sphere.time_limit);
            // Adds a margin of 2.2 percent: an estimate of 100 seconds is reported as 102.2.
            const double need = acn_sphere.estimate * 1.022;
            print_format("Required time for subdivision level %d is about %s (%.0f secs),\n"
                         "enter command `scenery acn time %.0f' to allow enough time.\n",
                         acn_sphere.level, format_duration(need).c_str(), need, need);
        }
    }
    glPushMatrix();
    // The radius is applied at replay, not stored in the list, so changing it needs no rebuild.
    glScaled(acn_sphere.radius, acn_sphere.radius, acn_sphere.radius);
    glCallList(acn_sphere.display_list);
    glPopMatrix();
}

// Needs the GL context that owns the list to be current. Zeroing the name makes the next draw
// allocate a new one; level, minimum, hue and radius keep their values.
void acn_sphere_reset() {
    acn_sphere.measure = nullptr;
    acn_sphere.time_limit = 8.0;
    acn_sphere.shown = 0;
    acn_sphere.regenerate = 1;
    if (acn_sphere.display_list) {
        glDeleteLists(acn_sphere.display_list, 1);
        acn_sphere.display_list = 0;
    }
}

// values runs parallel to words, so values[1] is the number after the sub-keyword. When the number
// is absent the old setting stays, though level, minxing and hue still request a rebuild.
void acn_sphere_command(char words[][260], const double* values, int count) {
    const char* w = count >= 1 ? words[0] : "";
    if (match_abbrev(w, "off"))
        acn_sphere.shown = 0;
    else if (match_abbrev(w, "on"))
        acn_sphere.shown = 1;
    else if (match_abbrev(w, "time")) {
        if (count >= 2) acn_sphere.time_limit = values[1];
        print_format("Subdivision time limit set to %s (%.1f seconds).\n", format_duration(acn_sphere.time_limit).c_str(),
                     acn_sphere.time_limit);
    } else if (match_abbrev(w, "level")) {
        if (count >= 2) acn_sphere.level = std::max(0, int(values[1]));
        acn_sphere.regenerate = 1;
    } else if (match_abbrev(w, "minxing")) {
        if (count >= 2) acn_sphere.min_crossings = int(values[1]);
        acn_sphere.regenerate = 1;
    } else if (match_abbrev(w, "hue")) {
        if (count >= 2) acn_sphere.hue_start = values[1];
        if (count >= 3) acn_sphere.hue_increment = values[2];
        acn_sphere.regenerate = 1;
    } else if (match_abbrev(w, "radius")) {
        if (count >= 2) acn_sphere.radius = values[1];
    } else if (match_abbrev(w, "acn")) {
        // A null measure makes measure_of fall back to crossings_in_direction.
        acn_sphere.measure = nullptr;
        acn_sphere.regenerate = 1;
    } else if (match_abbrev(w, "bridge")) {
        report_message("!not implemented yet");
    } else if (match_abbrev(w, "degree")) {
        acn_sphere.measure = max_plane_intersections;
        acn_sphere.regenerate = 1;
    }
    redisplay_view_window();
}
