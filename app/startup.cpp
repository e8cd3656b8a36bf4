// The program's start: wires the hooks, registers every command, initialises the modules in their
// fixed order, reads the options and the environment, then runs the command loop. Runs once.
#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "app/register_all.h"
#include "app/wiring.h"
#include "core/clock.h"
#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/preferences.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/platform.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "core/startup_options.h"
#include "export/ps_options.h"
#include "export/psout.h"
#include "fourd/fourd.h"
#include "interop/notify.h"
#include "interop/process_links.h"
#include "model/knot_arrays.h"
#include "render/scene/draw_hooks.h"
#include "model/draw_mode.h"
#include "render/scene/draw_knot.h"
#include "render/colour/materials.h"
#include "scenery/field_lines.h"
#include "render/scene/knot_geometry.h"
#include "render/tubes/smooth_tubes.h"
#include "render/scene/gl_state.h"
#include "render/stereo/stereo.h"
#include "render/scene/three_d_options.h"
#include "render/scene/display_commands.h"
#include "render/lighting/lights.h"
#include "model/tangle_holders.h"
#include "ui/windows/graphics_startup.h"
#include "ui/events/interrupt_file.h"
#include "ui/windows/windows.h"

// The host name in at most 19 characters, cut at its first '.'; HOSTNAME wins when set.
static void record_host_name() {
    char name[22] = {0};
    if (gethostname(name, 20) != 0) name[0] = '\0';
    name[19] = '\0';
    if (char* dot = std::strchr(name, '.')) *dot = '\0';
    host_name = name;
    if (const char* env = std::getenv("HOSTNAME")) host_name = env;
}

static bool is_program_name_graph(const char* argv0) {
    if (!argv0) return false;
    const char* base = std::strrchr(argv0, '/');
    base = base ? base + 1 : argv0;
    return match_abbrev(base, "graph");
}

// With -log: all output is copied into "QXput.log", which starts with the program and the date.
static void open_log_file() {
    FILE* f = nullptr;
    if (!open_file_on_search_path("QXput.log", "w", &f) || !f) return;
    char date[128];
    if (format_date(date, 0) == 0) date[0] = '\0';
    std::fprintf(f, "%s Output: %s\n\n", program_name.c_str(), date);
    log_stream = f;
}

int start_program(int argc, char** argv) {
    wire_all_hooks();
    start_program_clock();
    register_all_commands();
    home_env = std::getenv("HOME");
    record_host_name();
    init_window_table();

    set_default_parameters();
    last_loaded_file = "/dev/null";

    if (argc > 0 && is_program_name_graph(argv[0])) {
        startup_options.as_graph_program = 1;
        params.HVA = 1;
    }
    if (const char* user = std::getenv("USER")) user_name = user;
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    set_max_par_nseg(40);
    init_arrow_heads();
    install_view_reset_steps();
    install_material_reset_steps();
    install_light_reset_steps();
    install_display_reset();
    set_4d_axes_option("axes", "x", "y", "z", "w", 5);

    read_startup_options(argc, argv);
    if (startup_options.notify_names[0])
        setNotifyNames(startup_options.notify_names[0], startup_options.notify_names[1]);
    // Windows where a display exists; the command prompt otherwise.
    if (graphics_enabled && !display_available()) graphics_enabled = 0;

    set_sRand(params.Debug);
    if (shm_mode && !shm_start_twin()) shm_mode = 0;
    if (shm_mode) std::printf("child %s (with graphics) reporting...\n", program_name.c_str());
    prompt = program_name + (shm_mode ? "-shm> " : "> ");

    allocate_tangle_holders(102);
    if (params.Debug) {
        print_text(graphics_enabled ? "Running with graphics.\n" : "Running without graphics.\n");
        print_formatted_int("Size of pointers is %d bits.\n", static_cast<int>(8 * sizeof(void*)));
    }
    start_directory = platform_current_directory();
    started_from_command_line = start_directory != "/";
    start_background = params.background;
    if (params.Debug) {
        std::snprintf(message_buffer, sizeof message_buffer, "%s Version %.1f (build %d%s) for %s.\n",
                      program_name.c_str(), version_number, build_number, build_suffix.c_str(), platform_name());
        print_text(message_buffer);
    }
    set_4d_projection_mode(0, "persp", 1);
    init_3d_options(anaglyph_mode);
    if (params.verbose && startup_options.as_graph_program) print_text("\nEntering graph mode. \n\n");
    if (params.verbose && secure_mode)
        print_format("%s running in secure mode, system calls are disabled.\n", program_name.c_str());
    build_suffix = "m";

    allocate_beads(20000, 1);
    allocate_components(1022, 1);
    if (command_exists("colour")) {
        EchoSuspended own_line;
        execute_command_line("colour init");
    }
    init_default_draw_hooks();

    if (!graphics_enabled) {
        // Nothing is drawn until a file writer installs its own drawing functions.
        set_clear_buffers("n");
        set_double_buffering(1);
        set_draw_method("nothing");
    } else {
        start_graphics(&argc, argv);
    }
    install_interrupt_signals();  // after the options (none in secure mode) and after GLUT starts

    if (!find_Quixoran_home()) exit_program(1);
    remove_stale_outputs_everywhere();  // what a killed run left beside the files it was writing
    {
        EchoSuspended own_lines;
        init_psout_options();
    }
    reset_field_lines();
    keep_running = 1;
    load_preferences();

    // The start-up scripts run quietly: no drawing and no echo of their lines.
    {
        EchoSuspended startup_lines;
        params.Drawing = 0;
        read_startup_scripts(home_env);
        params.Drawing = 1;
    }

    print_startup_banner();
    open_graphics_windows();
    if (startup_options.write_log) open_log_file();

    if (graphics_enabled) {
        // Again for the command window, which did not exist for the first; without it both would
        // reach the same standard output.
        if (window_table[COMMAND_WINDOW].open) print_startup_banner();
        run_graphics_main_loop(startup_options.start_script, stdin_mode);
    }
    read_commands_from_stdin();
    keep_running = 0;
    exit_program(0);
}
