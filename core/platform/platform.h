// The one layer that touches the desktop and the process table: the opener, the user's editor,
// the clipboard, and who and where we are. Every process is started from an argument vector,
// never through a shell, and nothing is started in secure mode.
#pragma once
#include <string>
#include <vector>

// Looks a program up on PATH (a name with a slash is taken as it is); true and its path when it
// is an executable file.
bool find_program(const std::string& name, std::string* path);
// Starts the program with these arguments (argv[0] is looked up on PATH) and does not wait for
// it. Refused with a "!" message in secure mode or when the program does not exist. Returns 1
// when started.
int spawn_detached(const std::vector<std::string>& argv);
// Runs the program, waits, and returns its standard output (standard input and errors go to
// /dev/null). Returns 1 when it ran and exited with status 0. Refused in secure mode.
int run_and_capture(const std::vector<std::string>& argv, std::string* output);

// Opens a web address or a file with the desktop's opener (xdg-open), the target as one argument.
int open_with_system(const std::string& target);
// Opens a text file in the user's editor ($VISUAL, else $EDITOR; the variable may hold words).
int open_in_text_editor(const std::string& path);
// The strings on the clipboard: the X clipboard through xclip or xsel when a display exists;
// no strings otherwise.
std::vector<std::string> pasteboard_strings();

std::string platform_host_name();   // gethostname()
std::string platform_current_directory();  // getcwd() of any length; "" when it fails
int platform_process_id();
