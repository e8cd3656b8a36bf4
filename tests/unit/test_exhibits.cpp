// The demo table's random choice: the cool-down keeps a chosen sequence out for `lag` choices,
// probabilities weight the draws, and a table where nothing can be drawn ends the draw.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/random.h"
#include "core/runtime.h"
#include "output_capture.h"
#include "ui/events/exhibits.h"
#include "ui/events/interrupt_file.h"
#include "ui/windows/ui_services.h"
#include "tests/scratch_folder.h"

namespace {

class Exhibits : public ::testing::Test {
  protected:
    std::string start_dir;
    std::string work;
    int saved_shell = 0;
    CaptureOutput out;
    void SetUp() override {
        if (!command_exists("demo")) register_all_commands();
        char here[4096];
        start_dir = getcwd(here, sizeof here) ? here : ".";
        std::string name_pattern = scratch_base() + "/qx_exhibits_XXXXXX";
        char* name = &name_pattern[0];
        work = mkdtemp(name);
        EXPECT_EQ(chdir(work.c_str()), 0);
        saved_shell = started_from_command_line;
        started_from_command_line = 1;  // the log goes to a file in the scratch folder
        sRand(1022);
    }
    void TearDown() override {
        unattended_run = 0;
        set_exit_step(EXIT_UNATTENDED_LOG, nullptr);
        started_from_command_line = saved_shell;
        EXPECT_EQ(chdir(start_dir.c_str()), 0);
        std::system(("rm -rf '" + work + "'").c_str());
    }
    void set_probability(int i, double p) {
        execute_formatted_command("demo prob %d %.17g", i, p);
    }
};

// With lag L a chosen sequence cannot come back in the next L choices, whatever the
// probabilities; and since lag <= N - 1, some sequence can always be drawn.
TEST_F(Exhibits, NoSequenceReturnsWithinItsCoolDown) {
    struct Row {
        int n, lag;
        std::vector<double> p;
    } rows[] = {
        {3, 2, {1, 1, 1}}, {5, 2, {0.2, 1, 0.7, 0.05, 1}}, {10, -1, {1, 1, 1, 1, 1, 0.1, 0.1, 0.1, 0.1, 0.1}},
        {4, 1, {1, 0.5, 0.25, 0.125}},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(init_demo_table(r.n, r.lag));
        for (int i = 0; i < r.n; i++) set_probability(i, r.p[static_cast<size_t>(i)]);
        int lag = demo_cooldown_lag();
        EXPECT_EQ(lag, r.lag < 0 ? r.n / 2 : r.lag);
        std::vector<int> chosen{choose_demo_randomly()};
        // The selection counter runs over the whole program run, not per table.
        int first_order = demo_records()[static_cast<size_t>(chosen[0])].order;
        for (int k = 1; k < 3000; k++) chosen.push_back(choose_demo_randomly());
        for (size_t k = 0; k < chosen.size(); k++) {
            ASSERT_GE(chosen[k], 0);
            ASSERT_LT(chosen[k], r.n);
            for (size_t j = k + 1; j < chosen.size() && j <= k + static_cast<size_t>(lag); j++)
                ASSERT_NE(chosen[k], chosen[j]) << "n " << r.n << " lag " << lag << " at " << k;
        }
        long sum = 0;
        for (int i = 0; i < r.n; i++) sum += demo_records()[static_cast<size_t>(i)].calls;
        EXPECT_EQ(sum, 3000);
        EXPECT_EQ(demo_records()[static_cast<size_t>(chosen.back())].order, first_order + 2999);
    }
}

// Without a cool-down the draws are weighted by probability: p = (1, 0.5, 0.25) shares out
// 4/7, 2/7, 1/7 (five standard deviations of slack over 7000 draws).
TEST_F(Exhibits, ProbabilitiesWeightTheDraws) {
    ASSERT_TRUE(init_demo_table(3, 0));
    set_probability(1, 0.5);
    set_probability(2, 0.25);
    const int draws = 7000;
    for (int k = 0; k < draws; k++) choose_demo_randomly();
    const double share[] = {4.0 / 7, 2.0 / 7, 1.0 / 7};
    for (int i = 0; i < 3; i++) {
        double expected = draws * share[i];
        double sd = std::sqrt(draws * share[i] * (1 - share[i]));
        EXPECT_NEAR(demo_records()[static_cast<size_t>(i)].calls, expected, 5 * sd) << i;
    }
}

TEST_F(Exhibits, ADrawThatCannotEndIsRefused) {
    ASSERT_TRUE(init_demo_table(3, 1));
    for (int i = 0; i < 3; i++) set_probability(i, 0);
    unattended_run = 0;  // the reporter is quiet in exhibit mode
    out.take();
    EXPECT_EQ(choose_demo_randomly(), -1);
    EXPECT_EQ(out.take(), " *** No demo sequence has a probability above 0.\n");
    // One drawable sequence that is cooling down: it is drawn again rather than waiting for ever.
    set_probability(1, 0.5);
    for (int k = 0; k < 20; k++) EXPECT_EQ(choose_demo_randomly(), 1);
    EXPECT_EQ(out.take(), "");
}

TEST_F(Exhibits, InterruptFileSettings) {
    struct Row {
        const char* line;
        const char* name;
        int number;
    } rows[] = {
        {"minterrupt", "qx-int.qxs", 0},
        {"minterrupt abcdefghijklmnopqrstuvwxyz1234", "abcdefghijklmnopq", 0},
        {"minterrupt n -205", "n", 5},
        {"minterrupt n -2147483648", "n", 48},
        {"minterrupt n 199", "n", 99},
    };
    for (const Row& r : rows) {
        execute_command_line(r.line);
        EXPECT_EQ(interrupt_file_name(), r.name) << r.line;
        EXPECT_EQ(interrupt_file_number(), r.number) << r.line;
    }
    out.take();
}

TEST_F(Exhibits, FullscreenBlockFollowsTheWord) {
    execute_command_line("exhibit fullscreen 0");
    EXPECT_EQ(exhibit_fullscreen_blocked(), 1);
    execute_command_line("exhibit full 1");
    EXPECT_EQ(exhibit_fullscreen_blocked(), 0);
}

// A stop reaches the loop that polls when it comes, and only that one: a stop served between
// commands is not kept to end the next loop at its first poll.
TEST_F(Exhibits, AStopSignalEndsThePollingLoopOnly) {
    int saved_secure = secure_mode;
    secure_mode = 0;
    install_interrupt_signals();
    out.take();
    EXPECT_EQ(check_user_interrupt(), 0);
    std::raise(SIGUSR2);
    EXPECT_EQ(check_user_interrupt(), 1);
    EXPECT_EQ(out.take(), "\n\n*** Caught USR2, (terminate) interrupting mildly...\n\n");
    EXPECT_EQ(check_user_interrupt(), 0);
    std::raise(SIGUSR2);
    service_interrupt_signals();  // the main loop's reader
    EXPECT_EQ(check_user_interrupt(), 0);
    // A hang-up without its file interrupts like the stop.
    execute_command_line("minterrupt no-such-interrupt-file 3");
    std::raise(SIGHUP);
    EXPECT_EQ(check_user_interrupt(), 1);
    EXPECT_NE(out.take().find("*** Caught HUP, interrupting mildly..."), std::string::npos);
    execute_command_line("minterrupt");
    out.take();
    secure_mode = saved_secure;
}

}  // namespace
