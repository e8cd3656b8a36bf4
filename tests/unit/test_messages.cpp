// Lines from other programs: whole lines only from split chunks, the OSC line rules, the secure
// limits on received lines, the ProComp mapping, the device and system queries.
#include <gtest/gtest.h>

#include <string>
#include <sys/utsname.h>
#include <vector>

#include "core/aliases.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "interop/osc.h"
#include "interop/placeholders.h"
#include "interop/procomp.h"
#include "interop/remote_lines.h"

namespace {

std::vector<std::string> got;
void collect(const char* line) { got.push_back(line); }

struct ChunkCase {
    std::vector<std::string> chunks;
    size_t max_chars;
    std::vector<std::string> lines;
    int dropped;
};

TEST(RemoteLines, ChunksBecomeWholeLines) {
    const ChunkCase cases[] = {
        {{"rotate x 1", "0\n"}, 333, {"rotate x 10"}, 0},           // a line cut between reads
        {{"a\nb\n", "c"}, 333, {"a", "b"}, 0},                     // the piece after the last LF waits
        {{"one\r\ntwo\n"}, 333, {"one", "two"}, 0},
        {{std::string(10, 'x') + "\nok\n"}, 5, {"ok"}, 1},         // too long: dropped whole, not cut
        {{std::string(4, 'y'), std::string(4, 'y') + "\nnext\n"}, 5, {"next"}, 1},
    };
    for (const ChunkCase& c : cases) {
        LineAssembler a;
        reset_line_assembler(&a);
        got.clear();
        int dropped = 0;
        for (const std::string& chunk : c.chunks)
            feed_line_assembler(&a, chunk.data(), chunk.size(), c.max_chars, collect, &dropped);
        EXPECT_EQ(got, c.lines) << c.chunks[0];
        EXPECT_EQ(dropped, c.dropped) << c.chunks[0];
    }
}

TEST(RemoteLines, ReceivedLinesRunUnderTheFileLimitsAndRestoreTheModes) {
    secure_mode = 0;
    file_command_mode = 0;
    params.duc = 1;
    // The alias table is a store of lines run later with full rights: a received line adds none.
    run_remote_line("alias qxremotealias echo no");
    EXPECT_EQ(secure_mode, 0);
    EXPECT_EQ(file_command_mode, 0);
    EXPECT_EQ(params.duc, 1);
    EXPECT_FALSE(alias_exists("qxremotealias"));
    params.duc = 0;
}

TEST(OscLines, ShortAndBundleLinesAreNotRun) {
    osc_short_line_count = 0;
    run_osc_line("]");
    run_osc_line(" a\n");
    EXPECT_EQ(osc_short_line_count, 2);
    // The bundle's opening line is skipped rather than run as a command "[".
    run_osc_line("[ 0000000000000001");
    EXPECT_EQ(osc_short_line_count, 2);
}

TEST(ProComp, StubDeviceDrivesTheMappedParameters) {
    register_procomp_commands();
    double saved_cyl = params.cyl_rad, saved_twist = params.twist, saved_hstart = params.hstart;
    execute_command_line("PCmap a cyl 1 0");
    execute_command_line("PCmap b twist 2 0.5");
    execute_command_line("PCmap c hstart 1 0.25");
    execute_command_line("PCcom disable");
    params.cyl_rad = 7;
    procomp_map_channels();
    EXPECT_EQ(params.cyl_rad, 7);  // nothing while disabled
    execute_command_line("PCcom enable");
    procomp_map_channels();
    // Channel A is 0 and B is 1 with the device at (0, 0).
    EXPECT_DOUBLE_EQ(params.cyl_rad, 0.1);             // cylmin
    EXPECT_DOUBLE_EQ(params.twist, 0.5 + 2 * 1.0);
    EXPECT_DOUBLE_EQ(params.hstart, 0.25 * 360.0);
    execute_command_line("PCmap B");
    params.twist = 3;
    procomp_map_channels();
    EXPECT_EQ(params.twist, 3);  // unmapped
    // A reset disables only when enabled with a non-zero N.
    procomp_reset_hook();
    EXPECT_EQ(procomp_enabled, 1);
    execute_command_line("PCcom enable 1");
    procomp_reset_hook();
    EXPECT_EQ(procomp_enabled, 0);
    execute_command_line("PCmap a");
    execute_command_line("PCmap c");
    params.cyl_rad = saved_cyl;
    params.twist = saved_twist;
    params.hstart = saved_hstart;
}

TEST(DeviceQueries, NoHandTrackerAndTheKernelVersion) {
    EXPECT_FALSE(leap_available());
    double tip[3] = {9, 9, 9};
    EXPECT_EQ(finger_tips(0, tip), 0);
    EXPECT_EQ(finger_tips(1, tip), 0);
    int major = -1, minor = -1;
    system_version(&major, &minor);
    struct utsname u;
    ASSERT_EQ(uname(&u), 0);
    EXPECT_EQ(std::to_string(major) + "." + std::to_string(minor) + ".",
              std::string(u.release).substr(0, std::to_string(major).size() + std::to_string(minor).size() + 2));
}

}  // namespace
