// The help loader's markers and window size, the panel as EPS (read back by Ghostscript), tabs and
// Lua sliders, and the menus' actions, all without windows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/files.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "output_capture.h"
#include "ui/text/help_window.h"
#include "ui/text/menus.h"
#include "ui/panel/panel_eps.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/panel_tabs.h"
#include "ui/panel/panel_window.h"
#include "ui/windows/windows.h"
#include "tests/scratch_folder.h"

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file, so a caller that
// depends on the contents has to check for that itself.
std::string read_file(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The unnamed stream is destroyed at the end of the statement, so the text is flushed and the file
// closed before the caller's next line reads it.
void write_file(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Feeds a text through read_help_lines by way of a temporary file. The rewind is needed because
// the position stands at the end after writing, and a stream must be repositioned between writing
// and reading. The loader leaves the file open, so it is closed here.
std::vector<std::string> shown_lines(const std::string& text, bool lua) {
    FILE* f = std::tmpfile();
    std::fputs(text.c_str(), f);
    std::rewind(f);
    std::vector<std::string> lines = read_help_lines(f, lua);
    std::fclose(f);
    return lines;
}

TEST(HelpLoader, MarkersBlocksAndLuaHelpRule) {
    const std::string long_line(300, 'x');
    // In the control-byte case the literal is split after \x01, because a hex escape takes every
    // hex digit that follows and would swallow the "cd". The long line shows the cut: 300
    // characters come out as 221 and then 79.
    struct Case {
        const char* what;
        std::string text;
        bool lua;
        std::vector<std::string> shown;
    } cases[] = {
        {"hide marker first, help after the show marker", "%`-\nread x\n%`+\nhelp one\nhelp two\n", false,
         {"help one", "help two"}},
        {"a comment block hides up to and including its end line", "a\n/* hidden\nstill\n*/ end\nb\n", false,
         {"a", "b"}},
        {"a Lua file without BEGIN HELP shows nothing", "-- code\nprint(1)\n", true, {}},
        {"BEGIN HELP between blanks counts; after a comment dash pair it does not",
         "x\n  BEGIN HELP \t\nshown\nEND HELP\nnot\n-- BEGIN HELP\nno\n", true, {"shown"}},
        {"a tab, a control byte or a non-ASCII byte ends the line", "left\tright\nab\x01" "cd\nok\xc3\xa9z\n", false,
         {"left", "ab", "ok"}},
        {"a line longer than 221 characters comes in pieces", long_line + "\n", false,
         {std::string(221, 'x'), std::string(79, 'x')}},
        {"script help markers work in a Lua help part too", "BEGIN HELP\nA\n%`-\nB\n%`+\nC\nEND HELP\n", true,
         {"A", "C"}},
    };
    for (const Case& c : cases) EXPECT_EQ(shown_lines(c.text, c.lua), c.shown) << c.what;
}

TEST(HelpLoader, WindowSizeFollowsLinesAndScreen) {
    struct Case {
        // Heights are cut to whole pixels: ten lines give 9 * 17.31 + 80 = 235.79, hence 235.
        // Three lines would give 114, so the least height of 122 applies. A 400-pixel screen would
        // allow a width of 390, but the least width of 487 wins over the screen bound.
        int lines, widest, screen_w, screen_h, width, height;
    } cases[] = {
        {3, 100, 1280, 1024, 487, 122},      // short texts: the least window
        {7, 100, 1280, 1024, 487, 183},      // 6 * 17.31 + 80: the seventh line above the button
        {100, 100, 1920, 2000, 487, 1793},   // 99 * 17.31 + 80
        {100, 100, 1280, 1024, 487, 914},    // bounded by the screen height - 110
        {10, 900, 1280, 1024, 910, 235},
        {10, 2000, 1280, 1024, 1270, 235},   // bounded by the screen width - 10
        {10, 2000, 400, 1024, 487, 235},     // and still at least 487
    };
    for (const Case& c : cases) {
        HelpWindowSize s = help_window_size(c.lines, c.widest, 100, c.screen_w, c.screen_h);
        EXPECT_EQ(s.width, c.width) << c.lines << " lines, widest " << c.widest;
        EXPECT_EQ(s.height, c.height) << c.lines << " lines, widest " << c.widest;
    }
}

// Runs help commands with graphics switched off, so their text can be captured from the console.
// Only the graphics flag is put back afterwards; registered commands and search folders stay for
// later tests in the same process.
class HelpCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The command table outlives a single test, so registration is skipped when an earlier
        // test has already done it.
        if (!command_exists("help")) register_all_commands();
        add_search_dirs(QX_SOURCE_HOME "/basic", "r");
        saved_graphics = graphics_enabled;
        graphics_enabled = 0;
    }
    void TearDown() override { graphics_enabled = saved_graphics; }
    int saved_graphics = 0;
};

// Without graphics the shown lines go to the console and GLUT is never called; every synonym shows
// its list's page with the other names, "?" after a word does the same, and a second request in a
// run prints again.
TEST_F(HelpCommand, CommandHelpWithoutGraphicsPrintsThePage) {
    std::string out = run_captured("help tab");
    EXPECT_NE(out.find("Usage: tab LABEL POSITION TAB | tab info\n"), std::string::npos) << out;
    EXPECT_FALSE(help_window_open());
    std::string quit = run_captured("help quit");
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with". The page shown for "quit" is the one of "exit".
    EXPECT_EQ(quit.rfind("Usage: exit", 0), 0u) << quit;
    // The list leaves out the word that was asked for: "quit" names exit and stop, not itself.
    EXPECT_NE(quit.find("\n2 alternate names: exit stop \n"), std::string::npos) << quit;
    EXPECT_EQ(run_captured("quit ?"), quit);
    EXPECT_EQ(run_captured("help quit"), quit);
    // The second pass checks that an unknown word is reported again and not remembered as already
    // answered. The message quotes only the first 11 characters, so "nosuchcommandword" appears as
    // "nosuchcomma".
    for (int i = 0; i < 2; i++) {
        out = run_captured("help nosuchcommandword");
        EXPECT_NE(out.find("No help for command `nosuchcomma' available yet: \"help\" lists the commands by topic"),
                  std::string::npos) << out;
    }
    // Looks at the output of the loop's last pass.
    EXPECT_EQ(out.find("can't open"), std::string::npos) << "the search is quiet for command help: " << out;
    EXPECT_NE(run_captured("help").find("Building:"), std::string::npos) << "help alone lists the topics";
    EXPECT_NE(run_captured("?").find("\"help WORD\""), std::string::npos);
    // The other forms are graphics-only and do nothing here.
    EXPECT_EQ(run_captured("help popup tab.txt"), "");
    EXPECT_EQ(run_captured("help panel x.txt"), "");
    // The popup and panel forms must not leave a file name behind either, besides printing
    // nothing.
    EXPECT_STREQ(panel_help_file_name(), "");
}

// A word that is no command shows help/WORD.txt from the read path: the program's topic pages and
// a user's own files, with their hide and show markers; a path is no word.
TEST_F(HelpCommand, AnyWordShowsItsHelpFile) {
    // Asked before "." joins the path, so a help folder in the working directory cannot supply
    // this page.
    EXPECT_EQ(run_captured("help pd").rfind("Topic: ", 0), 0u) << "the PD-code topic page from home";
    add_search_dirs(".", "r");  // as the program's read path has it: the user's folder first
    // This fixture does not change folder, so the files land in the directory the tests run in and
    // are removed at the end of the test.
    mkdir("help", 0755);
    write_file("help/mynotes.txt", "My notes\n%`-\nhidden line\n%`+\nshown again\n");
    EXPECT_EQ(run_captured("help mynotes"), "My notes\nshown again\n");
    write_file("help/ours.txt", "%`-\nall hidden\n");
    EXPECT_EQ(run_captured("help ours"), "") << "a file whose lines are all hidden shows nothing";
    // The file does exist at that relative path, so the refusal comes from the form of the word
    // and not from a failed search. The quoted word is again cut to 11 characters.
    std::string out = run_captured("help ../help/mynotes");
    EXPECT_NE(out.find("No help for command `../help/myn' available yet"), std::string::npos) << out;
    // rmdir removes only an empty folder, so both files have to go first.
    std::remove("help/mynotes.txt");
    std::remove("help/ours.txt");
    rmdir("help");
}

// A help page found on the read path leaves the next opens of other files as they were: its one
// extra try at the home folder stayed set, so a check that a file is there (the MIDI instrument
// list's) took it and found the file, and the open after it did not.
TEST_F(HelpCommand, APageFoundLeavesTheNextOpensAsTheyWere) {
    // Finding a page is the precondition here: it is the lookup whose leftover state could disturb
    // the two that follow.
    EXPECT_EQ(run_captured("help pd").rfind("Topic: ", 0), 0u);
    FILE* f = nullptr;
    // The check has to run before the open, since a leftover extra try would be used up by
    // whichever lookup comes first.
    const bool there = file_exists_on_search_path("doc/midi.txt") != 0;
    const bool opened = open_file_on_search_path_quietly("doc/midi.txt", "r", &f) != 0 && f;
    if (f) std::fclose(f);
    // Only agreement is tested, so the result does not depend on whether doc/midi.txt is on the
    // path.
    EXPECT_EQ(there, opened);
}

TEST_F(HelpCommand, EveryHelpPageAndPanelHelpFileIsThere) {
    std::string panel = read_file(QX_SOURCE_HOME "/basic/cpanel_help.qxs");
    // An empty text would let the loop below run zero times and check nothing, so the test stops
    // here.
    ASSERT_FALSE(panel.empty());
    std::istringstream lines(panel);
    std::string line;
    int named = 0;
    while (std::getline(lines, line)) {
        // Blank lines and % comments name no file.
        if (line.empty() || line[0] == '%') continue;
        // The file name is the last word of the line. On a line without a blank rfind gives npos,
        // and npos + 1 wraps to 0, so the whole line is taken.
        std::string file = line.substr(line.rfind(' ') + 1);
        EXPECT_TRUE(file_exists_on_search_path(file.c_str())) << file;
        named++;
    }
    // Guards against a file that is readable but holds almost nothing except comments, which would
    // pass the loop without testing much.
    EXPECT_GT(named, 10);
    for (const char* word : {"help", "menu", "tab", "tabinfo", "luaslider"}) {
        std::string name = std::string("help/") + word + ".txt";
        EXPECT_TRUE(file_exists_on_search_path(name.c_str())) << name;
    }
}

TEST(HelpWindowFiles, F1WritesTheWhatsNewEdition) {
    std::string dir_pattern = scratch_base() + "/qxhelpXXXXXX";
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
    // The pointer is valid only while dir_pattern is alive and unchanged.
    char* dir = &dir_pattern[0];
    ASSERT_NE(mkdtemp(dir), nullptr);
    CaptureOutput out;
    EXPECT_TRUE(write_whats_new_marker(dir));
    EXPECT_EQ(read_file(std::string(dir) + "/whatsnew.dat"), "10\n");
    // take also empties the capture, which is why the later take can expect an empty string after
    // the failed write.
    EXPECT_NE(out.take().find("Not showing `What's New' upon next startup."), std::string::npos);
    EXPECT_FALSE(write_whats_new_marker("/nonexistent/folder"));
    EXPECT_EQ(out.take(), "") << "a marker that cannot be written is silently nothing";
    // The marker must be deleted before rmdir, which refuses a folder that is not empty.
    std::remove((std::string(dir) + "/whatsnew.dat").c_str());
    rmdir(dir);
}

// A fresh panel of 160 x 308 units, "existing" as the commands require, in a scratch folder.
class PanelFixture : public ::testing::Test {
protected:
    // Panel objects, window state, page flags and tabs are shared by the whole process, so each
    // test clears what an earlier one left before it builds its own panel.
    void SetUp() override {
        if (!command_exists("tab")) register_all_commands();
        discard_all_panel_objects();
        reset_panel_window_state();
        reset_panel_page_flags();
        forget_tab_state();
        // write_panel_eps writes no file while this is 0.
        control_panel_exists = 1;
        saved_loop = main_loop_entered;
        main_loop_entered = 1;
        saved_graphics = graphics_enabled;
        graphics_enabled = 0;
        // 428 pixels span 160 units, about 0.374 units per pixel on both axes, so 825 pixels make
        // about 308.4 units. The bounding boxes expected in the EPS test are derived from these
        // extents.
        WindowRecord& p = window_table[PANEL_WINDOW];
        p.width = 428;
        p.height = 825;
        p.extent_min_x = p.extent_min_y = 0;
        p.extent_max_x = 160;
        p.extent_max_y = 825 * 160.0 / 428;
        p.unit_per_pixel_x = p.unit_per_pixel_y = 160.0 / 428;
        saved_resource = resource_dir;
        resource_dir = QX_SOURCE_HOME "/resource";
        add_search_dirs(QX_SOURCE_HOME "/basic", "r");
        ASSERT_NE(mkdtemp(dir), nullptr);
        // With a null buffer getcwd allocates the result itself, so it is copied into the string
        // and then freed.
        char* cwd = getcwd(nullptr, 0);
        saved_cwd = cwd;
        std::free(cwd);
        // The tests write and read files by bare name, so they depend on the scratch folder being
        // the working directory.
        ASSERT_EQ(chdir(dir), 0);
        params.badEPSF = 0;
    }
    void TearDown() override {
        // The process leaves the scratch folder before it is deleted. The empty if only consumes
        // the return value, as it does for the system call below.
        if (chdir(saved_cwd.c_str()) != 0) {}
        std::string rm = std::string("rm -rf ") + dir;
        if (std::system(rm.c_str()) != 0) {}
        discard_all_panel_objects();
        reset_panel_window_state();
        reset_panel_page_flags();
        forget_tab_state();
        main_loop_entered = saved_loop;
        graphics_enabled = saved_graphics;
        resource_dir = saved_resource;
        params.badEPSF = 0;
        // Cleared here too, so a test that ends early with secure mode on does not pass it to the
        // next one.
        secure_mode = 0;
    }
    std::string dir_pattern = scratch_base() + "/qxpanelXXXXXX";
    // Points into dir_pattern, so it must be declared after it: members are initialised in the
    // order of declaration.
    char* dir = &dir_pattern[0];
    std::string saved_cwd, saved_resource;
    int saved_loop = 0, saved_graphics = 0;
};

TEST(PanelEps, TextsAndValues) {
    // Without the C++ escaping, a(b)\c becomes a\(b\)\\c: both parentheses and the backslash each
    // get a backslash in front.
    EXPECT_EQ(postscript_string_body("a(b)\\c"), "a\\(b\\)\\\\c");
    EXPECT_EQ(postscript_string_body("plain"), "plain");
    // The number of decimals shrinks as the magnitude grows: 0.001 keeps four, 0.5 three, -1.5
    // two, and 123.4 loses its fraction. Zero is written with four. The leading blanks are part of
    // the expected text.
    struct Case {
        double v;
        const char* text;
    } cases[] = {{0, "  0.0000"},      {2000000, "  2000000"}, {0.5, "   0.500"},
                 {-1.5, "    -1.50"},  {123.4, "     123"},  {0.001, "  0.0010"}};
    for (const Case& c : cases) EXPECT_EQ(eps_value_text(c.v), c.text) << c.v;
}

// Ghostscript reads the file; the bbox device's box must lie inside the declared one.
void check_with_ghostscript(const std::string& file, int llx, int lly, int urx, int ury) {
    // A skip or a failed ASSERT returns only from this helper; the calling test carries on with
    // its next line.
    if (std::system("command -v gs >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript";
    // This pass throws the picture away and looks only at the exit status, which shows whether the
    // file could be interpreted. The messages are kept in gs.out for the failure report.
    std::string render = "gs -q -dSAFER -dNOPAUSE -dBATCH -dEPSCrop -sDEVICE=png16m -sOutputFile=/dev/null " + file +
                         " > gs.out 2>&1";
    EXPECT_EQ(std::system(render.c_str()), 0) << read_file("gs.out");
    // The bbox device reports its box on the error stream, so that stream is sent to the file as
    // well.
    std::string bbox = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=bbox " + file + " > bbox.out 2>&1";
    ASSERT_EQ(std::system(bbox.c_str()), 0) << read_file("bbox.out");
    std::string out = read_file("bbox.out");
    size_t at = out.find("%%BoundingBox:");
    ASSERT_NE(at, std::string::npos) << out;
    int a, b, c, d;
    // In a scanf format %% stands for one percent sign, so four of them match the two at the start
    // of the comment.
    ASSERT_EQ(std::sscanf(out.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &a, &b, &c, &d), 4) << out;
    // One unit of slack on each side allows for rounding to whole numbers.
    EXPECT_GE(a, llx - 1);
    EXPECT_GE(b, lly - 1);
    EXPECT_LE(c, urx + 1);
    EXPECT_LE(d, ury + 1);
    EXPECT_LT(a, c) << "something is drawn";
}

// The search resumes one character after each hit, so overlapping matches are counted as well.
int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

TEST_F(PanelFixture, EpsBandObjectsAndValidity) {
    // Static, because the sliders are given the addresses of these values and are discarded only
    // in TearDown, after the test body's locals are gone.
    static double low = 0, high = 2000000;
    create_slider(SLIDER_HORIZONTAL | SLIDER_LINEAR, &low, nullptr, "Low (x)", nullptr, page_mask(PAGE_MAIN), 0, 100, 10, 160,
                  0, 1);
    // Placed at y 250, above the band of 100 to 200 written first, so its value may appear only in
    // the whole-panel file.
    create_slider(SLIDER_HORIZONTAL | SLIDER_LINEAR, &high, nullptr, "High", nullptr, page_mask(PAGE_MAIN), 0, 250, 10, 160, 0,
                  3000000);
    static int bits = 1;
    // The value 1 selects one of the two items, which gives the two open circles and one filled
    // circle counted below.
    create_radio_button(0, &bits, "first|second", page_mask(PAGE_MAIN), 10, 150, 60, 20);
    PanelButton* go =
        create_button(nullptr, nullptr, 3, "Go \\", "Go \\", 0xff, 0xff, page_mask(PAGE_MAIN), 80, 160, 30, 10)->button();
    go->off_text_x = 85;  // as the button's layout would place it
    go->off_text_y = 162;
    // Its text position is left unset on purpose; the whole-panel file below shows the effect. At
    // y 50 it lies under the first band.
    create_button(nullptr, nullptr, 4, "Never", "Never", 0xff, 0xff, page_mask(PAGE_MAIN), 80, 50, 30, 10);
    set_current_panel(page_mask(PAGE_MAIN), 1);

    CaptureOutput out;
    // The last argument says how many words were given: 3 is a file and both heights, 2 a file and
    // the lower height, 1 only a file, 0 none.
    write_panel_eps("band", 100, 200, 3);
    EXPECT_NE(out.take().find("Data written to file `band.eps'."), std::string::npos);
    std::string eps = read_file("band.eps");
    EXPECT_EQ(eps.rfind("%!PS-Adobe-2.0 EPSF-2.0\n", 0), 0u);
    // Paper position is units * 2.2 + 30: the width 160 gives 382, and the band's 100 and 200 give
    // 250 and 470. The panel's full height of 308.4 gives 708 in the later files.
    EXPECT_NE(eps.find("%%BoundingBox: 30 250 382 470\n"), std::string::npos) << eps.substr(0, 300);
    EXPECT_NE(eps.find("/drawtab"), std::string::npos) << "the prologue is copied in";
    EXPECT_NE(eps.find("30 dup translate 2.200000 dup scale\n\n0 setgray\n\n"), std::string::npos);
    EXPECT_NE(eps.find("(  0.0000) show"), std::string::npos) << "the slider in the band";
    EXPECT_EQ(eps.find("2000000"), std::string::npos) << "the slider above the band is left out";
    EXPECT_NE(eps.find("(Low \\(x\\)) show"), std::string::npos) << "texts are PostScript strings";
    EXPECT_NE(eps.find("(Go \\\\) show"), std::string::npos);
    // Item 0 is the lower row on paper: its filled circle sits at y + row/2 beside its text.
    EXPECT_EQ(count_of(eps, " drawopencircle\n"), 2);
    EXPECT_EQ(count_of(eps, " drawcircle\n"), 1);
    EXPECT_NE(eps.find("showpage"), std::string::npos);
    check_with_ghostscript("band.eps", 30, 250, 382, 470);

    // No file word: "cpanel.eps" with the whole panel; badEPSF leaves out showpage.
    params.badEPSF = 1;
    write_panel_eps("", 0, 0, 0);
    std::string whole = read_file("cpanel.eps");
    EXPECT_NE(whole.find("%%BoundingBox: 30 30 382 708\n"), std::string::npos) << whole.substr(0, 300);
    EXPECT_NE(whole.find("2000000) show"), std::string::npos) << "a value of 2000000 has no decimals";
    EXPECT_NE(whole.find("0 setfontsize 0.000000 0.000000 moveto\n(Never) show"), std::string::npos)
        << "a button never drawn writes its texts at the origin";
    EXPECT_EQ(whole.find("showpage"), std::string::npos);
    params.badEPSF = 0;
    // An extension in capitals is accepted as it stands, so no second ".eps" is added.
    write_panel_eps("top.EPS", 200, 0, 2);
    std::string top = read_file("top.EPS");
    EXPECT_NE(top.find("%%BoundingBox: 30 470 382 708\n"), std::string::npos) << "two words: from y0 to the top";
    check_with_ghostscript("top.EPS", 30, 470, 382, 708);

    control_panel_exists = 0;
    write_panel_eps("none", 0, 0, 1);
    EXPECT_FALSE(std::ifstream("none.eps").good()) << "nothing without a control panel";
}

TEST_F(PanelFixture, TabsRelabelAndRepoint) {
    build_tab_rows();
    // Fatal on a mismatch, since the test goes on to index into the vector.
    ASSERT_EQ(tab_pairs.size(), 14u);
    testing::internal::CaptureStdout();
    execute_command_line("tabinfo t1");
    std::string dump = testing::internal::GetCapturedStdout();
    EXPECT_NE(dump.find("lua 64\n"), std::string::npos) << "the map is written once, lua and 4d added";
    EXPECT_NE(dump.find("4d 2\n"), std::string::npos);
    // Positions in commands and listings count from 1, the vector from 0: tab_pairs[0] is listed
    // as "1: Edit" with id 0x80 = 128, and tab_pairs[7] as "8: Main" with id 1.
    EXPECT_EQ(tab_pairs[0].first->button()->label, "Edit");
    EXPECT_EQ(tab_pairs[0].second->button()->id, 0x80);
    EXPECT_EQ(tab_pairs[7].first->button()->label, "Main");
    EXPECT_EQ(tab_pairs[7].first->button()->id, 0x1);

    testing::internal::CaptureStdout();
    execute_command_line("tab info t1");
    std::string list = testing::internal::GetCapturedStdout();
    EXPECT_EQ(list.find("lua 64"), std::string::npos) << "the map dump happens once";
    EXPECT_NE(list.find("1: Edit Edit Edit Edit : 128 128\n"), std::string::npos) << list;
    EXPECT_NE(list.find("8: Main Main Main Main : 1 1\n"), std::string::npos) << list;

    // Positions run from 1 to 14, so 0 and 15 are the nearest wrong values. "ed" shows that a
    // shortened tab name is not accepted for "edit".
    struct Case {
        const char* line;
        const char* message;
    } errors[] = {{"tab X 0 main", "`0' is out of bounds"},
                  {"tab X 15 main", "`15' is out of bounds"},
                  {"tab X 3 ed", "there is no tab named `ed'"},
                  {"tab X 3", "usage: tab LABEL POSITION TAB"}};
    for (const Case& c : errors) {
        std::string got = run_captured(c.line);
        EXPECT_NE(got.find(c.message), std::string::npos) << c.line << ": " << got;
        EXPECT_EQ(tab_pairs[2].first->button()->label, "Sketch") << c.line << " changes nothing";
    }
    // Tab names ignore case: 4D is found as "4d" with id 2, and LUA below as "lua" with id 64 =
    // 0x40.
    EXPECT_NE(run_captured("tab Four 3 4D").find("tab is Four 3 2"), std::string::npos);
    EXPECT_EQ(tab_pairs[2].first->button()->id, 0x2);
    execute_command_line("tab Lu 3 LUA");
    EXPECT_EQ(tab_pairs[2].second->button()->id, 0x40);
    // "Sketch" was made with 6 characters: room for 9.
    execute_command_line("tab ABCDEFGHIJKLMNOP 3 EDIT");
    // The label at this point is "Lu", yet 9 characters fit, so the room follows from the label at
    // creation and not from the current one. Both buttons of the pair change together.
    EXPECT_EQ(tab_pairs[2].first->button()->label, "ABCDEFGHI");
    EXPECT_EQ(tab_pairs[2].second->button()->label, "ABCDEFGHI");
    EXPECT_EQ(tab_pairs[2].first->button()->id, 0x80);
}

TEST_F(PanelFixture, LuaPageSliders) {
    testing::internal::CaptureStdout();
    execute_command_line("luaslider par3 Early");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "par3\ncan't find `par3\n") << "before the page is entered";
    build_script_page();
    // Entering the page a second time must not add sliders; the count below stays at 10.
    build_script_page();
    const std::vector<PanelObject*>& sliders = script_page_sliders();
    ASSERT_EQ(sliders.size(), 10u);
    for (int i = 0; i < 10; i++) {
        PanelSlider* s = sliders[i]->slider();
        EXPECT_EQ(std::string(s->label), " par" + std::to_string(i));
        // Rows go down by 12 units, from 263 for par0 to 155 for par9.
        EXPECT_EQ(sliders[i]->y0, 263 - 12 * i);
        EXPECT_EQ(s->min, 0);
        EXPECT_EQ(s->max, 1);
        EXPECT_EQ(s->callback, script_slider_changed);
        EXPECT_EQ(sliders[i]->page_mask, page_mask(PAGE_SCRIPT));
    }
    // The slider holds the address of the parameter itself, so moving it changes params.par5
    // directly.
    EXPECT_EQ(sliders[5]->slider()->value, &params.par5);
    testing::internal::CaptureStdout();
    execute_command_line("luaslider par5 Speed");
    // A bare digit is also accepted: it is echoed without the "can't find" message.
    execute_command_line("luaslider 7 Speed");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "par5\n7\n");
    EXPECT_STREQ(sliders[5]->slider()->label, " Speed");
    std::string line = "luaslider par6 " + std::string(80, 'L');
    execute_command_line(line.c_str());
    EXPECT_EQ(std::strlen(sliders[6]->slider()->label), 31u) << "a long label is cut to its room";
}

TEST_F(PanelFixture, ControlPanelMenuSelectsPagesAndSubpanels) {
    build_tab_rows();
    window_table[PANEL_WINDOW].open = 0;
    control_panel_menu_selected(309);
    EXPECT_EQ(current_panel_page, 0) << "nothing while the panel window is closed";
    window_table[PANEL_WINDOW].open = 1;
    struct Case {
        // The last two digits of the value are the page and the hundreds choose the subpanel as a
        // power of two: 309 is page 9 with 1 << 3 = 8, 119 is page 19 with 1 << 1 = 2, and 0 is
        // page 0 with 1 << 0 = 1.
        int value, page, sub;
    } cases[] = {{309, page_mask(9), 8}, {119, page_mask(19), 2}, {0, page_mask(0), 1}, {209, page_mask(9), 4}};
    for (const Case& c : cases) {
        control_panel_menu_selected(c.value);
        EXPECT_EQ(current_panel_page, c.page) << c.value;
        EXPECT_EQ(current_subpanel, c.sub) << c.value;
    }
    control_panel_menu_selected(-1);
    // Page 9 is left over from the last table row, 209.
    EXPECT_EQ(current_panel_page, page_mask(9)) << "a spacer only redraws";
    // The window table is shared and SetUp does not touch this flag, so it is closed again here.
    window_table[PANEL_WINDOW].open = 0;
}

TEST_F(PanelFixture, CreateLocalCopiesTheTemplateOnce) {
    CaptureOutput out;
    create_local_file(0);
    std::string made = read_file("quixoranrc.qxs");
    EXPECT_EQ(made.rfind("% created file ", 0), 0u) << made.substr(0, 80);
    std::string tmpl = read_file(QX_SOURCE_HOME "/basic/quixoranrc-template.qxs");
    // The first line is the "created file" header, so the comparison with the template starts
    // after the first line break.
    EXPECT_EQ(made.substr(made.find('\n') + 1), tmpl);
    EXPECT_NE(out.take().find("created `quixoranrc.qxs' in current working directory\n"), std::string::npos);

    std::ofstream("DemoA.qxs") << "mine\n";
    create_local_file(1);
    EXPECT_NE(out.take().find("file `DemoA.qxs' already exists"), std::string::npos);
    EXPECT_EQ(read_file("DemoA.qxs"), "mine\n") << "an existing file is never overwritten";
    // The link's target does not exist. An existence test that follows links would call the name
    // free, and an ordinary open for writing would then create the target.
    ASSERT_EQ(symlink("/tmp/qx-nowhere-target", "DemoB.qxs"), 0);
    create_local_file(2);
    EXPECT_NE(out.take().find("DemoB.qxs"), std::string::npos);
    EXPECT_FALSE(std::ifstream("/tmp/qx-nowhere-target").good()) << "a link planted at the name is not followed";
    // The name has to be free again, so that the next refusal is due to secure mode and not to an
    // existing entry.
    unlink("DemoB.qxs");

    secure_mode = 1;
    create_local_file(2);
    EXPECT_NE(out.take().find("secure mode"), std::string::npos);
    EXPECT_FALSE(std::ifstream("DemoB.qxs").good());
    secure_mode = 0;
}

TEST_F(PanelFixture, ColourSchemeEntriesRunTheirOwnCopy) {
    // The table is shared by the process and may already hold entries, so the new entry's index is
    // the count taken before adding it.
    const int before = colour_scheme_entry_count();
    std::string long_word;
    // Builds 40 words of 10 characters with blanks between them, 439 characters in all, to show
    // that a long command comes through uncut.
    for (int i = 0; i < 40; i++) long_word += (i ? " " : "") + std::string("word") + std::to_string(100000 + i);
    std::string command = "echo scheme " + long_word;
    add_colour_scheme_entry("Long", command.c_str());
    CaptureOutput out;
    colour_scheme_menu_selected(before);
    std::string got = out.take();
    EXPECT_NE(got.find("scheme " + long_word), std::string::npos) << got.substr(0, 100);
    // Fills the table to exactly 20 entries from whatever count it has now, so the next addition
    // is the first one refused.
    for (int i = colour_scheme_entry_count(); i < 20; i++) add_colour_scheme_entry("x", "noop");
    EXPECT_EQ(out.take(), "");
    add_colour_scheme_entry("one too many", "noop");
    EXPECT_NE(out.take().find("Too many entries in menu"), std::string::npos);
    EXPECT_EQ(colour_scheme_entry_count(), 20);
    colour_scheme_menu_selected(25);
    EXPECT_EQ(out.take(), "") << "an index beyond the table does nothing";
}

TEST(Menus, MenuCommandCountsOnlyExactNames) {
    if (!command_exists("menu")) register_all_commands();
    // The count is process-wide, so the test compares against its starting value.
    int start = companion_program_count();
    execute_command_line("menu Facetmond");
    execute_command_line("menu Facetmond");
    execute_command_line("menu facetmond");
    execute_command_line("menu Pictrovanx");
    // Each exact name counts, even when repeated: the two "Facetmond" lines give 2, while the
    // lower-case form and "Pictrovanx" with its extra letter give nothing.
    EXPECT_EQ(companion_program_count(), start + 2);
    execute_command_line("menu Pictrovan");
    EXPECT_EQ(companion_program_count(), start + 3);
}

TEST(Menus, EveryLinkHasAnAddressSetting) {
    resource_dir = QX_SOURCE_HOME "/resource";
    // The numbering has gaps, such as web3, and those keys are left out here. The next test
    // expects web entry 3 to open nothing.
    for (const char* key : {"web1", "web2", "web4", "web5", "web6", "web7", "web8", "web9", "web10", "web11", "web14",
                            "web16", "web17", "web18", "web19", "web20", "web21", "video1", "video2", "lua0", "lua1",
                            "lua2", "lua3", "lua4"})
        EXPECT_EQ(menu_link_address(key).rfind("https://", 0), 0u) << key;
}

}  // namespace

namespace {

// Link entries end in the www command (refused here by secure mode, so no browser starts).
TEST(Menus, LinkEntriesGoThroughWww) {
    if (!command_exists("www")) register_all_commands();
    resource_dir = QX_SOURCE_HOME "/resource";
    secure_mode = 1;
    // Values past the end of a menu, web 22, video 3 and script 5, are tried next to valid ones
    // and must do nothing.
    struct Case {
        void (*chosen)(int);
        int value;
        bool opens;
    } cases[] = {{web_menu_selected, 1, true},    {web_menu_selected, 20, true}, {web_menu_selected, 3, false},
                 {web_menu_selected, 22, false},  {video_menu_selected, 2, true}, {video_menu_selected, 3, false},
                 {script_menu_selected, 4, true},    {script_menu_selected, 5, false}};
    for (const Case& c : cases) {
        CaptureOutput out;
        c.chosen(c.value);
        std::string got = out.take();
        // Comparing the two truth values checks both directions: a link must reach www, and an
        // entry without one must not.
        EXPECT_EQ(got.find("secure mode: not opening web pages") != std::string::npos, c.opens) << c.value << ": " << got;
    }
    CaptureOutput out;
    web_menu_selected(11);
    EXPECT_NE(out.take().find("Warning: Super out of date and sometimes incorrect!"), std::string::npos);
    // No fixture restores this flag here, so it is cleared by hand. The checks above are all
    // EXPECT, which do not leave the test early, so this line is reached after a failed check too.
    secure_mode = 0;
}

}  // namespace
