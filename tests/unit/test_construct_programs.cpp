// Outside constructor programs that misbehave: a constructor that stops talking, one that never
// stops, one that always asks to run again, and secure mode, which runs none.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/register_all.h"
#include "construct/outside_constructor.h"
#include "tests/unit/output_capture.h"
#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"

namespace {

std::string run(const char* line) { return run_captured(line); }

// The limits and secure_mode are globals of the whole test program, so SetUp and TearDown set them
// around each test and no test depends on the one before.
class ConstructorPrograms : public ::testing::Test {
  protected:
    void SetUp() override {
        // A function static outlives the fixture object, so the commands are registered once
        // although SetUp runs before each test.
        static bool ready = false;
        if (!ready) {
            register_all_commands();
            ready = true;
        }
        // Each test: the search lists are put back after every test.
        add_search_dirs(QX_SOURCE_HOME "/../tests/fixtures", "x");
        set_default_parameters();
        // In order: seconds of silence, lines of output, repeated runs. They are small so that a
        // runaway program is stopped quickly.
        set_constructor_limits(1.0, 1000, 5);
    }
    void TearDown() override {
        set_constructor_limits(600, 1000000, 10000);
        secure_mode = 0;
    }
};

TEST_F(ConstructorPrograms, SilenceEndlessOutputAndEndlessRunsAreStopped) {
    auto start = std::chrono::steady_clock::now();
    std::string out = run("construct test hang");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NE(out.find("before the pause"), std::string::npos) << out;
    EXPECT_NE(out.find("printed nothing for 1 seconds; stopped"), std::string::npos) << out;
    // The bound is far above the 1 second limit, which leaves room for a slow machine but still
    // fails if the silence limit has no effect.
    EXPECT_LT(seconds, 10);

    out = run("construct test flood");
    EXPECT_NE(out.find("printed more than 1000 lines; stopped"), std::string::npos) << out;

    out = run("construct test again 100");
    // With the limit at 5, the output gets as far as "run 4" and "run 5" must not appear.
    EXPECT_NE(out.find("run 4"), std::string::npos) << out;
    EXPECT_EQ(out.find("run 5"), std::string::npos) << out;
    EXPECT_NE(out.find("asked to run again more than 5 times; stopped"), std::string::npos) << out;
}

TEST_F(ConstructorPrograms, SecureModeRunsNothing) {
    secure_mode = 1;
    std::string out = run("construct test args 1");
    // The whole output is compared, so a single line from the program itself would fail the test.
    EXPECT_EQ(out, " *** secure mode: not running constructor `QX-cons-test'\n");
    // The same command then works, which shows that the mode caused the refusal and not a missing
    // program.
    secure_mode = 0;
    out = run("construct test args 1");
    EXPECT_NE(out.find("iteration 0 with 2 parameters"), std::string::npos) << out;
}

}  // namespace
