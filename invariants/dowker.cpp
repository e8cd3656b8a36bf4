// DT and extended Gauss codes from the crossing list, the bridge count, the crossing labels in
// the view and the code files. Owns the code settings (kind, convention, alphabetic form,
// placeholders, the crossing limit) and the open code files.
//
// Labelling: walking the components and each segment's crossings in order, passage p = 1, 2, ...
// gives the over strand the label p and the under strand -p; each crossing also gets its number
// in order of first visit. For one closed component every crossing joins an odd and an even
// passage (Gauss's parity), which the code checks.
// DT entry of a passage: convention x (the under label when the walked strand is over, else the
// over label); the normal form writes the entries of the odd passages, so the trefoil gives
// 4 6 2. Alphabetic form: |v| <= 51 is the letter 96 + |v|/2 (2 is "a"), upper case when v < 0.
// Extended Gauss entry: "a" over or "b" under, the crossing number, "+" or "-" for its sign.
// Bridges: each over passage directly followed by an under passage along the whole walk, the
// walk taken as a cycle.
#include "invariants/dowker.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "invariants/entangling_label.h"
#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "core/vec.h"
#include "core/view_requests.h"
#include "invariants/crossings.h"
#include "invariants/invariant_services.h"
#include "core/data_record.h"
#include "model/knot_arrays.h"

// A command word either changes a lasting setting, opens or closes the code files, or falls
// through to compute_code, which finds the crossings, has the passages labelled, walks the
// components in order and hands the text of the passages to CodeSinks. Settings, counters and open
// files persist from one command to the next, while the caller pointers and the two suppressing
// flags are raised by a wrapper for one dowker_command call and lowered after it. The crossing
// list is shared state, so once compute_code has called find_crossings it frees the list on every
// way out.
static void close_code_files(bool complain);

// Left behind by the walk in compute_code and picked up by dowker_bridge_count, because the
// command path itself returns nothing.
static int dowker_bridge_total = 0;

namespace {

enum CodeKind { kDowkerKind = 0, kGaussKind = 1 };
// Marks "no limit set": close_code_files compares with it to decide whether the limit statistics
// are printed.
constexpr int kNoCrossingLimit = 1555111987;

CodeKind code_kind = kDowkerKind;
bool lk_tw_wr = false;
// Either 1 or -1, and multiplies every DT entry: with -1 the entries 4 6 2 become -4 -6 -2.
int convention = 1;
bool alphabetic = false;
bool placeholders = false;
int crossing_limit = kNoCrossingLimit;
// codes_computed goes up as soon as the crossings are found, so it includes knots then refused for
// their limit or parity and serves as the denominator of the percentages at closing.
int codes_computed = 0, codes_written = 0, codes_bad_parity = 0;

FILE* code_file = nullptr;    // DT codes or extended Gauss codes
FILE* length_file = nullptr;  // DT kind: the crossing counts
FILE* orient_file = nullptr;  // DT kind: the crossing signs
std::string code_name, length_name, orient_name;

// Call-scoped: a caller's buffer and summary, the code kept off the console, the data record
// left alone.
std::string* caller_buffer = nullptr;
std::string* caller_summary = nullptr;
bool keep_off_console = false;
bool hold_data = false;

bool any_code_file_open() { return code_file || length_file || orient_file; }

// A real argument is tested as it is, not truncated first, so 0.5 counts as on.
bool parsed_switch(const char* word) {
    int i = 0;
    double d = 0;
    unsigned char type = parse_argument_value(word, &i, &d);
    if (type == ARG_REAL) return d != 0.0;
    return i != 0;
}

int parsed_int(const char* word) {
    int i = 0;
    double d = 0;
    unsigned char type = parse_argument_value(word, &i, &d);
    // A real counts by its whole part; one beyond the int range clamps to it.
    if (type == ARG_REAL) return round_to_int(std::trunc(d));
    return i;
}

void print_open_message(const char* verb) {
    // The kind alone does not settle it: gauss_command sets the kind back to DT, so files opened
    // by it may be closed by the dowker command. A code file without a length file can only be the
    // Gauss one.
    if (code_kind == kGaussKind || (code_file && !length_file))
        print_format("%s extended gauss codes to the file `%s'\n", verb, code_name.c_str());
    else
        print_format("%s dowker / length / orientation to files `%s' / `%s' / `%s'\n", verb, code_name.c_str(),
                     length_name.c_str(), orient_name.c_str());
}

// Where one piece of the code goes: the console text, the caller's buffer, the data record and
// the files.
struct CodeSinks {
    // Collected here and printed in one go once the walk is over, so a knot refused for its limit
    // or parity prints no partial code.
    std::string console;
    FILE* out = nullptr;
    // Each destination is tested separately for every piece. Line ends and the -info columns do
    // not pass through here, so the caller's buffer holds codes and separators only.
    void piece(const char* text) {
        if (!keep_off_console) console += text;
        if (caller_buffer) *caller_buffer += text;
        if (data_recording_on && !hold_data) data_set_string_field('d', text);
        if (code_file) std::fputs(text, code_file);
        if (out) std::fputs(text, out);
    }
};

// Where a crossing is in the view window, and the direction of its over strand there. A crossing
// of any projection is placed at its point in space (halfway between the two strands' points, one
// above the other in that projection), not at its projection-plane coordinates taken as pixels;
// the labels keep to that point as the camera moves.
struct WindowPlace {
    double x, y, angle;
    bool in_space;  // point holds the crossing's point in space (there is a window)
    double point[3];
    // The pointer leads into this struct and is valid only as long as the WindowPlace it came
    // from.
    const double* world() const { return in_space ? point : nullptr; }
};

WindowPlace window_place(const CrossingRecord* r) {
    // Without graphics there is no window: the projection plane stands for it.
    if (!graphics_enabled) return WindowPlace{r->x, r->y, r->marker_angle, false, {0, 0, 0}};
    const Vec3* p = knot.bead_positions;
    // Linear interpolation along a segment: t = 0 is its own bead, t = 1 the next one, so x
    // running from 2 to 6 with t = 0.25 gives 3. The far end comes from next_bead, not segment +
    // 1, so that a segment closing a ring ends at the right bead.
    auto along = [p](int segment, double t) {
        const Vec3& a = p[segment];
        const Vec3& b = p[knot.next_bead[segment]];
        return Vec3{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
    };
    const Vec3 over = along(r->over_segment, r->over_parameter), under = along(r->under_segment, r->under_parameter);
    double middle[3] = {(over.x + under.x) / 2, (over.y + under.y) / 2, (over.z + under.z) / 2}, at[3];
    project_to_window(middle, at);
    const Vec3& o0 = p[r->over_segment];
    const Vec3& o1 = p[knot.next_bead[r->over_segment]];
    // Both ends of the over segment are projected because its direction on screen depends on the
    // camera; the marker angle stored in the record belongs to the projection plane.
    double from[3] = {o0.x, o0.y, o0.z}, to[3] = {o1.x, o1.y, o1.z}, w0[3], w1[3];
    project_to_window(from, w0);
    project_to_window(to, w1);
    // As the marker angle: the over strand's direction plus 45 degrees.
    const double angle = std::atan2(w1[1] - w0[1], w1[0] - w0[0]) + M_PI / 4;
    return WindowPlace{at[0], at[1], angle, true, {middle[0], middle[1], middle[2]}};
}

void label_crossings_in_view(CrossingSet& set) {
    mark_camera_matrices_stale();  // the camera may have moved since the matrices were read
    begin_crossing_labels(lk_tw_wr);
    // Length of the first component, used below as the cycle length for positions on either
    // strand; 0 when there is no component.
    const int n0 = knot.component_count > 0 ? knot.component_table[0].last_bead - knot.component_table[0].first_bead + 1 : 0;
    int total = 0, twist_sum = 0, writhe_sum = 0;
    for (const CrossingRecord* r = set.head; r; r = r->next) {
        const WindowPlace w = window_place(r);
        if (code_kind == kDowkerKind && !lk_tw_wr) {
            make_crossing_label(r->sign, r->under_label, w.x, w.y, w.angle, w.world());
            // Half a turn further on, so the two labels of a crossing land on opposite sides of
            // it.
            make_crossing_label(r->sign, r->over_label, w.x, w.y, w.angle + M_PI, w.world());
        } else if (lk_tw_wr) {
            int co = component_holding_bead(r->over_segment), cu = component_holding_bead(r->under_segment);
            // Linking counts crossings between different components only; a component crossing
            // itself gets no label and enters no sum.
            if (co == cu) continue;
            // Bead numbers become positions within their own component, so the two strands can be
            // compared: with components 0-99 and 100-199, segments 3 and 105 give 3 and 5.
            int c = r->over_segment - knot.component_table[co].first_bead;
            int i = r->under_segment - knot.component_table[cu].first_bead;
            // Crossings between nearby positions count as twist (label 1), the others as writhe
            // (label 0).
            int twist = cyclic_index_near(c, i, n0, 7) ? 1 : 0;
            make_crossing_label(r->sign, twist, w.x, w.y, w.angle, w.world());
            make_crossing_label(r->sign, twist, w.x, w.y, w.angle + M_PI, w.world());
            if (twist) twist_sum += r->sign;
            else writhe_sum += r->sign;
            // These are plain sums of signs, not halved here, and total is always twist_sum +
            // writhe_sum: two near crossings of sign + and one far one of sign - give 2, -1 and 1.
            total += r->sign;
        } else {
            make_crossing_label(r->sign, r->crossing_number, w.x, w.y, w.angle, w.world());
            make_crossing_label(r->sign, r->crossing_number, w.x, w.y, w.angle + M_PI, w.world());
        }
    }
    if (lk_tw_wr) make_linking_number_label(total, twist_sum, writhe_sum);
    end_crossing_labels();
}

// The text of one passage.
void passage_text(char* text, size_t size, const CrossingRecord* r, bool over) {
    if (code_kind == kGaussKind) {
        // The over passage of crossing 3 with negative sign becomes "a3-". No blank is needed,
        // since the sign ends the entry.
        std::snprintf(text, size, "%c%d%c", over ? 'a' : 'b', r->crossing_number, r->sign > 0 ? '+' : '-');
        return;
    }
    // Under labels are negative, so before the convention is applied an entry is negative exactly
    // when the walked strand is over.
    int v = convention * (over ? r->under_label : r->over_label);
    if (!alphabetic) {
        std::snprintf(text, size, "%d ", v);
        return;
    }
    int a = v < 0 ? -v : v;
    if (a <= 51) {
        // For v = -6 this is 96 + 3, "c", which then becomes "C". Unlike numbers, letters are
        // written without a blank between them.
        char letter = static_cast<char>(96 + a / 2);
        if (v < 0) letter = static_cast<char>(letter - 'a' + 'A');
        std::snprintf(text, size, "%c", letter);
    } else {
        std::snprintf(text, size, "?");
    }
}

void compute_code(const char* word1, const char* word2, int count) {
    if (!check_knot_for_crossings()) return;
    const bool info = std::strcmp(word1, "-info") == 0 || std::strcmp(word1, "-pinfo") == 0;
    const char* out_name = nullptr;
    if (info) {
        if (count == 2) out_name = word2;
    } else if (count == 1 && std::strcmp(word1, "-diagram") != 0) {
        out_name = word1;
    }
    CodeSinks sinks;
    if (out_name) {
        if (!open_file_on_search_path(out_name, "w", &sinks.out)) return;
        if (code_kind == kDowkerKind) {
            std::fprintf(sinks.out, "%d %d\n", knot.bead_count, knot.component_count);
            if (std::strcmp(word1, "-pinfo") == 0) {
                const char* label = entangling_trial_label();
                std::fprintf(sinks.out, "%s\n", label ? label : "a");
            }
        }
    }
    const int n = find_crossings();
    if (n < 0) {  // stopped, after its message: nothing measured
        discard_output(sinks.out);
        return;
    }
    codes_computed++;
    CrossingSet& set = current_crossing_set();
    if (n > crossing_limit) {
        report_format("!number of crossings (%d) exceeds maximum allowed (%d)", n, crossing_limit);
        free_crossing_list();
        discard_output(sinks.out);
        return;
    }
    const int components = knot.component_count;
    std::vector<int> first(static_cast<size_t>(components)), last(static_cast<size_t>(components));
    for (int c = 0; c < components; c++) {
        first[static_cast<size_t>(c)] = knot.component_table[c].first_bead;
        last[static_cast<size_t>(c)] = knot.component_table[c].last_bead;
    }
    if (!(caller_buffer && n >= 989)) {
        if (info && code_kind == kDowkerKind && sinks.out)
            std::fprintf(sinks.out, "found %d crossings using `%s' projection\n", n, xing_projection_name());
        label_crossing_passages(set, first.data(), last.data(), components);
        if (components == 1) {
            for (const CrossingRecord* r = set.head; r; r = r->next) {
                if ((r->over_label + r->under_label) % 2 != 0) continue;
                free_crossing_list();
                codes_bad_parity++;
                discard_output(sinks.out);
                if (params.duc) {
                    execute_command_line("meta -info");
                    execute_command_line("save __badknot-parity.k");
                }
                report_message("!xing had bad parity labelling");
                return;
            }
        }
        if (crossing_labels_wanted()) label_crossings_in_view(set);
        if (data_recording_on && !hold_data) data_set_string_field('d', "!");
        dowker_bridge_total = 0;
        if (code_kind == kGaussKind && n == 0 && code_file && components >= 1 && placeholders) {
            std::fprintf(code_file, "a%d+b%d+", 1, 1);
            for (int k = 2; k <= components; k++) std::fprintf(code_file, "|a%d+b%d+", k, k);
        } else {
            char text[64];
            bool any = false, first_under = false, previous_over = false;
            for (int c = 0; c < components; c++) {
                if (c > 0) sinks.piece("|");
                int q = 0;
                for (int b = first[static_cast<size_t>(c)]; b <= last[static_cast<size_t>(c)]; b++)
                    for (const CrossingRecord* r = set.segment_list(b); r; r = next_on_segment(r, b)) {
                        const bool over = is_over_on(r, b);
                        if (any && previous_over && !over) dowker_bridge_total++;
                        if (!any) first_under = !over;
                        any = true;
                        previous_over = over;
                        if (code_kind == kGaussKind || info || q % 2 == 0) {
                            passage_text(text, sizeof text, r, over);
                            sinks.piece(text);
                            if (orient_file) std::fprintf(orient_file, "%d ", r->sign);
                            if (info) {
                                std::string line = format_to_string(
                                    " %d  %d %d  %f %f  %f %f %f  %f\n", r->sign, r->under_segment, r->over_segment,
                                    r->under_parameter, r->over_parameter, r->x, r->y, r->mean_height, r->marker_angle);
                                if (sinks.out) std::fputs(line.c_str(), sinks.out);
                                if (!keep_off_console) sinks.console += line;
                            }
                        }
                        q++;
                    }
            }
            if (!keep_off_console) sinks.console += "\n";
            if (any && previous_over && first_under) dowker_bridge_total++;
            if (params.verbose >= 2 && !keep_off_console)
                sinks.console += format_to_string("Crossing number is %d   Bridge number is %d   (%s-projection)\n", n,
                                                  dowker_bridge_total, xing_projection_name());
            codes_written++;
            if (caller_summary)
                *caller_summary = format_to_string("%d crossing%c   writhe %d", n, n == 1 ? ' ' : 's', set.writhe);
        }
    }
    print_std_string(sinks.console);
    if (code_file) std::fputs("\n", code_file);
    if (orient_file) std::fputs("\n", orient_file);
    if (length_file) std::fprintf(length_file, "%d ", n);
    if (sinks.out) {
        if (!info) std::fputs("\n", sinks.out);
        if (std::fclose(sinks.out) == 0)
            print_format("%s code written to file `%s'\n", code_kind == kDowkerKind ? "Dowker" : "extended Gauss",
                         out_name);
    }
    free_crossing_list();
}

}  // namespace

// count includes the option word: below 2 the default name is used, with 2 or 3 one base name
// makes three files (run gives dowker_run.txt, crossings_run.txt and orient_run.txt), and with 4
// the three names are taken as given.
static void open_code_files(const char* option, const char* name, const char* second, const char* third, int count) {
    (void)option;
    // Files still open are closed first, quietly if there are none; the counters are cleared only
    // afterwards because closing reports them.
    close_code_files(false);
    codes_computed = codes_written = 0;
    if (code_kind == kGaussKind) {
        char file[kWordSize + 8];
        // The copy is cut to kWordSize so that the 8 bytes beyond it leave room for the suffix.
        std::snprintf(file, kWordSize, "%s", count < 2 ? "gauss" : name);
        // A name ending in .txt is kept, while trefoil becomes trefoil.egc.
        if (!has_suffix_nocase(".txt", file)) add_suffix_if_missing(".egc", file);
        if (!open_file_on_search_path(file, "w", &code_file)) {
            code_file = nullptr;
            return;
        }
        code_name = file;
        print_open_message("writing");
        return;
    }
    const char* base = count < 2 ? "knot" : name;
    char names[3][kWordSize + 16];
    if (count < 4) {
        std::snprintf(names[0], kWordSize + 8, "dowker_%s", base);
        std::snprintf(names[1], kWordSize + 8, "crossings_%s", base);
        std::snprintf(names[2], kWordSize + 8, "orient_%s", base);
    } else {
        std::snprintf(names[0], kWordSize, "%s", name);
        std::snprintf(names[1], kWordSize, "%s", second);
        std::snprintf(names[2], kWordSize, "%s", third);
    }
    for (auto& n : names) add_suffix_if_missing(".txt", n);
    // Stops at the first failure, so the later files are not created. The cleanup below then
    // clears the three pointers, so either the whole DT set is open or none of it.
    bool ok = open_file_on_search_path(names[0], "w", &code_file) && open_file_on_search_path(names[1], "w", &length_file) &&
              open_file_on_search_path(names[2], "w", &orient_file);
    if (!ok) {
        report_message("!Couldn't open one or more output files");
        for (FILE** f : {&code_file, &length_file, &orient_file}) {
            discard_output(*f);
            *f = nullptr;
        }
        return;
    }
    code_name = names[0];
    length_name = names[1];
    orient_name = names[2];
    print_open_message("writing");
}

// Closes whatever is open and reports on the run; complain is false when a new set is about to be
// opened, where having nothing open is normal.
static void close_code_files(bool complain) {
    if (!any_code_file_open()) {
        if (complain) report_message("!no data file(s) opened");
        return;
    }
    bool written = !code_file || std::fclose(code_file) == 0;
    if (length_file) {
        std::fputs("\n", length_file);
        // fclose stands before && written so that it runs even after an earlier failure; the other
        // way round the file would stay open.
        written = std::fclose(length_file) == 0 && written;
    }
    if (orient_file) written = std::fclose(orient_file) == 0 && written;
    if (written) print_open_message("wrote");
    // Cleared only after the message, which tells the kind of the set from which pointers are
    // non-null.
    code_file = length_file = orient_file = nullptr;
    // The test on codes_computed also keeps the percentage from dividing by zero; 45 of 50 codes
    // prints 90.0%.
    if (crossing_limit != kNoCrossingLimit && codes_computed > 0)
        print_format("DTC/ECG number of xings limit was %d, wrote %d of %d codes calculated (%.1f%%)\n", crossing_limit,
                     codes_written, codes_computed, 100.0 * codes_written / codes_computed);
    if (codes_bad_parity > 0)
        print_format("%d of %d codes had bad parity sums (%.3f%%)\n", codes_bad_parity, codes_computed,
                     codes_computed > 0 ? 100.0 * codes_bad_parity / codes_computed : 0.0);
    codes_bad_parity = 0;
}

// Dispatches on the first word. count includes that word, so the settings below change only when
// count is at least 2 and otherwise just print their present value.
void dowker_command(const char* w1, const char* w2, const char* w3, const char* w4, int count) {
    // The first two words are compared as strings in several branches, so null is replaced here
    // once; the other two matter only to -open.
    if (!w1) w1 = "";
    if (!w2) w2 = "";
    auto is = [&](const char* a, const char* b) { return std::strcmp(w1, a) == 0 || std::strcmp(w1, b) == 0; };
    if (is("-projection", "projection") || is("project", "proj")) {
        set_xing_projection(w2, count - 1);
    } else if (is("-open", "open")) {
        open_code_files(w1, w2, w3 ? w3 : "", w4 ? w4 : "", count);
    } else if (is("-close", "close")) {
        close_code_files(true);
    } else if (is("-convention", "convention")) {
        if (count >= 2) {
            if (w2[0] == '+') convention = 1;
            else if (w2[0] == '-') convention = -1;
            else {
                report_message("!unknown option, choose one of:  +  -");
                return;
            }
        }
        print_text("DT code convention is ");
        print_text(convention > 0 ? "positive\n" : "negative\n");
    } else if (is("-noblank", "noblank")) {
        if (count >= 2) placeholders = parsed_switch(w2);
        if (placeholders) print_text("not ");
        print_text("writing blank lines for zero-crossing knots\n");
    } else if (is("-maxxings", "maxxings")) {
        if (count >= 2) crossing_limit = parsed_int(w2);
        print_formatted_int("DT/gauss max number of xings is %d\n", crossing_limit);
    } else if (is("-compute", "compute")) {
        // The kind decides whether one file or three are written, so it may not change while a set
        // is open.
        if (any_code_file_open()) {
            report_message("!operation not allowed whilst writing to data file(s)");
        } else if (match_abbrev(w2, "gauss")) {
            code_kind = kGaussKind;
            print_text("computing extended gauss codes\n");
        } else if (match_abbrev(w2, "lktwwr")) {
            code_kind = kGaussKind;
            lk_tw_wr = true;
            print_text("computing Lk=Tw+Wr\n");
        } else {
            code_kind = kDowkerKind;
            print_text("computing DT codes\n");
        }
    } else if (is("-alpha", "alpha")) {
        if (count >= 2) alphabetic = parsed_switch(w2);
        print_text("showing ");
        print_text(alphabetic ? "alphabetic" : "numeric");
        print_text(" DT codes\n");
    } else {
        // Also the path of the internal callers, which pass empty words and a count of 0.
        compute_code(w1, w2, count);
    }
}

void gauss_command(const char* w1, const char* w2, const char* w3, const char* w4, int count) {
    code_kind = kGaussKind;
    dowker_command(w1, w2, w3, w4, count);
    code_kind = kDowkerKind;
}

void dt_code_into_buffer(std::string* buffer) {
    buffer->clear();
    caller_buffer = buffer;
    dowker_command("", "", "", "", 0);
    // The pointer must not outlive the call, or the next command would append to a buffer that may
    // be gone.
    caller_buffer = nullptr;
}

void dowker_code_to_string(std::string* buffer, std::string* summary) {
    buffer->clear();
    // The caller's silent setting is saved and put back, so a call made while already silent
    // leaves it silent.
    int saved_silent = params.silent;
    params.silent = 1;
    keep_off_console = true;
    caller_buffer = buffer;
    caller_summary = summary;
    dowker_command("", "", "", "", 0);
    caller_buffer = nullptr;
    caller_summary = nullptr;
    keep_off_console = false;
    params.silent = saved_silent;
    // Replaces whatever code was collected, since this mode is about the labels and not a code.
    if (lk_tw_wr) *buffer = " ";
}

// Runs the complete computation, so the code is still printed and still added to any open code
// files; only the data record is spared.
int dowker_bridge_count() {
    hold_data = true;
    dowker_command("", "", "", "", 0);
    hold_data = false;
    return dowker_bridge_total;
}

bool set_alphabetic_dt_codes(bool on) {
    bool was = alphabetic;
    alphabetic = on;
    return was;
}

// The sign convention, the placeholder setting, the crossing limit and any open files keep their
// state through a reset.
void reset_code_settings() {
    code_kind = kDowkerKind;
    lk_tw_wr = false;
    alphabetic = false;
}
