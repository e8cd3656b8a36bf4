// The closed world: lines the user did not type (a knot file's command lines, messages and bus
// notifications from other programs, the twin's relayed lines, a start-up script found in someone else's folder) run
// here. Only commands registered as open run; each set of such lines has a budget of loop
// iterations, seconds and memory, so no such line can hang the program or exhaust the machine.
#pragma once
#include <cstddef>

// True while a closed-world line runs (file_command_mode and secure_mode are set then).
bool in_closed_world();

// One set of closed-world lines shares one budget: the first set opened starts it, inner sets
// share it, and the last one closed ends it.
class ClosedWorldSet {
public:
    ClosedWorldSet();
    ~ClosedWorldSet();
    ClosedWorldSet(const ClosedWorldSet&) = delete;
    ClosedWorldSet& operator=(const ClosedWorldSet&) = delete;
};

// Runs the lines of its lifetime in the closed world: secure and file-command mode set and
// complaints never fatal, the caller's modes restored after. Opens a budget set if none is open.
class ClosedWorldScope {
public:
    ClosedWorldScope();
    ~ClosedWorldScope();
    ClosedWorldScope(const ClosedWorldScope&) = delete;
    ClosedWorldScope& operator=(const ClosedWorldScope&) = delete;

private:
    ClosedWorldSet set_;
    int saved_secure_, saved_file_mode_, saved_duc_;
};

// The budget of one set (fixed; the values are the program's, not the sender's).
constexpr double kClosedWorldIterations = 100000;   // loop passes, repetitions, motion steps
constexpr double kClosedWorldSeconds = 10;          // wall-clock seconds of one set
constexpr double kClosedWorldBytes = 256.0 * 1024 * 1024;  // memory an expansion may take
// What one bead of a knot in use takes: its arrays (112 bytes) and what follows their count (the
// knot's object copies while it is rebuilt, the tube frames, the undo snapshot), about 470 bytes
// as a refined knot is measured.
constexpr double kClosedWorldBytesPerBead = 512;

// Outside the closed world these always answer true. Inside, they take from the set's budget and
// answer false, after one "!" message naming `what', once the budget would be passed; the caller
// then refuses (or stops) the work, and the program goes on with the next command.
bool closed_world_spend(const char* what, double iterations);
bool closed_world_reserve(const char* what, double bytes);
// False, with the message, once the set's seconds are used up.
bool closed_world_in_time(const char* what);

// Tables that outlive the lines (rotors, cross-sections, meta entries) would grow without end
// under a stream of lines from outside, every set keeping within its own budget: such lines add to
// a table only while it stays within these (the user's own lines are not bounded by them).
constexpr double kClosedWorldTableEntries = 1000;
constexpr double kClosedWorldTableBytes = 64.0 * 1024 * 1024;
// Outside the closed world true. Inside, false after one "!" message naming `what' when the
// table, holding `entries' and `bytes' now, would pass a bound with what the line adds.
bool closed_world_may_keep(const char* what, double entries, double bytes, double added_entries, double added_bytes);
