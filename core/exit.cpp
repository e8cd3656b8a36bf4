// The orderly exit and the program-wide commands: exit/quit/stop, panic, version, arch, prompt;
// the banner, the one shell runner and the redraw check. Nothing but the exit routine and the
// panic exit ends the process.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/speech.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "core/view_requests.h"

const float version_number = 1.022f;
const int build_number = 5136;
std::string build_suffix;

static const char* const kMakerName = "the Quixoran developers";
static const char* const kPlaceName = "Built from the Quixoran sources";

static void (*exit_steps[EXIT_STEP_COUNT])() = {};
static int (*view_changed_hook)() = nullptr;
static bool (*controls_existed_check)() = nullptr;

void set_exit_step(ExitStep step, void (*action)()) {
    if (step >= 0 && step < EXIT_STEP_COUNT) exit_steps[step] = action;
}

void set_controls_existed_check(bool (*existed)()) { controls_existed_check = existed; }

static void run_exit_step(ExitStep step) {
    void (*action)() = exit_steps[step];
    exit_steps[step] = nullptr;  // each step runs at most once, even if it ends in an exit
    if (action) action();
}

void exit_program(int status) {
    std::fflush(stdout);  // buffered output stays before what the exit steps write to stderr
    keep_running = 0;
    repeat_enabled = 0;
    run_exit_step(EXIT_STOP_PEERS);
    run_exit_step(EXIT_CLOSE_VIDEO);
    run_exit_step(EXIT_CLOSE_SOUND);
    run_exit_step(EXIT_STOP_LISTENERS);
    if (params.verbose) {
        std::snprintf(message_buffer, sizeof message_buffer, "\n\nExiting %s\n\n", program_name.c_str());
        print_text(message_buffer);
    }
    if (log_stream) {
        std::fclose(log_stream);
        log_stream = nullptr;
        std::fprintf(stderr, "\n\n *** Log file written to `QXput.log'\n\n");
    }
    // The windows go with the program: what the saving steps report is for the terminal.
    OutputSink terminal = output_sink();
    terminal.console_write = nullptr;
    install_output_sink(terminal);
    if (unattended_run) run_exit_step(EXIT_UNATTENDED_LOG);
    if (graphics_enabled) run_exit_step(EXIT_GUI_PREFERENCES);
    // Only once a control panel existed, so a run without the panel never overwrites the memo
    // a windowed run saved.
    if (controls_existed_check && controls_existed_check()) run_exit_step(EXIT_CONTROLS_MEMO);
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status == 0 ? 0 : 1);
}

void panic_exit_with_reason(const char* reason) {
    params.silent = 0;
    print_text("    ****** Panic exit!  (reason: ");
    print_text(reason);
    print_text(") ******\n\n\n");
    std::fflush(stdout);
    commit_open_outputs();  // _exit skips the atexit steps that finish the files being written
    // _exit skips the atexit clean-up, and the private scratch folder must not outlive the run.
    remove_scratch_directory();
    _exit(1022);
}

void check_if_redraw_needed() {
    if (!graphics_enabled || !view_changed_hook) return;
    if (!stdin_mode && !script_being_read) return;
    if (params.Debug > 10) print_text("check_if_redraw_needed is checking for dirt ... ");
    if (view_changed_hook()) {
        if (params.Debug > 10) print_text("Found some.\n");
        request_view_redisplay();
    }
}

int run_system_command(const char* command) {
    if (secure_mode) {
        report_formatted_string("!secure mode: system command `%.300s' not run", command);
        return -1;
    }
    if (params.Debug) {
        print_text("-->");
        print_std_string(command);
        print_text("<--\n");
    }
    std::fflush(stdout);
    int result = std::system(command);
    if (result == -1) report_message("!system() returned error code");
    else if (params.Debug) print_formatted_int("system() returned %d\n", result);
    return result;
}

void announce_message(const char* text) { speak_text(text); }

void set_prompt(const char* text, int count) {
    if (count < 1) {
        report_message("!needs an argument");
        return;
    }
    prompt = text ? text : "";
}

// The build date as "Monday, 2026 October 5, 13:49:43", from the compiler's date and time.
static const char* build_date_text() {
    static std::string text;
    if (!text.empty()) return text.c_str();
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
    static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const char* date = __DATE__;  // "Mmm dd yyyy"
    int month = 0;
    for (int i = 0; i < 12; i++)
        if (std::strncmp(date, kMonths[i], 3) == 0) month = i;
    int day = std::atoi(date + 4), year = std::atoi(date + 7);
    // Day of the week by Sakamoto's method (0 = Sunday).
    static const int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    int y = year - (month < 2);
    int weekday = (y + y / 4 - y / 100 + y / 400 + kOffsets[month] + day) % 7;
    text = std::string(kDays[weekday]) + ", " + std::to_string(year) + " " + kMonthNames[month] + " " +
           std::to_string(day) + ", " + __TIME__;
    return text.c_str();
}

const char* platform_name() { return "Linux"; }

const char* architecture_text() {
    static std::string machine;
    if (machine.empty()) {
        struct utsname u;
        machine = uname(&u) == 0 ? u.machine : "unknown";
    }
    return machine.c_str();
}

char* copy_arch_text(char* buffer) {
    std::strcpy(buffer, architecture_text());
    return buffer;
}

void print_startup_banner() {
    build_suffix = "m";
    if (!params.verbose) return;
    std::snprintf(message_buffer, sizeof message_buffer, "\n\n%s: %s (%s)\n\n", program_name.c_str(), kMakerName,
                  build_date_text());
    print_text(message_buffer);
}

// Machines this program is built on, for the version command's "Compiled at" line.
struct BuildMachine {
    const char* host;
    const char* description;
};
static const BuildMachine kBuildMachines[] = {
    {"quixoran-build", "the Quixoran build server"},
    {"quixoran-ci", "the continuous-integration machine"},
    {"knotlab", "the knot lab's workstation"},
    {"tangle", "the tangle desktop"},
    {"velmora", "the Velmora workstation"},
    {"lattice", "the lattice compute server"},
    {"celtic", "the design laptop"},
    {"hopf", "the old Hopf tower"},
    {"borromean", "the shared Borromean box"},
};
static const char* const kClusterPrefixes[] = {"login-", "cluster-"};

#ifndef QX_BUILD_HOST
#define QX_BUILD_HOST ""
#endif

static const char* build_machine_description(const char* host) {
    for (const char* prefix : kClusterPrefixes)
        if (std::strncmp(host, prefix, std::strlen(prefix)) == 0) return "a compute cluster";
    for (const BuildMachine& m : kBuildMachines)
        if (std::strcmp(host, m.host) == 0) return m.description;
    // Any other machine is named as the system names it: kernel, architecture and host name.
    static std::string described;
    if (described.empty()) {
        struct utsname u;
        if (uname(&u) == 0)
            described = std::string("a ") + u.sysname + " " + u.machine + " machine (" + u.nodename + ", kernel " +
                        u.release + ")";
        else
            described = "an unknown computer!";
    }
    return described.c_str();
}

static int version_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc == 1) {
        if (std::strcmp(argv[1], "s") == 0) {
            print_format("%d %s\n", build_number, architecture_text());
        } else if (std::strcmp(argv[1], "where") == 0) {
            print_format("%s\n", kPlaceName);
        } else {
            std::snprintf(message_buffer, sizeof message_buffer, "unknown option `%s'\n", argv[1]);
            print_text(message_buffer);
        }
        return 1;
    }
    std::string line = program_name;
    char number[32];
    std::snprintf(number, sizeof number, " %.3f (", version_number);
    line += number;
    line += "build " + std::to_string(build_number) + build_suffix;
    if (std::strlen(architecture_text()) > 2) line += std::string(" ") + architecture_text();
    line += ")\n";
    print_std_string(line);
    print_format("Compiled at %s on %s %s\n", build_date_text(), build_machine_description(QX_BUILD_HOST), " ");
    print_format("%s Home Directory: %s\n", program_name.c_str(), home_dir.c_str());
    print_format("%s Resource Directory: %s  \n", program_name.c_str(), resource_dir.c_str());
    return 1;
}

static int arch_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    print_format("%s %s\n", platform_name(), architecture_text());
    return 1;
}

static int prompt_command(char argv[][kWordSize], int*, double*, unsigned char*, int) {
    prompt = argv[1];
    return 1;
}

static std::string panic_message = "some sort of error";

static int panic_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc == 2 && std::strcmp(argv[1], "-file") == 0) {
        // Command lines stored in a knot file must not aim the fatal path at a file of their choice.
        if (secure_mode)
            report_message("!secure mode: not changing the panic-exit file");
        else
            panic_exit_file = argv[2];
        return 1;
    }
    bool message_only = argc >= 1 && std::strcmp(argv[1], "-message") == 0;
    if (file_command_mode && !message_only) {
        report_message("!secure mode: a knot file's command line can't end the program");
        return 1;
    }
    int first = message_only ? 2 : 1;
    if (first <= argc) {
        panic_message.clear();
        for (int i = first; i <= argc; i++) panic_message += std::string(argv[i]) + " ";
    }
    if (message_only) {
        print_std_string(panic_message + "\n");
        return 1;
    }
    // The fatal path speaks the message itself (straight to the speech program, never as a
    // command line), then ends the program with status 1022.
    params.silent = 0;
    params.duc = 1;
    std::string text = "!" + panic_message;
    report_message(text.c_str());
    return 1;
}

static int exit_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc == 1 && match_abbrev(argv[1], "force")) {
        // A plain exit from a file's command line ends only that line; the forced one would end
        // the program (also when reached through another command, as timer die does).
        if (file_command_mode) {
            report_message("!secure mode: a knot file's command line can't end the program");
            return 1;
        }
        repeat_enabled = 0;
        keep_running = 0;
        exit_program(0);
    }
    command_result = 0;
    return 1;
}

void register_exit_commands() {
    register_command("exit,quit,stop", exit_command);
    register_command("panic,panick", panic_command);
    register_command("version,vers", version_command);
    register_command("arch", arch_command);
    register_command("prompt", prompt_command);
}
