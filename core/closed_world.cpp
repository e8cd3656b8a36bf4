// The closed world's mode switch and the budget its line sets share.
#include "core/closed_world.h"

#include <string>

#include "core/clock.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"

namespace {

struct Budget {
    int open_sets = 0;
    double iterations = 0, bytes = 0, deadline = 0;
    bool spent = false;        // the passes or the seconds are used up: every later poll is refused
    std::string last_refused;  // each refused piece of work says so once, a loop's polls once in all
};
Budget budget;

// Always returns false, so a caller can refuse and report in one return statement. Only the latest
// name is remembered: a loop polling under one name reports once, while two names refused in turn
// report each time.
bool refuse(const char* what, const char* which, bool spends) {
    const std::string name = what ? what : "?";
    if (name != budget.last_refused) {
        if (budget.spent)
            report_format("!closed world: `%s' refused: the budget of these lines is used up", name.c_str());
        else
            report_format("!closed world: `%s' passes the budget of these lines (%s)", name.c_str(), which);
    }
    budget.last_refused = name;
    // Set after the message, so the first refusal still names the limit that was passed and later
    // ones say the budget is used up.
    if (spends) budget.spent = true;
    return false;
}

}  // namespace

bool in_closed_world() { return file_command_mode != 0; }

ClosedWorldSet::ClosedWorldSet() {
    // Only the set that raises the count from 0 fills the budget; an inner set sees 1 or more and
    // leaves what remains untouched.
    if (budget.open_sets++ > 0) return;
    budget.iterations = kClosedWorldIterations;
    budget.bytes = kClosedWorldBytes;
    budget.deadline = elapsed_seconds() + kClosedWorldSeconds;
    budget.spent = false;
    budget.last_refused.clear();
}

ClosedWorldSet::~ClosedWorldSet() { budget.open_sets--; }

ClosedWorldScope::ClosedWorldScope()
    : saved_secure_(secure_mode), saved_file_mode_(file_command_mode), saved_duc_(params.duc) {
    // The set_ member is built before this body and destroyed after the destructor's, so the
    // budget is open whenever these modes are changed or restored.
    secure_mode = 1;
    file_command_mode = 1;
    params.duc = 0;
}

ClosedWorldScope::~ClosedWorldScope() {
    secure_mode = saved_secure_;
    file_command_mode = saved_file_mode_;
    params.duc = saved_duc_;
}

bool closed_world_spend(const char* what, double iterations) {
    if (!in_closed_world()) return true;
    if (budget.spent) return refuse(what, "", false);
    // A refused request takes nothing: the lines after it keep what is left of the budget.
    if (!(iterations <= budget.iterations)) return refuse(what, "loop passes", false);
    // With 100000 passes, a request for 60000 leaves 40000; a following 50000 is refused, yet
    // 40000 would still go through. The passes stay taken even when the time check below refuses.
    budget.iterations -= iterations;
    return closed_world_in_time(what);
}

bool closed_world_reserve(const char* what, double bytes) {
    if (!in_closed_world()) return true;
    if (budget.spent) return refuse(what, "", false);
    // The negated comparison also refuses a NaN, which a plain "greater than" would let through.
    if (!(bytes <= budget.bytes)) return refuse(what, "memory", false);
    // Nothing hands bytes back within a set, so this counts the sum of all reservations, not the
    // memory in use at once.
    budget.bytes -= bytes;
    return true;
}

bool closed_world_in_time(const char* what) {
    if (!in_closed_world()) return true;
    if (budget.spent) return refuse(what, "", false);
    // The one refusal that spends the whole budget: time cannot be regained, so later requests
    // fail until a new outermost set opens.
    if (elapsed_seconds() > budget.deadline) return refuse(what, "seconds", true);
    return true;
}

bool closed_world_may_keep(const char* what, double entries, double bytes, double added_entries, double added_bytes) {
    if (!in_closed_world()) return true;
    // Both bounds are inclusive: 999 entries plus 1 pass, 1000 plus 1 do not.
    if (entries + added_entries <= kClosedWorldTableEntries && bytes + added_bytes <= kClosedWorldTableBytes) return true;
    report_format("!closed world: `%s' refused: its table is full for lines from outside (%.0f entries, %.0f bytes)",
                  what ? what : "?", entries, bytes);
    return false;
}
