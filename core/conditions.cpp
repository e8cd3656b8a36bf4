// Owns the if and until commands and the until settings. A loop runs inside its handler, so the
// limits (time, trials, complaints) and the exit flag are what end a loop whose condition never holds.
#include "core/interrupt_check.h"
#include "core/conditions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cmath>
#include <cstring>

#include "core/clock.h"
#include "core/closed_world.h"
#include "core/condition_readers.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/switches.h"
#include "core/timer.h"
#include "core/timespec.h"
#include "core/vec.h"
#include "core/module_state.h"

namespace {

// An empty reader reads as off or 0: nothing can have switched on what is not there.
int flag_of(int (*reader)()) { return reader ? reader() : 0; }
bool truth_of(bool (*reader)()) { return reader && reader(); }
double measure_of(double (*reader)()) { return reader ? reader() : 0.0; }

// The word is clipped to 100 characters because it can come straight from an argument slot, which
// holds up to 258.
void report_missing(const char* what, const char* owner) {
    report_format("!`%.100s' needs the %s, which this build does not have", what, owner);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// if

// Runs the text as a command line (nothing for null).
static void run_conditional_command(const char* text) {
    if (!text) return;
    if (params.Debug) std::printf("executing `%s'\n", text);
    // This picks the overload that runs a private copy of the text, so a stored string such as the
    // loop's command or a branch of an `if' is the same before and after the run.
    execute_command_line(text);
}

// Whether the name opens for reading. A named pipe, socket or device is only asked whether it could
// be read: opening a pipe waits for a writer that may never come, and opening a device may act.
static bool opens_for_reading(const char* path) {
    struct stat st;
    // A name that cannot be looked up, a link pointing nowhere included, counts as not existing.
    if (stat(path, &st) != 0) return false;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return access(path, R_OK) == 0;
    // Non-blocking still: the name may have become a pipe since it was looked at.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Permission is decided by really opening the file or directory, so one that exists but cannot
    // be read also takes the else branch.
    if (fd < 0) return false;
    close(fd);
    return true;
}

static void run_if_file_exists(const char* path, const char* then_command, const char* else_command) {
    run_conditional_command(opens_for_reading(path) ? then_command : else_command);
}

// Returns 0 when the condition word is known, whichever branch ran, and 1 when it is not. The
// result therefore says nothing about the condition's truth: with an unsafe position, "if safe
// then A" runs "nop" and still returns 0. evaluate_if uses it to decide whether the line was well
// formed.
int test_condition(const char* word, const char* then_command, const char* else_command) {
    const ConditionReaders& r = condition_readers();
    bool truth = false;
    // The names below are tried from top to bottom and the first match wins, so a new name must
    // not be placed where an earlier one already takes its abbreviations.
    auto is = [&](const char* name, int shortest) { return match_abbrev_min(word, name, shortest); };
    if (is("knotmode", 4)) truth = params.HVA == 0;
    else if (is("linux", 4)) {
#ifdef __linux__
        // Only the truth depends on the platform. The word itself is known everywhere, so
        // elsewhere the line takes its else branch instead of ending in the unknown-condition
        // message.
        truth = true;
#endif
    } else if (is("macos", 4) || is("macosx", 4)) {
#ifdef __APPLE__
        truth = true;
#endif
    } else if (is("win32", 4) || is("dcv", 3)) truth = false;
    else if (is("unix", 4)) truth = true;
    else if (is("safe", 4)) truth = read_position_is_safe() == 1;
    else if (is("2sap", 4)) truth = truth_of(r.same_component_boxes);
    else if (is("compsep", 4)) truth = flag_of(r.components_separated) != 0;
    else if (is("unsafe", 4)) truth = read_position_is_safe() == 0;
    else if (is("tight", 5) || is("taut", 4)) truth = flag_of(r.knot_is_tight) != 0;
    else if (is("anaglyph", 4)) truth = flag_of(r.two_colour_view) != 0;
    else if (is("stereo", 4)) truth = read_two_eye_view() || flag_of(r.two_colour_view) != 0;
    else if (is("sstereo", 4)) truth = flag_of(r.split_window) == 1;
    else if (is("exhibit", 4)) truth = unattended_run != 0;
    else if (is("relaxing", 4)) truth = flag_of(r.knot_moving) != 0;
    else if (is("idling", 4)) truth = truth_of(r.idling);
    else if (is("composed", 4) || is("oal", 3)) truth = true;
    else if (is("accbuffon", 4)) truth = read_accum_buffer_usable();
    else {
        report_formatted_string("!unknown condition `%s', choose from: safe  unsafe  stereo  anaglyph  relaxing  "
                                "idling  linux  win32  macos  accbuffon  oal  2sap",
                                word);
        // Neither branch has run at this point. evaluate_if leaves the line unhandled on this
        // result and adds its own message.
        return 1;
    }
    run_conditional_command(truth ? then_command : else_command);
    return 0;
}

// The value of a keyword (QXbuild, T, Tmax, measures, counts, xmax ...) or of a parameter; 1 on
// success, 0 after a message for an unknown word.
static int keyword_value(const char* word, double* value) {
    const ConditionReaders& r = condition_readers();
    auto is = [&](const char* name) { return match_abbrev_min(word, name, 4); };
    // For measures a build may lack: an absent reader makes the keyword fail with a message, where
    // measure_of would quietly answer 0 and let the comparison go on.
    auto from = [&](double (*fn)(), const char* owner) {
        if (!fn) {
            report_missing(word, owner);
            return 0;
        }
        *value = fn();
        return 1;
    };
    // T and Tmax are compared in full, case included, so a lone T is never taken as short for Tmax
    // or thickness.
    if (match_abbrev(word, "QXbuild")) *value = build_number;
    else if (std::strcmp(word, "T") == 0) *value = elapsed_T_start();
    else if (std::strcmp(word, "Tmax") == 0) *value = tmax_deadline;
    else if (is("thickness")) *value = measure_of(r.thickness);
    else if (is("mindist")) *value = measure_of(r.minimum_segment_distance);
    else if (is("athickness")) return from(r.athickness, "thickness measures");
    else if (is("ltdiameter") || is("gtdiameter")) *value = measure_of(r.diameter);
    else if (is("ncomps")) *value = read_component_count();
    else if (is("nbeads")) *value = read_bead_count();
    else if (is("xings") || is("nxings")) {
        // The crossing count cannot go through from(): its reader returns an int, and a negative
        // answer has to become NaN before the comparison.
        if (!r.crossing_count) {
            report_missing(word, "crossing finder");
            return 0;
        }
        const int crossings = r.crossing_count();
        *value = crossings < 0 ? std::nan("") : crossings;  // stopped: NaN, as a stopped measure
    } else if (std::strlen(word) == 4 && (word[0] == 'x' || word[0] == 'y' || word[0] == 'z') && word[1] == 'm') {
        // The box starts as zeros because an absent reader leaves both corners as given; xmax and
        // its kin then read 0.
        Vec3 hi{0, 0, 0}, lo{0, 0, 0};
        if (r.bounding_box) r.bounding_box(&hi, &lo);
        // The first letter picks the axis and the last one the corner: "ymax" ends in x and gives
        // hi.y, "zmin" does not and gives lo.z. The third letter is not looked at.
        const Vec3& v = word[3] == 'x' ? hi : lo;
        *value = word[0] == 'x' ? v.x : word[0] == 'y' ? v.y : v.z;
    } else if (get_param_value(word, -1, value) > 0) {
    } else {
        // Parameter names are tried last, so a keyword above hides a parameter of the same name.
        // The parameter branch is empty because get_param_value is handed the result pointer
        // itself.
        report_formatted_string("!Unknown keyword `%s', choose from: QXbuild  T  Tmax  thickness  athickness  "
                                "mindist  ltdiameter  gtdiameter  <<parameter name>>",
                                word);
        return 0;
    }
    return 1;
}

// The `if` command's body: words 1 to 7, their count, the types and real readings of words 1 and 3.
static void evaluate_if(const char* const w[8], int n, unsigned char type1, unsigned char type3, double real1, double real3) {
    // if_command fills all eight entries, with "" beyond the words given, so a word can be
    // compared here without checking the count first.
    auto eq = [&](int k, const char* s) { return std::strcmp(w[k], s) == 0; };
    if (params.Debug) {
        for (int k = 1; k <= 7; k++) std::printf("|%s|", w[k]);
        std::printf(" %f %f %d\n", real1, real3, n);
    }
    // Three forms are told apart by the word count and the place of "then". A plain condition has
    // it as word 2 (3 words, or 5 with else), a file test as word 3 (4 or 6), a comparison as word
    // 4 (5 or 7). Five words fit both a condition with else and a comparison without, so the count
    // alone cannot decide.
    bool handled = false;
    // handled stays false, so the general message at the end follows this one.
    if (n == 2) report_message("obsolete form of if statement");
    else if ((n == 3 || n == 5) && eq(2, "then")) {
        if (n == 5 && eq(4, "else")) handled = test_condition(w[1], w[3], w[5]) == 0;
        else if (n == 3) handled = test_condition(w[1], w[3], "nop") == 0;
    } else if ((n == 4 || n == 6) && eq(1, "exists") && eq(3, "then")) {
        if (n == 6 && eq(5, "else")) {
            // A missing file is an ordinary answer that selects the else command, so this form
            // counts as handled either way.
            run_if_file_exists(w[2], w[4], w[6]);
            handled = true;
        } else if (n == 4) {
            run_if_file_exists(w[2], w[4], "nop");
            handled = true;
        }
    }
    // For example "if nbeads > 10 then A else B" has n = 7, with "then" as word 4 and "else" as
    // word 6; without the else part n is 5.
    if (!handled && eq(4, "then") && (n == 5 || (n == 7 && eq(6, "else")))) {
        // The executor's number readings are the starting values, and only a side typed as text is
        // looked up. In "if nbeads < 50 then A" the left side becomes the bead count and b keeps
        // 50.
        double a = real1, b = real3;
        if (std::strncmp(w[1], "athi", 4) == 0 && real3 < 0) {
            // Against a negative number, each value of zero or more gives the same answer for all
            // six operators, so a fixed positive one decides the line. No reader is called, which
            // lets this case work in a build without the measure too.
            a = 1.08; // athickness is never negative: no need to measure it
        } else {
            // keyword_value has already said what is wrong, so the return skips the badly-formed
            // message.
            if ((type1 & ARG_TEXT) && !keyword_value(w[1], &a)) return;
            if ((type3 & ARG_TEXT) && !keyword_value(w[3], &b)) return;
        }
        if (params.Debug) std::printf("rpar0 is %f and rpar2 is %f\n", a, b);
        // A measure stopped by the interrupt or the closed world's seconds reads as NaN, its stop
        // already said: it is neither more nor less than anything, so neither branch runs.
        if (std::isnan(a) || std::isnan(b)) return;
        const char* op = w[2];
        // -1 means that no operator matched; a comparison sets 0 or 1. The three states keep a
        // false comparison apart from an unknown operator.
        int truth = -1;
        if (std::strcmp(op, "==") == 0) truth = a == b;
        else if (std::strcmp(op, "!=") == 0) truth = a != b;
        else if (std::strcmp(op, "<") == 0) truth = a < b;
        else if (std::strcmp(op, "<=") == 0) truth = a <= b;
        else if (std::strcmp(op, ">") == 0) truth = a > b;
        else if (std::strcmp(op, ">=") == 0) truth = a >= b;
        if (truth < 0) {
            report_formatted_string("unknown relational operator `%s'", op);
        } else {
            // Without an else part a false comparison runs "nop". The line counts as handled
            // whatever the command itself does.
            run_conditional_command(truth ? w[5] : (n == 7 ? w[7] : "nop"));
            handled = true;
        }
    }
    if (!handled) report_message("!badly formed `if' command");
}

static int if_command(char argv[][kWordSize], int*, double* doubles, unsigned char* types, int argc) {
    // The words are copied: the commands run below overwrite the argument record.
    std::string copies[8];
    // These pointers lead into copies, so the strings must stay unchanged until evaluate_if
    // returns. An `if' run from a branch has its own set on its own stack frame.
    const char* words[8];
    for (int k = 0; k < 8; k++) {
        copies[k] = k <= argc && k < kMaxWords ? argv[k] : "";
        words[k] = copies[k].c_str();
    }
    // Type and number entry i belongs to word i+1, so entries 0 and 2 describe words 1 and 3, the
    // two sides of a comparison.
    evaluate_if(words, argc, types[0], types[2], doubles[0], doubles[2]);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// until

namespace {

UntilSettings settings;
// The defaults depend on graphics_enabled, so they are filled in at first use or by a state reset,
// not when the program's static objects are built.
bool settings_ready = false;

// The state of the one loop that may run, shared by run_until_loop, the limit check and the
// command runner. `running' bars a second loop, `trials' counts the runs started, and `aborted' is
// how a helper tells run_until_loop that the loop ended without success.
struct UntilLoop {
    bool running = false;
    std::string command;
    double start = 0, deadline = 0;
    int trials = 0;
    bool aborted = false;
} loop;

// "No limit" is just a very large count that still fits an int, so the limit checks need no
// special case for it.
constexpr int kUnlimitedCount = 1000000000;
constexpr double kUnlimitedTime = 8830080; // about 102 days

void ensure_settings() {
    if (!settings_ready) reset_until_settings();
}

void print_time_limit() {
    std::string text = format_to_string("Time limit set to %.2f seconds", settings.time_limit);
    // A limit above 60 seconds is also shown as a duration, since a large number of seconds is
    // hard to read.
    if (settings.time_limit > 60) text += " (" + format_duration(settings.time_limit) + ").\n";
    else text += ".\n";
    print_std_string(text);
}

void print_trials_limit() { print_formatted_int("Trials limit set to %d trials.\n", settings.trials_limit); }
void print_complaints_limit() {
    print_formatted_int("Complaints limit set to %d complaints.\n", settings.complaints_limit);
}
void print_once() { print_text(settings.once ? "Do at least once: yes\n" : "Do at least once: no\n"); }
void print_verbose() { print_text(settings.verbose ? "Verbose: yes\n" : "Verbose: no\n"); }

void print_settings() {
    print_time_limit();
    print_trials_limit();
    print_complaints_limit();
    print_once();
    print_verbose();
    std::string text;
    const std::pair<const char*, const std::string*> extra[] = {{"execute success", &settings.success_command},
                                                                {"execute timeout", &settings.timeout_command},
                                                                {"execute trialsout", &settings.trialsout_command}};
    for (const auto& e : extra) {
        text += std::string(e.first) + " ";
        // An empty string is the unset state: it is shown as such here, and run_optional skips it.
        text += e.second->empty() ? std::string("not set  ") : "`" + *e.second + "'  ";
    }
    print_std_string(text + "\n");
}

void run_optional(const std::string& command) {
    if (!command.empty()) run_conditional_command(command.c_str());
}

// Before each run of the loop command: 1 to go on, 0 when a limit ends the loop.
int until_check_limits() {
    // The limits are tested in a fixed order, time, trials, complaints, and the first one exceeded
    // decides the message and the follow-up command. They are looked at only between runs: a
    // command that is still running when the deadline passes is not cut short here.
    double now = elapsed_seconds();
    if (now > loop.deadline) {
        print_format("Until operation `%s' aborted after %.1f seconds (%d trials), condition not achieved.\n",
                     loop.command.c_str(), settings.time_limit, loop.trials);
        // Set before the follow-up command runs and kept after it, so that run_until_loop does not
        // go on to the success command.
        loop.aborted = true;
        run_optional(settings.timeout_command);
        return 0;
    }
    // With a limit of 3 the check passes at 0, 1 and 2 trials and stops at 3, so the command runs
    // three times. A forced first run has already raised the count and uses up one of them.
    if (loop.trials >= settings.trials_limit) {
        print_format("Until operation `%s' aborted after %d trials (%.1f seconds), condition not achieved.\n",
                     loop.command.c_str(), loop.trials, now - loop.start);
        loop.aborted = true;
        run_optional(settings.trialsout_command);
        return 0;
    }
    // message_count was set to 0 when the loop started, so earlier messages do not count. Unlike
    // the two limits above, this one has no follow-up command.
    if (message_count >= settings.complaints_limit) {
        print_format("Until operation `%s' aborted because of too many complaints (%d) after %d trials / %.1f "
                     "seconds, condition not achieved.\n",
                     loop.command.c_str(), message_count, loop.trials, now - loop.start);
        loop.aborted = true;
        return 0;
    }
    // The trial is counted before its run, so a message printed during or after the run already
    // includes it.
    loop.trials++;
    return 1;
}

// Runs the loop command once. A command word that the dispatcher refuses would be refused on every
// trial, so the loop ends after the first refusal instead of repeating it until a limit.
void run_loop_command() {
    // The counter is compared before and after the run because the executor's result is not used
    // here. A refusal anywhere in the line's execution moves it, also one from a command that the
    // line runs in turn.
    int refusals = unknown_command_refusals;
    execute_command_line(loop.command.c_str());
    if (unknown_command_refusals == refusals) return;
    print_format("Until operation `%s' aborted after %d trials, its command is unknown.\n", loop.command.c_str(),
                 loop.trials);
    loop.aborted = true;
}

// What a condition measures and when it holds. The measure is taken afresh before every test.
struct UntilCondition {
    const char* name;
    enum Kind { SAFE, UNSAFE, DEGENERATE, KNOTTED, INSPHERE, THICKER, ATHICKER, ENERGY, ACN, XING, LXING, NCOMPS,
                NCOMPS2, NBEADSLT, LTDIAM, GTDIAM, NBEADS, NXINGS, NXINGSLE, SEQEND } kind;
};

// run_until_loop searches this table from the top and takes the first match, so the order decides
// which condition an ambiguous abbreviation gets. A new kind needs an entry here, a case in
// condition_holds and, if condition_holds calls its reader directly, a case in missing_measure.
const UntilCondition until_conditions[] = {
    {"safe", UntilCondition::SAFE},          {"unsafe", UntilCondition::UNSAFE},
    {"degenerate", UntilCondition::DEGENERATE}, {"knotted", UntilCondition::KNOTTED},
    {"insphere", UntilCondition::INSPHERE},  {"thickerthan", UntilCondition::THICKER},
    {"athickerthan", UntilCondition::ATHICKER}, {"energy", UntilCondition::ENERGY},
    {"acn", UntilCondition::ACN},            {"xing", UntilCondition::XING},
    {"lxing", UntilCondition::LXING},        {"ncomps", UntilCondition::NCOMPS},
    {"Ncomps", UntilCondition::NCOMPS2},     {"nbeadslt", UntilCondition::NBEADSLT},
    {"ltdiameter", UntilCondition::LTDIAM},  {"gtdiameter", UntilCondition::GTDIAM},
    {"Nbeads", UntilCondition::NBEADS},      {"Nxings", UntilCondition::NXINGS},
    {"NxingsLE", UntilCondition::NXINGSLE},  {"seqend", UntilCondition::SEQEND},
};

// Null when the condition's measure is in the build, else the subsystem that would provide it.
const char* missing_measure(UntilCondition::Kind kind) {
    // The kinds listed here are those whose readers condition_holds calls without a null test.
    // Leaving one out would make the loop call a null pointer in a build without that reader.
    const ConditionReaders& r = condition_readers();
    switch (kind) {
        case UntilCondition::KNOTTED: return r.determinant_at_minus_one ? nullptr : "knot tables";
        case UntilCondition::ATHICKER: return r.athickness ? nullptr : "thickness measures";
        case UntilCondition::ACN:
        case UntilCondition::XING:
        case UntilCondition::LXING: return r.midpoint_gauss_acn ? nullptr : "crossing measures";
        case UntilCondition::NXINGS:
        case UntilCondition::NXINGSLE: return r.crossing_count ? nullptr : "crossing finder";
        case UntilCondition::SEQEND: return r.sequence_end_reached ? nullptr : "knot sequence reader";
        default: return nullptr;
    }
}

// n is the value as an integer and v as a real: counts are compared with n, measures with v. A
// measure that reads NaN fails each comparison with v, so it cannot count as the condition being
// reached.
bool condition_holds(UntilCondition::Kind kind, int n, double v) {
    const ConditionReaders& r = condition_readers();
    switch (kind) {
        // Safe asks for exactly 1 and unsafe for exactly 0; an answer other than these satisfies
        // neither.
        case UntilCondition::SAFE: return read_position_is_safe() == 1;
        case UntilCondition::UNSAFE: return read_position_is_safe() == 0;
        case UntilCondition::DEGENERATE: return measure_of(r.minimum_segment_distance) == 0;
        // Called directly, as are the other readers missing_measure covers, because run_until_loop
        // has already turned away a condition whose reader is absent.
        case UntilCondition::KNOTTED: return r.determinant_at_minus_one() != 1;
        case UntilCondition::INSPHERE: return measure_of(r.radius_about_origin) < v;
        case UntilCondition::THICKER: return measure_of(r.thickness) >= v;
        case UntilCondition::ATHICKER: return r.athickness() >= v;
        case UntilCondition::ENERGY: return measure_of(r.energy) <= v;
        case UntilCondition::ACN:
        // acn and xing are two names for one test, an upper bound on the measure; lxing is the
        // lower bound on the same measure.
        case UntilCondition::XING: return r.midpoint_gauss_acn() <= v;
        case UntilCondition::LXING: return r.midpoint_gauss_acn() >= v;
        case UntilCondition::NCOMPS:
        case UntilCondition::NCOMPS2: return read_component_count() == n;
        case UntilCondition::NBEADSLT: return read_bead_count() < n;
        case UntilCondition::LTDIAM: return measure_of(r.diameter) < v;
        case UntilCondition::GTDIAM: return measure_of(r.diameter) > v;
        case UntilCondition::NBEADS: return read_bead_count() == n;
        case UntilCondition::NXINGS: return r.crossing_count() == n;
        case UntilCondition::NXINGSLE: {
            const int crossings = r.crossing_count();  // stopped (-1): not reached, the loop sees the stop
            return crossings >= 0 && crossings <= n;
        }
        // Only the lowest bit of the reader's answer counts.
        case UntilCondition::SEQEND: return (r.sequence_end_reached() & 1) != 0;
    }
    // A kind without a case of its own counts as reached, so its loop ends at once instead of
    // running to a limit.
    return true;
}

// Looks up the condition, refuses what cannot be measured or makes no sense, then alternates
// between testing the condition and running the command. The test comes first, so a condition that
// already holds means no run at all unless `once' is set.
void run_until_loop(const char* condition, const char* command, int n, double v) {
    // The loop record is a single shared object, so starting a second loop would overwrite the
    // command, count and deadline of the one still running.
    if (loop.running) {
        // One loop at a time: the inner one is dropped and the outer one goes on.
        report_message("!an `until' inside another `until' is refused; the inner loop does not run");
        return;
    }
    const UntilCondition* found = nullptr;
    for (const UntilCondition& c : until_conditions)
        if (match_abbrev(condition, c.name)) {
            found = &c;
            break;
        }
    if (!found) {
        report_formatted_string("!Unknown condition `%s' (choose from: safe, unsafe, thickerthan <value>, energy "
                                "<value>, xing <value>, Ncomps N, Nbeads N, degenerate)",
                                condition);
        return;
    }
    if (const char* owner = missing_measure(found->kind)) {
        report_missing(found->name, owner);
        return;
    }
    // A diameter is never negative, so with a bound of 0 or less ltdiameter could never be reached
    // and the loop would only run into a limit.
    if ((found->kind == UntilCondition::LTDIAM || found->kind == UntilCondition::GTDIAM) && v <= 0) {
        report_formatted_double("diameter (%f) must be positive", v);
        return;
    }
    std::string cond = condition;
    // A fresh record clears what the last loop left. A leftover `aborted' would keep the new loop
    // from running its command even once.
    loop = UntilLoop();
    loop.running = true;
    loop.command = command;
    loop.start = elapsed_seconds();
    // The deadline is fixed here: a time limit changed by the loop's own command affects only
    // later loops. The trials and complaints limits are read again at each check, so changes to
    // those act at once.
    loop.deadline = loop.start + settings.time_limit;
    message_count = 0;
    // The forced run counts as trial 1 and happens before the condition is looked at. If its
    // command is unknown, `aborted' is set and the loop below does not start.
    if (settings.once) {
        loop.trials++;
        run_loop_command();
    }
    // Interrupts are judged against this mark, so one counted earlier does not end the loop.
    const unsigned mark = interrupt_count();
    // `aborted' is tested first, so a loop that is already over takes no further measure. The
    // condition comes before the limit check: if the third run of a limit of 3 reaches it, the
    // loop ends as a success and not as out of trials.
    while (!loop.aborted && !condition_holds(found->kind, n, v) && keep_running) {
        if (!until_check_limits()) break;
        // A loop from a closed-world line ends with its set's budget of passes and seconds.
        // A closed-world loop whose command keeps being refused ends early too.
        if (!closed_world_spend("until", 1) || (in_closed_world() && message_count >= 10)) {
            loop.aborted = true;
            break;
        }
        if (interrupted_since(mark)) {
            print_format("Until operation `%s' interrupted after %d trials.\n", loop.command.c_str(), loop.trials);
            loop.aborted = true;
            break;
        }
        run_loop_command();
    }
    // Limits, an unknown command, a spent budget and an interrupt all set `aborted', which keeps
    // the success command and its message from following them.
    if (!loop.aborted) {
        run_optional(settings.success_command);
        if (settings.verbose)
            print_format("condition `%s' achieved after %s, %d trials\n", cond.c_str(),
                         format_duration(elapsed_seconds() - loop.start).c_str(), loop.trials);
    }
    // Cleared only after the success command, and likewise after a timeout or trialsout command,
    // so an `until' inside one of those is refused as nested.
    loop.running = false;
    loop.command.clear();
}

}  // namespace

// Serves both as the lazy first fill and as the reset step registered at the end, so a reset
// session starts from the same defaults as a new one.
void reset_until_settings() {
    // With graphics on, a loop is limited to about ten seconds by default; without graphics the
    // limit is so large that in practice the other limits decide.
    settings.time_limit = graphics_enabled ? 10.22 : 1e8;
    settings.trials_limit = kUnlimitedCount;
    settings.complaints_limit = kUnlimitedCount;
    settings.once = false;
    settings.verbose = false;
    settings.success_command.clear();
    settings.timeout_command.clear();
    settings.trialsout_command.clear();
    settings_ready = true;
}

// Returns the live settings, not a copy, so a reference that is kept sees later changes.
const UntilSettings& until_settings() {
    ensure_settings();
    return settings;
}

// Setting names are tried before conditions, so a first word that matches a setting never starts a
// loop. A setting given without a value is left as it is and printed.
static void until_core(const char* w1, const char* w2, const char* w3, int argc, int i2, double d2,
                       unsigned char t2) {
    ensure_settings();
    if (argc == 0) {
        print_settings();
        return;
    }
    // The count is checked as well as the type, because the type entry of word 2 describes this
    // line only when a second word was given.
    bool has_value = argc >= 2 && (t2 & (ARG_INT | ARG_REAL));
    if (match_abbrev(w1, "timelimit")) {
        if (argc >= 2) {
            if (std::strcmp(w2, "none") == 0) {
                settings.time_limit = kUnlimitedTime;
                print_text("until time is unlimited\n");
            } else if (std::strcmp(w2, "no") == 0) {
                report_message("!bad usage");
                return;
            } else if (!has_value) {
                report_formatted_string("!unknown option `%s'", w2);
                return;
            } else {
                // Zero or a negative number brings back the ten-second default, with or without
                // graphics; only "none" lifts the limit.
                settings.time_limit = d2 > 0 ? d2 : 10.22;
            }
        }
        print_time_limit();
    } else if (match_abbrev(w1, "trialslimit")) {
        // A limit below 1 means unlimited, so "trialslimit 0" does not forbid all runs.
        if (has_value) settings.trials_limit = i2 < 1 ? kUnlimitedCount : i2;
        print_trials_limit();
    } else if (match_abbrev(w1, "complaintslimit")) {
        // Here 0 is kept and only a negative number means unlimited. With a limit of 0 the first
        // check already stops the loop, since 0 messages are enough to meet it.
        if (has_value) settings.complaints_limit = i2 < 0 ? kUnlimitedCount : i2;
        print_complaints_limit();
    } else if (match_abbrev(w1, "verbose")) {
        if (has_value) settings.verbose = i2 != 0;
        print_verbose();
    } else if (match_abbrev(w1, "once")) {
        if (has_value) settings.once = i2 != 0;
        print_once();
    } else if (match_abbrev(w1, "execute")) {
        // The chosen setting is handled through a pointer. When no third word is given w3 is "",
        // so "until execute success" on its own clears the stored command.
        std::string* target = match_abbrev(w2, "success")     ? &settings.success_command
                              : match_abbrev(w2, "timeout")   ? &settings.timeout_command
                              : match_abbrev(w2, "trialsout") ? &settings.trialsout_command
                                                              : nullptr;
        if (!target) report_message("!unknown option, choose from: success  timeout  trialsout");
        else *target = w3;
    } else if (argc == 1) {
        // Even a condition without a value needs a command to repeat, so a loop takes at least two
        // words.
        report_message("!needs more parameters");
    } else {
        // With three words the second is the value and the third the command; with two there is no
        // value and the second is the command. "until Nbeads 40 A" passes n = 40 and v = 40, while
        // "until energy 2.5 A" passes 2.5 as v.
        run_until_loop(w1, argc >= 3 ? w3 : w2, i2, t2 & ARG_INT ? i2 : d2);
    }
}

static int until_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    // Copies: the loop's command lines overwrite the argument record.
    std::string w1 = argc >= 1 ? argv[1] : "", w2 = argc >= 2 ? argv[2] : "", w3 = argc >= 3 ? argv[3] : "";
    // Entry 1 of the number and type arrays belongs to word 2, the only word read as a value.
    until_core(w1.c_str(), w2.c_str(), w3.c_str(), argc, ints[1], doubles[1], types[1]);
    return 1;
}

void register_condition_commands() {
    register_command("if", if_command, kOpenInClosedWorld);
    // Its settings outlast the line (a stored command, limits the user's own loops would meet).
    register_command("until", until_command, open_except("timelimit|trialslimit|complaintslimit|verbose|once|execute"));
}

namespace {
// The constant exists for its initialiser, which registers the reset step while static objects are
// being built, before main runs.
const bool until_registered =
    register_module_state("until settings", nullptr, nullptr, RESET_STEP_12, reset_until_settings);
}  // namespace
