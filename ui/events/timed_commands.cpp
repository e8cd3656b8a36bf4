// Owns the timed-command table: 118 slots, each armed with one window timer that runs its command
// line through the executor when it fires. A cancelled request keeps its slot until its timer
// fires; a repetition is re-armed in a fresh slot while the old one is still in use.
#include "ui/events/timed_commands.h"

#include <GL/freeglut.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/strings.h"
#include "core/timespec.h"
#include "ui/windows/console.h"
#include "ui/windows/ui_services.h"
#include "ui/windows/windows.h"

int scheduled_event_count = 0;
int fired_event_count = 0;
static int late_event_count = 0;  // fired more than 0.3 s from their due time
static int event_group = 0;
static unsigned char show_ignored_events = 0;
unsigned char sticky_mode = 0;
static double sticky_seconds = 0;

// Made on first use and kept to the end: built with the program, the table's strings were written
// at every start (three pages), timers or not.
static std::array<TimerEvent, kTimerSlots>* timer_table = nullptr;

static std::array<TimerEvent, kTimerSlots>& timer_event_table() {
    if (!timer_table) {
        timer_table = new std::array<TimerEvent, kTimerSlots>();
        for (int i = 0; i < kTimerSlots; i++) (*timer_table)[i].id = i;
    }
    return *timer_table;
}

static constexpr double kLongestTimerDelay = 2147483.0; // seconds: INT_MAX milliseconds, about 24.8 days

static void glut_timer(unsigned milliseconds, int slot) {
    if (glutGet(GLUT_INIT_STATE)) glutTimerFunc(milliseconds, timer_function_callback, slot);
}
void (*arm_timer_hook)(unsigned milliseconds, int slot) = glut_timer;

static bool begins_with(const std::string& text, const char* prefix) {
    return prefix && *prefix && text.compare(0, std::strlen(prefix), prefix) == 0;
}

// ---- Cancelling ----

void reset_tfuncs(int limit, bool check_sticky) {
    if (limit < 1) limit = 100;
    double now = elapsed_seconds();
    int cancelled = 0;
    for (TimerEvent& e : timer_event_table()) {
        if (!(e.flags & TIMER_IN_USE) || (e.flags & TIMER_CANCELLED) || e.priority >= limit) continue;
        if (check_sticky && (e.flags & TIMER_STICKY) && now < e.sticky_deadline) {
            print_std_string("event " + e.command + " stuck\n");
            continue;
        }
        e.flags |= TIMER_CANCELLED;
        cancelled++;
    }
    if (cancelled && params.verbose)
        print_std_string(pluralize(cancelled, "timer event") + " with priority less than " + std::to_string(limit) +
                         " cancelled\n");
}

static void ignore_event(TimerEvent& e) {
    e.flags |= TIMER_CANCELLED;
    print_std_string("ignoring tfunction `" + e.command + "'\n");
}

// word exactly "-ig": the requests of group value; otherwise the request with ID value.
static void reset_tfuncs_by_ID_or_group(const char* word, int value) {
    bool by_group = std::strcmp(word, "-ig") == 0;
    for (TimerEvent& e : timer_event_table())
        if ((e.flags & TIMER_IN_USE) && (by_group ? e.group : e.id) == value) ignore_event(e);
}

// Every request whose command begins with prefix.
static void reset_tfuncs(const char* prefix) {
    for (TimerEvent& e : timer_event_table())
        if ((e.flags & TIMER_IN_USE) && begins_with(e.command, prefix)) ignore_event(e);
}

// ---- Listing ----

// Lists the pending requests (those whose command begins with filter, when it is not empty).
static void report_tfuncs(const char* filter) {
    print_std_string(pluralize(scheduled_event_count, "pending tfunc") + "\n");
    double now = elapsed_seconds();
    for (const TimerEvent& e : timer_event_table()) {
        if (!(e.flags & TIMER_IN_USE)) continue;
        if (filter && *filter && !begins_with(e.command, filter)) continue;
        if ((e.flags & TIMER_CANCELLED) && !show_ignored_events) continue;
        std::string line = "`" + e.command + "'" +
                           format_to_string(" in %.2fs, offset %.2f, expected %.2f, priority %d, ID %d, group %d",
                                            e.due - now, e.delay, e.due, e.priority, e.id, e.group);
        if (e.flags & TIMER_CANCELLED) line += ", ignore";
        if (e.flags & TIMER_STICKY) line += format_to_string(", sticky %f", e.sticky_deadline);
        if (e.flags & TIMER_REPEATING) line += format_to_string(", repeat %f %f\n", e.repeat_min, e.repeat_max);
        else line += "\n";
        print_std_string(line);
    }
}

int max_pending_event_delay(double* seconds) {
    if (!timer_table || scheduled_event_count < 1) return 0;
    double now = elapsed_seconds(), longest = 0;
    for (const TimerEvent& e : timer_event_table())
        if ((e.flags & TIMER_IN_USE) && e.due - now > longest) longest = e.due - now;
    *seconds = longest;
    return 1;
}

// ---- Scheduling ----

static void report_bad_events(bool speak) {
    if (fired_event_count < 1) return;
    std::string line = format_to_string("%d of %d (%.1f%%) were bad", late_event_count, fired_event_count,
                                        100.0 * late_event_count / fired_event_count);
    print_std_string(line + "\n");
    if (speak) execute_command_line(("say \"" + line + "\"").c_str());
}

int tfunction_command(const char* first, double delay, const char* command, int second_int, int priority,
                      const char* repeat_word, double repeat_min, double repeat_max, int count, char) {
    if (!first) first = "";
    if (!command) command = "";
    if (!repeat_word) repeat_word = "";
    if (params.Debug) {
        std::printf(">%s< %f >%s< >%f< >%f< %d\n", first, delay, command, repeat_min, repeat_max, second_int);
        std::fflush(stdout);
    }
    if (count < 1) {
        report_tfuncs("");
        return 0;
    }
    std::string w = first;
    if (w == "reset" || w == "init" || w == "ignore") {
        int value;
        double real;
        if (count == 1) reset_tfuncs(0, true);
        else if (parse_argument_value(command, &value, &real) == ARG_INT) reset_tfuncs(second_int, true);
        else reset_tfuncs(command);
        return 0;
    }
    if (w.compare(0, 2, "-i") == 0) {
        if (count == 2) reset_tfuncs_by_ID_or_group(first, second_int);
        return 0;
    }
    if (w == "bad" || w == "saybad") {
        report_bad_events(w == "saybad");
        return 0;
    }
    if (w == "sticky") {
        if (count >= 2) {
            sticky_mode = 1;
            // The seconds come as word 2: the scheduling form's command word.
            int value;
            double real = 0;
            parse_argument_value(command, &value, &real);
            sticky_seconds = real;
            print_format("sticky time set to %f seconds\n", sticky_seconds);
        } else {
            sticky_mode = 0;
            print_text("sticky off\n");
        }
        return 0;
    }
    if (w == "show") {
        show_ignored_events = !show_ignored_events;
        if (!show_ignored_events) print_text("not ");
        print_text("showing ignored\n");
        return 0;
    }
    if (w == "group") {
        event_group = second_int;
        return 0;
    }
    if (count == 1) {
        report_tfuncs(first);
        return 0;
    }
    if (!graphics_enabled) {
        // Nothing would ever fire without the window timers; saying so beats dropping it silently.
        report_formatted_string("!timed commands run only with windows; not scheduling `%s'", command);
        return 0;
    }
    int slot = 0;
    while (slot < kTimerSlots && (timer_event_table()[slot].flags & TIMER_IN_USE)) slot++;
    if (slot == kTimerSlots) {
        report_message("!no timer events available");
        return 0;
    }
    TimerEvent& e = timer_event_table()[slot];
    e.flags = TIMER_IN_USE;
    e.command = command;
    e.has_command = true;
    e.priority = (count >= 3 && priority > 0) ? priority : 51;
    double effective = delay < 0 ? 0.01 : delay;
    // The window timer counts milliseconds in an int: a longer delay would wrap and fire at once.
    if (!(effective <= kLongestTimerDelay)) effective = kLongestTimerDelay;
    e.skip_once = delay < 0;
    double now = elapsed_seconds();
    e.due = now + effective;
    e.delay = effective;
    e.group = event_group;
    if (*repeat_word && match_abbrev(repeat_word, "repeat")) {
        e.flags |= TIMER_REPEATING;
        if (count < 5) {
            e.repeat_min = e.repeat_max = effective;
        } else if (count == 5) {
            e.repeat_min = e.repeat_max = repeat_min;
        } else {
            e.repeat_min = repeat_min;
            e.repeat_max = repeat_max;
        }
    } else {
        e.repeat_min = e.repeat_max = 0;
    }
    if (sticky_mode) {
        e.flags |= TIMER_STICKY;
        e.sticky_deadline = now + sticky_seconds;
    } else {
        e.sticky_deadline = 0;
    }
    scheduled_event_count++;
    arm_timer_hook(static_cast<unsigned>(effective * 1000.0 + 0.5), slot);
    return slot;
}

int schedule_timed_command(double delay, const char* command, int priority, double repeat_min, double repeat_max,
                           bool repeating) {
    if (!graphics_enabled) return -1;
    int before = scheduled_event_count;
    int slot = tfunction_command("", delay, command, 0, priority, repeating ? "repeat" : "", repeat_min, repeat_max,
                                 repeating ? 6 : 3, ARG_INT);
    return scheduled_event_count > before ? slot : -1;
}

// ---- Firing ----

void timer_function_callback(int slot) {
    if (slot < 0 || slot >= kTimerSlots) return;
    TimerEvent& e = timer_event_table()[slot];
    if (!e.has_command) {
        report_message("!Null command found in timer event!");
        return;
    }
    if (!(e.flags & TIMER_CANCELLED)) {
        select_view_window();
        redisplay_view_window();
        exhibit_event_fired = 1;
        check_for_exhibit_interrupt();
        // The command may schedule or cancel requests (its own among them) while it runs.
        std::string command = e.command;
        if (e.skip_once) e.skip_once = 0;
        else {
            LineModeHold hold;  // a timed line is a command line, also while Lua line mode is on
            execute_command_line(command.c_str());
        }
        fired_event_count++;
        if (std::fabs(e.due - elapsed_seconds()) > 0.3) late_event_count++;
        // A repetition that cancelled itself while it ran ends here, like one cancelled while it waited.
        if ((e.flags & TIMER_REPEATING) && !(e.flags & TIMER_CANCELLED)) {
            double interval = random_between(e.repeat_min, e.repeat_max);
            int before = scheduled_event_count;
            int next = tfunction_command("", interval, command.c_str(), 0, e.priority, "repeat", e.repeat_min,
                                         e.repeat_max, 6, ARG_INT);
            bool armed = scheduled_event_count > before;
            if (armed && (e.flags & TIMER_STICKY)) {
                timer_event_table()[next].flags |= TIMER_STICKY;
                timer_event_table()[next].sticky_deadline = e.sticky_deadline;
            }
        }
    }
    e.command.clear();
    e.has_command = false;
    e.flags = 0;
    scheduled_event_count--;
}

// tfunc [DELAY COMMAND [PRIORITY [repeat [MIN [MAX]]]]] and the control keywords.
static int tfunction(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    // A knot file's command line stores none that would run later, outside its secure mode.
    if (file_command_mode) {
        report_message("!secure mode: no timed commands from a knot file");
        return 1;
    }
    double delay = 0, repeat_min = 0, repeat_max = 0;
    if (!parse_time_spec(argv[1], &delay)) return 1;
    if (!parse_time_spec(argc >= 5 ? argv[5] : "", &repeat_min)) return 1;
    if (!parse_time_spec(argc >= 6 ? argv[6] : "", &repeat_max)) return 1;
    tfunction_command(argv[1], delay, argv[2], ints[1], ints[2], argv[4], repeat_min, repeat_max, argc,
                      static_cast<char>(types[0]));
    return 1;
}

void register_timed_command_commands() { register_command("tfunction,tfunc,tfun", tfunction); }
