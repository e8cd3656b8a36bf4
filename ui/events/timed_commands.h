// The timed-command table: command lines run later, once or repeatedly, each from one window
// timer. Requests carry a priority, a group and an ID (the slot) so they can be cancelled
// selectively; a sticky request resists priority cancellation until its deadline.
#pragma once
#include <string>

constexpr int kTimerSlots = 118;
enum : unsigned { TIMER_IN_USE = 1, TIMER_CANCELLED = 2, TIMER_REPEATING = 4, TIMER_STICKY = 8 };

struct TimerEvent {
    int id;                  // the slot number, fixed
    int group;               // event_group when the request was made
    unsigned flags;
    int priority;            // 51 by default
    double due;              // program-clock seconds
    double delay;            // the delay it was armed with
    double repeat_min, repeat_max;
    double sticky_deadline;  // a priority cancellation spares it until then
    unsigned char skip_once; // the first firing runs nothing (a negative delay)
    bool has_command;
    std::string command;
};

extern int scheduled_event_count;  // armed timers not yet fired, cancelled ones included
extern int fired_event_count;
extern unsigned char sticky_mode;

// The single entry for scheduling and the control keywords (see the tfunction command). Internal
// callers pass first "" , count 3 (6 with a repeat), first_type 2 and the delay in seconds. Returns
// the slot of a new request, else 0.
int tfunction_command(const char* first, double delay, const char* command, int second_int, int priority,
                      const char* repeat_word, double repeat_min, double repeat_max, int count, char first_type);
// Schedules command after delay seconds; a repeat re-arms it every repeat_min..repeat_max seconds.
// Returns the slot, or -1 when nothing was scheduled.
int schedule_timed_command(double delay, const char* command, int priority, double repeat_min, double repeat_max,
                           bool repeating);
// The window timer's callback.
void timer_function_callback(int slot);

// Cancels every request with priority below limit (below 1: 100), sparing sticky ones within
// their deadline when check_sticky is set.
void reset_tfuncs(int limit, bool check_sticky);
// 0 with no armed timer (seconds untouched); else 1 and the longest wait left, never below 0.
int max_pending_event_delay(double* seconds);

// How a request's timer is armed: GLUT timers by default; a test may install its own.
extern void (*arm_timer_hook)(unsigned milliseconds, int slot);

void register_timed_command_commands();
