// The timed-command table: 118 slots, each armed with one window timer that runs its command line
// through the executor when it fires.
#include "ui/timed_commands.h"

#include <GL/freeglut.h>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/clock.h"
#include "core/command.h"
#include "core/output.h"
#include "core/random.h"
#include "core/runtime.h"

namespace {

// Runs command lines later from GLUT window timers. schedule_timed_command claims a free slot and
// arm starts a one-shot timer that carries only the slot index; when it fires, the callback looks
// the slot up, runs its command, and re-arms or frees the slot. A pending GLUT timer cannot be
// withdrawn, so cancelling sets a flag for the callback to find, and the slot stays occupied until
// then.
constexpr int kTimerSlots = 118;
constexpr unsigned kInUse = 1, kCancelled = 2, kRepeating = 4;

struct TimerEvent {
    int id;
    unsigned flags;
    int priority;
    double due, delay, repeat_min, repeat_max;
    std::string command;
};

TimerEvent timer_event_table[kTimerSlots];
int fired_event_count = 0, late_event_count = 0;

void arm(int slot, double delay) {
    TimerEvent& e = timer_event_table[slot];
    e.delay = delay;
    e.due = elapsed_seconds() + delay;
    // Adding 0.5 rounds to the nearest millisecond: 0.0126 s becomes 13.1 and is cut to 13. GLUT
    // takes a plain function pointer, so the lambda captures nothing and gets the slot as the
    // timer's integer value.
    glutTimerFunc(static_cast<unsigned>(delay * 1000.0 + 0.5), [](int s) {
        TimerEvent& ev = timer_event_table[s];
        if (!(ev.flags & kInUse)) return;
        // A cancelled slot is freed only here. Freed earlier, it could be claimed again while this
        // timer was pending, and the timer would run the new command too soon.
        if (ev.flags & kCancelled) {
            ev.flags = 0;
            return;
        }
        fired_event_count++;
        if (std::abs(elapsed_seconds() - ev.due) > 0.3) late_event_count++;
        // The line is copied and a one-shot slot freed before execution, because the command may
        // itself schedule another one into this slot and overwrite the stored text.
        std::string line = ev.command;
        bool again = ev.flags & kRepeating;
        if (!again) ev.flags = 0;
        execute_command_line(line.c_str());
        // A repeating command that cancelled itself while it ran stops re-arming.
        if (again && (ev.flags & kInUse) && !(ev.flags & kCancelled)) {
            // A maximum above the minimum gives a fresh random wait each round; otherwise the wait
            // is the minimum.
            double next = ev.repeat_max > ev.repeat_min ? random_between(ev.repeat_min, ev.repeat_max) : ev.repeat_min;
            arm(s, next);
        } else if (again) {
            ev.flags = 0;
        }
    }, slot);
}

}  // namespace

int schedule_timed_command(double delay, const char* command, int priority, double repeat_min, double repeat_max,
                           bool repeating) {
    if (!graphics_enabled) return -1;
    for (int i = 0; i < kTimerSlots; i++) {
        TimerEvent& e = timer_event_table[i];
        if (e.flags & kInUse) continue;
        e.id = i;
        e.flags = kInUse | (repeating ? kRepeating : 0);
        // The default 51 lies below the default reset limit of 100, so a plain reset cancels such
        // requests, while priority 100 or more survives it.
        e.priority = priority > 0 ? priority : 51;
        e.command = command;
        e.repeat_min = repeat_min > 0 ? repeat_min : delay;
        e.repeat_max = repeat_max;
        arm(i, delay < 0 ? 0 : delay);
        return i;
    }
    return -1;
}

void reset_tfuncs(int limit, bool) {
    if (limit <= 0) limit = 100;
    for (TimerEvent& e : timer_event_table)
        if ((e.flags & kInUse) && e.priority < limit) e.flags |= kCancelled;
}

// tfunc DELAY COMMAND [PRIORITY [repeat [MIN [MAX]]]], or tfunc reset [N].
static int tfunction(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    // A knot file's command line stores none that would run later, outside its secure mode.
    if (file_command_mode) {
        report_message("!secure mode: no timed commands from a knot file");
        return 1;
    }
    std::string first = argv[1];
    if (first == "reset" || first == "init" || first == "ignore") {
        reset_tfuncs(argc >= 2 ? ints[1] : 100, true);
        return 1;
    }
    if (argc < 2 || !(types[0] & 3)) {
        report_message("!usage: tfunc DELAY COMMAND [PRIORITY [repeat [MIN [MAX]]]]");
        return 1;
    }
    if (!graphics_enabled) {
        report_formatted_string("!timed commands run only with windows; not scheduling `%s'", argv[2]);
        return 1;
    }
    bool repeating = argc >= 4 && match_abbrev(argv[4], "repeat");
    // The number arrays run one behind argv: argv[4] is the word repeat, and doubles[4] is the
    // value of argv[5].
    double rmin = argc >= 5 ? doubles[4] : 0, rmax = argc >= 6 ? doubles[5] : 0;
    if (schedule_timed_command(doubles[0], argv[2], argc >= 3 ? ints[2] : 51, rmin, rmax, repeating) < 0)
        report_message("!no free slot for a timed command");
    return 1;
}

void register_timed_command_commands() { register_command("tfunction,tfunc,tfun", tfunction); }
