// Owns the demo table, the exhibit log, the interrupt and restart actions and the window
// close-down of an exhibit; demos start only through the timed-command table.
#include "ui/events/exhibits.h"

#include <GL/freeglut.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/interrupt_check.h"
#include "core/output.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/timespec.h"
#include "ui/windows/console.h"
#include "ui/events/interrupt_file.h"
#include "ui/modes/modes.h"
#include "ui/panel/panel_window.h"
#include "ui/events/timed_commands.h"
#include "ui/windows/ui_services.h"
#include "ui/windows/windows.h"

static void write_exhibit_log(int start);
static void exhibit_interrupt_passiveMotionFunc2(int x, int y);

static std::vector<DemoRecord> demo_table;
static int demo_count = 0;
static int demo_lag = 0;
static int demo_order_counter = 0;
static double exhibit_start_time = 0.0;
static std::string interrupt_action;
static bool interrupt_action_set = false;
static std::string restart_action;
static double restart_delay = 45.0;
static double restart_interval = 5.0;
static int fullscreen_blocked = 0;
static bool windows_closed_down = false;

// A table this large is a typing slip, not an exhibit.
constexpr int kMostDemos = 100000;
// The demo's own request; cancelling below 103 also drops the previous demo's unstarted one.
constexpr int kDemoPriority = 102;
constexpr int kDemoCancelLimit = 103;

const std::vector<DemoRecord>& demo_records() { return demo_table; }
int demo_cooldown_lag() { return demo_lag; }
int exhibit_fullscreen_blocked() { return fullscreen_blocked; }

// What the exhibit writes "to standard output": past the console and the silent flags, since the
// command window may be closed and super-silent set by then.
static void print_to_stdout(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
static void print_to_stdout(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stdout, fmt, ap);
    va_end(ap);
    std::fflush(stdout);
}

static void write_end_of_log_at_exit() { write_exhibit_log(0); }

bool init_demo_table(int n, int lag) {
    if (n < 1 || n > kMostDemos) {
        report_message("!Bad value for Ndemos.");
        return false;
    }
    demo_count = n;
    demo_lag = lag < 0 ? n / 2 : (lag < n - 1 ? lag : n - 1);
    print_format("Ndemos set to %d, demo lag set to %d.\n", demo_count, demo_lag);
    demo_table.assign(static_cast<size_t>(n) + 1, DemoRecord{1.0, 0, 0, 0, std::string()});
    unattended_run = 1;
    set_exit_step(EXIT_UNATTENDED_LOG, write_end_of_log_at_exit);
    write_exhibit_log(1);
    return true;
}

// Draws i uniformly and accepts it with its probability unless it is cooling down; the chosen one
// then cools for demo_lag further choices (it is set to lag + 1 and every cool-down drops by one).
// When no sequence that is not cooling has a chance above 0, the cool-down is waived for the
// ones that have one; when none has, the draw would never end, so it is refused.
int choose_demo_randomly() {
    if (demo_count < 1) return 0;
    bool any_positive = false, any_eligible = false;
    for (int i = 0; i < demo_count; i++) {
        if (!(demo_table[i].probability > 0)) continue;
        any_positive = true;
        if (demo_table[i].cooldown < 1) any_eligible = true;
    }
    if (!any_positive) {
        report_message("!No demo sequence has a probability above 0.");
        return -1;
    }
    int i;
    while (true) {
        // A chance as small as 1e-300 is above 0 and would keep the draw going for ever: a stop
        // ends it with no choice made.
        if (!long_loop_may_go_on("demo")) return -1;
        i = static_cast<int>(demo_count * rand_uniform());
        if (i >= demo_count) i = demo_count - 1;
        if (any_eligible && demo_table[i].cooldown >= 1) continue;
        if (rand_uniform() < demo_table[i].probability) break;
    }
    demo_table[i].cooldown = demo_lag + 1;
    for (int k = 0; k < demo_count; k++) demo_table[k].cooldown--;
    demo_table[i].order = demo_order_counter++;
    demo_table[i].calls++;
    return i;
}

// The start (1) or end (0) block of the log: QXexhibit.log in the working directory when the
// program was started from a shell (through the file opener, so never in secure mode), else
// standard output.
static void write_exhibit_log(int start) {
    if (demo_table.empty()) {
        report_message("!Demos not initialized.");
        return;
    }
    FILE* out = stdout;
    if (started_from_command_line) {
        out = nullptr;
        if (!open_file_on_search_path_quietly("QXexhibit.log", start ? "w" : "a", &out) || !out) return;
    }
    char date[kDateTextSize];
    if (format_date(date, 0) == 0) date[0] = '\0';
    if (start) {
        std::fprintf(out, "Quixoran exhibit started at %s with %d sequences.\n", date, demo_count);
        exhibit_start_time = elapsed_seconds();
    } else {
        std::fprintf(out, "Quixoran exhibit exited at  %s after %s.\n\n", date,
                     format_duration(elapsed_seconds() - exhibit_start_time).c_str());
        long long sum = 0;
        int most = 0, most_calls = 0, least = 0, least_calls = 2000000000;
        for (int i = 0; i < demo_count; i++) {
            sum += demo_table[i].calls;
            if (demo_table[i].calls > most_calls) most = i, most_calls = demo_table[i].calls;
            if (demo_table[i].calls < least_calls) least = i, least_calls = demo_table[i].calls;
        }
        std::fprintf(out, "%lld demo sequences called.\n", sum);
        std::fprintf(out, "Sequence #%d (%s) called most with %d times.\n", most, demo_table[most].name.c_str(),
                     most_calls);
        std::fprintf(out, "Sequence #%d (%s) called least with %d times.\n\n", least, demo_table[least].name.c_str(),
                     least_calls);
        // The last column is the sequence's share against an even share: 1.000 is even.
        if (sum >= 1)
            for (int i = 0; i < demo_count; i++)
                std::fprintf(out, "Sequence #%d (%s) called %d times (%.3f, %.3f).\n", i, demo_table[i].name.c_str(),
                             demo_table[i].calls, demo_table[i].probability,
                             static_cast<double>(demo_table[i].calls) * demo_count / static_cast<double>(sum));
    }
    if (out != stdout) std::fclose(out);
    else std::fflush(stdout);
}

// A demo line is run later: from a knot file's command line it would escape that file's secure
// mode, and a prefix is kept to a file name so that it cannot add commands to the line.
static bool may_schedule_demo(const char* prefix) {
    if (file_command_mode) {
        report_message("!secure mode: no timed commands from a knot file");
        return false;
    }
    for (const char* c = prefix; *c; c++)
        if (*c == '"' || *c == ';' || *c == '%' || static_cast<unsigned char>(*c) < ' ') {
            report_formatted_string("!bad demo name `%s'", prefix);
            return false;
        }
    return true;
}

static void schedule_line(const std::string& line) {
    tfunction_command(" ", 0.02, line.c_str(), 0, kDemoPriority, "", 0, 0, 3, ARG_INT);
}

// PREFIX N: the script the user named, read where the user says.
static void schedule_demo_line(const char* prefix, int number) {
    schedule_line(format_to_string("read \"%s%d.qxs\"", prefix, number));
}

// The program's own demos come from its home by their full paths, never from the working folder.
static void start_demo(int number) {
    if (number < 0 || number >= demo_count) return;
    if (!may_schedule_demo("demo")) return;
    reset_tfuncs(kDemoCancelLimit, true);
    schedule_line(home_script_line(format_to_string("demo%d.qxs", number).c_str()));
}

// The close-down leaves the view window alone on the screen, once per run.
static void close_down_windows(bool destroy) {
    if (windows_closed_down) return;
    windows_closed_down = true;
    view_subwindows = 0;
    supersilent = 1;
    console_open = 0;
    console_drawing = 0;
    control_panel_exists = 0;
    if (!graphics_enabled) return;
    for (int slot : {PANEL_WINDOW, COMMAND_WINDOW}) {
        WindowRecord& w = window_table[slot];
        if (w.id == no_window_id || !w.open) continue;
        if (destroy) {
            glutDestroyWindow(w.id);
            w.id = no_window_id;
            w.open = 0;
        } else {
            glutSetWindow(w.id);
            glutIconifyWindow();
        }
    }
    select_view_window();
}

static bool demos_ready() {
    if (!demo_table.empty()) return true;
    report_message("!Demos not initialized.");
    return false;
}

// The demo command's worker (see register_exhibit_commands).
static void run_demo(int number, const char* word1, int second_int, double third_value, int third_int, const char* word4,
              int count) {
    if (count >= 1 && match_abbrev(word1, "Ndemos")) {
        init_demo_table(second_int, count >= 3 ? third_int : -1);
        return;
    }
    if (count >= 1 && !std::strcmp(word1, "TestP")) {
        if (!demos_ready()) return;
        write_exhibit_log(1);
        if (second_int >= 1 && demo_count >= 1)
            for (int k = 0; k < second_int && long_loop_may_go_on("demo TestP"); k++)
                if (choose_demo_randomly() < 0) break;
        write_exhibit_log(0);
        return;
    }
    if (count >= 1 && !std::strcmp(word1, "probs")) {
        if (!demos_ready()) return;
        for (int i = 0; i < demo_count; i++)
            print_to_stdout("Demo #%d: p = %f, k = %d, called = %d.\n", i, demo_table[i].probability,
                            demo_table[i].cooldown, demo_table[i].calls);
        return;
    }
    if (count >= 1 && (!std::strcmp(word1, "closewin") || !std::strcmp(word1, "iconifywin"))) {
        close_down_windows(word1[0] == 'c');
        return;
    }
    if (count == 3 || count == 4) {
        if (!match_abbrev(word1, "prob")) return;
        if (!demos_ready()) return;
        if (second_int < 0 || second_int >= demo_count) {
            report_message("!No demo with that number.");
            return;
        }
        demo_table[second_int].probability = third_value;
        demo_table[second_int].name = count == 4 ? word4 : " ";
        return;
    }
    if (count > 4) {
        report_message("!Wrong number of arguments.");
        return;
    }
    if (count == 0) {
        if (!demos_ready()) return;
        int chosen = choose_demo_randomly();
        if (chosen < 0) return;
        print_to_stdout("%s %.2f\n", demo_table[chosen].name.c_str(), elapsed_seconds());
        start_demo(chosen);
        return;
    }
    if (count == 1) {
        if (!demos_ready()) return;
        start_demo(number);
        return;
    }
    if (may_schedule_demo(word1)) schedule_demo_line(word1, second_int);
}

static void set_exhibit_interrupt_action(const char* action, int n) {
    if (n == 1) {
        select_view_window();
        interrupt_action = action ? action : "";
        interrupt_action_set = true;
        install_view_passive_motion(exhibit_interrupt_passiveMotionFunc2);
        print_to_stdout("Exhibit interrupt action set to `%s'.\n", interrupt_action.c_str());
    } else {
        install_view_passive_motion(nullptr);
    }
}

static void set_exhibit_restart_action(const char* action, double delay, double interval, int n) {
    if (n < 1) return;
    if (n >= 2) restart_delay = delay;
    if (n >= 3) restart_interval = interval;
    restart_action = action ? action : "";
    print_to_stdout("Exhibit restart action set to `%s', after a delay of %.1f seconds.\n", restart_action.c_str(),
                    restart_interval);
}

// A visitor's movement interrupts only once a timed command has fired since the last interrupt,
// and not in the first two seconds of the run.
static void exhibit_interrupt_passiveMotionFunc2(int, int) {
    if (elapsed_seconds() < 2.0 || !exhibit_event_fired) return;
    exhibit_event_fired = 0;
    if (!interrupt_action_set) return;
    print_to_stdout("exhibit interrupted, executing `%s'.\n", interrupt_action.c_str());
    execute_command_line(interrupt_action.c_str());
}

// demo [Ndemos N [LAG] | TestP K | probs | closewin | iconifywin | prob I P [NAME] | N | PREFIX N]
static int demo_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    // A lone word that is neither a keyword nor a number would read as demo 0.
    bool keyword = match_abbrev(argv[1], "Ndemos") || !std::strcmp(argv[1], "TestP") ||
                   !std::strcmp(argv[1], "probs") || !std::strcmp(argv[1], "closewin") ||
                   !std::strcmp(argv[1], "iconifywin");
    if (argc == 1 && !keyword && types[0] != ARG_INT) {
        report_formatted_string("!bad demo number `%s'", argv[1]);
        return 1;
    }
    run_demo(ints[0], argv[1], ints[1], doubles[2], ints[2], argv[4], argc);
    return 1;
}

static void set_exhibit_option(const char* word1, const char* word2, int n, int second_int, double third_value,
                               double fourth_value) {
    if (match_abbrev(word1, "interrupt") || match_abbrev(word1, "restart")) {
        // A knot file's command line stores no command that runs later.
        if (file_command_mode) {
            report_message("!secure mode: no exhibit actions from a knot file");
            return;
        }
        if (word1[0] == 'i') set_exhibit_interrupt_action(word2, n);
        else set_exhibit_restart_action(word2, third_value, fourth_value, n);
    } else if (match_abbrev(word1, "test")) {
        if (read_script_file((home_dir + "/exhibits/ExhibitTest.qxs").c_str())) execute_command_line("panel set DemoA 10");
    } else if (match_abbrev(word1, "fullscreen")) {
        if (match_abbrev(word2, "go")) {
            if (!fullscreen_blocked) execute_command_line("fullscreen");
        } else {
            fullscreen_blocked = second_int == 0;
        }
    }
}

// exhibit interrupt [ACTION] | restart ACTION [DELAY [INTERVAL]] | test | fullscreen go|0|1
static int exhibit_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    set_exhibit_option(argv[1], argv[2], argc - 1, ints[1], doubles[2], doubles[3]);
    return 1;
}

// minterrupt [NAME [NUMBER]]
static int minterrupt_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    // The hang-up deletes the file it names: a knot file's command line may not aim it.
    if (file_command_mode && argc >= 1) {
        report_message("!secure mode: no interrupt file from a knot file");
        return 1;
    }
    set_interrupt_file(1, argv[1], ints[1], argc);
    return 1;
}

// The cursor position; no position source answers here but 0 and 0.
static int abcd_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    print_format("%d %d\n", 0, 0);
    return 1;
}

void register_exhibit_commands() {
    register_command("demo", demo_command);
    register_command("minterrupt", minterrupt_command);
    // fullscreen,full belongs to this table too; the window commands register it, once.
    register_command("abcd", abcd_command);
    register_command("exhibit", exhibit_command);
}
