// The runtime's hook tables: with nothing installed each gives its stand-in (standard output, line
// mode off, a safe position, empty counts, missing measures named); installed hooks are called.
#include <gtest/gtest.h>

#include <string>

#include "app/register_all.h"
#include "core/capture_stack.h"
#include "core/command.h"
#include "core/condition_readers.h"
#include "core/conditions.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "tests/unit/output_capture.h"

namespace {

// Runs the hook tables first empty and then with hooks in place, and compares the text that comes
// out. The fixture saves the readers, the sink and the executor hooks, lets a test swap them, and
// installs the saved ones again afterwards, so one test's hooks do not leak into the next.
// note_text is the shared hook: it stands in as console writer and as line runner and appends to
// seen, which is then compared with what reached standard output or a capture buffer.
std::string seen;
void note_text(const char* text) { seen += text; }

class RuntimeHooks : public ::testing::Test {
protected:
    void SetUp() override {
        // Commands outlive a single test, so they are registered just once, when the first lookup
        // fails.
        if (!command_exists("if")) register_all_commands();
        set_default_parameters();
        saved_readers_ = condition_readers();
        saved_sink_ = output_sink();
        saved_executor_ = executor_hooks();
        seen.clear();
    }
    void TearDown() override {
        install_condition_readers(saved_readers_);
        install_output_sink(saved_sink_);
        install_executor_hooks(saved_executor_);
        graphics_enabled = 1;
        set_default_parameters();
    }
    ConditionReaders saved_readers_;
    OutputSink saved_sink_;
    ExecutorHooks saved_executor_;
};

TEST_F(RuntimeHooks, EmptyConditionReadersGiveTheStandIns) {
    install_condition_readers(ConditionReaders{});
    struct Condition {
        const char* name;
        bool holds;
    };
    const Condition conditions[] = {
        {"safe", true}, {"unsafe", false}, {"2sap", false}, {"accbuffon", false}, {"relaxing", false},
        {"stereo", false}, {"idling", false},
    };
    for (const Condition& c : conditions) {
        CaptureOutput out;
        test_condition(c.name, "echo yes", "echo no");
        EXPECT_EQ(out.take(), c.holds ? "yes\n" : "no\n") << c.name;
    }
    EXPECT_EQ(run_captured("echo \\cnb \\cnc"), "0 0\n");
    // The measure is refused by name, so the loop ends with this message instead of running nop.
    EXPECT_EQ(run_captured("until Nxings 3 nop"),
              " *** `Nxings' needs the crossing finder, which this build does not have\n");
}

TEST_F(RuntimeHooks, InstalledConditionReadersAreAsked) {
    // The braces leave the other readers empty, so the two set below work alone.
    ConditionReaders readers = {};
    readers.bead_count = [] { return 7; };
    readers.position_is_safe = [] { return 0; };
    install_condition_readers(readers);
    EXPECT_EQ(run_captured("echo \\cnb"), "7\n");
    CaptureOutput out;
    test_condition("safe", "echo yes", "echo no");
    EXPECT_EQ(out.take(), "no\n");
}

TEST_F(RuntimeHooks, OutputGoesToTheSinkOrToStandardOutput) {
    struct Row {
        bool console;   // a console writer is installed
        bool capture;   // a capture buffer is on the capture stack
        const char* to_sink;
        const char* to_stdout;
        const char* to_capture;
    };
    // A capture buffer wins over the console writer, and standard output gets the text when
    // neither is there.
    const Row rows[] = {
        {false, false, "", "text", ""},
        {true, false, "text", "", ""},
        {true, true, "", "", "text"},
        {false, true, "", "", "text"},
    };
    graphics_enabled = 1;
    for (const Row& r : rows) {
        OutputSink sink = {};
        if (r.console) sink.console_write = note_text;
        install_output_sink(sink);
        CaptureBuffer buffer;
        if (r.capture) push_capture_buffer(&buffer);
        // note_text appends, so text from the row before would otherwise be counted again.
        seen.clear();
        testing::internal::CaptureStdout();
        print_text("text");
        // Popped before the checks, since capture_active has to be back at 0; the buffer is a
        // local and keeps its text.
        if (r.capture) pop_capture_buffer();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), r.to_stdout);
        EXPECT_EQ(seen, r.to_sink);
        EXPECT_EQ(buffer.pending, r.to_capture);
        EXPECT_EQ(capture_active, 0);
    }
}

TEST_F(RuntimeHooks, LineModeHandsWholeLinesToTheScriptLink) {
    ExecutorHooks hooks = {};
    install_executor_hooks(hooks);
    EXPECT_EQ(run_captured("echo plain"), "plain\n");
    hooks.line_mode_on = [] { return true; };
    hooks.run_line = note_text;
    install_executor_hooks(hooks);
    // Line mode passes the line on unparsed, so echo does not run here and the hook receives the
    // word echo too.
    EXPECT_EQ(run_captured("echo plain"), "");
    EXPECT_EQ(seen, "echo plain");
}

}  // namespace
