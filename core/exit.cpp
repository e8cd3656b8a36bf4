// The orderly exit and the program-wide exit-related services.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"

void exit_program(int) {
    keep_running = 0;
    repeat_enabled = 0;
    if (params.verbose) {
        std::snprintf(message_buffer, sizeof message_buffer, "\n\nExiting %s\n\n", program_name.c_str());
        print_text(message_buffer);
    }
    if (log_stream) std::fclose(log_stream);
    log_stream = nullptr;
    std::fflush(stdout);
    std::exit(0);
}

void panic_exit_with_reason(const char* reason) {
    params.silent = 0;
    print_text("    ****** Panic exit!  (reason: ");
    print_text(reason);
    print_text(") ******\n\n\n");
    std::fflush(stdout);
    _exit(1022);
}

void check_if_redraw_needed() {}

int run_system_command(const char* command) {
    if (secure_mode) {
        report_format("!secure mode: not running `%s'", command);
        return -1;
    }
    return std::system(command);
}

void announce_message(const char*) {}

static int exit_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    command_result = 0;
    return 1;
}

static int nop_command(char[][kWordSize], int*, double*, unsigned char*, int) { return 1; }

static int echo_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    std::string line;
    for (int i = 1; i <= argc; i++) {
        if (i > 1) line += " ";
        line += argv[i];
    }
    print_std_string(line + "\n");
    return 1;
}

void register_exit_commands() {
    register_command("exit,quit,stop", exit_command);
    register_command("nop", nop_command);
    register_command("echo", echo_command);
}
