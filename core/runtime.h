// Program-wide run state shared by every module: the mode the program runs in, its names, and the
// services of start-up and exit. Owned by startup.cpp and exit.cpp.
#pragma once
#include <cstdio>
#include <string>

extern int graphics_enabled;   // the view and command windows exist
extern int keep_running;       // cleared when the program is leaving
extern int secure_mode;        // -securely, and while a knot file's own command lines run
extern int stdin_end_nop;      // -Dnop: end of standard input runs "nop" instead of "stop"
extern std::string program_name;   // "Quixoran"
extern std::string prompt;         // "Quixoran> "
extern std::string home_dir;    // the program's home folder (with resource/, doc/)
extern std::string user_name;
extern std::string host_name;

// The orderly exit: never returns. Status is 0 for an orderly exit.
[[noreturn]] void exit_program(int status);
// Ends the process at once with status 1022, without the exit routine.
[[noreturn]] void panic_exit_with_reason(const char* reason);
// Posts redisplays for windows whose dirty flags are set (no-op without graphics).
void check_if_redraw_needed();
// The one shell runner. Refuses in secure mode with a "!" message; returns the command's status or -1.
int run_system_command(const char* command);

// Files and scripts (files.cpp).
int open_file_on_search_path(const char* name, const char* mode, FILE** stream);
int read_script_file(const char* name);

// Speaks a message through the speech stand-in (the text as one argument, never through a shell);
// does nothing when no speech program exists or in secure mode.
void announce_message(const char* text);
