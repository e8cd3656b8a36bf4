// Start-up options: prefix matching, several flags in one word, options with arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/startup_options.h"

namespace {

// Runs the start-up option reader on made-up command lines and checks the settings it leaves
// behind and the text it prints. read() builds the argument vector, captures both output streams
// during the call and keeps them in out_ and err_. The settings are shared by the whole process,
// so they are put back to their defaults before and after each test; a test that reads several
// command lines calls SetUp() itself in between.
class StartupOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_default_parameters();
        reset_startup_options();
    }
    void TearDown() override {
        set_default_parameters();
        reset_startup_options();
    }
    // Runs the option reader on "quixoran" followed by the words.
    void read(std::vector<std::string> words) {
        words.insert(words.begin(), "quixoran");
        // Kept in a member so that the strings outlive the call: the tests look at start_script,
        // font_path and similar pointers after read() has returned.
        storage_ = words;
        pointers_.clear();
        // The pointers are taken only when storage_ is complete, since adding a string could move
        // the others. &w[0] gives the writable char* that an argument vector holds.
        for (std::string& w : storage_) pointers_.push_back(&w[0]);
        // Ends the vector as main's argv ends; the count passed below leaves it out.
        pointers_.push_back(nullptr);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        read_startup_options(static_cast<int>(storage_.size()), pointers_.data());
        out_ = testing::internal::GetCapturedStdout();
        err_ = testing::internal::GetCapturedStderr();
    }
    std::vector<std::string> storage_;
    std::vector<char*> pointers_;
    std::string out_, err_;
};

TEST_F(StartupOptionsTest, LoneDashDSetsEveryFlagBeginningWithIt) {
    // "-d" also begins -dographics, which turns the graphics back on after -nographics.
    read({"-nographics", "-d"});
    EXPECT_EQ(params.duc, 1);
    EXPECT_EQ(params.Debug, 1);
    EXPECT_EQ(graphics_enabled, 1);
    EXPECT_EQ(stdin_end_nop, 0);  // "-Dnop" begins with a capital
}

TEST_F(StartupOptionsTest, DashSWithAWordIsTheStartScript) {
    // The "-s" is read as a short -start and takes the next word, so the flags that begin with s
    // stay untouched.
    read({"-s", "x"});
    ASSERT_NE(startup_options.start_script, nullptr);
    EXPECT_STREQ(startup_options.start_script, "x");
    EXPECT_EQ(params.silent, 0);
    EXPECT_EQ(secure_mode, 0);
}

TEST_F(StartupOptionsTest, LoneDashSAtTheEndSetsEverySFlag) {
    // No word is left for -start to take, so the same "-s" is now tried as a flag and sets all
    // that it begins.
    read({"-s"});
    EXPECT_EQ(startup_options.start_script, nullptr);
    EXPECT_TRUE(startup_options.display_mode & DISPLAY_STENCIL);
    EXPECT_TRUE(startup_options.display_mode & DISPLAY_LEFT_RIGHT);
    EXPECT_EQ(shm_mode, 1);
    EXPECT_EQ(secure_mode, 1);
    EXPECT_EQ(params.silent, 1);
    EXPECT_EQ(supersilent, 1);
    EXPECT_EQ(stdin_mode, 1);
    EXPECT_EQ(startup_options.side_by_side_view, 1);
    EXPECT_EQ(startup_options.left_right_buffers, 1);
    EXPECT_NE(err_.find("Command line option `-s' is no longer supported, use `sbuff' command instead."),
              std::string::npos);
}

TEST_F(StartupOptionsTest, ParWithOneWordSetsNothing) {
    // -par needs a name and a value; with the name alone verbose keeps its default of 1.
    read({"-par", "verbose"});
    EXPECT_EQ(params.verbose, 1);
    EXPECT_EQ(out_, "");
}

TEST_F(StartupOptionsTest, ParSetsAParameterByPrefix) {
    graphics_enabled = 0;  // the text goes to standard output only without windows
    // Both the option and the parameter name are shortened; the message repeats the name as typed,
    // "verb".
    read({"-pa", "verb", "3"});
    EXPECT_EQ(params.verbose, 3);
    EXPECT_EQ(out_, "\nSetting verb to 3\n");
}

TEST_F(StartupOptionsTest, TileTakesThreeNumbersAndMakesTheTileNonNegative) {
    // The "-3" is taken as the third number and not as an option, and loses its sign. The option
    // also turns on the root window.
    read({"-Tile", "2", "2", "-3"});
    EXPECT_EQ(startup_options.tile_layout, 1);
    EXPECT_EQ(startup_options.tile_columns, 2);
    EXPECT_EQ(startup_options.tile_rows, 2);
    EXPECT_EQ(startup_options.tile_number, 3);
    EXPECT_EQ(startup_options.root_window, 1);
}

TEST_F(StartupOptionsTest, LaterOfTwoContradictingFlagsWins) {
    struct Row {
        std::vector<std::string> words;
        int graphics;
        int root;
    } rows[] = {
        {{"-nographics", "-dographics"}, 1, 0},
        {{"-dographics", "-nographics"}, 0, 0},
        {{"-root", "-noroot"}, 1, 0},
        {{"-noroot", "-root"}, 1, 1},
        {{"-"}, 1, 0},  // table order: -nographics before -dographics, -root before -noroot
    };
    for (const Row& r : rows) {
        // Without this a row would start from the flags the row before it had set.
        SetUp();
        read(r.words);
        EXPECT_EQ(graphics_enabled, r.graphics) << r.words[0];
        EXPECT_EQ(startup_options.root_window, r.root) << r.words[0];
    }
}

TEST_F(StartupOptionsTest, FlagTable) {
    struct Row {
        const char* word;
        int* flag;
    } rows[] = {
        {"-echo", &echo_commands},
        {"-ec", &echo_commands},
        {"-securely", &secure_mode},
        {"-sec", &secure_mode},
        {"-Dnop", &stdin_end_nop},
        {"-D", &stdin_end_nop},
        {"-silent", &params.silent},
        {"-supersilent", &supersilent},
        {"-duc", &params.duc},
        {"-debug", &params.Debug},
        {"-stdin", &stdin_mode},
        {"-shm", &shm_mode},
        {"-exhibit", &unattended_run},
        {"-log", &startup_options.write_log},
        {"-graphmode", &params.HVA},
        {"-molmode", &params.HVA},
        {"-keepdir", &startup_options.keep_directory},
        {"-vjmode", &startup_options.vj_mode},
    };
    for (const Row& r : rows) {
        // Several rows share a flag, such as "-echo" and "-ec"; without the reset the second would
        // pass on the 1 left by the first.
        SetUp();
        read({r.word});
        EXPECT_EQ(*r.flag, 1) << r.word;
    }
}

TEST_F(StartupOptionsTest, WordsThatMatchNothingAreSkipped) {
    // A word matches only if it is a beginning of an option, letter for letter: "-echoes" is
    // longer than -echo, "-Echo" differs in case, "--echo" in its second character, and the others
    // lack the dash. None of them causes a message.
    read({"-echoes", "hello", "-Echo", "", "--echo"});
    EXPECT_EQ(echo_commands, 0);
    EXPECT_EQ(out_, "");
    EXPECT_EQ(err_, "");
}

TEST_F(StartupOptionsTest, PanelAndMonitorFlags) {
    // -nopanel gives up only the controls window, while -exhibit gives up the console window as
    // well.
    read({"-nopanel"});
    EXPECT_EQ(startup_options.controls_window_wanted, 0);
    EXPECT_EQ(startup_options.console_window_wanted, 1);
    SetUp();
    read({"-exhibit"});
    EXPECT_EQ(startup_options.controls_window_wanted, 0);
    EXPECT_EQ(startup_options.console_window_wanted, 0);
}

TEST_F(StartupOptionsTest, OrthoSetsANearlyParallelProjection) {
    read({"-ortho"});
    // A narrow field of view seen from far away makes the lines of sight almost parallel.
    EXPECT_DOUBLE_EQ(params.fov, 5.0);
    EXPECT_DOUBLE_EQ(params.v_dist, 102.2);
}

TEST_F(StartupOptionsTest, OptionsWithOneArgument) {
    // "-fo" would be -font, the first of the options it begins.
    read({"-font", std::string(50, 'F'), "-fp", "/fonts", "-fol", "/tmp", "-notify", "me", "you"});
    // Of the 50 letters 35 are kept: a longer font name is cut and not refused.
    EXPECT_EQ(std::string(startup_options.controls_font), std::string(35, 'F'));
    EXPECT_STREQ(startup_options.font_path, "/fonts");
    EXPECT_STREQ(startup_options.start_folder, "/tmp");
    EXPECT_STREQ(startup_options.notify_names[0], "me");
    EXPECT_STREQ(startup_options.notify_names[1], "you");
}

TEST_F(StartupOptionsTest, ArgsPrintsEveryWord) {
    read({"-args", "x"});
    // The words are numbered from the program name at 0, and -args itself is listed too.
    EXPECT_EQ(out_, "0: quixoran\n1: -args\n2: x\n");
}

TEST_F(StartupOptionsTest, OptionWithArgumentsAtTheEndIsTestedAsAFlag) {
    read({"-st"});  // too few words for -start: -stencil, -stdin and -stereo
    EXPECT_EQ(startup_options.start_script, nullptr);
    EXPECT_TRUE(startup_options.display_mode & DISPLAY_STENCIL);
    EXPECT_EQ(stdin_mode, 1);
    EXPECT_EQ(startup_options.left_right_buffers, 1);
}

}  // namespace
