// Owns the holder selection mode: the saved view of its last click, the four nearest-end slots and
// the automatic creation from the point list; every holder it makes goes through "tholder B0 B1 B2 B3".
#include "tangles/holder_selection.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "construct/holder_points.h"
#include "core/files.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "model/knot.h"
#include "model/knot_arrays.h"
#include "tangles/holder_frames.h"

// Turns mouse clicks, or the points of a list, into tholder command lines. A click is compared in
// window pixels with the projected ends of the open components, and the four nearest ends decide
// whether a holder is made, an existing one is edited or the click is ignored. The list can take
// the same route through simulated clicks, or bypass the view and have a Knot object group the
// ends. While a list is worked through, the shared auto_creating flag silences the echo of new
// holders and keeps the saved view fixed.
static HolderViewHooks view_hooks;
void install_holder_view_hooks(const HolderViewHooks& hooks) { view_hooks = hooks; }

static bool selecting = false;
static bool auto_creating = false;
static bool view_saved = false;
static double saved_modelview[16], saved_projection[16];
static int saved_viewport[4] = {0, 0, 1, 1};

// A failed attempt leaves view_saved as it was, so a view saved by an earlier click stays in use
// and left_click can still go on.
static bool save_view() {
    if (!view_hooks.view_matrices) return false;
    if (!view_hooks.view_matrices(saved_modelview, saved_projection, saved_viewport)) return false;
    view_saved = true;
    return true;
}

// gluProject's mapping: clip = P · M · (x, y, z, 1), then the perspective divide and the viewport
// (matrices column-major).
static bool project_with_saved_view(double x, double y, double z, double* px, double* py) {
    if (!view_saved) return false;
    const double in[4] = {x, y, z, 1.0};
    double eye[4], clip[4];
    for (int r = 0; r < 4; r++) {
        eye[r] = 0;
        for (int c = 0; c < 4; c++) eye[r] += saved_modelview[c * 4 + r] * in[c];
    }
    for (int r = 0; r < 4; r++) {
        clip[r] = 0;
        for (int c = 0; c < 4; c++) clip[r] += saved_projection[c * 4 + r] * eye[c];
    }
    if (clip[3] == 0.0) return false;
    *px = saved_viewport[0] + saved_viewport[2] * (clip[0] / clip[3] + 1) / 2;
    *py = saved_viewport[1] + saved_viewport[3] * (clip[1] / clip[3] + 1) / 2;
    return true;
}

// The top edge of the viewport stands for the window height. It converts between mouse rows,
// counted from the top, and projected rows, counted from the bottom: with a height of 600, mouse
// row 100 is projected row 500.
static int window_height() { return saved_viewport[1] + saved_viewport[3]; }

static void print_prompt() { print_std_string(prompt); }

void start_tholder_selection() {
    int open = 0;
    for (int k = 0; k < knot.component_count; k++)
        if (!knot.component_table[k].closed) open++;
    // A holder takes four ends and an open component supplies two, so two open components are the
    // minimum.
    if (open < 2) {
        report_message("!not enough open-ended components!");
        return;
    }
    selecting = true;
    read_home_script("tholder_select.qxs");
    print_text("\n\n *** Create tangle holders by left clicking the mouse near the locations where you want tangle "
               "holders.\n");
    print_text("     Exit by right clicking.\n\n");
    request_interaction_mode(12);
}

void end_tholder_selection() {
    if (!selecting) {
        report_message("!not selecting tangle holders");
        return;
    }
    selecting = false;
    execute_command_line("txt init");
    request_interaction_mode(0);
    print_text("tangle holder selection ended\n");
    print_prompt();
}

// A bead of -1 marks an empty slot. Its huge distance makes it count as the farthest, so empty
// slots are filled before a found end is displaced.
struct EndSlot {
    int bead = -1;
    int distance = 1000000000;
};

// The slot with the largest distance (lowest index among equals) takes the bead when the bead's
// window distance, rounded to the nearest pixel, is not larger.
static void update_nearest_ends(int x, int y, std::array<EndSlot, 4>& slots, int bead) {
    double px = 0, py = 0;
    const Vec3& p = knot.bead_positions[bead];
    if (!project_with_saved_view(p.x, p.y, p.z, &px, &py)) return;
    int d = static_cast<int>(std::sqrt((px - x) * (px - x) + (py - y) * (py - y)) + 0.5);
    // With distances 5, 9, 3, 7 in the slots, slot 1 is the farthest; a bead at 4 replaces it and
    // leaves 5, 4, 3, 7. A bead at exactly 9 would also replace it, so on a tie with the farthest
    // slot the end visited later wins.
    int far = 0;
    for (int k = 1; k < 4; k++)
        if (slots[k].distance > slots[far].distance) far = k;
    if (d <= slots[far].distance) slots[far] = {bead, d};
}

// Orders the four beads counterclockwise on the screen about their mean, angles in (0, 2pi], which
// is NE, NW, SW, SE for four ends around a square.
static void tholder_mouse_select(const int beads[4]) {
    double px[4], py[4], cx = 0, cy = 0;
    for (int j = 0; j < 4; j++) {
        const Vec3& p = knot.bead_positions[beads[j]];
        // The result needs no test here: left_click passes beads from filled slots, and a slot is
        // filled after the same bead was projected with the same saved view.
        project_with_saved_view(p.x, p.y, p.z, &px[j], &py[j]);
        cx += px[j] / 4;
        cy += py[j] / 4;
    }
    double theta[4];
    for (int j = 0; j < 4; j++) {
        theta[j] = std::atan2(py[j] - cy, px[j] - cx);
        // atan2 gives angles above -pi up to pi. Ends at 45, 135, -135 and -45 degrees become 45,
        // 135, 225 and 315, which sorts them NE, NW, SW, SE; an end exactly at 0 becomes 360 and
        // goes last.
        if (theta[j] <= 0) theta[j] += 2 * M_PI;
    }
    int order[4];
    bool used[4] = {false, false, false, false};
    for (int k = 0; k < 4; k++) {
        int best = -1;
        for (int j = 0; j < 4; j++)
            if (!used[j] && (best < 0 || theta[j] < theta[best])) best = j;
        used[best] = true;
        order[k] = beads[best];
    }
    if (!auto_creating)
        print_format("\n *** creating new tangle holder with beads %d %d %d %d\n", order[0], order[1], order[2],
                     order[3]);
    std::string line = format_to_string("tholder %d %d %d %d", order[0], order[1], order[2], order[3]);
    if (!auto_creating) print_std_string(line);
    execute_command_line(line.c_str());
    if (!auto_creating) {
        print_text("\n");
        print_prompt();
    }
    request_view_redisplay();
}

static void left_click(int x, int y) {
    // A real click takes the view afresh, since it may have changed since the last one. Simulated
    // clicks keep the saved view, because their pixel positions were computed with it.
    if (!auto_creating || !view_saved) save_view();
    if (!view_saved) return;
    std::array<EndSlot, 4> slots;
    int wy = window_height() - y;
    for (int k = 0; k < knot.component_count; k++) {
        const ComponentRecord& r = knot.component_table[k];
        if (r.closed || r.first_bead < 0 || r.last_bead >= knot.bead_count) continue;
        update_nearest_ends(x, wy, slots, r.first_bead);
        update_nearest_ends(x, wy, slots, r.last_bead);
    }
    int beads[4], holders[4];
    for (int j = 0; j < 4; j++) {
        if (slots[j].bead < 0) return;
        beads[j] = slots[j].bead;
        holders[j] = holder_of_bead(beads[j]);
    }
    // Four free ends make a new holder and four ends of one holder edit that holder. Mixtures,
    // including free ends beside held ones, fall through to the message at the end and change
    // nothing.
    if (holders[0] < 0 && holders[1] < 0 && holders[2] < 0 && holders[3] < 0) {
        tholder_mouse_select(beads);
        return;
    }
    if (holders[0] >= 0 && holders[1] == holders[0] && holders[2] == holders[0] && holders[3] == holders[0]) {
        int m = view_hooks.modifiers ? view_hooks.modifiers() : 0;
        // Bits outside the lowest two count as other modifiers and cancel the edit. For example m
        // = 3 selects flip, while m = 0 or m = 5 leaves fmt null and the click does nothing.
        const bool shift = m & 1, ctrl = m & 2, others = m & ~3;
        const char* fmt = nullptr;
        if (!others && shift && !ctrl) fmt = "tholder hand %d";
        else if (!others && ctrl && !shift) fmt = "tholder shift %d 1";
        else if (!others && shift && ctrl) fmt = "tholder flip %d";
        if (!fmt) return;
        std::string line = format_to_string(fmt, holders[0]);
        print_std_string(line);
        execute_command_line(line.c_str());
        print_text("\n");
        print_prompt();
        request_view_redisplay();
        return;
    }
    print_text("\nfour closest beads are in different tangle holders!\nignoring selection...\n");
}

void tholder_mouse_function(int button, int state, int x, int y) {
    if (button != 0) { // any button but the left one ends the mode
        end_tholder_selection();
        return;
    }
    if (state == 0) return; // pressed: the click counts on release
    left_click(x, y);
}

void holders_from_points_by_clicks() {
    if (!tholder_point_list_is_set()) {
        report_message("!no point list set");
        return;
    }
    // Before the first click of the mode there is no saved view: take the current one.
    if (!view_saved && !save_view()) {
        report_message("!no view to project the points with (oauto needs the view window; auto does not)");
        return;
    }
    auto_creating = true;
    const std::vector<HolderPoint> points = tholder_point_list();
    for (size_t i = 0; i < points.size(); i++) {
        const HolderPoint& p = points[i];
        if (params.verbose >= 1)
            print_format("%d: %.3f,%.3f  angle = %.0f\n", static_cast<int>(i), p.x, p.y, p.angle * 57.29577951308232);
        double px = 0, py = 0;
        if (!project_with_saved_view(p.x, p.y, p.z, &px, &py)) continue;
        // Button 0 with state 1 imitates a left release. The row is flipped here and flipped back
        // in left_click, with truncation in between: for height 600 and py 450.3 the click is sent
        // at row 149 and compared at 451, under a pixel away.
        tholder_mouse_function(0, 1, static_cast<int>(px), static_cast<int>(window_height() - py));
    }
    auto_creating = false;
}

// A red sphere at the point (in the plane z = 0) and ten green ones along its direction.
static void add_point_spheres(const HolderPoint& p) {
    Vec3 q{p.x, p.y, 0}, d{0.22 * std::cos(p.angle), 0.22 * std::sin(p.angle), 0};
    execute_formatted_command("scenery object eobj/%csphere %f %f %f", 'r', q.x, q.y, q.z);
    for (int k = 1; k <= 10; k++)
        execute_formatted_command("scenery object eobj/%csphere %f %f %f", 'g', q.x + k * d.x, q.y + k * d.y,
                                  q.z + k * d.z);
}

void holders_from_points() {
    if (!tholder_point_list_is_set()) {
        report_message("!no point list set");
        return;
    }
    auto_creating = true;
    const std::vector<HolderPoint> points = tholder_point_list();
    if (params.verbose >= 3) {
        execute_command_line("scenery init");
        execute_command_line("scenery on");
        execute_command_line("scenery dscale 0.1");
        for (size_t i = 0; i < points.size(); i++) {
            const HolderPoint& p = points[i];
            print_format("%d: %.3f,%.3f,%.3f  angle = %f, type = %d\n", static_cast<int>(i), p.x, p.y, p.z, p.angle,
                         p.type);
            add_point_spheres(p);
        }
    }
    Knot k;
    k.copyFromGlobalKnot();
    k.numberVertices();
    std::vector<TangleSite> sites;
    for (const HolderPoint& p : points) sites.push_back({{p.x, p.y, p.z}, p.angle, static_cast<double>(p.type)});
    // The end groups for all sites are found in a single call before the first command runs. A
    // group 4, 17, 8, 30 becomes the line tholder 4 17 8 30, with the order of the ends kept as
    // returned.
    for (const std::array<int, 4>& group : k.tangleEndIndices(sites)) {
        std::string line = "tholder";
        for (int b : group) line += " " + std::to_string(b);
        if (params.verbose >= 3) print_std_string(line + "\n");
        execute_command_line(line.c_str());
    }
    auto_creating = false;
}
