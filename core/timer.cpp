// The timer command: the simple stopwatch, named stopwatches, save/load ages and the deadline.
#include "core/timer.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "core/clock.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/timespec.h"

// Runs the timer command by measuring every interval as a difference of two readings of the
// program clock. The simple stopwatch is just the shared timer_mark plus a stop mark, while named
// stopwatches live in a map and are restarted, checked, listed and cleared by name. Elapsed times
// mostly go through format_duration to be printed. The tmax command stores a deadline on the same
// clock, so it can be compared directly with elapsed_seconds.
double timer_reset_mark = 0;
static double timer_stop_mark = 0;
double tmax_deadline = 0;
static double last_save_time = -1;
static double last_load_time = -1;

// Ordered by name, which is also the order "timer list" prints.
static std::map<std::string, Stopwatch> named_stopwatches;

double elapsed_T_start() { return elapsed_seconds() - timer_reset_mark; }

// The argument is a delay from now, but the stored value is an absolute time: 5 given at clock
// time 100 stores 105.
static void set_Tmax(double seconds) { tmax_deadline = elapsed_seconds() + seconds; }

static void startTimer(const char* name) {
    auto it = named_stopwatches.find(name);
    if (it != named_stopwatches.end()) {
        it->second.restart();
        return;
    }
    if (params.verbose) print_formatted_string("creating timer `%s'\n", name);
    named_stopwatches.emplace(name, Stopwatch());
}

static void checkTimer(const char* name, char unit) {
    // Looked up with find rather than [], so asking about an unknown name does not create a
    // stopwatch.
    auto it = named_stopwatches.find(name);
    if (it == named_stopwatches.end()) {
        print_formatted_string("no timer named `%s'\n", name);
        return;
    }
    double s = it->second.elapsed();
    // For 5400 elapsed seconds, 'h' prints 1.500000, 'm' prints 90.000000 and 'a' prints "1.50
    // hours".
    switch (unit) {
        case 'a': print_std_string(std::string(name) + ": " + format_duration(s) + "\n"); break;
        case 'd': print_formatted_double("%f\n", s / 86400); break;
        case 'h': print_formatted_double("%f\n", s / 3600); break;
        case 'm': print_formatted_double("%f\n", s / 60); break;
        case 's': print_formatted_double("%f\n", s); break;
        default: print_format("unknown option `%c'\n", unit);
    }
}

int timers_survive_reset = 0;

// Clears without looking at timers_survive_reset, so a caller that must respect the flag has to
// test it first. The simple stopwatch's marks are not touched.
void resetTimers() { named_stopwatches.clear(); }

static void print_since(double mark, const char* never, const char* what) {
    // A negative mark stands for an event that has not happened yet; clock readings used as marks
    // must therefore not be negative.
    if (mark < 0) {
        print_text(never);
        return;
    }
    print_std_string(format_duration(elapsed_seconds() - mark) + what);
}

static int timer_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    // Three words are read whatever argc is, so argv must hold at least four valid strings. argc
    // does not count the command word itself: "timer check" arrives with argc 1.
    std::string w1 = argv[1], w2 = argv[2], w3 = argv[3];
    if (argc == 0) {
        print_std_string(format_duration(elapsed_seconds() - timer_mark) + "\n");
    } else if (w1 == "start") {
        // Without a name both marks move together, so elapsed_T_start begins again from 0 as well.
        if (argc >= 2) startTimer(w2.c_str());
        else timer_mark = timer_reset_mark = elapsed_seconds();
    } else if (w1 == "list") {
        for (auto& kv : named_stopwatches) print_std_string(kv.first + ": " + format_duration(kv.second.elapsed()) + "\n");
    } else if (w1 == "reset") {
        resetTimers();
    } else if (w1 == "stop") {
        // Only records the moment; timer_mark stays, so "check" goes on counting while "print"
        // shows the time up to this stop.
        timer_stop_mark = elapsed_seconds();
    } else if (match_abbrev(w1.c_str(), "print")) {
        print_std_string(format_duration(timer_stop_mark - timer_mark));
    } else if (w1 == "check") {
        if (argc == 1) print_std_string(format_duration(elapsed_seconds() - timer_mark) + "\n");
        else checkTimer(w2.c_str(), argc >= 3 && !w3.empty() ? w3[0] : 'a');
    } else if (w1 == "write") {
        std::string text = format_duration(elapsed_seconds() - timer_mark);
        // The duration replaces the command's own second argument, where the caller can pick it
        // up; snprintf cuts it to fit kWordSize.
        std::snprintf(command_args.arg_text[2], kWordSize, "%s", text.c_str());
    } else if (w1 == "saved") {
        print_since(last_save_time, "nothing has been saved\n", " since something saved\n");
    } else if (w1 == "loaded") {
        print_since(last_load_time, "nothing has been loaded\n", " since something loaded\n");
    } else if (w1 == "run") {
        print_std_string(format_duration(elapsed_seconds()) + " Quixoran run time\n");
    } else if (w1 == "die") {
        // Seconds left of a limit counted from timer_mark: a limit of 60 with 45 elapsed leaves
        // 15. Only a negative rest runs the echo, nap and exit commands, in that order.
        double left = doubles[1] - (elapsed_seconds() - timer_mark);
        if (left < 0) {
            print_text("ooops! gotta go...");
            execute_command_line("echo -f");
            execute_command_line("nap 2");
            execute_command_line("exit f");
        } else {
            print_formatted_double("i still got %f seconds left!  HA!\n", left);
        }
    } else if (w1 == "now") {
        print_formatted_double("%f\n", steady_seconds());
    } else {
        report_formatted_string("!unknown option `%s'", w1.c_str());
    }
    return 1;
}

static int tmax_command(char[][kWordSize], int*, double* doubles, unsigned char*, int) {
    set_Tmax(doubles[0]);
    return 1;
}

void register_timer_commands() {
    register_command("timer", timer_command);
    register_command("tmax", tmax_command);
}
