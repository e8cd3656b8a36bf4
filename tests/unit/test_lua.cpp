// The Lua link against the real Lua 5.4: a default machine per test, the program functions as a
// script calls them, the captures on the shared stack, line mode, the callbacks and secure mode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/register_all.h"
#include "core/capture_stack.h"
#include "core/command.h"
#include "core/command_capture.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "interop/lua.h"
#include "interop/lua_callbacks.h"
#include "interop/lua_compat.h"
#include "interop/lua_functions.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/draw_knot.h"
#include "ui/events/keyboard.h"
#include "ui/windows/windows.h"
#include "dynamics/relax_services.h"
#include "tests/unit/output_capture.h"

namespace {

// Any Lua value as text: tables with their keys in sorted order, so a result compares as one text.
const char* const kShow = R"(
function show(v)
  if type(v) ~= "table" then return type(v) .. ":" .. tostring(v) end
  local keys = {}
  for k in pairs(v) do keys[#keys + 1] = k end
  table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
  local parts = {}
  for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. "=" .. show(v[k]) end
  return "{" .. table.concat(parts, ",") .. "}"
end
)";

// Fixture behind every test here. The knot, the parameters, the secure flags and the default
// machine are globals that outlive a test, so SetUp puts them into a known state and TearDown
// closes the machine and checks that no capture is left open. A test that closes the machine
// itself has to make a new one and load kShow again before it can use value().
class LuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The command table lasts for the whole process while SetUp runs once per test, so the
        // presence of one command, "lua", stands for the whole registration having been done.
        if (!command_exists("lua")) register_all_commands();
        set_default_parameters();
        secure_mode = file_command_mode = 0;
        saved_home_ = home_dir;
        saved_resource_ = resource_dir;
        // The machines' start-up script and package path come from the source tree's home folder.
        home_dir = QX_SOURCE_HOME;
        resource_dir = home_dir + "/resource";
        // Components left by an earlier test would upset the tests that count components and beads
        // from zero.
        execute_command_line("delete all");
        // A fatal failure in SetUp makes googletest skip the test body but still run TearDown, so
        // no test goes on to use a null machine.
        ASSERT_NE(ensure_default_lua_machine(), nullptr);
        run(kShow);
    }
    void TearDown() override {
        // A test that stopped halfway through line mode would otherwise leave the next test's
        // command lines going to Lua instead of the command language.
        lua_line_mode = 0;
        close_default_lua_machine();
        secure_mode = file_command_mode = 0;
        home_dir = saved_home_;
        resource_dir = saved_resource_;
        // Captures share one stack, so a capture that was opened and not closed would swallow the
        // output of later tests. Both counters must be back at zero whatever the test did.
        EXPECT_EQ(capture_depth(), 0);
        EXPECT_EQ(capture_active, 0);
    }
    // Runs a chunk in the default machine; returns what it printed and reported.
    std::string run(const std::string& chunk) {
        // The capture lasts just for this call, so the text returned is what this chunk printed,
        // error reports included. Called while a test holds a CaptureOutput of its own, it nests
        // inside that one.
        CaptureOutput out;
        run_lua_text(default_lua_machine, chunk.c_str());
        return out.take();
    }
    // show() of a Lua expression.
    std::string value(const std::string& expression) {
        // The result travels through a Lua global because run() hands back printed text, not
        // values. The expression becomes an argument of show(), which takes one parameter, so just
        // the first of several results is seen. Anything printed on the way is dropped here, and
        // messages are checked with run() instead.
        run("qx_value = show(" + expression + ")");
        lua_State* L = default_lua_machine->state;
        lua_getglobal(L, "qx_value");
        // The text is copied into a std::string before the pop, since the pointer from
        // lua_tostring is guaranteed only while the value is on the stack.
        std::string v = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(none)";
        // Leaves the stack as it was found, and one test checks that the machine's stack is empty
        // after its calls.
        lua_pop(L, 1);
        return v;
    }
    std::string saved_home_, saved_resource_;
};

// The last argument is the command text and those before it fill ARG1, ARG2 and so on. With twelve
// values, replacing ARG1 first would turn ARG11 into "a1", so the higher numbers have to go first:
// the second row then gives k, l, a, j for the 11th, 12th, 1st and 10th letters.
TEST_F(LuaTest, ExecuteQXSubstitutesItsArgumentsHighestNumberFirst) {
    struct Row {
        const char* call;
        const char* printed;
    } rows[] = {
        {"executeQX(1, 2, 'echo ARG1 and ARG2')", "1 and 2\n"},
        {"executeQX('a','b','c','d','e','f','g','h','i','j','k','l', 'echo ARG11 ARG12 ARG1 ARG10')", "k l a j\n"},
        {"executeQX(2.5, 'echo ARG1')", "2.5\n"},
        // Inserted text is not scanned again.
        {"executeQX('ARG2', 'x', 'echo ARG1 ARG2')", "ARG2 x\n"},
        {"executeQX({}, 'echo ARG1')", " *** argument #1 passed to executeQX() is invalid\nINVALID1\n"},
        // Lines are trimmed and run in turn; the executor splits each further at ";".
        {"executeQX('  echo one  \\n echo two;echo three\\t')", "one\ntwo\nthree\n"},
        {"executeQX_orig('echo ARG1')", "ARG1\n"},
        {"executeQX()", " *** wrong number of arguments (0) for executeQX command\n"},
        {"executeQX_orig('a', 'b')", " *** wrong number of arguments (2) for executeQX_orig command\n"},
    };
    // Streaming the call names the failing row, as all rows share this one line.
    for (const Row& r : rows) EXPECT_EQ(run(r.call), r.printed) << r.call;
}

// One command text goes through the four capture functions, which differ in shape: captureQX gives
// the first line as one trimmed string, lcaptureQX its words counted from 1, tcaptureQX the same
// words counted from 0, and mlcaptureQX a table of words for each line. A result without a
// complete line is nil, not an empty string or table.
TEST_F(LuaTest, CapturesReturnTheFirstLineOrEveryLineAsWords) {
    struct Row {
        const char* expression;
        const char* result;
    } rows[] = {
        {"captureQX('  echo a b ;echo c')", "string:a b"},
        {"lcaptureQX('echo a  b;echo c')", "{1=string:a,2=string:b}"},
        {"tcaptureQX('echo a b;echo c')", "{0=string:a,1=string:b}"},
        {"mlcaptureQX('echo a b;echo c')", "{1={1=string:a,2=string:b},2={1=string:c}}"},
        {"captureQX('nop')", "nil:nil"},
        {"mlcaptureQX('nop')", "nil:nil"},
        // Text after the last line feed is never returned.
        {"captureQX('echo -n bar')", "nil:nil"},
        {"captureQX('nosuchcommand')", "string:*** unknown command: `nosuchcommand'"},
        {"captureQX(12)", "nil:nil"},
    };
    for (const Row& r : rows) EXPECT_EQ(value(r.expression), r.result) << r.expression;
    // The table above saw just the nil result; the complaint itself is printed, so it takes run()
    // to see it.
    EXPECT_EQ(run("captureQX(12)"), " *** was expecting a string\n");
    run("captureQX('echo kept')");
    // The captured text is also left in a C++ global, where code outside Lua can read it.
    EXPECT_EQ(last_capture, "kept");
}

TEST_F(LuaTest, CapturesNestAndTheInnerTextStaysInTheInnerCapture) {
    // The outer capture runs a command that enters the same machine again, and inner() opens a
    // second capture there. If the two shared a buffer, "inner" would come first and be returned
    // as the outer result in place of "outer".
    run("function inner() r_inner = captureQX('echo inner') ; echoQX('outer') end");
    EXPECT_EQ(value("captureQX('lua . inner()')"), "string:outer");
    EXPECT_EQ(value("r_inner"), "string:inner");
    // With output silenced nothing reaches a capture.
    params.silent = 1;
    // Nothing was written, so no complete line exists and the answer is nil, the same as for a
    // command that prints nothing.
    EXPECT_EQ(value("captureQX('echo quiet')"), "nil:nil");
    params.silent = 0;
}

TEST_F(LuaTest, CaptureCommandOutputNeedsNoMachine) {
    // With the machine gone, the C++ capture function has to work by itself and must not bring a
    // machine back as a side effect, which the null check below confirms.
    close_default_lua_machine();
    EXPECT_EQ(capture_command_output("echo  first line ;echo second"), "first line");
    // The C++ side has no nil, so no output comes back as an empty string, where captureQX answers
    // nil.
    EXPECT_EQ(capture_command_output("nop"), "");
    EXPECT_EQ(default_lua_machine, nullptr);
    ASSERT_NE(ensure_default_lua_machine(), nullptr);
    // Globals went with the old machine, show() among them, so it is defined again for value().
    run(kShow);
}

// The Lua type follows from the parameter's printed text: 2.5 becomes a float, 2 an integer, and
// an on/off switch a boolean. A missing or unknown name raises no error but returns a string, so a
// script has to check the type of what it gets.
TEST_F(LuaTest, ParamQXReadsTheParameterByItsPrintedValue) {
    execute_command_line("vscale = 2.5");
    execute_command_line("verbose = 2");
    struct Row {
        const char* name;
        const char* result;
    } rows[] = {
        {"''", "string:missing argument"},
        {"'nosuchparameter'", "string:unknown"},
        {"'vscale'", "number:2.5"},
        {"'verbose'", "number:2"},
        {"'auto-colour'", "boolean:true"},
    };
    for (const Row& r : rows) EXPECT_EQ(value("paramQX(" + std::string(r.name) + ")"), r.result) << r.name;
    // math.type tells Lua's two kinds of number apart, where type() says "number" for both.
    EXPECT_EQ(value("math.type(paramQX('verbose'))"), "string:integer");
    EXPECT_EQ(value("math.type(paramQX('vscale'))"), "string:float");
    execute_command_line("auto-colour = off");
    EXPECT_EQ(value("paramQX('auto-colour')"), "boolean:false");
}

// A script supplies the format, so exactly one numeric conversion is let through, with %% not
// counted as one. In C's printf, %s and %n would take the number for a pointer, a second %d or a *
// would read an argument that was not passed, and %ld would fix a length that has to match the
// value's type. Refused calls return nil and print a message.
TEST_F(LuaTest, SprintfQXFormatsOneNumberAndRefusesOtherFormats) {
    struct Row {
        const char* call;
        const char* result;  // "nil:nil" when refused
    } rows[] = {
        {"sprintfQX('%05.1f|', 3.14159)", "string:003.1|"},
        {"sprintfQX('%d items', '41.9')", "string:41 items"},
        {"sprintfQX('%+d', -7)", "string:-7"},
        {"sprintfQX('%x', 255)", "string:ff"},
        {"sprintfQX('%X', 3000000000)", "string:B2D05E00"},
        {"sprintfQX('%d', 3000000000)", "string:3000000000"},
        {"sprintfQX('100%% at %g', 0.5)", "string:100% at 0.5"},
        {"sprintfQX('%.3e', 12345)", "string:1.234e+04"},
        {"sprintfQX('%s', 1)", "nil:nil"},
        {"sprintfQX('%n', 1)", "nil:nil"},
        {"sprintfQX('%d %d', 1)", "nil:nil"},
        {"sprintfQX('no conversion', 1)", "nil:nil"},
        {"sprintfQX('%*d', 1)", "nil:nil"},
        {"sprintfQX('%ld', 1)", "nil:nil"},
        {"sprintfQX('%9999d', 1)", "nil:nil"},
        {"#sprintfQX('%799d', 1)", "number:799"},
        {"sprintfQX('%800d', 1)", "nil:nil"},
        {"sprintfQX('%d', 1e300)", "nil:nil"},
        {"sprintfQX('%d', 0/0)", "nil:nil"},
    };
    // Some expected values sit on an edge. 3000000000 is above 2147483647, so %d and %X must work
    // wider than 32 bits. '41.9' is converted from a string and cut to 41. 12345 lies exactly
    // between 1.234e+04 and 1.235e+04 and rounds to the even digit. 1e300 and 0/0 have no integer
    // value, so %d refuses them.
    for (const Row& r : rows) EXPECT_EQ(value(r.call), r.result) << r.call;
    EXPECT_EQ(run("sprintfQX('%s', 1)"), " *** sprintfQX needs a format with one numeric conversion, not `%s'\n");
    // The limit counts characters of the finished result: width 799 passes in the table above and
    // width 800 is the first to fail.
    EXPECT_EQ(run("sprintfQX('%800d', 1)"), " *** sprintfQX: the result is longer than 799 characters\n");
}

// The arguments are the words, their weights and the separators. A mismatch names the number of
// weights first, so one weight for two words reads "1 != 2". Each weight must be above zero, and
// these errors come back as the result string, whereas a wrong argument count is printed. In the
// last row x has a chance of about one in a billion, so y can be expected.
TEST_F(LuaTest, ChooseQXPicksFromTheListOrSaysWhatIsWrong) {
    struct Row {
        const char* call;
        const char* result;
    } rows[] = {
        {"chooseQX('only')", "string:only"},
        {"chooseQX('a,b', '1')", "string:size mismatch 1 != 2"},
        {"chooseQX('a b', '1 0')", "string:non positive value"},
        {"chooseQX('', '')", "string:bad data t"},
        {"chooseQX('a;b', '0;5', ';')", "string:non positive value"},
        {"chooseQX('x,y', '0.000000001,1')", "string:y"},
    };
    for (const Row& r : rows) EXPECT_EQ(value(r.call), r.result) << r.call;
    EXPECT_EQ(run("chooseQX()"), " *** expecting 1, 2 or 3 arguments\n");
    EXPECT_EQ(run("chooseQX('a','b','c','d')"), " *** expecting 1, 2 or 3 arguments\n");
    // Equal weights: every word is chosen, and nothing else.
    EXPECT_EQ(value("(function() local seen = {} for i = 1, 300 do seen[chooseQX('x y z')] = true end return seen end)()"),
              "{x=boolean:true,y=boolean:true,z=boolean:true}");
}

TEST_F(LuaTest, DirQXListsThePlainFilesThePatternMatches) {
    namespace fs = std::filesystem;
    // The process number in the name keeps test processes running at the same time out of each
    // other's folder.
    const fs::path dir = fs::temp_directory_path() / ("qx-lua-dir-" + std::to_string(getpid()));
    fs::remove_all(dir);
    // A folder whose name fits *.lua, there to show that folders are left out of the list.
    fs::create_directories(dir / "sub.lua");
    // The near misses each test one rule: a.luac that the pattern must reach the end of the name,
    // alua that the dot stands for itself, and .hidden.lua that names starting with a dot are left
    // out. x+y.lua has a character the wildcards do not cover, so it appears only when no pattern
    // is given.
    for (const char* name : {"a.lua", "bb.lua", "my file.lua", "x+y.lua", "a.luac", "alua", ".hidden.lua", "c.txt"})
        std::fclose(std::fopen((dir / name).c_str(), "w"));
    const fs::path was = fs::current_path();
    // dirQX takes no folder and lists the current one, so the test has to move there.
    fs::current_path(dir);
    // Some patterns are split into adjacent literals because two question marks followed by a
    // quote form a trigraph, which would change the pattern. The empty last row calls dirQX with
    // no argument at all.
    struct Row {
        const char* pattern;
        const char* names;  // sorted
    } rows[] = {
        {"'*.lua'", "a.lua bb.lua my file.lua"},
        {"'?.lua'", "a.lua"},
        {"'?" "?.lua'", "bb.lua"},
        {"'*.?" "?" "?'", "a.lua bb.lua c.txt my file.lua"},
        {"'a*'", "a.lua a.luac alua"},
        {"", "a.lua a.luac alua bb.lua c.txt my file.lua x+y.lua"},
    };
    for (const Row& r : rows) {
        // Directory order is not fixed, so the list is sorted before it is joined into one
        // comparable string.
        run(std::string("local t = dirQX(") + r.pattern + ") table.sort(t) names = table.concat(t, ' ')");
        EXPECT_EQ(value("names"), std::string("string:") + r.names) << r.pattern;
    }
    EXPECT_EQ(run("dirQX('[')"), " *** bad file pattern `['\n");
    // The working folder belongs to the whole process, so it is put back before the temporary one
    // is deleted and later tests do not run from a folder that is gone.
    fs::current_path(was);
    fs::remove_all(dir);
}

TEST_F(LuaTest, ComponentsGoInAndComeBackInEitherDirection) {
    // Points are tables with named coordinates. The last one leaves out z and is still accepted,
    // and without a second argument the component is closed.
    run("addComponentQX({{x=0,y=0,z=0},{x=1,y=0,z=0},{x=1,y=1,z=0},{x=0,y=1}})");
    ASSERT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.bead_count, 4);
    EXPECT_TRUE(knot.component_table[0].closed);
    run("addComponentQX({{x=5,y=0,z=0},{x=6,y=0,z=0},{x=7,y=0,z=2}}, false)");
    ASSERT_EQ(knot.component_count, 2);
    EXPECT_FALSE(knot.component_table[1].closed);
    // Components are counted from 0 but beads from 1, and -1 means the last bead. A start beyond
    // the end walks backwards, so (1, -1, 1) on three beads returns beads 3, 2, 1 renumbered from
    // 1. Bead 5 of a four-bead component gives nil.
    struct Row {
        const char* call;
        const char* result;
    } rows[] = {
        {"getComponentQX(0, 2, 3)", "{1={x=number:1.0,y=number:0.0,z=number:0.0},2={x=number:1.0,y=number:1.0,z=number:0.0}}"},
        {"getComponentQX(1, -1, 1)",
         "{1={x=number:7.0,y=number:0.0,z=number:2.0},2={x=number:6.0,y=number:0.0,z=number:0.0},"
         "3={x=number:5.0,y=number:0.0,z=number:0.0}}"},
        {"#getComponentQX(0)", "number:4"},
        {"getComponentQX(2)", "nil:nil"},
        {"getComponentQX(0, 5)", "nil:nil"},
    };
    for (const Row& r : rows) EXPECT_EQ(value(r.call), r.result) << r.call;
    EXPECT_EQ(run("getComponentQX(2)"), " *** no component with index 2\n");
    // Bad input leaves the knot as it was.
    struct Bad {
        const char* call;
        const char* message;
    } bad[] = {
        {"addComponentQX(5)", " *** was expecting a table\n"},
        {"addComponentQX({{x=1}})", " *** a component needs at least two points\n"},
        {"addComponentQX({{x=1},{x=0/0}})", " *** point 2 is not finite: the knot is left as it was\n"},
        {"addComponentQX({{x=1},{x=2}}, true, 3)", " *** wrong number of arguments (3) for addComponentQX command\n"},
    };
    // After each refused call the counts must still be 2 components and 4 + 3 = 7 beads. The row
    // with 0/0, which is NaN in Lua, matters most, since its first point is good and must not be
    // left behind in the knot.
    for (const Bad& b : bad) {
        EXPECT_EQ(run(b.call), b.message) << b.call;
        EXPECT_EQ(knot.component_count, 2) << b.call;
        EXPECT_EQ(knot.bead_count, 7) << b.call;
    }
}

TEST_F(LuaTest, LineModeTakesWholeLinesAndEndsWithLuaAnyWordsEnd) {
    // An unusual prompt shows that leaving line mode restores the prompt that was there before,
    // not a fixed default.
    prompt = "Quixoran-shm> ";
    execute_command_line("lua begin");
    EXPECT_EQ(prompt, "Lua> ");
    CaptureOutput out;
    // The whole line reaches Lua, ";" and all.
    execute_command_line("x = 1; y = 2; echoQX(x + y)");
    EXPECT_EQ(out.take(), "3\n");
    // The captures and executeQX run command lines through the command language meanwhile.
    execute_command_line("echoQX(captureQX('echo hi'))");
    EXPECT_EQ(out.take(), "hi\n");
    execute_command_line("lua");
    // Without "end" as its last word, a line starting with "lua" does not leave the mode. The
    // take() that follows drops whatever the line printed, so it cannot mix with later checks.
    EXPECT_EQ(lua_line_mode, 1);
    out.take();
    // Spaces around the line and words in the middle do not matter; it starts with "lua" and ends
    // with "end", which is enough.
    execute_command_line("  lua  whatever you like end ");
    EXPECT_EQ(lua_line_mode, 0);
    EXPECT_EQ(prompt, "Quixoran-shm> ");
    execute_command_line("echo plain again");
    EXPECT_EQ(out.take(), "plain again\n");
    // The rest of a line that switched line mode on goes to Lua too.
    execute_command_line("lua begin;echoQX('rest')");
    EXPECT_EQ(out.take(), "rest\n");
    execute_command_line("lua end");
    // A script may switch line mode on for the lines that follow it.
    execute_command_line("lua . executeQX('lua begin')");
    EXPECT_EQ(lua_line_mode, 1);
    EXPECT_EQ(prompt, "Lua> ");
    execute_command_line("lua end");
    EXPECT_EQ(prompt, "Quixoran-shm> ");
    // The fixture does not save the prompt, so the test sets it for those that follow.
    prompt = "Quixoran> ";
}

TEST_F(LuaTest, ErrorsAreReportedAndTheMachineStaysUsable) {
    // The chunk has no file name, so Lua puts the source text itself in the message, followed by
    // the line number.
    EXPECT_EQ(run("error('boom')"), " *** an error: [string \"error('boom')\"]:1: boom\n");
    EXPECT_EQ(run("this is not lua"), " *** an error: [string \"this is not lua\"]:1: syntax error near 'is'\n");
    EXPECT_EQ(run("echoQX('still here')"), "still here\n");
    // A running machine is not closed under itself.
    EXPECT_EQ(run("executeQX('lua close') echoQX('after')"), " *** the Lua VM is running: not closing it\nafter\n");
    EXPECT_NE(default_lua_machine, nullptr);
    // Neither the failed chunks nor the refused close may leave values on the stack, or a long
    // session would slowly fill it.
    EXPECT_EQ(lua_gettop(default_lua_machine->state), 0);
}

TEST_F(LuaTest, FailingCallbacksAreReportedOnceAndRemoved) {
    run("calls = 0 function bad(a, b) calls = calls + 1 error('broken') end function good(a, b) calls = calls + 10 end");
    struct Row {
        const char* word;
        LuaCallback which;
        // Lambdas without captures convert to plain function pointers, which lets three callbacks
        // with different parameters share one table.
        void (*call)();
    } rows[] = {
        {"relax", LUA_RELAX_CALLBACK, [] { lua_relax_callback(0); }},
        {"draw", LUA_DRAW_CALLBACK, [] { lua_draw_callback(1, 0); }},
        {"resize", LUA_RESIZE_CALLBACK, [] { lua_resize_callback(640, 480); }},
    };
    for (const Row& r : rows) {
        run("calls = 0");
        // The name is looked up when the callback is set, so a misspelt one is reported at once
        // and nothing is installed.
        EXPECT_EQ(run_captured((std::string("lua ") + r.word + " nosuch").c_str()),
                  " *** function `nosuch' does not exist\n")
            << r.word;
        EXPECT_FALSE(lua_callback_set(r.which));
        execute_command_line((std::string("lua ") + r.word + " good").c_str());
        r.call();
        r.call();
        // Two calls at 10 each. The count then runs on to 21 for the failing function: its first
        // call adds 1 and raises the error, and the second no longer reaches it.
        EXPECT_EQ(value("calls"), "number:20") << r.word;
        execute_command_line((std::string("lua ") + r.word + " bad").c_str());
        std::string said;
        {
            CaptureOutput out;
            r.call();
            r.call();
            said = out.take();
        }
        EXPECT_NE(said.find("]:1: broken\n *** something went wrong!\n"), std::string::npos) << said;
        // The first and last places where the word occurs are the same, so it was reported exactly
        // once over two calls.
        EXPECT_EQ(said.find("broken"), said.rfind("broken")) << said;
        EXPECT_EQ(value("calls"), "number:21") << r.word;
        EXPECT_FALSE(lua_callback_set(r.which));
    }
}

TEST_F(LuaTest, InputCallbacksAnswerForLuaOnlyWhileSwitchedOn) {
    // Each handler writes its arguments to the log, so one comparison at the end shows which calls
    // arrived and in what form. The return value tells the caller whether the event was handled;
    // the keyboard handler claims only "q", which covers both answers.
    run("log = '' "
        "function __mouseFunc(x, y, b, up) log = log .. 'm' .. x .. ',' .. y .. ',' .. b .. ',' .. tostring(up) .. ' ' return true end "
        "function __mouseMotionFunc(x, y) log = log .. 'v' .. x .. ',' .. y .. ' ' return true end "
        "function __keyboardFunc(x, y, k, p) log = log .. 'k' .. k .. ',' .. tostring(p) .. ' ' return k == 'q' end");
    // The handler exists already, but until mouseQX switches it on the event stays with the
    // program.
    EXPECT_EQ(lua_mouse_callback(1, 2, 0, 0), 0);
    EXPECT_EQ(run("mouseQX('motion')"), "handling mouse motion\n");
    EXPECT_EQ(lua_motion_callback(3, 4), 0);  // motion alone delivers no drags
    EXPECT_EQ(run("mouseQX('mouse')"), "handling mouse\n");
    EXPECT_EQ(lua_mouse_callback(1, 2, 2, 1), 1);
    EXPECT_EQ(lua_motion_callback(3, 4), 1);
    run("keyboardQX('keyboard')");
    // The C++ call takes the key, its state and then the position, while the Lua function receives
    // x, y, key and state.
    EXPECT_EQ(lua_keyboard_callback("q", 1, 5, 6), 1);
    EXPECT_EQ(lua_keyboard_callback("w", 0, 5, 6), 0);
    EXPECT_EQ(lua_special_key_callback("F3", 2, 5, 6), 0);
    // Positions and the button arrive as floats, hence 1.0, and the pressed state as a boolean,
    // but a special key passes its number on unchanged, as in "kF3,2". The calls answered with 0
    // while the mouse was off left no trace.
    EXPECT_EQ(value("log"), "string:m1.0,2.0,2.0,true v3.0,4.0 kq,true kw,false kF3,2 ");
    execute_command_line("lua tm 7 8 1 0");
    // The entry "m7.0,8.0,1.0,false " is 19 characters long with its trailing space, so this picks
    // out just the event sent by "lua tm".
    EXPECT_EQ(value("log:sub(-19)"), "string:m7.0,8.0,1.0,false ");
    EXPECT_EQ(run("mouseQX('wheel')"), " *** unknown action `wheel'\n");
    EXPECT_EQ(run("mouseQX()"), "all mouse handling turned off\n");
    EXPECT_EQ(lua_mouse_callback(1, 2, 0, 0), 0);
    // A handler that fails answers "not handled" and is switched off.
    run("function __keyboardFunc() error('no keys') end");
    CaptureOutput out;
    // The first call fails and switches the handler off; the second finds it off. Both answer 0,
    // so the program handles the key itself.
    EXPECT_EQ(lua_keyboard_callback("a", 1, 0, 0), 0);
    EXPECT_EQ(lua_keyboard_callback("a", 1, 0, 0), 0);
    EXPECT_NE(out.take().find("something went wrong!"), std::string::npos);
    EXPECT_EQ(lua_handles_keyboard, 0);
    // The reset clears what the scripts switched on.
    run("keyboardQX('keyboard') mouseQX('mouse') function step() end");
    execute_command_line("lua relax step");
    ASSERT_TRUE(lua_callback_set(LUA_RELAX_CALLBACK));
    execute_command_line("reset");
    EXPECT_EQ(lua_handles_keyboard + lua_handles_mouse, 0);
    EXPECT_FALSE(lua_callback_set(LUA_RELAX_CALLBACK));
}

TEST_F(LuaTest, FilesRunFromTheSearchPathWithTheirArguments) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("qx-lua-run-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path was = fs::current_path();
    fs::current_path(dir);
    {
        // The global runs counts how often a machine has run the script, so the printed number
        // shows which calls share a machine. Falling back to an empty table lets it run where arg
        // is not set.
        FILE* f = std::fopen("count.lua", "w");
        std::fputs("local a = arg or {} runs = (runs or 0) + 1 echoQX(#a .. ' ' .. table.concat(a, '|') .. ' ' .. runs)\n", f);
        std::fclose(f);
        f = std::fopen("other.lua", "w");
        std::fputs("echoQX(tostring(runs))\n", f);
        std::fclose(f);
    }
    CaptureOutput out;
    // The ".lua" ending is added when missing, and the quoted words stay one argument, so the
    // count is 2.
    execute_command_line("lua do count a \"b c\"");
    EXPECT_EQ(out.take(), "2 a|b c 1\n");
    execute_command_line("lua run count.lua x");
    execute_command_line("lua run count.lua");
    // The first number is 1 although "lua do" has already run the script, so "lua run" uses
    // another machine. It keeps that machine for the next run of the same file, which counts 2,
    // and the earlier argument x is gone. Another script gets its own machine, where runs is nil.
    EXPECT_EQ(out.take(), "1 x 1\n0  2\n");
    execute_command_line("lua run other");
    EXPECT_EQ(out.take(), "nil\n");
    execute_command_line("lua dovm counting count");
    execute_command_line("lua dovm counting count");
    execute_command_line("lua .vm counting echoQX(runs)");
    execute_command_line("lua .vm nosuchvm echoQX(1)");
    // "lua dovm" makes the named machine on first use and finds it again, while "lua .vm" works
    // only with one that exists: it reads 2 from counting and refuses the unknown name.
    EXPECT_EQ(out.take(), "0  1\n0  2\n2\n *** no VM with name `nosuchvm'\n");
    EXPECT_NE(list_named_lua_machines().find("counting\n"), std::string::npos);
    execute_command_line("lua do missing");
    EXPECT_EQ(out.take(), " *** can't open file `missing.lua'\n");
    execute_command_line("lua");
    EXPECT_EQ(out.take(), " *** unknown option `'\n");
    fs::current_path(was);
    fs::remove_all(dir);
}

TEST_F(LuaTest, SecureModeReachesNoLuaAndMakesNoMachine) {
    close_default_lua_machine();
    // Each flag is tried alone, so neither can rely on the other to keep Lua shut.
    for (int* flag : {&secure_mode, &file_command_mode}) {
        *flag = 1;
        CaptureOutput out;
        execute_command_line("lua . echoQX('ran')");
        execute_command_line("lua run something.lua");
        // This route from C++ does not pass through the command line, so it needs a refusal of its
        // own and accounts for the third message in both cases. lua_interpreter_available() just
        // answers false and prints nothing.
        EXPECT_FALSE(run_in_named_lua_vm("zovaruSettings", "secure-test"));
        EXPECT_FALSE(lua_interpreter_available());
        // The closed world refuses the word itself; secure mode alone reaches the link's refusal.
        if (flag == &file_command_mode)
            EXPECT_EQ(out.take(), " *** closed world: `lua' is not allowed here\n *** closed world: `lua' is not allowed here\n"
                                  " *** secure mode: no Lua\n");
        else
            EXPECT_EQ(out.take(), " *** secure mode: no Lua\n *** secure mode: no Lua\n *** secure mode: no Lua\n");
        EXPECT_EQ(default_lua_machine, nullptr);
        EXPECT_EQ(find_named_lua_machine("secure-test"), nullptr);
        *flag = 0;
    }
    secure_mode = file_command_mode = 0;
    ASSERT_NE(ensure_default_lua_machine(), nullptr);
    run(kShow);
}

TEST_F(LuaTest, FilePatternsBecomeWholeNameExpressions) {
    // Both wildcards turn into the same set of characters, repeated for "*" and taken once for
    // "?", and a plain dot is escaped. The set has no "+", which is why "*.lua" passes over
    // x+y.lua in the folder test.
    EXPECT_EQ(file_pattern_to_regex("*.lua"), "[A-Za-z0-9_\\-\\ \\\\.]*\\.lua");
    EXPECT_EQ(file_pattern_to_regex("a?"), "a[A-Za-z0-9_\\-\\ \\\\.]");
}

}  // namespace

namespace {

// The wiring carries the view's events and the knot drawing to the Lua callbacks.
TEST_F(LuaTest, TheViewsKeysAndTheKnotDrawingReachLua) {
    // The fixture does not reset these two globals, so the test keeps their values and puts them
    // back at the end.
    const int saved_graphics = graphics_enabled, saved_mode = knot_drawing_mode;
    graphics_enabled = 0;
    run("log = '' "
        "function __keyboardFunc(x, y, k, p) log = log .. 'k' .. k .. ',' .. tostring(p) .. ' ' return true end "
        "function drawn(phase, c) log = log .. 'd' .. phase .. ',' .. c .. ' ' end");
    run("keyboardQX('keyboard')");
    view_window_keyboard_down_function('q', 3, 4);
    view_window_keyboard_up_function('q', 3, 4);
    view_window_keyboard_up_function(27, 3, 4);  // escape never reaches Lua
    special_key_handler(100, 3, 4);
    EXPECT_EQ(value("log"), "string:kq,true kq,false kleft,0 ");
    // Called without arguments, keyboardQX switches the keyboard handling off, and the log is
    // emptied for the drawing checks.
    run("keyboardQX() log = ''");
    run("addComponentQX({{x=0,y=0},{x=2,y=0},{x=2,y=2},{x=0,y=2}}) addComponentQX({{x=5,y=0},{x=7,y=0},{x=7,y=2}})");
    init_default_draw_hooks();
    set_draw_method("nothing");
    knot_drawing_mode = 1;
    execute_command_line("lua draw drawn");
    draw_knot();
    // The callback gets phase 0 with component -1 once before the components, then phase 1 for
    // each component in turn, here 0 and 1.
    EXPECT_EQ(value("log"), "string:d0,-1 d1,0 d1,1 ");
    // A drawing callback that changes the knot under the drawing: the drawing stops in time.
    run("function wrecking(phase, c) if c == 0 then executeQX('delete all') end end");
    // Deleting everything during component 0 of two leaves no component 1, so the drawing loop may
    // not rely on a count or pointer taken before the callback.
    execute_command_line("lua draw wrecking");
    draw_knot();
    EXPECT_EQ(knot.component_count, 0);
    run("function growing(phase, c) if c == -1 then "
        "addComponentQX({{x=9,y=0},{x=9,y=1},{x=8,y=1}}) addComponentQX({{x=9,y=3},{x=9,y=4},{x=8,y=4}}) end end");
    run("addComponentQX({{x=0,y=0},{x=2,y=0},{x=2,y=2}})");
    execute_command_line("lua draw growing");
    draw_knot();
    // The callback adds its two components once, at the start of the drawing, giving 1 + 2 = 3.
    // The component table may have grown or moved by the time the loop reaches it.
    EXPECT_EQ(knot.component_count, 3);
    EXPECT_EQ(run_captured("lua draw nosuch"), " *** function `nosuch' does not exist\n");
    // The windows' resize hook and the relaxation's phase slot lead to the set functions too.
    run("log = '' function sized(w, h) log = log .. 's' .. w .. 'x' .. h .. ' ' end "
        "function stepped(phase) log = log .. 'r' .. phase .. ' ' end");
    execute_command_line("lua resize sized");
    execute_command_line("lua relax stepped");
    // Checked before the call, since calling an empty hook would crash the test program instead of
    // failing one test.
    ASSERT_NE(resize_hook, nullptr);
    resize_hook(640, 480);
    ASSERT_NE(relax_services.step_phase, nullptr);
    relax_services.step_phase(1);
    EXPECT_EQ(value("log"), "string:s640x480 r1 ");
    knot_drawing_mode = saved_mode;
    graphics_enabled = saved_graphics;
}

}  // namespace
