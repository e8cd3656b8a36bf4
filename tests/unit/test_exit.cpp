// The exit routine: its fixed order of installed steps, the panel-memo guard, and the statuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "tests/scratch_folder.h"

namespace {

// Puts stubs in the exit steps, each appending one word to a journal file, then leaves the program
// inside EXPECT_EXIT and compares the journal with the expected steps and their order. The journal
// has to be a file because EXPECT_EXIT runs its statement in a child process: what the child
// changes in memory is lost to the test, while its lines in the file remain. The fixture gives a
// test a fresh journal and empties the step slots afterwards. Tests set the graphics and
// unattended flags before the child starts, and these decide which of the later steps run.
std::string journal_path;

// Opening and closing the stream on each call puts the line in the file before the process ends,
// even by an exit that flushes nothing.
void note(const char* what) {
    std::ofstream f(journal_path, std::ios::app);
    f << what << "\n";
}
void stop_twin() { note("twin"); }
void close_video() { note("video"); }
void close_midi() { note("midi"); }
void stop_osc() { note("osc"); }
void exhibit_log() { note("exhibit"); }
void gui_preferences() { note("guipref"); }
void panel_memo() { note("memo"); }

std::string journal() {
    std::ifstream f(journal_path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class ExitTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name_pattern = scratch_base() + "/qxexitXXXXXX";
        char* name = &name_pattern[0];
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        journal_path = name;
        set_default_parameters();
        params.verbose = 0;  // the exit text is not what these tests look at
        set_exit_step(EXIT_STOP_PEERS, stop_twin);
        set_exit_step(EXIT_CLOSE_VIDEO, close_video);
        set_exit_step(EXIT_CLOSE_SOUND, close_midi);
        set_exit_step(EXIT_STOP_LISTENERS, stop_osc);
        set_exit_step(EXIT_UNATTENDED_LOG, exhibit_log);
        set_exit_step(EXIT_GUI_PREFERENCES, gui_preferences);
        // Installed so that its absence means something: none of the expected journals holds
        // "memo".
        set_exit_step(EXIT_CONTROLS_MEMO, panel_memo);
    }
    void TearDown() override {
        for (int s = 0; s < EXIT_STEP_COUNT; s++) set_exit_step(static_cast<ExitStep>(s), nullptr);
        std::remove(journal_path.c_str());
        graphics_enabled = 1;
        unattended_run = 0;
        set_default_parameters();
    }
};

TEST_F(ExitTest, HeadlessExitStopsCompanionsButWritesNoPreferencesAndNoPanelMemo) {
    graphics_enabled = 0;
    EXPECT_EXIT(exit_program(0), ::testing::ExitedWithCode(0), "");
    // No control panel ever existed in this run, so the user's saved memo is left alone.
    EXPECT_EQ(journal(), "twin\nvideo\nmidi\nosc\n");
}

TEST_F(ExitTest, WithGraphicsAndExhibitTheirStepsRunInOrder) {
    graphics_enabled = 1;
    unattended_run = 1;
    EXPECT_EXIT(exit_program(0), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(journal(), "twin\nvideo\nmidi\nosc\nexhibit\nguipref\n");
}

TEST_F(ExitTest, StartUpFailureLeavesWithStatusOne) {
    graphics_enabled = 0;
    EXPECT_EXIT(exit_program(1), ::testing::ExitedWithCode(1), "");
}

TEST_F(ExitTest, LogFileIsClosedAndAnnounced) {
    graphics_enabled = 0;
    EXPECT_EXIT(
        {
            log_stream = std::fopen("/dev/null", "w");
            exit_program(0);
        },
        ::testing::ExitedWithCode(0), "Log file written to `QXput.log'");
}

TEST_F(ExitTest, PanicExitSkipsTheExitRoutine) {
    graphics_enabled = 0;
    // An exit status keeps the low eight bits: 1022 is 3 * 256 + 254, so the parent sees 254.
    EXPECT_EXIT(panic_exit_with_reason("too many bad input lines"), ::testing::ExitedWithCode(1022 & 0xff), "");
    EXPECT_EQ(journal(), "");
}

// Every way out removes the private scratch folder with what is in it: the orderly exit through
// its atexit clean-up, the panic and fatal exits (which skip atexit) by their own call.
TEST_F(ExitTest, EveryExitPathRemovesTheScratchFolder) {
    struct Case {
        const char* path;
        void (*leave)();
        int status;
    };
    const Case cases[] = {
        {"orderly", [] { exit_program(0); }, 0},
        {"panic", [] { panic_exit_with_reason("testing"); }, 1022 & 0xff},
        {"fatal", [] { fatal_report_exit("!testing"); }, 1022 & 0xff},
    };
    graphics_enabled = 0;
    // Set in the parent so that the children inherit it; TearDown does not reset it, so the test
    // puts the name back itself.
    panic_exit_file = "/dev/null";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // note() appends, so the old journal must go for the first two lines to belong to this
        // case.
        std::remove(journal_path.c_str());
        EXPECT_EXIT(
            {
                std::string folder = scratch_directory();
                std::string file = make_temp_file_name();
                note(folder.c_str());
                note(file.c_str());
                c.leave();
            },
            ::testing::ExitedWithCode(c.status), "");
        // In the orderly case the step stubs may add their words after these two lines, so no more
        // is read.
        std::istringstream lines(journal());
        std::string folder, file;
        std::getline(lines, folder);
        std::getline(lines, file);
        // An empty folder name would pass both checks below: it is a prefix of any string, and
        // stat fails on it.
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(file.compare(0, folder.size(), folder), 0) << file;
        struct stat st;
        EXPECT_NE(stat(folder.c_str(), &st), 0) << folder << " is still there";
    }
    panic_exit_file = "Quixoran-panick-exit.txt";
}

}  // namespace
