// The timed-command table without windows: timers are armed through the test's own hook and
// fired by calling the timer callback, so schedules are observed through what the commands print.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "output_capture.h"
#include "ui/events/timed_commands.h"

namespace {

// '*' stands for any text (numbers that depend on the clock), every other character for itself.
bool glob_match(const std::string& text, const std::string& pattern) {
    // star is the place of the last '*' seen and mark the text position up to which it has
    // swallowed characters. On a mismatch that star takes one more character and matching resumes
    // behind it. With "axbyb" and "a*b", the first b matches too early, the y sends the search
    // back, and the last b completes the match.
    size_t t = 0, p = 0, star = std::string::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            p++, t++;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            // With no star to widen, a mismatch is final.
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') p++;
    // Trailing stars may stand for nothing, but any other pattern character left over means the
    // text was too short.
    return p == pattern.size();
}

// One timer request as the commands made it; the vector below keeps them in the order of arming,
// not of their delays.
struct Armed {
    unsigned ms;
    int slot;
};
std::vector<Armed> armed;
// The hook is a plain function pointer with no room for a context, which is why the list it fills
// is a global.
void record_timer(unsigned ms, int slot) { armed.push_back({ms, slot}); }

// Stands in for the window timer: a command run through run() arms a timer, record_timer notes it,
// and fire_next() hands its slot to the real callback, whose output lands in out. No test waits
// for the clock.
class TimedCommands : public ::testing::Test {
  protected:
    int saved_graphics = 0;
    void (*saved_hook)(unsigned, int) = nullptr;
    CaptureOutput out;
    void SetUp() override {
        // The command table outlives a single test, so the commands are registered only by the
        // first one that finds them absent.
        if (!command_exists("tfunc")) register_all_commands();
        saved_graphics = graphics_enabled;
        graphics_enabled = 1;
        set_default_parameters();
        saved_hook = arm_timer_hook;
        arm_timer_hook = record_timer;
        armed.clear();
        // Group and sticky mode belong to the command's own state and carry over between tests. A
        // bare "tfunc sticky" is a toggle here, so it is run only when the mode is on; what these
        // lines print is then thrown away.
        run("tfunc group 0");
        if (sticky_mode) run("tfunc sticky");
        out.take();
    }
    // Every request ends by firing: cancel them all, then let every armed timer fire.
    void TearDown() override {
        // A cancelled request keeps its slot until its timer fires, so cancelling alone would not
        // empty the table. The test hook stays in place until the firing is over, because a
        // callback may arm another timer.
        reset_tfuncs(INT_MAX, false);
        fire_all();
        EXPECT_EQ(scheduled_event_count, 0);
        arm_timer_hook = saved_hook;
        graphics_enabled = saved_graphics;
    }
    void run(const std::string& line) { execute_command_line(line.c_str()); }
    // Fires the oldest armed timer; returns its delay in milliseconds.
    unsigned fire_next() {
        // The entry is copied and removed before the callback runs, since a repeat appends to the
        // same vector and could move its storage.
        Armed a = armed.front();
        armed.erase(armed.begin());
        timer_function_callback(a.slot);
        return a.ms;
    }
    void fire_all() {
        // The limit ends the loop should a repeat keep arming itself.
        for (int guard = 0; !armed.empty() && guard < 1000; guard++) fire_next();
    }
};

TEST_F(TimedCommands, AScheduledLineRunsWhenItsTimerFires) {
    run("tfunc 2 \"echo hello\"");
    ASSERT_EQ(armed.size(), 1u);
    EXPECT_EQ(armed[0].ms, 2000u);
    EXPECT_EQ(armed[0].slot, 0);
    run("tfunc");
    // Only the expected clock time varies, so it alone is a star. Priority 51 and group 0 are what
    // a request gets when it names neither.
    EXPECT_PRED2(glob_match, out.take(),
                 "1 pending tfunc\n`echo hello' in 2.00s, offset 2.00, expected *, priority 51, ID 0, group 0\n");
    EXPECT_EQ(out.take(), "");
    fire_next();
    EXPECT_EQ(out.take(), "hello\n");
    EXPECT_EQ(scheduled_event_count, 0);
    // SetUp does not reset this count and earlier tests may have fired timers, so only a lower
    // bound can be checked.
    EXPECT_EQ(fired_event_count >= 1, true);
    run("tfunc");
    EXPECT_EQ(out.take(), "0 pending tfuncs\n");
}

TEST_F(TimedCommands, NegativeDelayStartsARepeatWithoutRunning) {
    run("tfunc -1 \"echo tick\" 51 repeat 3");
    EXPECT_EQ(fire_next(), 10u);  // armed 0.01 s ahead, its run skipped
    EXPECT_EQ(out.take(), "");
    EXPECT_EQ(fire_next(), 3000u);
    EXPECT_EQ(out.take(), "tick\n");
    EXPECT_EQ(fire_next(), 3000u);
    EXPECT_EQ(out.take(), "tick\n");
    // Each repetition takes a fresh slot while the old one is still in use.
    ASSERT_EQ(armed.size(), 1u);
    // The slots alternate: the request starts in 0, its first repeat takes 1 because 0 is still
    // held, the next returns to 0, and the third is in 1.
    EXPECT_EQ(armed[0].slot, 1);
}

TEST_F(TimedCommands, RandomRepeatIntervalsStayInTheirRange) {
    run("tfunc 1 \"echo r\" 51 rep 2 4");
    EXPECT_EQ(fire_next(), 1000u);
    for (int k = 0; k < 20; k++) {
        unsigned ms = fire_next();
        EXPECT_GE(ms, 2000u);
        EXPECT_LE(ms, 4000u);
    }
    // One run from the first firing and twenty from the loop make 21 lines.
    std::string expected;
    for (int k = 0; k < 21; k++) expected += "r\n";
    EXPECT_EQ(out.take(), expected);
}

// The three requests have priorities 51, 108 and 99999. A plain reset cancels below 100, and a
// second one with limit 200 counts only the 108, as the first is already cancelled.
TEST_F(TimedCommands, PriorityCancellationSparesHighPriorities) {
    params.verbose = 1;
    run("tfunc 5 \"echo low\"");
    run("tfunc 5 \"echo mid\" 108");
    run("tfunc 5 \"echo high\" 99999");
    run("tfunc reset");
    EXPECT_EQ(out.take(), "1 timer event with priority less than 100 cancelled\n");
    run("tfunc reset 200");
    EXPECT_EQ(out.take(), "1 timer event with priority less than 200 cancelled\n");
    run("tfunc show");
    EXPECT_EQ(out.take(), "showing ignored\n");
    run("tfunc");
    std::string listing = out.take();
    EXPECT_NE(listing.find("`echo low' in"), std::string::npos);
    EXPECT_NE(listing.find("priority 108, ID 1, group 0, ignore\n"), std::string::npos);
    EXPECT_NE(listing.find("priority 99999, ID 2, group 0\n"), std::string::npos);
    run("tfunc show");
    EXPECT_EQ(out.take(), "not showing ignored\n");
    // All three timers still fire, but the two cancelled requests print nothing.
    fire_all();
    EXPECT_EQ(out.take(), "high\n");
}

// Stickiness is fixed when a request is made: the first is scheduled with the mode on and survives
// the reset, the second after it was switched off and is cancelled.
TEST_F(TimedCommands, StickyRequestsSurviveAReset) {
    run("tfunc sticky 10");
    EXPECT_EQ(out.take(), "sticky time set to 10.000000 seconds\n");
    run("tfunc 5 \"echo kept\"");
    run("tfunc sticky");
    run("tfunc 5 \"echo dropped\"");
    EXPECT_EQ(out.take(), "sticky off\n");
    run("tfunc reset");
    EXPECT_EQ(out.take(), "event echo kept stuck\n1 timer event with priority less than 100 cancelled\n");
    run("tfunc");
    // Two are counted but one is listed: the cancelled request still holds its slot, and ignored
    // entries are hidden by default.
    EXPECT_PRED2(glob_match, out.take(), "2 pending tfuncs\n`echo kept' in *, sticky *\n");
    fire_all();
    EXPECT_EQ(out.take(), "kept\n");
}

// IDs follow the order of scheduling from 0, so the two reads are 0 and 1, the group of 7 holds 2
// and 3, and "echo id4" is 4. Each form of cancelling must leave the others' requests alone.
TEST_F(TimedCommands, CancellingByTextIdAndGroup) {
    run("tfunc 1 \"read a.qxs\"");
    run("tfunc 1 \"read b.qxs\"");
    run("tfunc group 7");
    run("tfunc 1 \"echo g1\"");
    run("tfunc 1 \"echo g2\"");
    run("tfunc group 0");
    run("tfunc 1 \"echo id4\"");
    run("tfunc 1 \"echo stays\"");
    run("tfunc ignore read");
    EXPECT_EQ(out.take(), "ignoring tfunction `read a.qxs'\nignoring tfunction `read b.qxs'\n");
    run("tfunc -ig 7");
    EXPECT_EQ(out.take(), "ignoring tfunction `echo g1'\nignoring tfunction `echo g2'\n");
    run("tfunc -i 4");
    EXPECT_EQ(out.take(), "ignoring tfunction `echo id4'\n");
    fire_all();
    EXPECT_EQ(out.take(), "stays\n");
}

// The request cancels its own group while its line is running, so the callback has to look at the
// cancel mark after the run and before arming the repeat.
TEST_F(TimedCommands, ARepeatThatCancelsItselfStopsReArming) {
    run("tfunc group 5");
    run("tfunc 0.5 \"tfunc -ig 5\" 51 repeat");
    run("tfunc group 0");
    fire_next();
    EXPECT_EQ(out.take(), "ignoring tfunction `tfunc -ig 5'\n");
    EXPECT_TRUE(armed.empty());
    EXPECT_EQ(scheduled_event_count, 0);
}

TEST_F(TimedCommands, TheTableHoldsAHundredAndEighteenRequests) {
    // Nothing fires in between, so each request occupies a slot and the next one finds none free.
    for (int k = 0; k < kTimerSlots; k++) run("tfunc 9 \"echo x\"");
    EXPECT_EQ(out.take(), "");
    run("tfunc 9 \"echo one too many\"");
    EXPECT_EQ(out.take(), " *** no timer events available\n");
    EXPECT_EQ(scheduled_event_count, kTimerSlots);
}

TEST_F(TimedCommands, BadCountsLateFirings) {
    int fired = fired_event_count;
    // Holds only when no timer has fired yet in this process; with nothing to count, the command
    // prints nothing.
    if (fired == 0) {
        run("tfunc bad");
        EXPECT_EQ(out.take(), "");
    }
    run("tfunc 0 \"echo now\"");
    fire_next();
    out.take();
    run("tfunc bad");
    EXPECT_PRED2(glob_match, out.take(), "* of * (*%) were bad\n");
}

TEST_F(TimedCommands, LongestPendingDelay) {
    double longest = -1;
    // With nothing pending the result is 0 and the caller's value stays untouched. Below, two
    // pending requests give 1, so the result is a yes or no and not a count.
    EXPECT_EQ(max_pending_event_delay(&longest), 0);
    EXPECT_EQ(longest, -1);
    run("tfunc 3 \"echo a\"");
    run("tfunc 7 \"echo b\"");
    EXPECT_EQ(max_pending_event_delay(&longest), 1);
    // The delay is measured against the running clock, hence the wide tolerance.
    EXPECT_NEAR(longest, 7, 0.5);
    run("require nopendingtfuncs");
    EXPECT_PRED2(glob_match, out.take(), " *** not possible due a technical limitation, please try again in * seconds\n");
}

TEST_F(TimedCommands, WithoutWindowsNothingIsScheduledAndTheUserIsTold) {
    graphics_enabled = 0;
    run("tfunc 1 \"echo later\"");
    EXPECT_EQ(out.take(), " *** timed commands run only with windows; not scheduling `echo later'\n");
    EXPECT_TRUE(armed.empty());
    // A badly written time must also produce some message and arm nothing.
    run("tfunc 1x \"echo bad time\"");
    EXPECT_NE(out.take(), "");
    EXPECT_TRUE(armed.empty());
}

}  // namespace

namespace {

// The window timer counts milliseconds in an int: past about 24.8 days a delay would wrap round
// to a short one and fire at once, so every longer delay (repeats too) waits the longest time.
TEST_F(TimedCommands, LongDelaysClampInsteadOfWrapping) {
    // 20 days are 1728000000 ms and fit in an int, whose limit is 2147483647. 50 days would be
    // 4320000000, so they are cut to 2147483000, the largest whole number of seconds below that
    // limit.
    struct Case {
        const char* line;
        unsigned ms;
    };
    const Case cases[] = {
        {"tfunc 20d \"echo a\"", 1728000000u},
        {"tfunc 50d \"echo b\"", 2147483000u},
        {"tfunc 99999999999 \"echo c\"", 2147483000u},
        {"tfunc 1.0e300 \"echo d\"", 2147483000u},
        {"tfunc 1 \"echo e\" 51 repeat 60d", 1000u},
    };
    for (const Case& c : cases) {
        size_t before = armed.size();
        run(c.line);
        // Stops the test here if nothing was armed, because back() on an empty vector is
        // undefined.
        ASSERT_EQ(armed.size(), before + 1) << c.line;
        EXPECT_EQ(armed.back().ms, c.ms) << c.line;
        EXPECT_LE(armed.back().ms, static_cast<unsigned>(INT_MAX)) << c.line;
    }
    // The repetition of the last one is armed with the longest delay too.
    Armed last = armed.back();
    // Taken off first, so that back() afterwards is the timer armed by the repeat.
    armed.pop_back();
    timer_function_callback(last.slot);
    EXPECT_EQ(armed.back().ms, 2147483000u);
    out.take();
}

} // namespace
