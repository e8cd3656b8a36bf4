// Owns the celtic command (celt, kelt, keltic, keltik): the dispatch of its sub-commands in their
// fixed order, the special grids, and the sub-commands that set the view's colours and layers.
#include "celtic/celtic_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "celtic/celtic_copy.h"
#include "celtic/celtic_edit.h"
#include "celtic/celtic_grid.h"
#include "celtic/celtic_hooks.h"
#include "celtic/celtic_mesh.h"
#include "celtic/celtic_paths.h"
#include "celtic/celtic_services.h"
#include "celtic/celtic_view_settings.h"
#include "construct/outside_constructor.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/view_requests.h"

// The number by which the CelticGrid constructor recognises this caller.
static constexpr int kCelticGridCaller = 1701143412;

// n counts the words after the command name, so WHICH and COLOUR_NAME are both there only from n =
// 3. A failed colour lookup returns before anything is stored.
static void celtic_colour(const char* key, const char* text, int n) {
    if (n <= 2) {
        print_text("usage: celtic colour WHICH COLOUR_NAME\n");
        print_text("       where WHICH is one of p ph pb s sh sb t qx bg\n");
        print_text("       p == primary, s == secondary, t == tertiary\n");
        print_text("       h == hover, b == breakline\n");
        print_text("       qx == knot path, bg = background\n");
        return;
    }
    char spec[kWordSize];
    // The hook gets this copy, cut to kWordSize - 1 characters, and not the command's own word.
    std::snprintf(spec, sizeof spec, "%s", text);
    double rgb[3];
    if (!celtic_hooks().colour_spec_to_rgb) {
        report_message("!colour specifications are not available in this build");
        return;
    }
    if (!celtic_hooks().colour_spec_to_rgb(spec, rgb)) return;
    int slot = celtic_colour_slot(key);
    // A WHICH that has no slot stores nothing and gives no message here; the redisplay below is
    // requested all the same.
    if (slot >= 0)
        for (int i = 0; i < 3; i++) celtic_view.colour[slot][i] = rgb[i];
    request_view_redisplay();
}

// Sets the layers from one integer, stored as it stands, or from letters whose place in "pstbikn"
// is their bit: "pk" gives 1 + 32 = 33. Without an argument the flags stay.
static void set_show_flags(int value, unsigned char type, const char* text, int n) {
    if (n == 1) return;
    if (n == 2 && (type & ARG_INT)) {
        celtic_view.show_flags = value;
        return;
    }
    static const char letters[] = "pstbikn";
    int flags = 0;
    for (const char* c = text; *c; c++) {
        const char* at = std::strchr(letters, *c);
        if (!at) {
            // The flags gathered so far are dropped, so one bad letter leaves the old setting
            // whole.
            print_format("unknown value `%c'", *c);
            return;
        }
        flags |= 1 << (at - letters);
    }
    celtic_view.show_flags = flags;
}

// Special grids: the in-program box mesh, or with the legacy method the outside constructor,
// started with an argument vector so that no typed word is read again as a command line.
static void special_grid(const char* word, const char* text1, const int* ints, const double* reals) {
    // Silences the grid's making only. The old value must be back before the copy below, which
    // prints its summary only when verbose is nonzero.
    const int saved_verbose = params.verbose;
    params.verbose = 0;
    if (celtic_options.legacy_grids) {
        print_text("using legacy method\n");
        // Word 2 goes in twice, as text here and as the number reals[1] in the loop below.
        std::vector<std::string> words = {"construct", "CelticGrid", std::to_string(kCelticGridCaller), word, text1};
        for (int k = 1; k <= 4; k++) words.push_back(format_to_string("%f", reals[k]));
        static char argv[kMaxWords][kWordSize];
        for (size_t k = 0; k < words.size(); k++) std::snprintf(argv[k], kWordSize, "%s", words[k].c_str());
        // The count leaves out word 0: nine words give 8.
        construct_command(argv, static_cast<int>(words.size()) - 1);
    } else {
        generate_mesh({ints[1], ints[2], ints[3], ints[4]});
    }
    params.verbose = saved_verbose;
    // A missing hook counts as the page not being shown. The copy then replaces the current knot,
    // if the design passes the copy's tests.
    if (!(celtic_hooks().own_page_shown && celtic_hooks().own_page_shown())) execute_command_line("celt copy");
}

static void print_inside_usage() {
    print_text("usage: celtic inside|outside RADMIN RADMAX on|off\n");
    print_text("       celtic inside|outside RADMIN RADMAX XCEN YCEN on|off\n");
}
static void print_pinside_usage() {
    print_text("usage: celtic pinside|poutside XCEN YCEN ANGLE on|off\n");
    print_text("       celtic pinside|poutside XCEN YCEN XDIR YDIR on|off\n");
}

// Word k of the line has its text in argv[k] and its values at index k - 1; W is word 1, P1 word 2.
static int celtic_command_handler(char argv[][kWordSize], int* ints, double* reals, unsigned char* types, int argc) {
    // For "celtic grid 8 6" n is 3, W is "grid", p1 is "8", I(1) is 8 and I(2) is 6; a bare
    // sub-command has n = 1.
    const int n = argc;
    const char* W = argument_word(argv, 1, argc);
    const char* p1 = argument_word(argv, 2, argc);
    const char* p2 = argument_word(argv, 3, argc);
    // P1..P5: words 2..6, values at 1..5.
    auto I = [&](int k) { return ints[k]; };
    auto R = [&](int k) { return reals[k]; };
    static const char* const specials[] = {"box", "star", "voxel", "Penrose", "Ammann", "tube", "Image"};

    // The first branch that matches wins, so moving a branch or adding one can change which
    // sub-command an abbreviation reaches.
    if (match_abbrev(W, "grid") || match_abbrev(W, "cgrid")) {
        const uint32_t shape = match_abbrev(W, "grid") ? kTagRect : kTagCirc;
        // Without numbers the grid is square with the default size; a single number below also
        // serves for both sides.
        if (n == 1) create_grid(celtic_options.regular_grid_cols, celtic_options.regular_grid_cols, shape, 1, 4.0, 0.0);
        else create_grid(I(1), n >= 3 ? I(2) : I(1), shape, n, n >= 4 ? R(3) : 4.0, R(4));
    } else if (match_abbrev(W, "diagram")) {
        build_knot_paths(nullptr, nullptr);
        request_window_redisplay(0);
    } else if (match_abbrev(W, "copy")) {
        celtic_copy_to_arena();
    } else if (match_abbrev(W, "dual")) {
        // Changes only the grid's type tag; the cells stay, and the knot file then stores them one
        // by one.
        convert_grid_to_mesh();
    } else if (match_abbrev(W, "rotate")) {
        rotate_grid(R(1));
    } else if (match_abbrev(W, "translate")) {
        translate_grid(R(1), R(2));
    } else if (match_abbrev(W, "scale")) {
        // n - 1 is the number of factors typed: "scale 2" uses 2 on all axes, "scale 2 3" uses 2,
        // 3, 3.
        scale_grid(n - 1, R(1), R(2), R(3));
    } else if (match_abbrev(W, "sproject")) {
        project_grid_on_sphere(n - 1, R(1));
    } else if (match_abbrev(W, "random")) {
        // The count includes the kind of thing to randomize, so a probability is present only from
        // n = 3; otherwise randomize_grid takes 0.8 for active and 0.2 for breaklines.
        randomize_grid(p1, n - 1, R(2));
    } else if (match_abbrev(W, "auto")) {
        celtic_settings.auto_complete = I(1);
    } else if (match_abbrev(W, "show")) {
        set_show_flags(I(1), types[1], p1, n);
    } else if (match_abbrev(W, "clear")) {
        celtic_clear(p1);
    } else if (match_abbrev(W, "border")) {
        // "border 10 8 1" makes 10 columns by 8 rows and switches off the inner 8 x 6 cells,
        // leaving 32 active.
        make_border_grid(I(1), I(2), I(3), n - 1, R(4));
    } else if (std::any_of(std::begin(specials), std::end(specials), [&](const char* s) { return match_abbrev_nocase(W, s); })) {
        special_grid(W, p1, ints, reals);
    } else if (match_abbrev(W, "info")) {
    } else if (match_abbrev(W, "inside") || match_abbrev(W, "outside")) {
        // The on/off value is the last word, hence I(3) or I(5); the short form centres the ring
        // on the origin.
        if (n == 4) select_by_annulus(W[0], I(3), R(1), R(2), 0.0, 0.0);
        else if (n == 6) select_by_annulus(W[0], I(5), R(1), R(2), R(3), R(4));
        else print_inside_usage();
    } else if (match_abbrev(W, "pinside") || match_abbrev(W, "poutside")) {
        if (n == 5) {
            // The angle gives the direction across the line, not along it: "pinside 0 0 90 1"
            // points along +y and so switches on the cells with centre y at or below 0.
            const double t = R(3) * M_PI / 180.0;
            // Both words begin with p, so the second letter tells inside from outside.
            select_by_line(W[1], I(4), R(1), R(2), std::cos(t), std::sin(t));
        } else if (n == 6) {
            // The direction needs no unit length, since only the sign of the product counts.
            select_by_line(W[1], I(5), R(1), R(2), R(3), R(4));
        } else {
            print_pinside_usage();
        }
    } else if (match_abbrev(W, "smallest")) {
        // The limit is applied at the copy, which refuses a design whose shortest path has fewer
        // points.
        if (n > 1) celtic_settings.smallest_allowed = I(1);
        print_format("smallest number of points allowed in any component is %d\n", celtic_settings.smallest_allowed);
    } else if (match_abbrev(W, "nonugatories")) {
        // A nonzero value refuses nugatory crossings, so the answer printed is then "no
        // nugatories".
        if (n > 1) celtic_settings.refuse_nugatories = I(1) != 0;
        print_text(celtic_settings.refuse_nugatories ? "no" : "yes");
        print_text(" nugatories\n");
    } else if (match_abbrev(W, "colour") || match_abbrev(W, "color")) {
        celtic_colour(p1, p2, n);
    } else if (match_abbrev(W, "legacy")) {
        if (n == 2) celtic_options.legacy_grids = I(1) != 0;
        print_text(celtic_options.legacy_grids ? "using legacy method\n" : "using new method\n");
    } else if (match_abbrev(W, "click")) {
        if (celtic_hooks().click) celtic_hooks().click(R(1), R(2));
        else report_message("!celtic click is not available in this build");
    } else if (match_abbrev(W, "debug")) {
        if (n == 2) celtic_options.celtic_debug = I(1) != 0;
        print_text(celtic_options.celtic_debug ? "debug on\n" : "debug off\n");
    } else if (std::strcmp(W, "reset") == 0 || std::strcmp(W, "init") == 0) {
        // From here on the words must be typed in full; "actions" and "active" share their first
        // four letters.
        celtic_reset_defaults();
    } else if (std::strcmp(W, "actions") == 0) {
        // Bits read after a copy, in the order 4, 1, 2: 4 runs "ago 15" with drawing off, 1 sets
        // sradius to 0.3, 2 scales by 2.
        celtic_options.after_copy_actions = I(1);
    } else if (std::strcmp(W, "active") == 0) {
        celtic_active_pattern(p1, I(2), I(3), n);
    } else {
        report_formatted_string("!unknown option: `%s'", W);
    }
    // Refusals and unknown options return 1 as well.
    return 1;
}

// special_grid runs "celt copy" through the command line, so the name celt must stay in this list.
void register_celtic_command() { register_command("celtic,celt,kelt,keltic,keltik", celtic_command_handler); }
