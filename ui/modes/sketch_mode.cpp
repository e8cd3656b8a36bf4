// Sketch mode: beads laid along the pointer's path in the drawing plane, crossings pushed clear
// over or under in alternation, components completed from the Sketch page, and the sketch keys.
#include "ui/modes/sketch_mode.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/command.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "dynamics/relax.h"
#include "model/auto_colour.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"
#include "model/knot_modifications.h"
#include "model/segment_iterators.h"
#include "model/transformations.h"
#include "model/view_matrix.h"
#include "render/scene/display_commands.h"
#include "render/scene/display_settings.h"
#include "render/colour/hue_colours.h"
#include "render/overlays/specials.h"
#include "ui/text/alert.h"
#include "ui/camera/camera.h"
#include "ui/camera/trackball.h"
#include "ui/events/modifiers.h"
#include "ui/windows/console.h"
#include "ui/modes/edit_mode.h"
#include "ui/modes/edit_overlay.h"
#include "ui/modes/modes.h"
#include "ui/panel/panel_hooks.h"
#include "ui/panel/panel_objects.h"
#include "ui/pages/tool_pages.h"
#include "ui/text/txt_overlay.h"
#include "ui/windows/ui_services.h"
#include "ui/windows/windows.h"

// Declared early because the editing functions above its body call it; it returns at once unless
// params.Debug is set.
static void sketching_check_stuff(const char* where);

// Window distance a drag must cover before the next bead. sketching_new_bead has its own floor of
// 10.2, so smaller spacings have no further effect.
int sketch_point_spacing = 42;
// Beads in the strand being drawn. At 0 no strand is open and the next bead starts a new
// component.
int sketch_component_beads = 0;
// Window point of the last accepted bead. The start value lies far outside the window, so the
// first press passes the distance test in sketching_new_bead.
static int last_sketch_point[2] = {-1022, -1022};
static int sketch_auto_split = 1;  // the Sketch page's " enable auto splitting"
static double sketch_squash_factor = 0.5;
// The flags and the panic value below are taken on entry and put back on leaving; sketch mode
// changes both in between.
static unsigned int saved_show_flags = 0;
static int saved_panic = 0;
// Set when the whole sketch was deleted; leaving then resets the view matrix once more.
static unsigned char sketch_cleared = 0;
static bool keep_strand = false;  // set around sketch mode's own hide and unhide lines

// The crossing_ variables carry the input and the result of crossing_test to and from
// crossing_visitor, whose lambda captures nothing. One test must therefore finish before the next
// begins.
static int crossing_limit = 0, crossing_found = 0;
static Vec3 crossing_segment[2];
static double crossing_zmin = 0, crossing_zmax = 0;

// Runs at registration and again from the reset hook, so a reset also discards the spacing chosen
// on the Sketch page.
static void init_sketch_defaults() {
    sketch_squash_factor = 0.5;
    sketch_point_spacing = 42;
}

static void refresh_map() {
    if (graphics_enabled) knot_events.shape_shown.announce();
}

// Bead and component numbers held between events mean nothing once the knot has changed under
// them: a later click must neither write past the arrays nor reach into another knot.
// The strand being drawn is closed off for good: the next bead starts a new component (unless the
// change was sketch mode's own hide and unhide).
static void sketch_forget_knot_indices() {
    // Only the count is dropped. The beads already placed stay in the knot as an open component.
    if (!keep_strand) sketch_component_beads = 0;
}

// Hiding and unhiding keep every bead where it is, so the strand stays open across them.
static void run_keeping_strand(const char* line) {
    keep_strand = true;
    execute_command_line(line);
    keep_strand = false;
}

// The strand being drawn must still be the last component, ending at the last bead, with as many
// beads as were counted; anything else closes it off, so nothing is appended to another knot.
static void check_strand() {
    // Example: with 10 beads, a last component of 6 to 9 and a count of 4, the end matches (9) and
    // so does the length (9 - 6 + 1), so the strand stays open. The c < 0 test comes first because
    // an empty knot has no record to read.
    if (sketch_component_beads <= 0) return;
    const int c = knot.component_count - 1;
    if (c < 0 || knot.component_table[c].last_bead != knot.bead_count - 1 ||
        knot.component_table[c].last_bead - knot.component_table[c].first_bead + 1 != sketch_component_beads)
        sketch_component_beads = 0;
}

static void not_sketching_alert() {
    alert_box("Not sketching, press `Draw' to sketch.", "OK", nullptr);
    execute_command_line("panel set 0");
}

// The pick ray's point at depth z: P + t D with t chosen so the z coordinate is z. False, with
// nothing set, when the view maps no ray there.
static bool pointOnPlaneAtHeight(int x, int y, Vec3* out, double z) {
    Vec3 P, D;
    if (!mouse_pick_ray(x, y, &P, &D)) return false;
    // Example: P.z = 10, D = (1, 0, -5) and z = 0 give t = 2, so x moves 2 from P.x. A ray
    // parallel to the plane has no such t; t = 0 then uses the x and y of P.
    const double t = D.z != 0 ? (z - P.z) / D.z : 0;
    out->x = P.x + t * D.x;
    out->y = P.y + t * D.y;
    out->z = z;
    return true;
}

// Shifts the point by a tiny fraction of params.close, so that beads given the same x, y or depth
// do not line up exactly.
static void random_offset(Vec3* p) {
    const double r = 0.001 * params.close;
    p->x += r * (2 * rand_uniform() - 1);
    p->y += r * (2 * rand_uniform() - 1);
    p->z += r * (2 * rand_uniform() - 1);
}

static void crossing_visitor(int b, int c) {
    // A segment is named by its first bead. The limit leaves out the newest segments, which share
    // an end with the tested one and would count as crossings.
    if (b >= crossing_limit) return;
    const ComponentRecord& rec = knot.component_table[c];
    // In an open component the last bead's next link leads back to the first bead, but no segment
    // is there.
    if (!rec.closed && b == rec.last_bead) return;
    const int n = knot.next_bead[b];
    Vec3 point;
    double s, t;
    if (segments_intersect_2d(&knot.bead_positions[b], &knot.bead_positions[n], &crossing_segment[0],
                              &crossing_segment[1], &point, &s, &t)) {
        crossing_found = 1;
        // The depths of both ends count, not the depth at the crossing point, so the new strand is
        // pushed past the whole segment. Ends at 0.2 and 0.8 raise the maximum to at least 0.8.
        crossing_zmin = std::fmin(crossing_zmin, std::fmin(knot.bead_positions[b].z, knot.bead_positions[n].z));
        crossing_zmax = std::fmax(crossing_zmax, std::fmax(knot.bead_positions[b].z, knot.bead_positions[n].z));
    }
}

// Tests segment a-b in the drawing plane against the segments whose first bead is below limit, and
// returns the depth range of those it crosses.
static void crossing_test(const Vec3& a, const Vec3& b, int limit, int* found, double* zmin, double* zmax) {
    crossing_limit = limit;
    crossing_found = 0;
    crossing_segment[0] = a;
    crossing_segment[1] = b;
    // The range starts at 0 and can only widen, so it includes the drawing plane even when the
    // crossed segments lie wholly on one side of it.
    crossing_zmin = crossing_zmax = 0;
    for_each_segment([](int s, int c) { crossing_visitor(s, c); });
    *found = crossing_found;
    *zmin = crossing_zmin;
    *zmax = crossing_zmax;
}

// Appends bead bead_count to the last component (or starts a new one) with the sketch links: the
// last bead's next and the first bead's prev point at each other even while the component is open.
static void append_sketch_bead(const Vec3& p) {
    // Needs a free bead slot, and a free component record when no strand is open;
    // sketching_new_bead checks both beforehand. A strand that no longer matches the arrays is
    // closed off first, so the bead cannot join another component.
    check_strand();
    const int n = knot.bead_count;
    if (sketch_component_beads > 0) {
        ComponentRecord& rec = knot.component_table[knot.component_count - 1];
        // Example: bead 9 joining the strand 6 to 8 gives next[8] = 9, prev[9] = 8, next[9] = 6
        // and prev[6] = 9. The ring is complete after each bead, and only rec.closed tells whether
        // the last link is a real segment.
        knot.next_bead[rec.last_bead] = n;
        knot.prev_bead[n] = rec.last_bead;
        knot.next_bead[n] = rec.first_bead;
        knot.prev_bead[rec.first_bead] = n;
        rec.last_bead = n;
    } else {
        ComponentRecord& rec = knot.component_table[knot.component_count];
        rec.first_bead = rec.last_bead = n;
        rec.closed = 0;
        // A single bead is its own neighbour on both sides, which keeps the ring rule for a
        // component of one.
        knot.next_bead[n] = knot.prev_bead[n] = n;
        knot.component_count++;
    }
    knot.bead_positions[n] = p;
    sketch_component_beads++;
    knot.bead_count++;
}

// A crossing with the strand found along the new segment pushes the new depth past the strand's
// by 1.1 close and flips the pen; when the previous segment crossed too, a step bead above the
// previous bead keeps that segment where it was.
static int place_last_bead(int pen, int x, int y) {
    // Works on the bead the caller has just appended and returns the pen for the next one. It may
    // also move the previous bead, append one more bead, or take the new one away again.
    if (!graphics_enabled) return pen;
    const int m = knot.bead_count - 1;
    const int c = knot.component_count - 1;
    // Pen 1 draws at depth +alpha and pen 0 at -alpha. With pivot_to_end set the bead goes on the
    // plane z = 0 and no crossing is looked for.
    const double zt = pivot_to_end ? 0 : (pen ? params.alpha : -params.alpha);
    const bool under = zt < 0;
    // The caller saw the view map this point, so the ray is there.
    Vec3 T = {0, 0, 0};
    pointOnPlaneAtHeight(x, y, &T, zt);
    if (pivot_to_end) {
        knot.bead_positions[m] = T;
        return pen;
    }
    const double gap = 1.1 * params.close;
    // The first bead of a component has no segment to test. It is kept clear of the earlier beads
    // that lie within params.close of the pick ray, in front or behind.
    if (sketch_component_beads == 1) {
        Vec3 P = {0, 0, 0}, D = {0, 0, 1};
        mouse_pick_ray(x, y, &P, &D);
        const double dl = std::sqrt(D.x * D.x + D.y * D.y + D.z * D.z);
        if (dl > 0) D = {D.x / dl, D.y / dl, D.z / dl};
        double lo = zt, hi = zt;
        for (int b = 0; b < m; b++) {
            const Vec3& q = knot.bead_positions[b];
            // Removing the part of w along the ray leaves its distance from the ray. With D = (0,
            // 0, 1), w = (3, 4, 7) becomes (3, 4, 0), at distance 5.
            Vec3 w = {q.x - T.x, q.y - T.y, q.z - T.z};
            const double along = w.x * D.x + w.y * D.y + w.z * D.z;
            w = {w.x - along * D.x, w.y - along * D.y, w.z - along * D.z};
            if (std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z) <= params.close) {
                // Example: close 1 gives a gap of 1.1, so a bead at depth 0.5 near the ray moves
                // hi to at least 1.6 and lo to at most -0.6.
                lo = std::fmin(lo, q.z - gap);
                hi = std::fmax(hi, q.z + gap);
            }
        }
        // The ray is followed to the new depth instead of changing z alone, so the bead stays
        // under the pointer.
        pointOnPlaneAtHeight(x, y, &T, under ? lo : hi);
        knot.bead_positions[m] = T;
        return pen;
    }
    // The code below takes m - 1 and m - 2 as the previous beads, which holds only while a strand
    // occupies consecutive slots.
    if (knot.prev_bead[m] != m - 1) {
        report_message("!Bad data in place_bead.");
        alert_box("Very bad data in place_bead.", "OK", nullptr);
    }
    int found1, found2 = 0;
    double zmin1, zmax1, zmin2 = 0, zmax2 = 0;
    // From the third bead on, the segment m-2 to m-1 touches the new one at m-1 and is left out.
    // With two beads, m-2 belongs to another component and must be tested. Example for m = 9: two
    // beads test segments 0 to 7, four beads test 0 to 6.
    crossing_test(T, knot.bead_positions[m - 1], sketch_component_beads == 2 ? m - 1 : m - 2, &found1, &zmin1,
                  &zmax1);
    // The same test for the previous segment, m-2 to m-1. With three beads the strand starts at
    // m-2, so the segment at m-3 is another component's and is included.
    if (sketch_component_beads >= 3)
        crossing_test(knot.bead_positions[m - 2], knot.bead_positions[m - 1], sketch_component_beads == 3 ? m - 2 : m - 3,
                      &found2, &zmin2, &zmax2);
    int last = m;
    bool adjusted = false;
    if (found1) {
        adjusted = true;
        const double zp = knot.bead_positions[m - 1].z;
        if (found2) {
            // Example for a pen above with zt 0.5, zmax1 0.5, zmax2 0.3, zp -0.5 and gap 1.1: the
            // candidates are 0.5, 1.6 and 0.6, so z is 1.6. Including zp keeps the step bead a
            // full gap away from the bead it stands over.
            const double z = under ? std::fmin(zt, std::fmin(std::fmin(zmin1, zmin2) - gap, zp - gap))
                                   : std::fmax(zt, std::fmax(std::fmax(zmax1, zmax2) + gap, zp + gap));
            T.z = z;
            Vec3 step = {knot.bead_positions[m - 1].x, knot.bead_positions[m - 1].y, z};
            random_offset(&step);
            // The step bead takes slot m and the pointer's bead goes to m + 1, so the strand
            // climbs first and then crosses. This append uses the second slot that
            // sketching_new_bead reserved.
            knot.bead_positions[m] = step;
            append_sketch_bead(T);
            last = m + 1;
            if (!move_keeps_clearance(step, m, m - 1, c)) {
                // Two beads were added for this point, the target and the step bead, so two are
                // removed.
                undo_last_bead_drawn();
                undo_last_bead_drawn();
                return pen;
            }
        } else {
            const double z = under ? std::fmin(zt, zmin1 - gap) : std::fmax(zt, zmax1 + gap);
            T.z = z;
            // The previous segment crosses nothing, so its end can be moved to the new depth. Both
            // ends of the new segment then lie past the strand it crosses.
            knot.bead_positions[m - 1].z = z;
            random_offset(&knot.bead_positions[m - 1]);
        }
    }
    random_offset(&T);
    knot.bead_positions[last] = T;
    // A bead that would come too close is dropped, and the pen keeps its side for the next try.
    if (!move_keeps_clearance(T, last, knot.prev_bead[last], c)) {
        undo_last_bead_drawn();
        return pen;
    }
    // The pen flips only after a crossing, which makes crossings alternate: a strand that has just
    // passed over starts its next bead with the pen under.
    return adjusted ? !pen : pen;
}

// Adds one bead for a window point and returns the pen to use next. When the point is refused
// before a bead is appended, the pen comes back unchanged.
int sketching_new_bead(int pen, int x, int y) {
    check_strand();
    // Two slots past the count may be written (the bead and a step bead); the drag-target slot
    // beyond them must stay free, and a new component needs a free record.
    if (knot.bead_count + 2 > knot.bead_capacity ||
        (sketch_component_beads == 0 && knot.component_count >= knot.component_capacity)) {
        report_message("!too many beads");
        return pen;
    }
    const double dx = x - last_sketch_point[0], dy = y - last_sketch_point[1];
    // Measured from the last accepted point: a move of (6, 8) is 10 long and ignored, one of (8,
    // 8) is about 11.3 and accepted. This stops a press and its first small motions from piling up
    // beads.
    if (std::sqrt(dx * dx + dy * dy) < 10.2) return pen;
    // A point the view cannot map would put the bead at the origin: none is drawn there.
    Vec3 probe;
    if (graphics_enabled && !pointOnPlaneAtHeight(x, y, &probe, 0)) return pen;
    // Stored before the bead is placed, so a bead then dropped for clearance still counts and the
    // pointer must move on before another try.
    last_sketch_point[0] = x;
    last_sketch_point[1] = y;
    // The bead is appended at the origin only to hold its slot and links; place_last_bead gives it
    // its position.
    append_sketch_bead({0, 0, 0});
    pen = place_last_bead(pen, x, y);
    // The count can be back at its old value here, since place_last_bead may have removed the
    // bead; the line then reports the bead that is now last.
    if (knot.bead_count > 0) {
        const Vec3& p = knot.bead_positions[knot.bead_count - 1];
        print_format("Bead #%d at (%.3f, %.3f, %.3f)\n", knot.bead_count - 1, p.x, p.y, p.z);
    }
    redisplay_view_window();
    refresh_map();
    sketching_check_stuff("new bead");
    return pen;
}

// Entered only from mode 0 with graphics on. Beads already in the knot stay, and the first bead
// drawn starts a component after them.
static void enter_sketch_mode() {
    if (interaction_mode == 2) return;
    if (interaction_mode != 0 || !graphics_enabled || (knot_drawing_mode & 2048)) {
        report_message("!Can't sketch while in this mode.");
        return;
    }
    sketch_active = 1;
    // Saved before the name, the view and the drawing settings change.
    save_undo_state();
    set_knot_name(nullptr);
    set_interaction_mode(2);
    if (!(knot_drawing_mode & DRAW_CYLINDERS)) set_parameter("cyl-rad", 0, params.cthin);
    stash_drawing_parameters(0);
    saved_show_flags = show_flags;
    show_flags &= 4;
    // With the identity view, the pen's depths of plus and minus alpha run along the direction of
    // view.
    set_view_matrix(&kIdentityMatrix4);
    sketch_cleared = 0;
    params.trx = params.try_ = 0;
    saved_panic = params.panic;
    params.panic = 0;
    knot_drawing_mode = 18;
    redisplay_window(PANEL_WINDOW);
    redisplay_view_window();
    last_sketch_point[0] = last_sketch_point[1] = -1022;
    sketch_component_beads = 0;
}

// Lowering the two counts is enough, because the last component occupies the end of the bead
// array. Needs at least one component.
static void drop_last_component() {
    ComponentRecord& rec = knot.component_table[knot.component_count - 1];
    knot.bead_count -= rec.last_bead - rec.first_bead + 1;
    knot.component_count--;
}

void make_link_component_while_sketching(int closed) {
    if (!sketch_active) {
        not_sketching_alert();
        return;
    }
    check_strand();
    if (sketch_component_beads < 2) {
        alert_box("Need at least 2 beads in component.", "OK", nullptr);
        redisplay_view_window();
        return;
    }
    const int c = knot.component_count - 1;
    ComponentRecord& rec = knot.component_table[c];
    // Set before the test and taken back if the closing segment would pass too near another
    // strand. The strand then stays open with its count intact, so more beads can lead it round
    // the obstruction.
    rec.closed = closed;
    // The last bead is tested where it already is, with the first bead as its neighbour, because
    // closing adds only the segment between them.
    if (closed && !move_keeps_clearance(knot.bead_positions[rec.last_bead], rec.last_bead, rec.first_bead, c)) {
        print_text("\n *** Can't close component without becoming unsafe!\n");
        print_text("     Try adding a few beads so there is no obstruction between end points.\n");
        rec.closed = 0;
        return;
    }
    sketch_component_beads = 0;
    redisplay_view_window();
    refresh_map();
    sketching_check_stuff("open closed");
    execute_command_line(".sketch-complete");
}

void leave_sketch_mode() {
    if (!sketch_active) return;
    // Runs while the strand count is still held, so the unfinished strand can be completed or
    // dropped below.
    run_keeping_strand("unhide all");
    if (sketch_auto_split && params.stusplit < 1) params.stusplit = 11;
    check_strand();
    if (sketch_component_beads > 0 && knot.component_count > 0) {
        // A strand of 1 to 3 beads is deleted; from 4 beads on it is closed. If closing is refused
        // the component remains, but open.
        if (sketch_component_beads <= 3) {
            drop_last_component();
            report_message("!last component deleted due to lack of beads");
        } else {
            make_link_component_while_sketching(1);
        }
    }
    sketch_component_beads = 0;
    // Cleared only after the strand is finished, since make_link_component_while_sketching refuses
    // to work without it.
    sketch_active = 0;
    set_interaction_mode(0);
    sketching_check_stuff("finish");
    stash_drawing_parameters(1);
    if (sketch_cleared) set_view_matrix(&kIdentityMatrix4);
    show_flags = saved_show_flags;
    params.trx = params.try_ = 0;
    knot_drawing_mode = 18;
    redisplay_view_window();
    refresh_map();
    print_text("\n\n");
    if (params.clas) {
        centre_knot();
        print_text("centering link...  Click on `undo' button if you don't want it centered\n");
    }
    if (params.stusplit < 1)
        print_text("auto-splitting disabled, change `stusplit' to a non-zero value if things get stuck during relaxation\n");
    else
        print_text("auto-splitting enabled, change `stusplit' to 0 if you don't want auto-splitting\n");
    knot_changed();
    if (params.auto_colour) auto_colour_components();
    else set_component_hue_colours(0);
    sketching_check_stuff("End Game");
    // Put back only after the centring, the change event and the colouring are done.
    params.panic = saved_panic;
    execute_command_line("panel set Main");
}

static void sketching_delete_all() {
    if (!sketch_active) {
        not_sketching_alert();
        return;
    }
    sketch_cleared = 1;
    // Cleared before the deletion, so the count does not outlive the beads it refers to.
    sketch_component_beads = 0;
    delete_component(0, "all", 1);
    redisplay_view_window();
    refresh_map();
}

// Serves the Sketch page and also place_last_bead, which uses it to take back beads that fail the
// clearance test.
void undo_last_bead_drawn() {
    if (!sketch_active) {
        not_sketching_alert();
        return;
    }
    check_strand();
    if (knot.component_count == 0) {
        report_message("!No beads to delete.\n");
        return;
    }
    ComponentRecord& rec = knot.component_table[knot.component_count - 1];
    // With no strand open, the last component is taken up again: its beads are counted and, if
    // more than one, it is reopened, so drawing goes on from its new end.
    if (sketch_component_beads == 0) sketch_component_beads = rec.last_bead - rec.first_bead + 1;
    if (sketch_component_beads <= 1) {
        knot.component_count--;
        sketch_component_beads = 0;
    } else {
        rec.closed = 0;
        // bead_count still includes the bead being removed: with 10 beads the last is 9 and the
        // new end is 8. The ends are then linked to each other again.
        rec.last_bead = knot.bead_count - 2;
        knot.next_bead[rec.last_bead] = rec.first_bead;
        knot.prev_bead[rec.first_bead] = rec.last_bead;
        sketch_component_beads--;
    }
    knot.bead_count--;
    redisplay_view_window();
    refresh_map();
    // After the decrement, the count equals the index of the deleted bead.
    print_format("Bead number #%d deleted.\n", knot.bead_count);
    sketching_check_stuff("delete bead");
}

static void hideUnhideSketching() {
    run_keeping_strand("hide toggle");
    redisplay_view_window();
    refresh_map();
    print_text("\n\n *** click button again to toggle hidden components\n");
}

// Steps one unit from the knot's last bead along an axis, without the pen, its depths or the
// crossing test.
void sketch_special_function(int key, int, int) {
    Vec3 step;
    switch (key) {
        case 100: step = {-1, 0, 0}; break;  // GLUT_KEY_LEFT
        case 101: step = {0, 1, 0}; break;   // GLUT_KEY_UP
        case 102: step = {1, 0, 0}; break;   // GLUT_KEY_RIGHT
        case 103: step = {0, -1, 0}; break;  // GLUT_KEY_DOWN
        case 104: step = {0, 0, 1}; break;   // GLUT_KEY_PAGE_UP
        case 105: step = {0, 0, -1}; break;  // GLUT_KEY_PAGE_DOWN
        default: return;
    }
    print_format("incr by %.0f %.0f %.0f to ", step.x, step.y, step.z);
    // An empty knot first gets a bead at the origin, so there is a point to step from.
    if (knot.bead_count == 0) add_bead_to_last_component("", 3, 0, 0, 0);
    const Vec3 p = knot.bead_positions[knot.bead_count - 1];
    add_bead_to_last_component("", 3, p.x + step.x, p.y + step.y, p.z + step.z);
    redisplay_view_window();
    const Vec3& q = knot.bead_positions[knot.bead_count - 1];
    print_format("%.0f %.0f %.0f\n", q.x, q.y, q.z);
    undo_armed = 1;
    save_undo_state();
}

// Installed as the key-up callback, so a key acts when it is released.
void sketch_keyboard_function(unsigned char key, int x, int y) {
    switch (key) {
        case 'a': sketch_special_function(104, x, y); return;
        case 'z': sketch_special_function(105, x, y); return;
        case 'd':
            if (knot.bead_count >= 3) {
                undo_armed = 1;
                save_undo_state();
                execute_formatted_command("cut %d", knot.bead_count - 2);
            }
            break;
        case 'n':
            undo_armed = 1;
            save_undo_state();
            execute_command_line("delete all");
            break;
        case 'u': execute_command_line("undo"); break;
        // Accepted without an action of their own, so they only redraw and are not reported as
        // unknown.
        case 'q':
        case 'w': break;
        default: {
            char k[2] = {static_cast<char>(key), 0};
            report_formatted_string("!unknown option `%s'", k);
            return;
        }
    }
    redisplay_view_window();
}

// Checks the layout the sketch code relies on: components fill the bead array in order without
// gaps, links inside a component step by one, and its two ends point at each other even when it is
// open. Example: components 0 to 4 and 5 to 9 for 10 beads.
static bool sketch_arrays_pass() {
    if ((knot.component_count > 0) != (knot.bead_count > 0)) return false;
    if (knot.component_count == 0) return true;
    if (knot.component_table[0].first_bead != 0) return false;
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        if (r.first_bead > r.last_bead) return false;
        for (int i = r.first_bead; i < r.last_bead; i++)
            if (knot.next_bead[i] != i + 1 || knot.prev_bead[i + 1] != i) return false;
        if (knot.next_bead[r.last_bead] != r.first_bead || knot.prev_bead[r.first_bead] != r.last_bead) return false;
        if (c > 0 && r.first_bead != knot.component_table[c - 1].last_bead + 1) return false;
    }
    return knot.component_table[knot.component_count - 1].last_bead == knot.bead_count - 1;
}

// Only reports: a failed check goes to the alert box, the console and stdout with all links and
// component ranges, and the arrays stay as they are.
static void sketching_check_stuff(const char* where) {
    if (!params.Debug) return;
    print_format("Sketching, checking stuff (%s) ", where);
    if (sketch_arrays_pass()) {
        print_text("ok.\n");
        return;
    }
    char msg[200];
    std::snprintf(msg, sizeof msg, "Failing sketching check at %s.\n", where);
    alert_box(msg, "OK", nullptr);
    print_text(msg);
    std::printf("\n%s", msg);
    std::printf("number of beads = %d.\n", knot.bead_count);
    for (int b = 0; b < knot.bead_count; b++) std::printf("%d <-- %d --> %d\n", knot.prev_bead[b], b, knot.next_bead[b]);
    std::printf("number of components = %d.\n", knot.component_count);
    for (int c = 0; c < knot.component_count; c++)
        std::printf("component %d:  first %d, last %d\n", c, knot.component_table[c].first_bead,
                    knot.component_table[c].last_bead);
}

static int sketch_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    enter_sketch_mode();
    return 1;
}

static int qq_command(char[][kWordSize], int*, double*, unsigned char*, int) { return 1; }

static uint64_t sketch_reset_hook(uint64_t value) {
    init_sketch_defaults();
    return value;
}

// The sketch drags: pan, zoom, move and scale with their press, the pen's strokes, and a press
// that went to a panel object drawn in the view.
static bool sketch_pan = false, sketch_zoom = false, sketch_move = false, sketch_scale = false;
static bool sketch_drawing = false;
// The pressed point on the plane z = 0, from which pan, zoom and move are measured.
static Vec3 sketch_p0 = {0, 0, 0};
// Window point from which the drag measures its spacing, moved on each time the drag asks for a
// bead.
static int sketch_last_x = 0, sketch_last_y = 0, sketch_pen = 0;
static int sketch_press_x = 0, sketch_press_y = 0;
static double sketch_zoom0 = 1, sketch_pan0_x = 0, sketch_pan0_y = 0;
static bool sketch_panel_drag = false;

// ---- The sketch modes' mouse ----

void process_mouse_sketch(int button, int state, int x, int y) {
    // The modifiers are compared as a whole, so Shift with Ctrl moves the beads and does not also
    // pan.
    int mods = current_modifiers();
    if (state == GLUT_DOWN) {
        // Pan, zoom and move follow the pressed point: where the view maps none, none starts.
        if (mods == GLUT_ACTIVE_CTRL) {
            if (!pointOnPlaneAtHeight(x, y, &sketch_p0, 0)) return;
            sketch_pan0_x = params.trx;
            sketch_pan0_y = params.try_;
            sketch_pan = true;
            return;
        }
        if (mods == GLUT_ACTIVE_ALT) {
            if (!pointOnPlaneAtHeight(x, y, &sketch_p0, 0)) return;
            sketch_press_x = x;
            sketch_press_y = y;
            sketch_pan0_x = params.trx;
            sketch_pan0_y = params.try_;
            sketch_zoom0 = params.vscale;
            sketch_zoom = true;
            return;
        }
        if (mods == (GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_CTRL)) {
            if (!pointOnPlaneAtHeight(x, y, &sketch_p0, 0)) return;
            // The drag works from these saved positions, not from the last motion, so offsets do
            // not add up from event to event. Scaling does the same.
            save_bead_positions();
            sketch_move = true;
            return;
        }
        if (mods == (GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_ALT)) {
            sketch_press_x = x;
            sketch_press_y = y;
            save_bead_positions();
            sketch_scale = true;
            return;
        }
    }
    x = unsplit_x(x);
    if (txt_button_click(button, state, x, y)) {
        sketch_panel_drag = state == GLUT_DOWN;
        return;
    }
    sketch_panel_drag = false;
    matrices_stale = 1;
    if (state != GLUT_DOWN) {
        sketch_drawing = false;
        // Pan and zoom change view parameters, so the panel's sliders are brought up to date once,
        // at the end of the drag.
        if (sketch_pan || sketch_zoom) refresh_panel_sliders();
        sketch_pan = sketch_zoom = sketch_move = sketch_scale = false;
        return;
    }
    sketch_last_x = x;
    sketch_last_y = y;
    sketch_drawing = true;
    // The left button starts under (pen 0), the middle and right ones over (pen 1), and Shift
    // swaps them.
    if (button == GLUT_LEFT_BUTTON) sketch_pen = 0;
    else if (button == GLUT_MIDDLE_BUTTON || button == GLUT_RIGHT_BUTTON) sketch_pen = 1;
    if (mods == GLUT_ACTIVE_SHIFT) sketch_pen = !sketch_pen;
    // An audible cue of the pen, where the sound commands exist.
    if (command_exists("play")) execute_command_line(sketch_pen ? "play 88" : "play 66");
    // The press itself places a bead. If a strand is still open, the bead joins its end, so
    // releasing the button does not end a component.
    sketch_pen = sketching_new_bead(sketch_pen, x, y);
}

void process_mouse_drag_sketch(int x, int y) {
    if (sketch_pan) {
        Vec3 p;
        if (!pointOnPlaneAtHeight(x, y, &p, 0)) return;
        params.trx = sketch_pan0_x + (p.x - sketch_p0.x) * params.vscale;
        params.try_ = sketch_pan0_y + (p.y - sketch_p0.y) * params.vscale;
        redisplay_view_window();
    } else if (sketch_zoom) {
        // Zoom about the pressed point.
        double zoom = sketch_zoom0 * std::pow(2.0, (x - sketch_press_x) / 300.0);
        // A drag of 300 to the right doubles the scale, and 300 to the left halves it.
        params.vscale = zoom;
        // Keeps p0 * scale + shift constant. With p0.x = 2, an old shift of 0 and a zoom from 1 to
        // 2, the shift becomes -2, and 2 * 2 - 2 is still 2.
        params.trx = sketch_pan0_x + sketch_p0.x * (sketch_zoom0 - zoom);
        params.try_ = sketch_pan0_y + sketch_p0.y * (sketch_zoom0 - zoom);
        redisplay_view_window();
    } else if (sketch_move) {
        Vec3 p;
        if (!pointOnPlaneAtHeight(x, y, &p, 0)) return;
        for (int b = 0; b < knot.bead_count; b++) {
            // Depth is left alone, so the strands keep their over and under order.
            knot.bead_positions[b].x = knot.saved_bead_positions[b].x + (p.x - sketch_p0.x);
            knot.bead_positions[b].y = knot.saved_bead_positions[b].y + (p.y - sketch_p0.y);
        }
        params.locdirty = 1;
        redisplay_view_window();
    } else if (sketch_scale) {
        // A drag of 300 to the right stretches x by 1.05 and one of 300 upward stretches y by
        // 1.05; window y grows downward, hence the reversed difference. The scaling is about the
        // origin and leaves depth unchanged.
        double fx = std::pow(1.05, (x - sketch_press_x) / 300.0), fy = std::pow(1.05, (sketch_press_y - y) / 300.0);
        for (int b = 0; b < knot.bead_count; b++) {
            knot.bead_positions[b].x = knot.saved_bead_positions[b].x * fx;
            knot.bead_positions[b].y = knot.saved_bead_positions[b].y * fy;
        }
        params.locdirty = 1;
        redisplay_view_window();
    } else if (sketch_panel_drag) {
        view_panel_motion(x, y);
    } else if (sketch_drawing) {
        double dx = x - sketch_last_x, dy = y - sketch_last_y;
        // One motion event places at most one point, so a fast drag gives long segments and not a
        // row of beads.
        if (std::sqrt(dx * dx + dy * dy) >= sketch_point_spacing) {
            sketch_last_x = x;
            sketch_last_y = y;
            sketch_pen = sketching_new_bead(sketch_pen, x, y);
        }
    }
}

// Modes 2 and 21: the pen draws with the mouse and the view's keys are the sketch keys.
static void install_sketch_callbacks() {
    install_view_mouse(process_mouse_sketch);
    install_view_motion(process_mouse_drag_sketch);
    install_view_keyboard_up(sketch_keyboard_function);
    install_view_special_up(sketch_special_function);
    // Key presses are cleared so that the keys mode 0 installed do not act along with the sketch
    // keys.
    install_view_keyboard(nullptr);
    install_view_special(nullptr);
}

void register_sketch_commands() {
    // set_interaction_mode has no case for 2 or 21 and finds their callbacks through these
    // entries, so they must be set before either mode is entered.
    set_mode_entry(2, install_sketch_callbacks);
    set_mode_entry(21, install_sketch_callbacks);
    knot_events.changed.join(sketch_forget_knot_indices);
    register_command("sketch", sketch_command);
    register_command("qq", qq_command);
    register_reset_hook(sketch_reset_hook, "sketch");
    init_sketch_defaults();
    // The Sketch page's actions; its buttons are built by the control panel.
    panel_services.enter_sketch_mode = [](int) { enter_sketch_mode(); };
    set_panel_page_slot(PANEL_LEAVE_SKETCH_MODE, leave_sketch_mode);
    tool_page_hooks.sketch_clear = [](int) { sketching_delete_all(); };
    tool_page_hooks.sketch_delete_last_bead = [](int) { undo_last_bead_drawn(); };
    tool_page_hooks.leave_sketch_mode = [](int) { leave_sketch_mode(); };
    tool_page_hooks.sketch_end_component = [](int closed) { make_link_component_while_sketching(closed); };
    tool_page_hooks.sketch_hide_toggle = [](int) { hideUnhideSketching(); };
    // The page gets the addresses of these settings, so a change there takes effect at the next
    // drag event or on leaving.
    tool_page_hooks.sketch_threshold = &sketch_point_spacing;
    tool_page_hooks.sketch_auto_split = &sketch_auto_split;
}
