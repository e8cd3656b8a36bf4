// Home folder, search paths, files and script reading: where the program finds its resources,
// how every data file is opened, the scratch folder, and the running of command scripts.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// The build this home folder must accept (its versions file is resource/QXversions-5136.txt).
constexpr int kHomeBuildNumber = 5136;
// The oldest distribution version this build runs with.
constexpr int kRequiredDistribution = 18;

extern std::string resource_dir;          // home_dir + "/resource"
// The first of those folders that holds an executable of that name, else the name in the first.
std::string helper_program_path(const std::string& name);
extern std::string current_script_name;   // the script most recently opened by read_script_file
extern int script_being_read;             // 1 while a script runs line by line
extern int script_continue;               // a script stops after the current line when 0
// Scripts that read scripts (a script reading itself too) nest at most this deep.
constexpr int kMaxScriptDepth = 64;
// Counts one more level of script for the name; false, after a "!" message, when that would go
// beyond the bound (the script is then not read and the reading line goes on).
bool enter_script_level(const std::string& name);
void leave_script_level();
extern int report_found_path;             // the next successful open copies its path to text_buffer
extern int complain_on_open_failure;      // default 1; set back to 1 by every open
extern unsigned char try_home_once;       // a failed open makes one more try at home_dir/name
extern std::string temporary_location;    // tried before every list when set (path -temp)
// The knot file last loaded, which the loader records and util last reports; empty when unset
// (after a failed load with `memolast`). The start-up sets it to "/dev/null".
extern std::string last_loaded_file;

// --- home folder (home_folder.cpp)
// Finds the home folder (QUIXORAN_HOME, else beside the executable, else the source tree's
// home/), checks its versions file, builds the search lists. Returns 1, or 0 after printing why
// every candidate was rejected (start-up then ends with status 1).
int find_Quixoran_home();
// realpath's answer ("" where it fails); an absolute path is resolved once a run (home_folder.cpp).
std::string resolved_path(const char* path);
// 1 when the folder holds this build's versions file and accepts the build (then home_dir and
// resource_dir are set); 0 when the file is not there; -1 when the file rejects the build.
int try_home(const char* folder);
// 0 when the versions file accepts this build, 1 (after printing why) when not.
int check_versions_file(FILE* stream);

// --- search lists and opening (files.cpp)
// Splits the text at "|" and pushes every non-empty part onto the list of the mode's first
// letter (r, w or x); the first part ends up first.
void add_search_dirs(const char* text, const char* mode);
// The folders of a list (mode letter r, w or x), in search order.
std::vector<std::string> search_list(char mode);
// Empties the three lists and the temporary location (tests and the home search).
void clear_search_lists();
// Opens the path for reading (mode "r", "rb", or with "+" also for writing in place) only when it
// is a regular file, never waiting: a FIFO, device, socket or folder gives null, with
// not_regular set when given.
FILE* open_regular_file(const std::string& path, const char* mode, bool* not_regular = nullptr);
int open_file_on_search_path(const char* name, const char* mode, FILE** stream);
int open_file_on_search_path_quietly(const char* name, const char* mode, FILE** stream);
int file_exists_on_search_path(const char* name);
std::string find_file_path(const char* name, int* found);
// Where the name is found on the search list of the mode ("r" reading, "x" executing), or ""
// (after the opener's complaint when complain is set).
std::string find_path_on_search_path(const char* name, const char* mode, bool complain, int* found);
int close_file(FILE* stream);
int copy_file_to_stream(const char* folder, const char* name, FILE* stream);
// Writes a byte count as "%.0fk", "%.2fM", "%.1fM", "%.0fM" or "%.3fG".
std::string format_memory_size(double bytes);

// --- scratch folder and temporary files (scratch.cpp)
// Makes the private scratch folder (mkdtemp, mode 0700) in $TMPDIR or /tmp, else in the working
// directory; it is removed with its contents at exit. Returns 1 when one exists.
int find_scratch_directory();
const std::string& scratch_directory();
// A fresh name in the scratch folder, "<scratch>/QX<pid><host><nn>"; the file is created empty
// (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600) so no one else can take the name.
std::string make_temp_file_name();
// Creates a new file for writing, mode 0600, refusing one that exists and never following a
// link planted at the name (O_CREAT|O_EXCL|O_NOFOLLOW). Null when it cannot be made.
FILE* create_file_exclusively(const std::string& path);
// Closes a scratch file written with plain stdio; false, after "!couldn't write the scratch file (is
// the disc full?)", when a write or the close failed: what reads it back would get a cut file.
bool close_scratch_file(FILE* f);
// Removes the files whose names begin with the prefix (unlink by name; folders are left).
void remove_temporary_files(const char* prefix);
// Removes the scratch folder and everything in it; called at exit (also registered with atexit).
void remove_scratch_directory();
// The same from a handler of a fatal signal (SIGINT, SIGTERM): only async-signal-safe calls.
void remove_scratch_directory_on_signal();

// --- scripts (scripts.cpp)
void read_startup_scripts(const char* home);
// Whether the working folder is the user's home folder or the program's home.
bool working_folder_is_a_home();
// Runs NAME from the working folder: with full rights when that folder is a home (above), else
// in the closed world after a line saying so. Returns whether the file was there.
int run_working_folder_script(const char* name);
int read_script_file(const char* name);
// The program's own scripts: NAME (a path below a folder of the home) by its full path in the
// home's script folders, never looked for in the working folder or on the read list, which
// others may fill. "" when the home has no such file.
std::string home_script_path(const char* name);
// Runs the home's NAME as a script; 0 (after the open routine's complaint) when there is none.
int read_home_script(const char* name);
// The command line "<" followed by the home's NAME by its full path, for a timed command.
std::string home_script_line(const char* name);

void register_search_path_commands();
void register_script_commands();
