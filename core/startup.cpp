// Start-up: registers every command, initialises the modules, reads the options and runs the
// command loop. Without graphics the program reads command lines from standard input.
#include "core/startup.h"

#include <cstring>
#include <string>

#include "core/clock.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/files.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"

int graphics_enabled = 0;
int keep_running = 1;
int secure_mode = 0;
int stdin_end_nop = 0;
std::string program_name = "Quixoran";
std::string prompt = "Quixoran> ";
std::string home_dir = QX_SOURCE_HOME;
std::string user_name;
std::string host_name;

int quixoran_main(int argc, char** argv) {
    start_program_clock();
    register_all_commands();
    set_default_parameters();
    set_sRand(0);
    allocate_beads(20000, 1);
    allocate_components(1022, 1);
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "-echo") == 0) echo_commands = 1;
        if (std::strcmp(argv[i], "-Dnop") == 0) stdin_end_nop = 1;
    }
    if (!find_Quixoran_home()) exit_program(1);
    read_startup_scripts(home_dir.c_str());
    read_commands_from_stdin();
    exit_program(0);
}
