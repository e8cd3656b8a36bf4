// Owns the Velmora tool's state, the tsolver command and the solve front end: parameter checks,
// the solution buttons' state, and the sub-commands that build the four-view solution display.
#include "velmora/velmora_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/view_requests.h"
#include "model/history.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"
#include "model/world.h"
#include "tangles/tangle_command.h"
#include "tangles/tangle_fractions.h"
#include "tangles/tangle_services.h"
#include "tangles/tangle_templates.h"
#include "velmora/knot_distances.h"
#include "velmora/reaction_paths.h"
#include "velmora/solution_records.h"
#include "velmora/tangle_solver.h"

// Turns four numbers A, B, Z, V into a tangle solution display and lets the user step through its
// solutions. All steps share velmora_state: velmora_solve reads the parameters and indices there,
// then runs command lines that can come back through tsolver_command to set up the display, place
// texts and build views. A fresh question goes through velmora_parameters_changed before
// velmora_solve, because that call resets the indices and decides whether solving is allowed.
// Stepping skips it, so the changed index survives. Controls in the layers above are reached only
// through the hooks and refresh requests.
VelmoraState velmora_state;
static VelmoraHooks hooks;
// The hooks are copied, so the caller's record need not outlive the call. Each use tests its
// pointer first, which lets the commands run when no controls were installed.
void install_velmora_hooks(const VelmoraHooks& h) { hooks = h; }
static void refresh_sliders() { request_controls_refresh(); }
static void add_panels() {
    if (hooks.add_controls) hooks.add_controls();
}

static void solution_buttons_changed() {
    if (hooks.solution_buttons_changed) hooks.solution_buttons_changed();
}

// Hiding the buttons also returns N, i and j to 0, because an index into the old solutions means
// nothing for a new question. Showing them leaves the indices alone.
static void set_solution_buttons_visible(int on) {
    for (bool& shown : velmora_state.button_shown) shown = on != 0;
    if (!on) velmora_state.N = velmora_state.i = velmora_state.j = 0;
    solution_buttons_changed();
}

// Packs the options into the bit word that both solving routes receive. Edition 1 forces bits 1, 4
// and 8 whatever the filter settings are. With the initial state and Debug 0 the word is 1 + 4 + 8
// + 64 = 77; edition 2 with the same settings gives 8 + 64 = 72.
static int velmora_flags_word() {
    const VelmoraState& s = velmora_state;
    int flags = 0;
    if (s.filter_f2g2 || s.edition == 1) flags |= 1;
    if (params.Debug != 0) flags |= 2;
    if (s.edition == 1) flags |= 4;
    if (s.filter_duplicates || s.edition == 1) flags |= 8;
    if (params.Debug >= 2) flags |= 32;
    if (s.zero_option) flags |= 64;
    return flags;
}

// Both fractions must be in lowest terms. Signs are dropped first, so -3/2 is judged as 3/2 and
// passes, while 4/2 fails on the common factor 2.
static int check_parameters() {
    const VelmoraState& s = velmora_state;
    return gcd(std::abs(s.A), std::abs(s.B)) == 1 && gcd(std::abs(s.Z), std::abs(s.V)) == 1;
}

// Call this after any change to A, B, Z or V. velmora_solve trusts the stored parameters_valid and
// does not repeat the gcd test.
void velmora_parameters_changed() {
    set_solution_buttons_visible(0);
    velmora_state.parameters_valid = check_parameters();
    velmora_state.solve_enabled = velmora_state.parameters_valid;
}

// Solves for the current parameters and indices by one of two routes. The modern one calls the
// solver in the program and runs the script it leaves; the legacy one puts the same twelve
// numbers, in the same order, into a construct command.
void velmora_solve() {
    VelmoraState& s = velmora_state;
    int flags = velmora_flags_word();
    s.solve_enabled = s.parameters_valid;
    if (!s.parameters_valid) {
        set_solution_buttons_visible(0);
        return;
    }
    if (!s.legacy) {
        bool ok = solve_tangle_equations({s.A, s.B, s.Z, s.V, s.f1, s.g1, s.f2, s.g2, s.N, s.i, s.j, flags});
        if (!ok) print_format("%s\n", solver_error_text.c_str());
        // The script is copied before any line runs, so the loop does not depend on solver_context
        // staying unchanged while commands execute. A failed solve still comes through here, and
        // whatever lines the solver left are run.
        std::vector<std::string> lines = solver_context.solver_output_lines;
        s.last_lines.clear();
        for (const std::string& line : lines) {
            execute_command_line(line.c_str());
            s.last_lines.push_back(line);
        }
        return;
    }
    print_text("using legacy method\n");
    std::string line = format_to_string("construct Velmora %d  %d %d %d %d %d %d %d %d %d %d %d %d", kVelmoraCallerId,
                                        s.A, s.B, s.Z, s.V, s.f1, s.g1, s.f2, s.g2, s.N, s.i, s.j, flags);
    history_add_command(line.c_str());
    print_format("%s\n", line.c_str());
    execute_command_line(line.c_str());
}

// Draws each number from -6 to 6 without regard to common factors, so a pair such as 4/2 can come
// up. Solving is then disabled until the parameters change again. Nothing is solved here.
void random_knot_pair() {
    VelmoraState& s = velmora_state;
    set_solution_buttons_visible(0);
    s.A = rand_integer(-6, 6);
    s.B = rand_integer(-6, 6);
    s.Z = rand_integer(-6, 6);
    s.V = rand_integer(-6, 6);
    velmora_parameters_changed();
    refresh_sliders();
}

void step_solution(int id) {
    VelmoraState& s = velmora_state;
    if (s.solution_count < 1) return;
    switch (id) {
        case 0: s.N = (s.N + 1) % s.solution_count; break;
        // Adding solution_count before subtracting keeps the remainder from going negative. With 5
        // solutions, N = 0 gives (0 + 5 - 1) % 5 = 4, so stepping down from the first solution
        // wraps to the last.
        case 1: s.N = (s.N + s.solution_count - 1) % s.solution_count; break;
        // The free parameters i and j have no wrap and may become negative, unlike N, which has to
        // stay within the solution count.
        case 2: s.i++; break;
        case 3: s.i--; break;
        case 4: s.j++; break;
        case 5: s.j--; break;
        default: break;
    }
    velmora_solve();
}

// Buttons 2 and 3 step the first free parameter, 4 and 5 the second, so the last pair is hidden
// when only one is free. A label such as "incr i" takes 7 bytes with its terminator and fits the
// 8-byte field.
void set_free_parameter_buttons() {
    VelmoraState& s = velmora_state;
    for (bool& shown : s.button_shown) shown = true;
    if (s.free_count == 1) {
        s.button_shown[4] = s.button_shown[5] = false;
    } else if (s.free_count != 2) {
        report_format("!Bad value of %d for num free params.", s.free_count);
        return;
    }
    std::snprintf(s.button_labels[2], 8, "incr %c", s.free_letters[0]);
    std::snprintf(s.button_labels[3], 8, "decr %c", s.free_letters[0]);
    std::snprintf(s.button_labels[4], 8, "incr %c", s.free_letters[1]);
    std::snprintf(s.button_labels[5], 8, "decr %c", s.free_letters[1]);
    solution_buttons_changed();
}

// ---- The solution display's sub-commands ----

static void new_display(char argv[][kWordSize], int* ints, int argc) {
    VelmoraState& s = velmora_state;
    // argc counts the words after the command name, and ints[k] belongs to argv[k + 1]. For
    // "tsolver new 3 2 i j" argc is 5, ints[1] = 3 solutions, ints[2] = 2 free parameters, and the
    // letters are argv[4] and argv[5].
    if (argc > 4) {
        s.solution_count = ints[1];
        s.free_count = ints[2];
        s.free_letters[0] = argv[4][0];
        s.free_letters[1] = argv[5][0];
        set_free_parameter_buttons();
        params.cyl_rad = s.views_cylinder_radius;
        request_interaction_mode(18);
        request_view_redisplay();
    } else {
        report_message("!Needs four parameters.");
    }
    // Rows and counters restart for each display. equation_index must be 0 here, since it decides
    // which views the next eqbox fills and which row group the next text joins.
    s.title_row = -20, s.middle_row = 20, s.bottom_row = 20;
    s.label_number = 0, s.equation_index = 0;
    execute_command_line("spec +vwt");
    execute_command_line("nstring");
    print_text("\n");
    check_s_template(s.set_bead_masses != 0);
}

// A text goes between double quotes into an nstring line; a quote inside it would end the word
// early and let the rest run as more of the line, so such a text is refused.
static void place_text_line(const char* text) {
    VelmoraState& s = velmora_state;
    if (std::strchr(text, '"')) {
        report_message("!a Velmora text may not hold a double quote");
        return;
    }
    std::string line;
    // The number of equations built so far chooses the group: texts before the first equation are
    // titles, those after it go to the middle, those after the second to the bottom. Two titles
    // take rows -20 and -40; two middle texts take 20 and 40.
    switch (s.equation_index) {
        case 0: line = format_to_string("nstring cm %d \"%s\" %d", s.title_row, text, s.label_number), s.title_row -= 20; break;
        case 1:
            line = format_to_string("nstring cm cm+%d \"%s\" %d", s.middle_row, text, s.label_number), s.middle_row += 20;
            break;
        case 2: line = format_to_string("nstring cm +%d \"%s\" %d", s.bottom_row, text, s.label_number), s.bottom_row += 20; break;
        default: return; // no row group after a third equation
    }
    s.label_number++;
    execute_command_line(line.c_str());
}

// A string the calculator refuses leaves the knot it had, which would show a stale knot from an
// earlier solution in this view: the refusal is said (the display runs silent) and the view is
// left empty.
static void build_view(const char* calc, int view, const char* name, int saved_silent) {
    bool built = false;
    {
        // Tangles an earlier calculation left would be taken up by this string's operators.
        TangleStackAside aside;
        built = tangle_subcommand(calc, "", 0, 1);
    }
    if (!built) {
        int silent = params.silent;
        params.silent = saved_silent;
        report_format("!Velmora: the tangle calculator refused `%s'; the view %s stays empty", calc, name + 1);
        params.silent = silent;
        execute_command_line("delete all");
        template_view_centre = {0, 0, 0};
        template_view_radius = 0;
    }
    // The ball is stored beside the knot because a later Get needs both. After a refusal it is the
    // zeroed ball, and the save below replaces the knot an earlier solution left under this name.
    velmora_state.views[view].centre = template_view_centre;
    velmora_state.views[view].radius = template_view_radius;
    save_knot_to_memory(name);
}

// Equation 0 fills views 0 and 1 (ul, ur), equation 1 fills views 2 and 3 (ll, lr). Later ones
// only raise the counter, which keeps the view index within the four entries.
static void build_equation(const char* s1, const char* s2) {
    VelmoraState& s = velmora_state;
    int saved_silent = params.silent;
    params.silent = 1;
    int g = s.equation_index++;
    if (g <= 1) {
        build_view(s1, 2 * g, g == 0 ? ".ul" : ".ll", saved_silent);
        build_view(s2, 2 * g + 1, g == 0 ? ".ur" : ".lr", saved_silent);
        s.views_built++;
        const char* left = g == 0 ? "nstring +30 cm+%d \"%s\" %d \"%s\"" : "nstring +30 +%d \"%s\" %d \"%s\"";
        const char* right = g == 0 ? "nstring -50 cm+%d \"%s\" %d \"%s\"" : "nstring -50 +%d \"%s\" %d \"%s\"";
        // The Get entries use the current row without advancing it, so the next text of that group
        // shares their row, between the two.
        int row = g == 0 ? s.middle_row : s.bottom_row;
        std::string a = format_to_string(left, row, "Get", s.label_number++, g == 0 ? "tsolver get ul" : "tsolver get ll");
        execute_command_line(a.c_str());
        std::string b = format_to_string(right, row, "Get", s.label_number++, g == 0 ? "tsolver get ur" : "tsolver get lr");
        execute_command_line(b.c_str());
    }
    params.silent = saved_silent;
}

// Brings one stored view back as the working knot. The order of kViews must match the indices
// build_equation uses, since the same number picks both the stored ball and the knot's name.
static void velmora_get_view(const char* word) {
    VelmoraState& s = velmora_state;
    static const char* const kViews[] = {"ul", "ur", "ll", "lr"};
    int view = -1;
    for (int k = 0; k < 4 && view < 0; k++)
        if (match_abbrev_nocase(word, kViews[k])) view = k;
    if (view < 0) {
        report_format("!unknown option `%s', choose from ul ur ll lr", word);
    } else if (s.solution_count < 1) {
        report_message("!Nothing to get.");
    } else {
        // Only the left views, 0 and 2, get the utility sphere. Its centre comes from the stored
        // ball; its radius comes from the hook when that returns true and the edition is not 2,
        // otherwise from the ball.
        if (view == 0 || view == 2) {
            utility_sphere_centre = s.views[view].centre;
            double dyna = 0;
            bool slider = s.edition != 2 && hooks.dyna_radius && hooks.dyna_radius(&dyna);
            utility_sphere_radius = slider ? dyna : s.views[view].radius;
            execute_command_line("sphere on");
        } else {
            execute_command_line("sphere off");
        }
        std::string load = format_to_string("load \\.%s", kViews[view]);
        execute_command_line(load.c_str());
        request_interaction_mode(0);
        execute_command_line("panel set velmora 1");
        execute_command_line("spec -vwt");
        execute_command_line("txt init");
        execute_command_line("select init");
        history_add_knot();
        if (++s.get_count <= 4)
            print_text("\n\nMore options to control the dynamics can be found on the `Dyna' panel.\n\n");
    }
    execute_command_line("fixcofm=f");
    execute_command_line("glue init");
}

static void set_velmora_option(char argv[][kWordSize], int argc) {
    VelmoraState& s = velmora_state;
    if (argc < 2) {
        print_text("!Choose one of: cat rat zero\n");
        return;
    }
    for (int k = 2; k <= argc; k++) {
        if (match_abbrev(argv[k], "cat"))
            s.cat_rat = 1;
        else if (match_abbrev(argv[k], "rat"))
            s.cat_rat = 2;
        else if (match_abbrev(argv[k], "zero")) {
            // This word flips the setting instead of setting it, so giving it twice in one line
            // changes nothing. The new value reaches the solver as bit 64 of the flags.
            s.zero_option = !s.zero_option;
            print_text(s.zero_option ? "option is on\n" : "option is off\n");
        }
    }
}

// The tool's init script installs the 's' template from a knot file, which replaces the knot; the
// user's knot is kept aside and put back. It runs also without graphics, where no panel runs it.
// It runs until the template is there: a first run that could not install it (the home or the
// room for the template's knot not there yet) would otherwise leave every later view empty.
static void ensure_init_script() {
    if (find_tangle_template(0, 's')) return;
    bool had_knot = knot.component_count > 0 && save_knot_to_memory(".velmora") == 1;
    int saved_silent = params.silent;
    params.silent = 1;
    read_home_script("Velmora-init.qxs");
    params.silent = saved_silent;
    if (had_knot)
        load_knot_from_memory(".velmora", 0, 0, 0);
    else
        execute_command_line("delete all");
    knot_changed();
}

static int tsolver_dispatch(char argv[][kWordSize], int* ints, int argc);

// The position of a keyword is its case number in tsolver_dispatch, and the search loop there has
// the length 15 written out. A new keyword has to be added in all three places.
static const char* const kKeywords[] = {"new",  "init",  "eqbox", "distances", "rpdata", "rpath",  "3drpath", "get",
                                        "tzoo", "tdist", "title", "annote",    "option", "action", "last"};

// The argument record is program-wide and every command line run below refills it, so the
// handler works on a copy of its words.
struct TsolverArgs {
    char text[kMaxWords][kWordSize];
    int ints[kMaxWords];
};

static int tsolver_command(char in_argv[][kWordSize], int* in_ints, double* doubles, unsigned char* types, int argc) {
    static TsolverArgs copies[8]; // eqbox and get lines run tsolver again through the executor
    static int depth = 0;
    if (depth >= 8) {
        report_message("!tsolver nested too deeply");
        return 0;
    }
    TsolverArgs& a = copies[depth];
    std::memcpy(a.text, in_argv, sizeof a.text);
    std::memcpy(a.ints, in_ints, sizeof a.ints);
    // Each nesting level owns one slot, so a tsolver line run from inside another leaves the outer
    // words intact. Levels 0 to 7 fit; a ninth is refused above, before it could index past the
    // array.
    depth++;
    int result = tsolver_dispatch(a.text, a.ints, argc);
    depth--;
    return result;
}

static int tsolver_dispatch(char argv[][kWordSize], int* ints, int argc) {
    VelmoraState& s = velmora_state;
    const char* w1 = argument_word(argv, 1, argc);
    // A found path ends in the 17-character name tDistvalues3.lzwe, so fewer than 10 characters
    // means not found yet. The search is then repeated at each tsolver command until it succeeds.
    if (s.lzwe_file.size() < 10 && find_lzwe_distance_file()) print_format("\nfound `%s'\n", s.lzwe_file.c_str());
    ensure_init_script();
    if (!std::strcmp(w1, "legacy")) {
        if (argc == 2) s.legacy = ints[1] != 0;
        print_text(s.legacy ? "using Velmora Legacy\n" : "using Velmora Modern\n");
        add_panels();
        return 0;
    }
    add_panels();
    int which = -1;
    for (int k = 0; k < 15 && which < 0 && w1[0]; k++) {
        // The first number of a question may be 3, which could pass as a short form of "3drpath".
        // Requiring "3d" leaves "tsolver 3 1 5 1" to the four-number branch below.
        if (k == 6 && std::strncmp(w1, "3d", 2) != 0) continue;
        if (match_abbrev(w1, kKeywords[k])) which = k;
    }
    switch (which) {
        case 0: new_display(argv, ints, argc); return 0;
        case 1:
            request_interaction_mode(0);
            execute_command_line("delete all");
            request_view_redisplay();
            return 0;
        case 2: build_equation(argument_word(argv, 2, argc), argument_word(argv, 3, argc)); return 0;
        case 7: velmora_get_view(argument_word(argv, 2, argc)); return 0;
        case 10:
        case 11: place_text_line(argument_word(argv, 2, argc)); return 0;
        case 12: set_velmora_option(argv, argc); return 0;
        case 14:
            // Only the modern route fills last_lines, so after a legacy solve this still prints
            // the script of the last modern one.
            for (const std::string& line : s.last_lines) print_format("%s\n", line.c_str());
            return 0;
        case 4: read_reaction_path_children(ints[3], argument_word(argv, 5, argc)); return 0;
        case 5: find_reaction_pathway(ints[1], ints[2], ints[3], argc - 1); return 0;
        case 6: find_neighbours_and_shortest_paths(argv, ints, argc - 1); return 0;
        case 9: choose_distance_format(argument_word(argv, 2, argc)); return 0;
        case 13: save_reaction_paths(argv, ints, argc); return 0;
        case 3:
        case 8:
            if (argc < 3) {
                report_format("!tsolver %s needs a file name and a number of pairs", kKeywords[which]);
            } else if (which == 3) {
                read_distances_file(argv[2], ints[2]);
            } else {
                read_tangle_zoo_file(argv[2], ints[2]);
            }
            return 0;
        default: break;
    }
    if (argc == 4) {
        // The solver negates the numbers and adds them in int: each is bounded so that those
        // stay in range.
        constexpr int kMaxTangleNumber = 1000000000;
        // The limit leaves room for a sum of two: 1000000000 + 1000000000 = 2000000000 is below
        // the int maximum of 2147483647. All four are checked before any is stored, so a refused
        // line leaves the current question unchanged.
        for (int k = 0; k < 4; k++)
            if (ints[k] < -kMaxTangleNumber || ints[k] > kMaxTangleNumber) {
                report_format("!tsolver numbers lie between %d and %d, not %d", -kMaxTangleNumber, kMaxTangleNumber,
                              ints[k]);
                return 0;
            }
        knot.cluster_count = 0;
        set_solution_buttons_visible(0);
        s.A = ints[0], s.B = ints[1], s.Z = ints[2], s.V = ints[3];
        velmora_parameters_changed();
        refresh_sliders();
        velmora_solve();
        return 0;
    }
    report_format("!unknown Velmora option `%s'", w1);
    return 0;
}

void register_tsolver_commands() { register_command("tsolver,velmora,lumo", tsolver_command); }
