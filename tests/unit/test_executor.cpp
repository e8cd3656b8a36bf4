// The executor, the registry and the record file seen from inside the program: lines in shared
// buffers, composed lines, the unknown-word tally, registration and the help file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "tests/unit/text_pattern.h"
#include "tests/scratch_folder.h"

namespace {

// Gives each test the registered commands, default parameters and an empty capture buffer. Tests
// change parameters such as silent and verbose freely, because they are reset again afterwards.
struct ExecutorTest : ::testing::Test {
    void SetUp() override {
        register_all_commands();
        set_default_parameters();
        capture_output = 1;
        captured_output.clear();
    }
    void TearDown() override {
        capture_output = 0;
        captured_output.clear();
        set_default_parameters();
    }
};

// A private folder to work in; removed with everything in it afterwards.
struct ScratchFolder {
    std::string path, previous;
    ScratchFolder() {
        std::string tmpl_pattern = scratch_base() + "/qxunitXXXXXX";
        char* tmpl = &tmpl_pattern[0];
        path = mkdtemp(tmpl);
        char cwd[4096];
        previous = getcwd(cwd, sizeof cwd) ? cwd : "/";
        EXPECT_EQ(chdir(path.c_str()), 0);
    }
    ~ScratchFolder() {
        EXPECT_EQ(chdir(previous.c_str()), 0);
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Returns the whole file as text. A file that cannot be opened gives an empty string, so a missing
// file shows up as a failed comparison.
std::string read_file(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(ExecutorTest, LinesInSharedBuffersSurviveWhatTheirCommandsWrite) {
    // The unknown-command message is composed in text_buffer and the timing line in
    // message_buffer: a line held in either buffer must still run to its end.
    std::snprintf(text_buffer, sizeof text_buffer, "nosuch; echo after");
    execute_command_line(text_buffer);
    EXPECT_EQ(captured_output, " *** unknown command: `nosuch'\nafter\n");
    captured_output.clear();
    // Two timing lines are expected, one after nop and one after the echo. The assignments to
    // verbose print none themselves, and the last one puts the value back to 1.
    std::snprintf(message_buffer, sizeof message_buffer, "verbose=3; nop; echo after; verbose=1");
    execute_command_line(message_buffer);
    EXPECT_TRUE(matches_pattern(captured_output, "T = #.#\nafter\nT = #.#\n")) << captured_output;
}

TEST_F(ExecutorTest, CallersLineIsLeftAsItWas) {
    // A writable array, so that a separator or comment sign overwritten during parsing would show
    // in the comparison below. The text after % is not echoed.
    char line[] = "echo a; echo b % note";
    execute_command_line(line);
    EXPECT_STREQ(line, "echo a; echo b % note");
    EXPECT_EQ(captured_output, "a\nb\n");
}

TEST_F(ExecutorTest, FormattedCommandsAreNeverCutShort) {
    // Pads the line to 1500 characters, so the echo at its very end is lost if composing cuts the
    // text to a shorter buffer.
    std::string line;
    while (line.size() < 1500) line += "nop; ";
    line += "echo end";
    execute_formatted_command("%s", line.c_str());
    EXPECT_EQ(captured_output, "end\n");
    captured_output.clear();
    std::snprintf(text_buffer, sizeof text_buffer, "echo from the text buffer");
    // The argument is the shared buffer itself, so composing the line in that same buffer would
    // overwrite the text while it is being copied.
    execute_formatted_command("%s", text_buffer);
    EXPECT_EQ(captured_output, "from the text buffer\n");
}

TEST_F(ExecutorTest, SilentExecutionRestoresSilent) {
    params.silent = 0;
    execute_command_silently("echo hidden");
    EXPECT_EQ(captured_output, "");
    EXPECT_EQ(params.silent, 0);
    params.silent = 1;
    execute_command_silently("echo hidden");
    EXPECT_EQ(params.silent, 1);
}

TEST_F(ExecutorTest, ResultTellsTheSourceWhenToStop) {
    struct {
        const char* line;
        int result;
    } cases[] = {
        {"nop", 1}, {"stop", 0}, {"nop; stop", 1}, {"stop; nop", 1}, {"i/=0", 1}, {"i/=0; nop", 1},
        {"nop; i/=0", 1}, {"", 1}, {"   ", 1}, {"\"\" \"\"", 1}, {"#3 stop", 1}, {"< nosuch.qxs", 1},
        {"nosuch", 1}, {"i=2", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(execute_command_line(c.line), c.result) << c.line;
}

TEST(StripLineEnd, Table) {
    // Only the end of the line is stripped: the tab inside a\tb stays. Code 13 is removed and code
    // 14 kept, which fixes the limit, and a trailing space stays too. The byte 0xe9 is removed
    // like a control character.
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"abc\n", "abc"}, {"abc \r\n", "abc "}, {"\t\t", ""}, {"ab\xe9", "ab"}, {"", ""}, {"a\tb", "a\tb"},
        {"x\x01\x0d", "x"}, {"x\x0e", "x\x0e"},
    };
    for (const auto& c : cases) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s", c.in);
        // The return value is the length that remains after stripping.
        EXPECT_EQ(strip_line_end(buf), static_cast<int>(std::strlen(c.out))) << c.in;
        EXPECT_STREQ(buf, c.out);
    }
}

int handler_calls_a = 0, handler_calls_b = 0;
int handler_a(char[][kWordSize], int*, double*, unsigned char*, int) { return ++handler_calls_a; }
int handler_b(char[][kWordSize], int*, double*, unsigned char*, int) { return ++handler_calls_b; }

TEST_F(ExecutorTest, RegisteringAgainReplacesHandlerListAndCount) {
    handler_calls_a = handler_calls_b = 0;  // other tests here call the handlers too
    int before = registration_count;
    register_command("dupa,dupb", handler_a);
    execute_command_line("dupa");
    execute_command_line("dupb");
    EXPECT_EQ(handler_calls_a, 2);
    register_command("dupa", handler_b);
    // Every call to register_command counts, even one that takes over a word already known.
    EXPECT_EQ(registration_count, before + 2);
    execute_command_line("cdclear");
    // The word dupb keeps its first handler and the full list dupa,dupb, though dupa now stands
    // alone. This is the only use since cdclear, hence the count of 1 in the report below.
    execute_command_line("dupb"); // still the first registration
    captured_output.clear();
    execute_command_line("cdinfo all");
    EXPECT_NE(captured_output.find("\ndupa 0 dupa\n"), std::string::npos) << captured_output;
    EXPECT_NE(captured_output.find("\ndupb 1 dupa,dupb\n"), std::string::npos);
    execute_command_line("dupa");
    EXPECT_EQ(handler_calls_b, 1);
    // The three calls are dupa and dupb before the replacement and dupb after it.
    EXPECT_EQ(handler_calls_a, 3);
    EXPECT_FALSE(command_exists("dupc"));
    captured_output.clear();
    execute_command_line("dupc");
    EXPECT_EQ(captured_output, " *** unknown command: `dupc'\n");
    // A word beginning with "!" is a memo recall even when it is registered.
    register_command("!dupa", handler_b);
    execute_command_line("!dupa");
    EXPECT_EQ(handler_calls_b, 1);
}

// The registry keeps its own copy of each list and grows past what start-up reserves: every word
// of thousands registered from one reused buffer stays found, by its exact text only.
TEST_F(ExecutorTest, ManyRegistrationsFromAReusedBufferStayFound) {
    char list[64];
    for (int i = 0; i < 3000; i++) {
        std::snprintf(list, sizeof list, "regw%d,regs%d", i, i);
        register_command(list, handler_a);
    }
    // Overwrites the shared buffer after the last registration, so a registry that had kept the
    // pointer would now show this text as a registered word.
    std::snprintf(list, sizeof list, "overwritten");
    for (int i = 0; i < 3000; i += 7) {
        std::string word = "regs" + std::to_string(i);
        ASSERT_TRUE(command_exists(word.c_str())) << word;
        EXPECT_EQ(command_synonyms(word.c_str()), "regw" + std::to_string(i) + "," + word);
    }
    // A prefix of many registered words, and below it a registered word with one more digit:
    // neither may match.
    EXPECT_FALSE(command_exists("regw"));
    EXPECT_FALSE(command_exists("regw29999"));
    EXPECT_FALSE(command_exists("overwritten"));
    EXPECT_TRUE(command_exists("exit"));
    int before = handler_calls_a;
    execute_command_line("regw2999");
    EXPECT_EQ(handler_calls_a, before + 1);
}

TEST_F(ExecutorTest, UnknownWordsFromButtonsAreTallied) {
    execute_command_line("cdclear");
    set_last_button_name("");
    execute_command_line("typed");       // no button pressed yet: not tallied
    set_last_button_name("Go");
    execute_command_line("frob");
    execute_command_line("~quiet");      // never tallied
    set_last_button_name("Alpha");
    execute_command_line("frob");
    execute_command_line("zork");
    captured_output.clear();
    execute_command_line("cdinfo");
    // The word frob was sent from both buttons and lists both, while zork lists one. The words
    // typed and ~quiet must not appear at all.
    EXPECT_TRUE(matches_pattern(captured_output, "cdinfo 1 cdinfo\n# commands (# with aliases)\n"
                                                 "\nunknown commands:\nfrob: Alpha, Go\nzork: Alpha\n"))
        << captured_output;
    execute_command_line("cdclear");
    captured_output.clear();
    execute_command_line("cdinfo");
    EXPECT_EQ(captured_output.find("unknown"), std::string::npos);
    set_last_button_name("");
}

TEST_F(ExecutorTest, UnknownWordTallyHoldsAtMost102Words) {
    execute_command_line("cdclear");
    set_last_button_name("B");
    for (int i = 0; i < 110; i++) execute_formatted_command("word%03d", i);
    captured_output.clear();
    execute_command_line("cdinfo");
    // Numbering starts at 0, so word101 is the 102nd word and the last one kept.
    EXPECT_NE(captured_output.find("word101: B\n"), std::string::npos);
    EXPECT_EQ(captured_output.find("word102"), std::string::npos);
    execute_command_line("cdclear");
    set_last_button_name("");
}

std::string help_asked_for;
void note_help_request(const char* word) { help_asked_for += std::string(word) + ";"; }

TEST_F(ExecutorTest, LoneQuestionMarkAsksTheHelpReaderInsteadOfTheHandler) {
    register_command("alpha,beta,gamma", handler_a);
    EXPECT_EQ(command_synonyms("beta"), "alpha,beta,gamma");
    EXPECT_EQ(command_synonyms("nosuchword"), "");
    // Returns the reader installed before, which is put back at the end of the test. With none
    // installed, asking for help prints a message.
    CommandHelpReader saved = install_command_help(nullptr);
    execute_command_line("beta ?");
    EXPECT_EQ(captured_output, " *** no help pages in this build\n");
    install_command_help(note_help_request);
    int calls = handler_calls_a;
    execute_command_line("beta ?");
    execute_command_line("gamma ?");
    EXPECT_EQ(help_asked_for, "beta;gamma;");
    EXPECT_EQ(handler_calls_a, calls); // help runs instead of the handler
    // The question mark asks for help only when it is the sole argument. With anything after it
    // the handler runs as usual.
    execute_command_line("beta ? x");
    EXPECT_EQ(handler_calls_a, calls + 1);
    install_command_help(saved);
}

TEST_F(ExecutorTest, RecordFileTakesTheFirstFreeNameAndEverythingPrinted) {
    ScratchFolder scratch;
    { std::ofstream("rec.txt") << "old\n"; }
    { std::ofstream("rec-1.txt") << "old\n"; }
    // With rec.txt and rec-1.txt present, the first free name is rec-2.txt. The last argument
    // tells how many arguments were given: 1 opens a file, and 0 further down closes it.
    record_information("rec", "", 1);
    EXPECT_EQ(captured_output, "file `rec-2.txt' opened for recording information\n");
    captured_output.clear();
    print_text("shown\n");
    // Silence keeps the text off the screen output but not out of the record, so the file holds a
    // line that the captured output lacks.
    params.silent = 1;
    print_text("silent but recorded\n");
    params.silent = 0;
    record_information("", "", 0); // stops recording
    EXPECT_EQ(captured_output, "shown\nrecorded information in file `rec-2.txt'\n");
    std::string text = read_file("rec-2.txt");
    EXPECT_TRUE(matches_pattern(text, "% recorded #-#-# #:#:# UTC\n\nshown\nsilent but recorded\n")) << text;
    EXPECT_EQ(read_file("rec.txt"), "old\n");
    print_text("after\n");
    EXPECT_EQ(read_file("rec-2.txt"), text);
}

TEST_F(ExecutorTest, RecordingOneCommand) {
    ScratchFolder scratch;
    params.verbose = 0;
    // A count of 3 is one more than the name and the command, which brings the warning. The
    // command line runs to its end while the file is open, and the recording is closed again
    // afterwards.
    record_information("one", "echo inside; echo second", 3);
    EXPECT_EQ(captured_output, " *** extra arguments ignored\ninside\nsecond\n");
    EXPECT_EQ(record_stream, nullptr);
    std::string text = read_file("one.txt");
    EXPECT_NE(text.find("\n\ninside\nsecond\n"), std::string::npos) << text;
    captured_output.clear();
    record_information("/nonexistent/folder/rec", "", 1);
    EXPECT_EQ(captured_output, " *** can't open file `/nonexistent/folder/rec.txt'\n");
    EXPECT_EQ(record_stream, nullptr);
    captured_output.clear();
    secure_mode = 1;
    // Secure mode refuses the file but still runs the command, now without a record.
    record_information("secure", "echo still runs", 2);
    secure_mode = 0;
    EXPECT_EQ(captured_output, " *** secure mode: not writing to `secure.txt'\nstill runs\n");
    EXPECT_FALSE(std::filesystem::exists("secure.txt"));
}

TEST_F(ExecutorTest, RepeatCountsAreLimitedWithGraphics) {
    // Nothing is dispatched here, so no window is touched while the flag is raised.
    graphics_enabled = 1;
    execute_command_line("#10000001 echo never");
    graphics_enabled = 0;
    EXPECT_EQ(captured_output, " *** Repeat count too large (10000001), ignoring.\n");
}

}  // namespace

namespace {

// Leaves a file as its trace instead of raising a counter, because the exit check runs in a child
// process whose variables the test cannot read afterwards.
int say_command_ran(char[][kWordSize], int*, double*, unsigned char*, int) {
    std::ofstream("said.txt") << "said\n";
    return 1;
}

TEST(FatalReport, LeavesThePanicFileAndEndsWithStatus1022) {
    ScratchFolder scratch;
    register_all_commands();
    // Takes the place of the real command, so a report that went through the command line would
    // leave said.txt behind.
    register_command("say", say_command_ran);
    struct RealSay {
        ~RealSay() { register_all_commands(); }  // the tests after this one speak for real
    } put_back;
    set_default_parameters();
    params.duc = 1;
    // The status is 1022; a process status keeps its low eight bits, 254. The message is spoken as
    // text, never run as a command line, whatever it looks like.
    EXPECT_EXIT(report_message("!disk on fire; say x"), ::testing::ExitedWithCode(1022 & 0xff),
                "Fatal error: disk on fire; say x");
    EXPECT_FALSE(std::filesystem::exists("said.txt"));
    // The child process shares the scratch folder, so the file it wrote before exiting can be read
    // here.
    std::string text = read_file("Quixoran-panick-exit.txt");
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // file begins. The leading ! of the message has been dropped.
    EXPECT_EQ(text.rfind("Quixoran exited with fatal error:\ndisk on fire; say x\nat ", 0), 0u) << text;
    EXPECT_EQ(text.back(), '\n');
    params.duc = 0;
}

}  // namespace
