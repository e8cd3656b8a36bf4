// Linux stand-ins for the desktop services: xdg-open, the user's editor, the X clipboard, host
// and user names. Owns process spawning for them; nothing here goes through a shell.
#include "core/platform/platform.h"

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/output.h"
#include "core/runtime.h"
#include "core/strings.h"

// Outside programs are started in two ways: detached, where the caller goes on at once and the pid
// is kept for later reaping, or captured, where the caller waits and gets the output. Both pass
// the secure-mode check first and then look the program up on PATH. Opening a target or a text
// file builds an argument vector for the detached way, while reading the clipboard tries one tool
// after another through the captured way. The functions at the end only ask the system for the
// host name, working directory and process id.
extern char** environ;

// Pids started by spawn_detached and not yet seen to end; they are reaped only during a later
// successful start.
static std::vector<pid_t> detached_children;

bool find_program(const std::string& name, std::string* path) {
    if (name.empty()) return false;
    auto executable = [](const std::string& p) {
        struct stat st;
        return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
    };
    // A name with a slash is taken as a path and is not searched for on PATH.
    if (name.find('/') != std::string::npos) {
        if (!executable(name)) return false;
        if (path) *path = name;
        return true;
    }
    const char* env = std::getenv("PATH");
    std::string dirs = env ? env : "/usr/local/bin:/usr/bin:/bin";
    for (const std::string& d : split_string(":", dirs, false)) {
        // An empty PATH entry stands for the current directory, so the name becomes "./name".
        std::string p = (d.empty() ? std::string(".") : d) + "/" + name;
        if (executable(p)) {
            if (path) *path = p;
            return true;
        }
    }
    return false;
}

// True means the start is refused and the user has already been told, so callers just return 0.
static bool refuse_in_secure_mode(const std::string& what) {
    if (!secure_mode) return false;
    report_format("!secure mode: not starting `%s'", what.c_str());
    return true;
}

// The pointers lead into the strings of args, so args must stay alive and unchanged until the
// spawn call has returned.
static std::vector<char*> c_argv(std::vector<std::string>& args) {
    std::vector<char*> v;
    for (std::string& a : args) v.push_back(&a[0]);
    v.push_back(nullptr);
    return v;
}

// A result of 1 says only that the process was started; how it ends is not reported. It shares
// this program's standard output and errors, but reads /dev/null so that it cannot take the user's
// input.
int spawn_detached(const std::vector<std::string>& argv_in) {
    if (argv_in.empty()) return 0;
    if (refuse_in_secure_mode(argv_in[0])) return 0;
    std::string program;
    if (!find_program(argv_in[0], &program)) {
        report_format("!can't find the program `%s'", argv_in[0].c_str());
        return 0;
    }
    std::vector<std::string> args = argv_in;
    std::vector<char*> v = c_argv(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    std::fflush(stdout);  // the child writes to our standard output after what we printed
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, v.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        report_format("!can't start `%s': %s", program.c_str(), std::strerror(rc));
        return 0;
    }
    // The opener returns at once; children that have ended since are reaped here, so no zombie
    // outlives the next start.
    detached_children.push_back(pid);
    // A waitpid result of 0 means still running, and only those pids are kept; ended children, and
    // pids that can no longer be waited for, drop out.
    std::vector<pid_t> running;
    for (pid_t child : detached_children) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == 0) running.push_back(child);
    }
    detached_children.swap(running);
    return 1;
}

// Returns 1 only when the program exits normally with status 0. The output may hold text even when
// the result is 0, so callers must test the result first.
int run_and_capture(const std::vector<std::string>& argv_in, std::string* output) {
    output->clear();
    if (argv_in.empty()) return 0;
    if (refuse_in_secure_mode(argv_in[0])) return 0;
    std::string program;
    if (!find_program(argv_in[0], &program)) return 0;
    int fds[2];
    if (pipe(fds) != 0) return 0;
    std::vector<std::string> args = argv_in;
    std::vector<char*> v = c_argv(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // These closes run after the dup2 above, as file actions are carried out in the order they
    // were added; descriptor 1 already holds the pipe by then.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, v.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return 0;
    }
    char buf[4096];
    ssize_t n;
    // The pipe is drained before waiting for the exit: a child with more output than the pipe
    // holds would block on writing and never end. An interrupted read is simply tried again.
    while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) output->append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The status is tested for a normal exit first, because a child killed by a signal has no exit
    // code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int open_with_system(const std::string& target) {
    if (refuse_in_secure_mode("xdg-open")) return 0;
    // A desktop program needs a desktop: without windows, or without a display to show them on,
    // the opener would start a browser nobody sees (or one in the terminal).
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!graphics_enabled || ((!x || !*x) && (!wayland || !*wayland))) {
        report_formatted_string("!no display: not opening `%s'", target.c_str());
        return 0;
    }
    // Looked up here only to give a message about the missing opener; spawn_detached searches
    // again for the path it runs.
    if (!find_program("xdg-open", nullptr)) {
        report_message("!no system opener (xdg-open) found, can't open it");
        return 0;
    }
    return spawn_detached({"xdg-open", target});
}

int open_in_text_editor(const std::string& path) {
    if (refuse_in_secure_mode("editor")) return 0;
    // VISUAL wins over EDITOR, and a variable that is set but empty counts as unset.
    const char* editor = std::getenv("VISUAL");
    if (!editor || !*editor) editor = std::getenv("EDITOR");
    if (!editor || !*editor) {
        report_message("!no text editor: set VISUAL or EDITOR");
        return 0;
    }
    // The variable may carry options: "vi -R" with the path "my notes.txt" gives three arguments,
    // because the path is added after the split and keeps its blank.
    std::vector<std::string> args = split_string(" ", editor, true);
    if (args.empty()) {
        report_message("!no text editor: set VISUAL or EDITOR");
        return 0;
    }
    args.push_back(path);
    return spawn_detached(args);
}

// Gives at most one string, and none when there is no display, no tool succeeds or the clipboard
// is empty.
std::vector<std::string> pasteboard_strings() {
    std::vector<std::string> strings;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) return strings;
    std::string text;
    bool ok = false;
    if (wayland && *wayland && find_program("wl-paste", nullptr))
        ok = run_and_capture({"wl-paste", "--no-newline"}, &text);
    // Each further tool is tried only if the ones before it were absent or failed; run_and_capture
    // clears the text first, so nothing from a failed attempt is left in it.
    if (!ok && display && *display && find_program("xclip", nullptr))
        ok = run_and_capture({"xclip", "-selection", "clipboard", "-o"}, &text);
    if (!ok && display && *display && find_program("xsel", nullptr))
        ok = run_and_capture({"xsel", "--clipboard", "--output"}, &text);
    if (ok && !text.empty()) strings.push_back(text);
    return strings;
}

std::string platform_host_name() {
    char buf[256];
    if (gethostname(buf, sizeof buf) != 0) return "";
    // A name too long for the buffer may be cut without a terminator, so one is forced.
    buf[sizeof buf - 1] = '\0';
    return buf;
}

// Any length: a working directory deeper than a fixed buffer must not lose its name.
std::string platform_current_directory() {
    // With a null buffer and size 0, the C library allocates as much as the path needs, and the
    // result must be freed here.
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return std::string();
    std::string dir = cwd;
    std::free(cwd);
    return dir;
}

int platform_process_id() { return static_cast<int>(getpid()); }
