// Internal files: creation, appending, closing, running.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/command.h"
#include "core/files.h"
#include "core/internal_files.h"
#include "core/output.h"
#include "core/preferences.h"
#include "core/runtime.h"

namespace {
std::string run_captured(void (*body)()) {
    captured_output.clear();
    capture_output = 1;
    body();
    capture_output = 0;
    return captured_output;
}
}  // namespace

TEST(InternalFiles, LinesRunInOrderAndAClosedFileTakesNoMore) {
    if (!command_exists("echo")) register_all_commands();
    clear_internal_files();
    int n = create_internal_file("greet");
    append_to_internal_file(n, "echo one");
    append_to_internal_file_by_name("greet", "echo two");
    close_internal_file_by_name("greet");
    close_internal_file(n);  // closing twice is harmless
    EXPECT_EQ(run_captured([] { append_to_internal_file_by_name("greet", "echo three"); }),
              " *** internal file `greet' is closed\n");
    EXPECT_EQ(run_captured([] { EXPECT_EQ(execute_internal_file("greet"), 1); }), "one\ntwo\n");
    EXPECT_EQ(run_captured([] { EXPECT_EQ(read_script_file(":greet"), 1); }), "one\ntwo\n");
}

TEST(InternalFiles, MissingNamesAreReportedAndANewFileTakesTheName) {
    clear_internal_files();
    EXPECT_EQ(run_captured([] { EXPECT_EQ(execute_internal_file("nope"), 0); }),
              " *** can't find internal file `nope'\n");
    EXPECT_EQ(run_captured([] { EXPECT_EQ(internal_file_number("nope"), 0); }),
              " *** can't find internal file `nope'\n");
    int first = create_internal_file("f");
    append_to_internal_file(first, "echo old");
    int second = create_internal_file("f");
    EXPECT_GT(second, first);
    EXPECT_EQ(internal_file_number("f"), second);
    EXPECT_EQ(run_captured([] { EXPECT_EQ(execute_internal_file("f"), 1); }), "");  // empty: runs nothing
    clear_internal_files();
    EXPECT_GT(create_internal_file("g"), second);  // the counter goes on after clearing
}
