// The twin's shared page without the fork: the parent's input lines, the child's update with its
// rate limit, and the parameters written into the page.
#include <gtest/gtest.h>

#include <string>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "interop/process_links.h"
#include "output_capture.h"

namespace {

class TwinPage : public ::testing::Test {
protected:
    void SetUp() override {
        if (!command_exists("lua")) register_all_commands();
        ASSERT_EQ(shm_make_page(), 1);
        saved_shm = shm_mode;
        saved_secure = secure_mode;
        shm_mode = 1;
        secure_mode = 1;  // no speech program is started by an identify request
        run_captured("shm frequency 0");
        shm_update();     // empties whatever an earlier test left waiting
    }
    void TearDown() override {
        run_captured("shm frequency 67");
        shm_mode = saved_shm;
        secure_mode = saved_secure;
    }
    int saved_shm = 0, saved_secure = 0;
};

TEST_F(TwinPage, ParameterLinesSetTheirDoubleAndOthersChangeNothing) {
    struct Case {
        const char* line;
        int index;
        double value;
    } cases[] = {
        {"par3 0.5", 3, 0.5}, {"par0 2", 0, 2.0}, {"par9 -1e3", 9, -1000.0},
        {"scale  2.5", 10, 2.5}, {"cyl-rad  0.7", 11, 0.7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shm_parent_line(c.line), 0) << c.line;
        EXPECT_DOUBLE_EQ(shm_page_value(c.index), c.value) << c.line;
    }
    double before[12];
    for (int i = 0; i < 12; i++) before[i] = shm_page_value(i);
    for (const char* line : {"parx 1", "par", "par3", "par3 ", "scale", "scale 4", "cyl-rad", "other 5", ""})
        EXPECT_EQ(shm_parent_line(line), 0) << line;
    for (int i = 0; i < 12; i++) EXPECT_DOUBLE_EQ(shm_page_value(i), before[i]) << i;
}

TEST_F(TwinPage, PrefixesChooseTheSlotAndQuitEndsTheLoop) {
    const char* lines[] = {"/echo a", "|echo b", "$echo c", "#echo d", "@echo e"};
    for (int k = 0; k < 5; k++) EXPECT_EQ(shm_parent_line(lines[k]), 0);
    const char* want[] = {"/echo a", "/echo b", "/echo c", "/echo d", "/echo e"};
    for (int k = 0; k < 5; k++) EXPECT_STREQ(shm_page_slot(k), want[k]);
    shm_update();
    for (int k = 0; k < 5; k++) EXPECT_NE(shm_page_slot(k)[0], '/') << "slot " << k << " taken";
    EXPECT_EQ(shm_parent_line("|quit"), 1);  // becomes "/quit"
    EXPECT_STREQ(shm_page_slot(1), "/quit");
    shm_parent_line("|nop");  // a later update here must not run the quit
}

TEST_F(TwinPage, UpdateRunsWaitingCommandsInSlotOrderOnceAnInterval) {
    shm_parent_line("@echo third");
    shm_parent_line("/echo first");
    shm_parent_line("$echo second");
    std::string ran;
    {
        CaptureOutput out;
        shm_update();
        ran = out.take();
    }
    EXPECT_EQ(ran, "first\nsecond\nthird\n");
    run_captured("shm frequency 1");      // 1000 ms between reads
    shm_update();
    shm_parent_line("/par5 = 7");
    shm_update();                         // within the interval: the page is not read
    EXPECT_STREQ(shm_page_slot(0), "/par5 = 7");
    run_captured("shm frequency 0");
    std::string info = run_captured("shm info");
    shm_update();
    EXPECT_DOUBLE_EQ(params.par5, 7.0);
    EXPECT_NE(info.find(" reads in "), std::string::npos) << info;
}

TEST_F(TwinPage, WriteCopiesTheParametersAndStatusRequestsAreTakenOnce) {
    params.par0 = 1.25;
    params.par7 = -4;
    params.vscale = 0.5;
    params.cyl_rad = 0.3;
    run_captured("shm write");
    EXPECT_DOUBLE_EQ(shm_page_value(0), 1.25);
    EXPECT_DOUBLE_EQ(shm_page_value(7), -4.0);
    EXPECT_DOUBLE_EQ(shm_page_value(10), 0.5);
    EXPECT_DOUBLE_EQ(shm_page_value(11), 0.3);
    shm_parent_line("?");
    EXPECT_NE(shm_page_value(22), 0.0);
    shm_update();
    EXPECT_EQ(shm_page_value(22), 0.0);
    run_captured("shm status");
    EXPECT_NE(shm_page_value(21), 0.0);
    shm_parent_line("nothing");  // the parent takes the request at its next line
    EXPECT_EQ(shm_page_value(21), 0.0);
}

}  // namespace
