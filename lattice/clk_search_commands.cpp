// The lattice command's experiment sub-commands: minimum step and stick searches with targets and
// found commands, T-clasp, parallel-site and recombination-site markers, strand passage,
// recombination, the recombination-site record file and the window of recent lengths.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/command.h"
#include "core/data_record.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/sound_signals.h"
#include "core/switches.h"
#include "core/timespec.h"
#include "core/vec.h"
#include "lattice/bfacf_moves.h"
#include "lattice/clk_command.h"
#include "lattice/clk_marker_hooks.h"
#include "lattice/clk_recombination.h"
#include "lattice/clk_strand_passage.h"
#include "lattice/clk_subcommand.h"
#include "lattice/clk_search_commands.h"
#include "lattice/clk_variants.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"
#include "model/transformations.h"

// Runs the experiment sub-commands on the lattice engine and the shown knot, keeping their state
// between calls in four file-local objects: the search commands, the orient frame, the record
// counts and the length window. Site commands go through an enumeration that calls back once per
// site, and the callback marks, lists, orients or counts it. Record counts build up over several
// enumerations until a row is written. The search and the length window are fed from outside
// through clk_hooks, which the registration at the end fills in.
ClkMarkerHooks clk_marker_hooks;

namespace {

using Args = ClkSubArgs;

// ---- Search state ----

struct SearchState {
    // Nonzero while the search is on. The search functions below do not test it themselves, so a
    // caller has to ask minimum_search_on first.
    int on = 0;
    std::string found_target_command, improvement_command, new_minimum_command;
    // These two belong to the site markers rather than to the minimum search, so reset_search
    // leaves them as they are.
    std::string tclasp_command, parsite_command;
};
SearchState search;

// The command is copied out before it runs because it may itself replace the stored string, for
// instance through the target sub-command, and a pointer into that string would then dangle. An
// empty command does nothing, and one longer than text_buffer is cut off.
void run_copy(const std::string& command) {
    if (command.empty()) return;
    std::snprintf(text_buffer, sizeof text_buffer, "%s", command.c_str());
    execute_command_line(text_buffer);
}

bool minimum_search_on() { return search.on != 0; }

void reset_search() {
    search.on = 0;
    search.found_target_command.clear();
    search.improvement_command.clear();
    search.new_minimum_command.clear();
}

// A new best length below the best so far is kept as "min"; the target follows it two below,
// since a lattice knot's length changes by two.
void min_step_search() {
    ClkSettings& s = clk_settings;
    int n = knot.bead_count;
    // Fewer than four beads cannot close a lattice ring, and a length equal to the best is not
    // news, so each length is reported once on the way down.
    if (n < 4 || n >= s.best_length) return;
    // The new best is stored before any command runs, so a command that leads back here with the
    // same length returns at the test above.
    s.best_length = n;
    // The target is only ever lowered here: a best of 30 brings a target of 40 down to 28 and
    // leaves a target of 24 alone.
    if (n - 2 < s.target) s.target = n - 2;
    save_knot_to_memory("min");
    print_format("Found min step candidate with %d steps, saving to |min (minimum possible is %d, target is %d).\n",
                 s.best_length, s.minimum_length_seen, s.target);
    // Without a found-target command each new best counts as an improvement. With one, new_target
    // decides: at new_target 24 a best of 26 runs the improvement command and a best of 24 runs
    // the found-target command.
    if (search.found_target_command.empty()) {
        run_copy(search.improvement_command);
    } else if (s.best_length <= s.new_target) {
        // The run is told to stop first, then the candidate saved above is loaded again, so that
        // the found-target command works on that knot.
        execute_command_line("bfacf stop");
        execute_command_line("load |min");
        execute_command_line("centre");
        execute_command_line("trans to lattice");
        run_copy(search.found_target_command);
    } else {
        run_copy(search.improvement_command);
    }
    // This runs after either branch above. The two numbers appended are read now, so they describe
    // the knot as the earlier commands left it: a command "log" becomes "log 24 1" for one ring of
    // 24 beads.
    if (!search.new_minimum_command.empty()) {
        char line[kWordSize + 64];
        std::snprintf(line, sizeof line, "%s %d %d", search.new_minimum_command.c_str(), knot.bead_count,
                      knot.component_count);
        run_copy(line);
    }
}

// Shares best_length and target with the step search, so the two kinds of count compete for the
// same record. It saves to the same "min" slot but runs none of the stored commands.
void min_stick_search() {
    ClkSettings& s = clk_settings;
    int n = knot.bead_count;
    if (n < 6 || n >= s.best_length) return;
    s.best_length = n;
    if (n - 2 < s.target) s.target = n - 2;
    save_knot_to_memory("min");
    print_format("Found min stick candidate with %d sticks (alt), saving to |min (minimum possible is %d, target is %d).\n",
                 s.best_length, s.minimum_length_seen, s.target);
}

void set_found_commands(const char* cmd1, const char* cmd2) {
    // Both commands are cleared before the arguments are looked at, so leaving one out removes it,
    // and leaving out both returns min_step_search to its plain behaviour.
    search.found_target_command.clear();
    search.improvement_command.clear();
    if (cmd1 && *cmd1) {
        search.found_target_command = cmd1;
        print_format("found target command set to `%s'\n", cmd1);
    }
    if (cmd2 && *cmd2) {
        search.improvement_command = cmd2;
        print_format("found improvement command set to `%s'\n", cmd2);
    }
}

// Sets the length at which min_step_search runs the found-target command. It is separate from
// target, which that function lowers and prints but does not use for the decision.
int sub_ntarget(const Args& a) {
    clk_settings.new_target = a.n(2);
    print_format("targetNew set to %d\n", clk_settings.new_target);
    return 1;
}

// The stop option is set and reported only: the found-target command is the working way to stop.
int sub_target(const Args& a) {
    ClkSettings& s = clk_settings;
    const char* w = a.word(2);
    if (match_abbrev(w, "min")) {
        s.target = s.minimum_length_seen;
    } else if (match_abbrev(w, "savem2")) {
        // Two below the best is the next length a lattice ring can reach: a best of 30 gives 28.
        s.target = s.best_length - 2;
    } else if (match_abbrev(w, "stop")) {
        set_int_on_off_option(&s.stop_at_target, a.word(3), a.n(3), a.argc - 1, "stop when target is reached");
        return 1;
    } else if (match_abbrev(w, "run")) {
        set_found_commands(a.word(3), a.word(4));
        return 1;
    } else {
        // A word that matches none of the options is read as the number itself.
        s.target = a.n(2);
    }
    if (params.verbose) print_format("target set to %d\n", s.target);
    return 1;
}

int sub_search(const Args& a) {
    int v = a.n(2);
    // Switching on forgets the old record, so the next knot of at least four beads counts as a new
    // best. Switching off keeps best_length.
    if (v != 0) clk_settings.best_length = 2000000000;
    search.on = v != 0;
    if (params.verbose) print_format("Searching for minimal step candidate is turned %s", search.on ? "on.\n" : "off.\n");
    // The command is taken only while switching on with exactly one extra word. A plain switch-on
    // keeps the command given earlier.
    if (a.argc == 3 && search.on) {
        search.new_minimum_command = a.word(3);
        print_format("will execute command `%s' when new minimum found\n", search.new_minimum_command.c_str());
    }
    return 1;
}

int sub_stick(const Args& a) {
    if (!clk_engine) return 1;
    // A result of zero means there is nothing to report; any other value is printed as the number
    // of sticks.
    int c = clk_news_if_few_corners(a.n(2), clk_engine);
    if (c != 0)
        print_format("at %s, found stick candidate with %d sticks (%d steps)\n", format_duration(elapsed_seconds()).c_str(),
                     c, clk_engine->edge_count);
    return 1;
}

// ---- Markers ----

Vec3 knot_point(const IVec3& lattice_point) {
    const IVec3& o = clk_engine->offset;
    return Vec3{double(lattice_point.x - o.x), double(lattice_point.y - o.y), double(lattice_point.z - o.z)};
}
Vec3 midpoint(const Vec3& a, const Vec3& b) { return Vec3{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }

void add_marker(const char* name, const Vec3& at) {
    if (graphics_enabled && clk_marker_hooks.add_marker_at) clk_marker_hooks.add_marker_at(name, at);
}
void play_note(int note) { signal_note(note, 127); }
bool midi_on() { return signal_notes_on(); }

// Holds the marker group open for a scope. The destructor pops it on every return path, so a
// command that leaves early does not leave later markers in this group. Each hook is tested
// because it may not be installed.
struct MarkerGroup {
    MarkerGroup() {
        if (clk_marker_hooks.marker_group_push) clk_marker_hooks.marker_group_push(kClkMarkerGroup, 1);
    }
    ~MarkerGroup() {
        if (clk_marker_hooks.marker_group_pop) clk_marker_hooks.marker_group_pop();
    }
};

void clasp_marker(const IVec3& a, const IVec3& b) { add_marker("|0", midpoint(knot_point(a), knot_point(b))); }
void parsite_marker(const ClkEdge* e, const ClkEdge* f) {
    // The edge ID goes straight to standard output and is flushed at once, with or without
    // graphics; the marker itself needs graphics.
    std::printf("%d\n", e->id);
    std::fflush(stdout);
    add_marker("|0", midpoint(knot_point(e->start), knot_point(f->start)));
}

void after_pass() {
    // The edge map serves this method, and a passage or recombination has just changed the edges
    // it describes, so it is built anew before moves go on.
    if (clk_settings.method == CLK_METHOD_XBFACF) clk_build_edge_map(clk_engine);
}

int site_marker_command(const Args& a, bool tclasp) {
    if (!clk_engine) return 1;
    MarkerGroup group;
    // A reference, so that "whenfound" below writes into the stored command and not into a copy.
    std::string& found = tclasp ? search.tclasp_command : search.parsite_command;
    const char* w = a.word(2);
    if (a.argc >= 2 && match_abbrev(w, "mark")) {
        // Old markers go before the count, because the count draws the new ones through its
        // callback.
        if (clk_marker_hooks.delete_marker_group) clk_marker_hooks.delete_marker_group(kClkMarkerGroup);
        int n = tclasp ? clk_count_tclasps(clk_engine, clasp_marker) : clk_count_parsites(clk_engine, parsite_marker);
        // The number after "mark" is the least count that runs the stored command: with 3, two
        // sites only draw markers and three also run it. Without a number one site is enough.
        int k = a.argc >= 3 ? a.n(3) : 1;
        if (n >= k) run_copy(found);
    } else if (a.argc >= 2 && match_abbrev(w, "whenfound")) {
        found = a.word(3);
    } else if (a.argc >= 2 && match_abbrev(w, "strpass")) {
        int made = tclasp ? clk_tclasp_pass(clk_engine) : clk_parsite_pass(clk_engine);
        if (made) {
            after_pass();
            play_note(102);
        }
    } else {
        // A null callback counts without drawing. The note rises with the count: three sites give
        // 2 * 3 + 60 = 66.
        int n = tclasp ? clk_count_tclasps(clk_engine, nullptr) : clk_count_parsites(clk_engine, nullptr);
        if (n >= 1) {
            if (midi_on()) play_note(2 * n + 60);
            if (params.verbose) print_format("kount is %d\n", n);
        }
    }
    return 1;
}
int sub_tclasp(const Args& a) { return site_marker_command(a, true); }
int sub_parsites(const Args& a) { return site_marker_command(a, false); }

// ---- Recombination ----

void site_marker(ClkEdge* e1, ClkEdge* e2, const IVec3&) {
    if (!graphics_enabled) return;
    Vec3 m1 = midpoint(knot_point(e1->start), knot_point(e1->next->start));
    Vec3 m2 = midpoint(knot_point(e2->start), knot_point(e2->next->start));
    // The marker sits midway between the middles of the two edges. For edges (0,0,0)-(1,0,0) and
    // (1,1,0)-(0,1,0) the middles are (0.5,0,0) and (0.5,1,0), so it lands at (0.5,0.5,0).
    Vec3 p = midpoint(m1, m2);
    add_marker("|1", p);
    // The text style is saved around the txt commands, which change offset, group, font and
    // centring for whatever text comes next.
    if (clk_marker_hooks.push_or_pop_text_style) clk_marker_hooks.push_or_pop_text_style(true);
    int d = clk_arc_distance(e1, e2);
    char label[16];
    // The recombination code uses 1000000000 as the distance between edges of different
    // components, so it is shown as "inf".
    if (d == 1000000000) std::snprintf(label, sizeof label, "inf");
    else std::snprintf(label, sizeof label, "%d", d);
    char line[256];
    std::snprintf(line, sizeof line, "txt voffset 0 0 1;txt group %d;txt font 4;txt cent;txt %f %f %f %s", kClkMarkerGroup,
                  p.x, p.y, p.z, label);
    execute_command_line(line);
    if (clk_marker_hooks.push_or_pop_text_style) clk_marker_hooks.push_or_pop_text_style(false);
}

void list_site(ClkEdge* e1, ClkEdge* e2, const IVec3&) {
    Vec3 a = knot_point(e1->start), b = knot_point(e2->start);
    print_format("edge (%d, %d, %d) --> (%d, %d, %d) in ", int(a.x), int(a.y), int(a.z), int(b.x), int(b.y), int(b.z));
    // The kind is read from the two directions and not from recombo_direct: opposite directions
    // are direct, equal ones inverted.
    const char* kind = clk_directions.is_opposite[e1->direction][e2->direction] ? "direct"
                       : e1->direction == e2->direction                          ? "inverted"
                                                                                 : "erroneous";
    print_format("%s repeat\n", kind);
}

struct OrientState {
    // Set before an enumeration and cleared by the first site, so if it is still set afterwards no
    // site was found.
    bool first_pending = false;
    Vec3 s1, s2, u, e, w;
};
OrientState orient_state;

void orient_callback(ClkEdge* e1, ClkEdge* e2, const IVec3&) {
    OrientState& o = orient_state;
    // The enumeration cannot be stopped early, so every site after the first is passed over here.
    if (!o.first_pending) return;
    o.first_pending = false;
    o.s1 = knot_point(e1->start);
    o.s2 = knot_point(e2->start);
    const IVec3& a = e1->start;
    const IVec3& b = e2->next->start;
    const IVec3& c = e1->next->start;
    // Differences of lattice points need no offset, since it cancels. With e1 from (0,0,0) to
    // (1,0,0) and e2 ending at (0,1,0), u is (0,1,0), e is (1,0,0) and w is (0,0,-1).
    o.u = Vec3{double(b.x - a.x), double(b.y - a.y), double(b.z - a.z)};
    o.e = Vec3{double(c.x - a.x), double(c.y - a.y), double(c.z - a.z)};
    o.w = Vec3{o.u.y * o.e.z - o.u.z * o.e.y, o.u.z * o.e.x - o.u.x * o.e.z, o.u.x * o.e.y - o.u.y * o.e.x};
}

// The first site at the origin in the frame u (towards e2's end), e (along e1), w = u x e, the
// vectors used unnormalised.
void recombo_orient() {
    orient_state.first_pending = true;
    recombo_enumerate_sites(clk_engine, orient_callback);
    if (orient_state.first_pending) {
        orient_state.first_pending = false;
        print_text("can't find a suitable site\n");
        return;
    }
    const OrientState& o = orient_state;
    // The shown knot is refreshed from the engine first, because s1 and the frame were measured on
    // the engine's edges and would not fit an older knot.
    clk_engine_to_knot(clk_engine);
    translate_all_beads(-o.s1.x, -o.s1.y, -o.s1.z);
    for (int b = 0; b < knot.bead_count; b++) {
        // The bead is copied because the call writes its result over the bead it is converting.
        Vec3 p = knot.bead_positions[b];
        to_basis_coordinates(&knot.bead_positions[b], &p, &o.u, &o.e, &o.w);
    }
    // The beads were written directly, so the change is announced once after the last of them.
    knot_changed();
}

// ---- Recording ----

struct RecordState {
    FILE* file = nullptr;
    std::string name;
    // Both ends belong to the range, so the default 0 to 108 needs 109 histogram bins.
    int lo = 0, hi = 108;
    int below = 0, within = 0, above = 0;
    std::vector<int> histogram;
    int row = 1;
};
RecordState rec;

// Adds one site to the totals, whether or not a file is open. The enumeration has already applied
// the "distance" window, so sites outside that window are not counted here, not even as below or
// above.
void record_values(ClkEdge* e1, ClkEdge* e2, const IVec3&) {
    if (!e1 || !e2) {
        const char* which = e1 ? "ep2" : "ep1";
        report_formatted_string("!recombo_record_values(): %s NULL POINTER!", which);
        std::fprintf(stderr, " *** recombo_record_values(): %s NULL POINTER!", which);
        return;
    }
    int d = clk_arc_distance(e1, e2);
    if (d < rec.lo) {
        rec.below++;
    } else if (d <= rec.hi) {
        rec.within++;
        // Bins start at lo: with lo 10, distance 13 goes to bin 3. The size test is needed because
        // the histogram is sized when a file is opened, so it is empty before that and may be too
        // short after a later change of range.
        if (d - rec.lo < static_cast<int>(rec.histogram.size())) rec.histogram[d - rec.lo]++;
    } else {
        // A distance of 1000000000 ends up here, as hi cannot exceed 16008.
        rec.above++;
    }
}

void close_record_file() {
    print_format("closing recombo record file `%s'\n", rec.name.c_str());
    if (std::fclose(rec.file) != 0) report_message("!Error closing file");
    // The stream is gone after fclose even when that reports an error, so the pointer is dropped
    // in both cases.
    rec.file = nullptr;
    rec.name.clear();
}

void recombo_record_file(const char* name) {
    if (!name) {
        if (!rec.file) report_message("!nothing open that can be closed");
        else close_record_file();
        return;
    }
    // The current file is closed before the new one is tried, so a failed open leaves no recording
    // active.
    if (rec.file) close_record_file();
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "w", &f) || !f) return;
    rec.file = f;
    rec.name = name;
    print_format("writing recombo data to file `%s'\n", name);
    std::fprintf(f, "ID, d < %d,  <= d <= , %d < d, total", rec.lo, rec.hi);
    // One column per distance, in the same order and number as the bins assigned below; rows line
    // up with this header only while lo and hi stay fixed.
    for (int d = rec.lo; d <= rec.hi; d++) std::fprintf(f, ", d = %d", d);
    std::fprintf(f, "\n");
    std::fflush(f);
    rec.histogram.assign(static_cast<size_t>(rec.hi - rec.lo + 1), 0);
    rec.below = rec.within = rec.above = 0;
}

void recombo_site_counts(const char* id, int count) {
    // Without a file the function returns before the reset, so the counts gathered so far are
    // kept.
    if (!rec.file) return;
    // The count is the number of words in the command. Three means no ID was given, and the row is
    // named "thing 1", "thing 2" and so on; the numbering carries on from one file to the next.
    if (count == 3) std::fprintf(rec.file, "thing %d", rec.row++);
    else std::fprintf(rec.file, "%s", id);
    std::fprintf(rec.file, ", %d, %d, %d, %d", rec.below, rec.within, rec.above, rec.below + rec.within + rec.above);
    if (rec.lo <= rec.hi)
        for (int v : rec.histogram) std::fprintf(rec.file, ", %d", v);
    std::fprintf(rec.file, "\n");
    if (std::fflush(rec.file) != 0) report_message("!error writing the recombo record file");
    print_format("%d sites < distance %d, %d sites within range, %d sites > distance %d\n", rec.below, rec.lo, rec.within,
                 rec.above, rec.hi);
    // Each row therefore covers the sites counted since the previous row or since the file was
    // opened.
    rec.below = rec.within = rec.above = 0;
    std::fill(rec.histogram.begin(), rec.histogram.end(), 0);
}

void recombo_stats(const Args& a) {
    const char* w = a.word(3);
    if (a.argc == 3 && match_abbrev(w, "close")) {
        recombo_record_file(nullptr);
    } else if (a.argc == 4 && match_abbrev(w, "open")) {
        recombo_record_file(a.word(4));
    } else if (a.argc >= 3 && match_abbrev(w, "write")) {
        recombo_site_counts(a.word(4), a.argc);
    } else if (a.argc >= 3 && match_abbrev(w, "range")) {
        if (a.argc == 5) {
            // The header and the histogram of an open file were laid out for the present range, so
            // it may not change until the file is closed.
            if (rec.file) {
                report_message("!operation not permitted whilst data recording!");
            } else {
                // The two bounds may come in either order: 20 5 gives 5 to 20.
                int lo = a.n(4) < a.n(5) ? a.n(4) : a.n(5);
                int hi = a.n(4) < a.n(5) ? a.n(5) : a.n(4);
                if (lo < 0 || hi > 16008) {
                    report_format("!one or both of the values `%d' or `%d' are absurd", a.n(4), a.n(5));
                    return;
                }
                rec.lo = lo;
                rec.hi = hi;
            }
        }
        print_format("recording recombo sites at distances from %d to %d\n", rec.lo, rec.hi);
    } else if (a.argc == 2) {
        // The bare form gathers one round of sites and prints nothing; repeated calls add up until
        // "write".
        if (clk_engine) recombo_enumerate_sites(clk_engine, record_values);
    } else {
        report_message("!invalid usage");
    }
}

int sub_recombo(const Args& a) {
    const char* w = a.word(2);
    if (a.argc == 1) {
        if (!clk_engine) return 1;
        // The result is the number of sites found, not a sign that the rings changed:
        // perform_recombination can still decline the chosen pair.
        int n = recombo_select_pair(clk_engine);
        after_pass();
        if (params.verbose) print_format("number of sites is: %d\n", n);
        clk_engine_to_knot(clk_engine);
        return 1;
    }
    if (match_abbrev(w, "showsites")) {
        if (!clk_engine) return 1;
        MarkerGroup group;
        if (graphics_enabled) {
            if (clk_marker_hooks.delete_marker_group) clk_marker_hooks.delete_marker_group(kClkMarkerGroup);
            if (clk_marker_hooks.delete_text_group) clk_marker_hooks.delete_text_group(kClkMarkerGroup);
        }
        int n = recombo_enumerate_sites(clk_engine, site_marker);
        if (n >= 1) {
            if (midi_on()) play_note(2 * n + 60);
            if (params.verbose) print_format("kount is %d\n", n);
            // Any further word asks for "idle" once a site has been found.
            if (a.argc >= 3) execute_command_line("idle");
        }
    } else if (match_abbrev(w, "orient")) {
        if (clk_engine) recombo_orient();
    } else if (match_abbrev(w, "stats")) {
        recombo_stats(a);
    } else if (match_abbrev(w, "limit")) {
        // Limiting acts twice: the enumeration skips direct pairs within one ring once there are
        // two components, and perform_recombination refuses such a split as well.
        set_int_on_off_option(&recombo_limiting, a.word(3), a.n(3), a.argc - 1, "recombo limiting");
    } else if (match_abbrev(w, "direct")) {
        set_int_on_off_option(&recombo_direct, a.word(3), a.n(3), a.argc - 1, "recombo direct");
    } else if (match_abbrev(w, "distance")) {
        if (a.argc >= 3) {
            recombo_min_distance = a.n(3);
            // A maximum of 0 means no upper limit, so "distance 5" allows 5 and more and drops an
            // earlier maximum, while "distance 5 20" sets both ends.
            recombo_max_distance = 0;
        }
        if (a.argc >= 4) recombo_max_distance = a.n(4);
        print_format("%d <= arc length distance", recombo_min_distance);
        if (recombo_max_distance != 0) print_format(" <= %d", recombo_max_distance);
        print_text("\n");
    } else if (match_abbrev(w, "list")) {
        if (clk_engine) recombo_enumerate_sites(clk_engine, list_site);
    } else {
        report_message("!unknown option");
    }
    return 1;
}

// ---- The length window ----

struct LengthWindow {
    int* values = nullptr;
    int size = 0;
    int next = 0;
};
LengthWindow window;

void record_length(int edges) {
    if (window.size < 1) return;
    window.values[window.next] = edges;
    // With size 3 the slots are used in the order 0, 1, 2, 0, so the oldest length is the one
    // replaced.
    window.next = (window.next + 1) % window.size;
}

// Needs a size of at least 1, which the caller checks. Slots not yet filled count as 0: lengths 20
// and 22 in a window of 4 give 10.5, so the mean describes the run once the window is full.
double window_mean() {
    double sum = 0;
    for (int i = 0; i < window.size; i++) sum += window.values[i];
    return sum / window.size;
}

int sub_length(const Args& a) {
    const char* w = a.word(2);
    if (match_abbrev(w, "window")) {
        delete[] window.values;
        // The window is emptied right after the array is freed, so a rejected size or a failed
        // allocation leaves no window instead of a stale pointer.
        window = LengthWindow{};
        int n = a.n(3);
        if (n >= 1 && n <= 50000000) {
            // The trailing parentheses set every slot to zero, which window_mean and "show" rely
            // on before the window is full.
            window.values = new (std::nothrow) int[static_cast<size_t>(n)]();
            if (!window.values) {
                report_message("!failed to get memory!");
                return 1;
            }
            // The size is set after the allocation has succeeded, because record_length takes a
            // size of 1 or more as leave to write.
            window.size = n;
            print_format("Length window of size %d allocated\n", n);
        } else {
            report_format("!Inappropriate length of %d for window size", n);
        }
    } else if (match_abbrev(w, "average") || match_abbrev(w, "saverage")) {
        if (window.size < 1) {
            report_message("!length window not allocated");
            return 1;
        }
        double mean = window_mean();
        // The form with the leading s skips the printing; both forms store the mean in field M
        // while data is being recorded.
        if (w[0] != 's') print_format("%f\n", mean);
        if (data_recording_on) data_set_double_field('M', mean);
    } else if (match_abbrev(w, "show")) {
        // Shows at most the first 30 slots in storage order, which is no longer the order of
        // recording once the buffer has wrapped.
        int n = window.size < 30 ? window.size : 30;
        for (int i = 0; i < n; i++) print_format("%d ", window.values[i]);
        print_text("\n");
    }
    return 1;
}

}  // namespace

void register_clk_search_commands() {
    // The functions are local to this file, so these pointers are how code elsewhere reaches the
    // search and the length window.
    clk_hooks.minimum_search_on = minimum_search_on;
    clk_hooks.min_step_search = min_step_search;
    clk_hooks.min_stick_search = min_stick_search;
    clk_hooks.record_length = record_length;
    clk_hooks.reset_search = reset_search;
    CLK_SUBCOMMAND("ntarget", sub_ntarget);
    CLK_SUBCOMMAND("target", sub_target);
    CLK_SUBCOMMAND("search", sub_search);
    CLK_SUBCOMMAND("stick", sub_stick);
    CLK_SUBCOMMAND("tclasp", sub_tclasp);
    CLK_SUBCOMMAND("parsites", sub_parsites);
    CLK_SUBCOMMAND("recombo", sub_recombo);
    CLK_SUBCOMMAND("length", sub_length);
}
