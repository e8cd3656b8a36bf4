// The lua command: runs Lua files and text in the default machine "VM" and in named machines,
// switches Lua line mode on, sets the callbacks and shows the machines' state. Keywords are
// compared exactly. Nothing of it runs in secure mode or from a knot file's command lines.
#include "interop/lua_command.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/command_capture.h"
#include "core/output.h"
#include "core/runtime.h"
#include "interop/lua.h"
#include "interop/lua_callbacks.h"
#include "interop/lua_compat.h"
#include "interop/lua_functions.h"

namespace {

// The example of "lua test": the view changes at once, and a timed command puts the old scale and
// rotation back.
const char* const kTestChunk =
    "executeQX(paramQX(\"vscale\"), captureQX(\"rotate euler\"), [[\n"
    "show ~grid\n"
    "vscale = 0.45\n"
    "untran\n"
    "tfunction 3 \"vscale = ARG1;rotate ARG2;show ~grid\"\n"
    "]])\n";

// argc is the index of the last word, not the number of words, so the loop includes it. For "lua .
// x = 1", argc is 4 and from is 2, giving "x = 1". When from lies after argc the text is empty.
std::string join_words(char argv[][kWordSize], int from, int argc) {
    std::string text;
    for (int k = from; k <= argc; k++) {
        if (k > from) text += " ";
        text += argv[k];
    }
    return text;
}

void lua_do(char argv[][kWordSize], int argc) {
    if (argc < 2) {
        print_text("usage: lua do LUA_FILE [optional arguments]\n");
        return;
    }
    // Needs an existing default machine; both callers make sure of one first.
    LuaMachine* machine = default_lua_machine;
    run_lua_text(machine, "arg = {}");
    lua_State* L = machine->state;
    lua_getglobal(L, "arg");
    // The global is checked again because running the chunk above may have failed or left
    // something else there.
    if (lua_istable(L, -1)) {
        for (int k = 3; k <= argc; k++) {
            lua_pushstring(L, argv[k]);
            // Shifts the words so that the first one after the file name becomes arg[1]: in "lua
            // do f a b", argv[3] "a" is stored at 1 and argv[4] "b" at 2.
            lua_rawseti(L, -2, k - 2);
        }
    }
    lua_pop(L, 1);
    std::string file = argv[2];
    run_lua_file(machine, file.c_str());
}

// "lua run FILE": a file other than the last one run starts in a fresh machine.
void lua_run(char argv[][kWordSize], int argc) {
    // The clock behind timeQX starts here, before the file is loaded, so loading counts in the
    // time a script reads.
    lua_stopwatch.restart();
    lua_source_armed = 1;
    if (argc < 2) {
        print_text("usage: lua run LUA_FILE [optional arguments]\n");
        return;
    }
    std::string file = argv[2];
    if (default_lua_machine) run_lua_text(default_lua_machine, "arg = {}");
    // The same file keeps its machine, and so the globals of the last run. For another file the
    // machine is closed first; if that fails nothing runs and the remembered names stay as they
    // were.
    if (file != last_lua_run_file && !close_default_lua_machine()) return;
    // Set before the run, so a script that fails can still be started again with "lua rerun".
    last_lua_run_file = lua_debug_source = lua_rerun_file = file;
    if (ensure_default_lua_machine()) lua_do(argv, argc);
    // The debug source is meant for the duration of the run only; the other two names must outlive
    // it.
    lua_debug_source.clear();
}

void lua_exec(char argv[][kWordSize], int argc) {
    if (argc < 2) {
        print_text("usage: lua exec QUIXORAN_COMMAND\n");
        return;
    }
    lua_State* L = default_lua_machine->state;
    int top = lua_gettop(L);
    // The command goes through the Lua function executeQX, so it runs under the same rules as one
    // from a script, including suspended line mode. A script that replaced this global changes
    // what runs here.
    if (lua_getglobal(L, "executeQX") != LUA_TFUNCTION) {
        report_message("!something went wrong");
    } else {
        lua_pushstring(L, argv[2]);
        if (call_lua_protected(default_lua_machine, 1, 0) != LUA_OK) report_message("!on no!");
    }
    lua_settop(L, top);
}

void lua_push(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    if (argc < 2) return;
    lua_State* L = default_lua_machine->state;
    // The pushed value stays on the stack after the command, so repeated pushes add up and room
    // must be asked for each time.
    if (!lua_checkstack(L, 1)) {
        report_message("!the Lua stack is full");
        return;
    }
    // The typed arrays are shifted by one against argv: entry 1 describes the word argv[2].
    switch (types[1]) {
        case ARG_REAL: lua_pushnumber(L, doubles[1]); break;
        case ARG_INT: lua_pushinteger(L, ints[1]); break;
        case ARG_TEXT: lua_pushstring(L, argv[2]); break;
        default: break;
    }
}

void lua_named_text(char argv[][kWordSize], int argc) {
    if (argc < 3) {
        report_message("!usage: lua .vm VMname COMMAND");
        return;
    }
    // Only looks the machine up; an unknown name is reported and no machine is made for it.
    LuaMachine* machine = find_named_lua_machine(argv[2]);
    if (!machine) {
        report_formatted_string("!no VM with name `%s'", argv[2]);
        return;
    }
    run_lua_text(machine, join_words(argv, 3, argc).c_str());
}

int lua_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    if (lua_refused_here()) return 1;
    // The hook is registered on the first command that is not refused, and only once however often
    // the command runs.
    static bool reset_hook_registered = false;
    if (!reset_hook_registered) {
        register_lua_reset_hook();
        reset_hook_registered = true;
    }
    const std::string keyword = argument_word(argv, 1, argc);
    if (keyword == "close") {
        // This text replaces the remembered file name, so the next "lua run" sees a different file
        // and starts in a fresh machine.
        if (close_default_lua_machine()) last_lua_run_file = "not set";
        return 1;
    }
    // close and run are handled before the default machine is ensured: closing must not create one
    // first, and lua_run decides itself whether to replace it.
    if (keyword == "run") {
        lua_run(argv, argc);
        return 1;
    }
    LuaMachine* machine = ensure_default_lua_machine();
    if (!machine) return 1;
    lua_State* L = machine->state;
    if (keyword == "test") {
        print_text("\nQX: lua test\n");
        std::printf("the code is:\n%s", kTestChunk);
        // Puts the buffered listing out before the chunk begins to run.
        std::fflush(stdout);
        run_lua_text(machine, kTestChunk);
    } else if (keyword == "do") {
        lua_do(argv, argc);
    } else if (keyword == ".") {
        run_lua_text(machine, join_words(argv, 2, argc).c_str());
    } else if (keyword == "rerun") {
        if (lua_rerun_file.empty()) {
            print_text("nothing to rerun\n");
        } else {
            // A rerun normally stays in the same machine, where the global demo would still hold
            // its value from the last run.
            run_lua_text(machine, "demo = nil");
            static char rerun_words[3][kWordSize];
            std::snprintf(rerun_words[0], kWordSize, "lua");
            std::snprintf(rerun_words[1], kWordSize, "run");
            std::snprintf(rerun_words[2], kWordSize, "%s", lua_rerun_file.c_str());
            // The 2 is the index of the last word, as in a typed "lua run FILE"; optional
            // arguments of the earlier run are not repeated. lua_run may close the machine, so
            // neither machine nor L may be used after this call.
            lua_run(rerun_words, 2);
        }
    } else if (keyword == "dovm") {
        if (argc != 3) report_message("!usage: lua dovm VMname LUA_FILE");
        else run_in_named_lua_vm(argv[3], argv[2]);
    } else if (keyword == ".vm") {
        lua_named_text(argv, argc);
    } else if (keyword == "begin") {
        begin_lua_line_mode();
    } else if (keyword == "end") {
        // Line mode is left through its hook.
    } else if (keyword == "debug") {
        if (argc >= 2) lua_debug_flag = ints[1] != 0;
        else print_text(lua_debug_flag ? "lua debug is on\n" : "lua debug is off\n");
    } else if (keyword == "tm") {
        // Feeds a made-up mouse event through the normal path, so it has no effect until a script
        // has turned mouse handling on.
        lua_mouse_callback(ints[1], ints[2], ints[3], ints[4] != 0);
    } else if (keyword == "exec") {
        lua_exec(argv, argc);
    } else if (keyword == "stack") {
        // With -n only the height of the stack is printed; without it the machine's name and the
        // contents.
        if (std::strcmp(argument_word(argv, 2, argc), "-n") == 0) {
            print_format("%d\n", lua_gettop(L));
        } else {
            print_format("%s ", machine->name.c_str());
            dump_lua_stack(L);
        }
    } else if (keyword == "check") {
        // Switches over at each call; while it is on, the stack is dumped after every executeQX.
        lua_stack_check = !lua_stack_check;
        print_text(lua_stack_check ? "luaStackCheck is on\n" : "luaStackCheck is off\n");
    } else if (keyword == "version") {
        print_format("Quixoran Lua Engine (QLE) Version %d ", 18);
        print_format("using Lua %s.%s.%s\n", kLuaVersionMajor, kLuaVersionMinor, kLuaVersionRelease);
    } else if (keyword == "push") {
        lua_push(argv, ints, doubles, types, argc);
    } else if (keyword == "p") {
        // The markers around the captured text make blanks and line ends at its edges visible.
        std::string text = capture_command_output(("param " + std::string(argument_word(argv, 2, argc))).c_str());
        print_format(">>%s<<\n", text.c_str());
    } else if (keyword == "list") {
        print_std_string(list_named_lua_machines());
    } else if (keyword == "relax") {
        set_lua_callback(LUA_RELAX_CALLBACK, argument_word(argv, 2, argc));
    } else if (keyword == "draw") {
        set_lua_callback(LUA_DRAW_CALLBACK, argument_word(argv, 2, argc));
    } else if (keyword == "resize") {
        set_lua_callback(LUA_RESIZE_CALLBACK, argument_word(argv, 2, argc));
    } else {
        report_formatted_string("!unknown option `%s'", keyword.c_str());
    }
    return 1;
}

}  // namespace

void register_lua_command() { register_command("lua", lua_command); }
