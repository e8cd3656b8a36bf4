// Internal files: creation, appending, closing, running.
#include <gtest/gtest.h>

#include <string>

#include "app/register_all.h"
#include "core/command.h"
#include "core/files.h"
#include "core/internal_files.h"
#include "output_capture.h"

TEST(InternalFiles, LinesRunInOrderAndAClosedFileTakesNoMore) {
    // The command table is shared by the whole test program, so the commands are registered here
    // only if no earlier test has done it.
    if (!command_exists("echo")) register_all_commands();
    clear_internal_files();
    CaptureOutput capture;
    int n = create_internal_file("greet");
    append_to_internal_file(n, "echo one");
    append_to_internal_file_by_name("greet", "echo two");
    close_internal_file_by_name("greet");
    close_internal_file(n);  // closing twice is harmless
    // This refused append is the only step so far that prints anything; the exact match below
    // therefore also shows that the second close was silent.
    append_to_internal_file_by_name("greet", "echo three");
    EXPECT_EQ(capture.take(), " *** internal file `greet' is closed\n");
    EXPECT_EQ(execute_internal_file("greet"), 1);
    EXPECT_EQ(capture.take(), "one\ntwo\n");
    // The leading colon makes the script reader run the internal file of that name. Getting the
    // same output again shows that a run does not use up the stored lines.
    EXPECT_EQ(read_script_file(":greet"), 1);
    EXPECT_EQ(capture.take(), "one\ntwo\n");
}

TEST(InternalFiles, MissingNamesAreReportedAndANewFileTakesTheName) {
    clear_internal_files();
    CaptureOutput capture;
    EXPECT_EQ(execute_internal_file("nope"), 0);
    EXPECT_EQ(capture.take(), " *** can't find internal file `nope'\n");
    EXPECT_EQ(internal_file_number("nope"), 0);
    EXPECT_EQ(capture.take(), " *** can't find internal file `nope'\n");
    int first = create_internal_file("f");
    append_to_internal_file(first, "echo old");
    // The older file holds a line and this one holds none, so the empty output further down proves
    // that the name now leads here.
    int second = create_internal_file("f");
    EXPECT_GT(second, first);
    EXPECT_EQ(internal_file_number("f"), second);
    EXPECT_EQ(execute_internal_file("f"), 1);  // the new file is empty: it runs nothing
    EXPECT_EQ(capture.take(), "");
    clear_internal_files();
    EXPECT_GT(create_internal_file("g"), second);  // the counter goes on after clearing
    clear_internal_files();
}
