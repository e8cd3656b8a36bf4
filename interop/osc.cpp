// Owns the OSC manager: the listener child (started from an argument vector, ended by its pid),
// the non-blocking read of its output into whole lines, and the osc command. Received lines run
// under a knot file's limits, at a bounded length and rate.
#include "interop/osc.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

#include "core/command.h"
#include "core/files.h"
#include "core/input_watch.h"
#include "core/output.h"
#include "core/platform/child_process.h"
#include "core/runtime.h"
#include "core/strings.h"
#include "interop/remote_lines.h"
#include "ui/windows/input_watch_timer.h"

// Runs an external listener program and executes the lines it prints as commands. Its pipe is
// watched: osc_data_ready reads what is there, the assembler cuts it into lines, and run_osc_line
// filters and limits them before passing them to run_remote_line. One manager, made by the first
// `osc` command, holds the single child, its pipe and the unfinished line, so starting again stops
// the earlier child first. Port and path are read when a listener starts.
static constexpr size_t kOscLineMax = 333;      // osc_line_buffer holds 336 bytes
static constexpr int kOscLinesPerSecond = 500;  // more in one second are dropped, with one notice

struct OSCManager {
    ChildProcess task;  // pid -1 when none runs
    int port = 0;
    std::string path_to_dump_osc;
    LineAssembler assembler;
};
static OSCManager* osc_manager = nullptr;
static int osc_port = 50002;
static int osc_running = 0;
int osc_short_line_count = 0;
static LineRate osc_rate{"OSC", kOscLinesPerSecond};

static void osc_line_ready(const char* line) { run_osc_line(line); }

static bool task_running() { return osc_manager && osc_manager->task.pid > 0; }

// Needs a manager; both callers have checked task_running() first. The watch is removed while
// output_fd still names the pipe, and the assembler is emptied so that half a line from this
// listener is not joined to the first line of the next. `stop` is false when the child has already
// ended by itself.
static void forget_task(bool stop) {
    if (osc_manager->task.output_fd >= 0) remove_input_watch(osc_manager->task.output_fd);
    finish_child(&osc_manager->task, stop, 0.5);
    reset_line_assembler(&osc_manager->assembler);
}

// The watch's reader: whatever the pipe holds now, never waiting for more.
static void osc_data_ready() {
    if (!task_running()) return;
    char chunk[4096];
    // One read per call, at most 4096 bytes; anything beyond that waits for the next call. An
    // interrupted or empty read leaves the listener as it is, while end of file or another error
    // counts as its end.
    ssize_t n = read(osc_manager->task.output_fd, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        // The listener ended by itself: collect it, so that no zombie stays.
        forget_task(false);
        report_message("!OSC listener ended");
        return;
    }
    int dropped = 0;
    feed_line_assembler(&osc_manager->assembler, chunk, static_cast<size_t>(n), kOscLineMax, osc_line_ready, &dropped);
    if (dropped) report_format("!OSC line longer than %d characters not run", static_cast<int>(kOscLineMax));
}

void run_osc_line(const char* text) {
    std::string line = trim_string(text ? text : "", " \t\r\n");
    if (line.size() <= 2) {
        if (++osc_short_line_count % 11111 == 0) print_format("short kount is %d\n", osc_short_line_count);
        return;
    }
    // A bundle's opening line ("[ " and its time tag) frames messages; it is not a command.
    if (line[0] == '[') return;
    if (line.size() > kOscLineMax) {
        report_format("!OSC line longer than %d characters not run", static_cast<int>(kOscLineMax));
        return;
    }
    if (!line_rate_allows(&osc_rate)) return;
    char osc_line_buffer[336];
    std::snprintf(osc_line_buffer, sizeof osc_line_buffer, "%s", line.c_str());
    print_format("`%s'\n", osc_line_buffer);
    run_remote_line(osc_line_buffer);
}

static bool stop_osc() {
    if (!task_running()) return false;
    forget_task(true);
    std::printf("stopOSC: terminated task\n");
    std::fflush(stdout);
    return true;
}

// The earlier listener is stopped before the new one is tried, so a failed start leaves none
// running. The helper is tested for being executable first, which turns a wrong path into a plain
// failure. The assembler is emptied before the watch is added, so it is ready when the first data
// arrive.
static bool start_osc_on_port(int port) {
    stop_osc();
    osc_manager->port = port;
    std::printf("startOSCOnPort: %d\n", port);
    std::fflush(stdout);
    std::vector<std::string> argv = {osc_manager->path_to_dump_osc, std::to_string(port)};
    if (access(argv[0].c_str(), X_OK) != 0) return false;
    if (!start_child_reading_output(argv, &osc_manager->task)) return false;
    reset_line_assembler(&osc_manager->assembler);
    add_input_watch(osc_manager->task.output_fd, osc_data_ready);
    start_input_watch_timer();
    return true;
}

static void stop_osc_link() {
    if (osc_running && osc_manager) stop_osc();
}

static int osc_command(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    if (!graphics_enabled) return 1;
    if (!osc_manager) {
        osc_manager = new OSCManager;
        osc_manager->path_to_dump_osc = helper_program_path(format_to_string("dumpOSC-%s", architecture_text()));
        reset_line_assembler(&osc_manager->assembler);
        std::printf("%s\n", osc_manager->path_to_dump_osc.c_str());
        std::fflush(stdout);
    }
    const char* word = argument_word(argv, 1, argc);
    if (argc < 1) return 1;
    if (match_abbrev(word, "start")) {
        // Starting a program is the user's own act, never a received line's.
        if (secure_mode) {
            report_message("!osc start is not allowed in secure mode");
            return 1;
        }
        if (!start_osc_on_port(osc_port)) {
            report_message("!couldn't start OSC listener, try\n     osc path /PATH/TO/dumpOSC");
            print_format("current path is `%s'\n", osc_manager->path_to_dump_osc.c_str());
        } else {
            print_format("listening for OSC messages on port %d\n", osc_port);
            osc_running = 1;
            set_exit_step(EXIT_STOP_LISTENERS, stop_osc_link);
        }
    } else if (match_abbrev(word, "stop")) {
        stop_osc();
        osc_running = 0;
    } else if (match_abbrev(word, "path")) {
        if (argc == 2) {
            // The path names the program that `start` will run, so neither a command file nor
            // secure mode may change it.
            if (file_command_mode || secure_mode) report_message("!osc path is not allowed in secure mode");
            else osc_manager->path_to_dump_osc = argv[2];
        }
    } else if (match_abbrev(word, "port")) {
        // Accepts 2048 to 65535. The new port is used by the next `osc start`; a listener that is
        // already running keeps its own.
        if (argc >= 2 && types[1] == ARG_INT) {
            if (ints[1] < 2048) report_format("!bad value of %d for OSC port", ints[1]);
            else if (ints[1] > 65535) report_format("!bad value of %d for OSC port", ints[1]);
            else osc_port = ints[1];
        }
        print_format("OSC port is %d\n", osc_port);
    } else {
        report_formatted_string("!unknown option `%s'", word);
    }
    return 1;
}

void register_osc_command() { register_command("osc", osc_command); }
