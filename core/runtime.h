// Program-wide run state shared by every module: the mode the program runs in, its names, and the
// services of start-up and exit. Owned by startup_options.cpp and exit.cpp.
#pragma once
#include <cstdio>
#include <string>

extern int graphics_enabled;   // the view and console windows exist
extern int keep_running;       // cleared when the program is leaving
extern int secure_mode;        // -securely, and while a knot file's own command lines run
// Set (with secure_mode) while a command line stored in a knot file runs: on top of secure mode it
// may read no script, store no command line that would run later (timed commands, aliases, key
// bindings, idle and history commands), and set no program, folder or path a later command uses
// (search folders, the working folder, the HOMFLY program, the constructor base name).
extern int file_command_mode;
extern int stdin_end_nop;      // -Dnop: end of standard input runs "nop" instead of "stop"
extern std::string program_name;   // "Quixoran"
extern std::string prompt;         // "Quixoran> "
extern std::string home_dir;    // the program's home folder (with resource/, doc/)
extern std::string user_name;   // USER, empty when unset
extern std::string host_name;   // the host name cut at its first '.', or HOSTNAME
extern const char* home_env;    // HOME, or null when unset
extern std::string start_directory;   // the working directory the program started in
extern int stdin_mode;                // -stdin: read standard input also with windows
extern int shm_mode;                  // -shm: this process shares its memory with another
extern int started_from_command_line; // the start directory was not "/"
extern int main_loop_entered;         // set just before the window main loop starts
extern unsigned int start_background; // the background colour once the options are read

// Version data of this build.
extern const float version_number;    // 1.022
extern const int build_number;        // 5136
extern std::string build_suffix;      // "m" once start-up has run
const char* platform_name();          // the operating system the program runs on ("Linux")
const char* architecture_text();      // the machine architecture (uname), e.g. "x86_64"
char* copy_arch_text(char* buffer);   // copies architecture_text() into buffer, returns buffer

// The orderly exit: never returns. Status is 0 for an orderly exit and 1 when start-up fails
// (no acceptable home folder); the fatal paths leave with 1022 elsewhere.
[[noreturn]] void exit_program(int status);
// Exit steps a module installs while it is active; the exit routine runs the installed ones in
// this fixed order and skips the others (an idle subsystem has nothing to stop or save).
enum ExitStep {
    EXIT_STOP_PEERS,      // tell the process that shares this one's memory (-shm) to quit
    EXIT_CLOSE_VIDEO,     // close a video being recorded
    EXIT_CLOSE_SOUND,     // close the synthesizer's output
    EXIT_STOP_LISTENERS,  // stop listening for outside messages
    EXIT_UNATTENDED_LOG,  // (after the exit text and the log file) write an unattended show's log
    EXIT_GUI_PREFERENCES, // write the GUI preferences (graphics only)
    EXIT_CONTROLS_MEMO,   // write the controls' memo (only once the controls existed)
    EXIT_STEP_COUNT
};
void set_exit_step(ExitStep step, void (*action)());
// The answer to "did the controls' window ever exist in this run" (it guards the controls' memo
// step), installed from above; until one is installed none existed.
void set_controls_existed_check(bool (*existed)());
// Sets the prompt to a copy of text; with count below 1 reports "!needs an argument".
void set_prompt(const char* text, int count);
// The start-up banner (also sets the build suffix).
void print_startup_banner();
// Ends the process at once with status 1022, without the exit routine.
[[noreturn]] void panic_exit_with_reason(const char* reason);
// After each command: with windows, and command lines from standard input or a script, runs the
// view-change check and redraws the view when a drawing parameter changed.
void check_if_redraw_needed();
// The one shell runner, for commands the user asked to run. Refuses in secure mode with a "!"
// message; returns the shell's status, or -1 when refused or when no shell could run.
int run_system_command(const char* command);

// Files and scripts (files.cpp).
int open_file_on_search_path(const char* name, const char* mode, FILE** stream);
int read_script_file(const char* name);

// Speaks a message through the speech stand-in (the text as one argument, never through a shell);
// does nothing when no speech program exists or in secure mode.
void announce_message(const char* text);
