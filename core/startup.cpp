// Start-up: registers every command, initialises the modules in their fixed order, reads the
// options and the environment, then runs the command loop. Runs once, before any command.
#include "core/startup.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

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
#include "export/psout.h"
#include "fourd/fourd.h"
#include "links/process_links.h"
#include "model/knot_arrays.h"
#include "render/draw_hooks.h"
#include "model/draw_mode.h"
#include "render/draw_knot.h"
#include "render/materials.h"
#include "render/knot_geometry.h"
#include "render/smooth_tubes.h"
#include "render/gl_state.h"
#include "model/tangle_holders.h"
#include "ui/graphics_startup.h"
#include "ui/windows.h"

// Brings the program from process entry to its command loop. Defaults are set first, then the
// command line is read into three places: startup_options, the global run flags and params. Later
// steps read those to choose between windows and a plain prompt, to open the log and to pick the
// start script. The home folder must be found before the preferences and start-up scripts are
// read. With graphics on, the graphics loop runs first; reading commands from standard input comes
// after it, and the run ends through exit_program.
int graphics_enabled = 1;
int keep_running = 1;
int secure_mode = 0;
int file_command_mode = 0;
int stdin_end_nop = 0;
int stdin_mode = 0;
int shm_mode = 0;
int started_from_command_line = 0;
int in_installation_folder = 0;
int main_loop_entered = 0;
unsigned int start_background = 0;
std::string program_name = "Quixoran";
std::string prompt = "Quixoran> ";
std::string home_dir = QX_SOURCE_HOME;
std::string user_name;
std::string host_name;
std::string start_directory;
const char* home_env = nullptr;

StartupOptions startup_options;


// Assigning a fresh StartupOptions brings back the defaults written in the type, so a new field
// needs no line here; a new global flag does. Values that options store in params, such as those
// of -ortho or -debug, are left as they are.
void reset_startup_options() {
    startup_options = StartupOptions();
    graphics_enabled = 1;
    secure_mode = 0;
    stdin_end_nop = 0;
    stdin_mode = 0;
    shm_mode = 0;
    echo_commands = 0;
    supersilent = 0;
    exhibit_mode = 0;
}

// Flag options in the order they are tested: one word sets every flag it is a prefix of, so of
// two contradicting flags the later in this table wins.
static void option_stencil(const char*) { startup_options.display_mode |= DISPLAY_STENCIL; }
// The mode bit is OR-ed in, so this adds to the buffers already requested and can be combined with
// -stencil and -stereo in any order.
static void option_accum(const char*) {
    startup_options.display_mode |= DISPLAY_ACCUM;
    std::printf("enabling accumulation buffer\n");
}
// The two values belong together: a narrow view angle magnifies the picture and a long viewing
// distance shrinks it again. Changing one alone changes the apparent size.
static void option_ortho(const char*) {
    params.fov = 5.0;       // a nearly parallel projection
    params.v_dist = 102.2;
}
static void option_keepdir(const char*) { startup_options.keep_directory = 1; }
static void option_echo(const char*) { echo_commands = 1; }
static void option_nopanel(const char*) { startup_options.panel_wanted = 0; }
static void option_vjmode(const char*) { startup_options.vj_mode = 1; }
static void option_nomonitor(const char*) { startup_options.command_window_wanted = 0; }
static void option_exhibit(const char*) {
    startup_options.panel_wanted = 0;
    startup_options.command_window_wanted = 0;
    exhibit_mode = 1;
}
static void option_shm(const char*) { shm_mode = 1; }
static int saved_argc = 0;
static char** saved_argv = nullptr;
// Prints the whole command line, argv[0] included, from the copies that read_startup_options
// stores before it looks at the first word. The flush brings the list out at once even when stdout
// is buffered.
static void option_args(const char*) {
    for (int i = 0; i < saved_argc; i++) std::printf("%d: %s\n", i, saved_argv[i]);
    std::fflush(stdout);
}
static void option_securely(const char*) { secure_mode = 1; }
static void option_silent(const char*) { params.silent = 1; }
static void option_supersilent(const char*) { supersilent = 1; }
static void option_dnop(const char*) { stdin_end_nop = 1; }
static void option_nographics(const char*) { graphics_enabled = 0; }
// Undoes an earlier -nographics, but start_program still turns graphics off afterwards when no
// display is available.
static void option_dographics(const char*) { graphics_enabled = 1; }
static void option_duc(const char*) { params.duc = 1; }
static void option_graphmode(const char*) {
    startup_options.graph_mode = 1;
    params.HVA = 1;
}
static void option_debug(const char*) { params.Debug = 1; }
static void option_stdin(const char*) { stdin_mode = 1; }
// Uses its argument, unlike the other handlers: the message quotes the word as it was typed, which
// may be an abbreviation.
static void option_singlebuffer(const char* word) {
    std::fprintf(stderr,
                 "\n\n  *** Command line option `%s' is no longer supported, use `sbuff' command instead.\n\n", word);
}
static void option_sstereo(const char*) { startup_options.split_stereo = 1; }
static void option_stereo(const char*) {
    startup_options.display_mode |= DISPLAY_STEREO;
    startup_options.stereo = 1;
}
static void option_root(const char*) { startup_options.root_window = 1; }
static void option_noroot(const char*) { startup_options.root_window = 0; }
static void option_log(const char*) { startup_options.write_log = 1; }

// One table row. All handlers share a signature that takes the typed word, so the loop can call
// them alike even though nearly all ignore it.
struct FlagOption {
    const char* name;
    void (*apply)(const char* word);
};

// The table is scanned to its end for each word, without stopping at a match. As the last word on
// the line, "-st" therefore sets -stencil, -stdin and -stereo together. A new name that shares a
// beginning with an old one changes what existing abbreviations do.
static const FlagOption kFlagOptions[] = {
    {"-stencil", option_stencil},       {"-accum", option_accum},
    {"-ortho", option_ortho},           {"-keepdir", option_keepdir},
    {"-echo", option_echo},             {"-nopanel", option_nopanel},
    {"-vjmode", option_vjmode},         {"-nomonitor", option_nomonitor},
    {"-exhibit", option_exhibit},       {"-shm", option_shm},
    {"-args", option_args},             {"-securely", option_securely},
    {"-silent", option_silent},         {"-supersilent", option_supersilent},
    {"-Dnop", option_dnop},             {"-nographics", option_nographics},
    {"-dographics", option_dographics}, {"-duc", option_duc},
    {"-graphmode", option_graphmode},   {"-molmode", option_graphmode},
    {"-debug", option_debug},           {"-stdin", option_stdin},
    {"-singlebuffer", option_singlebuffer}, {"-sstereo", option_sstereo},
    {"-stereo", option_stereo},         {"-root", option_root},
    {"-noroot", option_noroot},         {"-log", option_log},
};

// Options with values are tested before the flags, and each takes part only if enough words follow
// it. So "-st file" is read as -start, while a closing "-st" goes to the flag table. Among the
// value options the first match wins: "-fo x" means -font, not -folder.
void read_startup_options(int argc, char** argv) {
    saved_argc = argc;
    saved_argv = argv;
    for (int i = 1; i < argc; i++) {
        const char* word = argv[i];
        // The number of words after this one. The tests below use it to keep argv[i + 1] to argv[i
        // + 3] inside the array.
        int following = argc - 1 - i;
        if (following >= 3 && match_abbrev(word, "-Tile")) {
            int columns = 0, rows = 0, number = 0;
            read_leading_int(argv[i + 1], &columns);
            read_leading_int(argv[i + 2], &rows);
            read_leading_int(argv[i + 3], &number);
            startup_options.tile_columns = columns;
            startup_options.tile_rows = rows;
            // The sign is dropped, so -3 becomes tile 3. INT_MIN has no positive counterpart in an
            // int and std::abs would overflow on it, hence the separate case.
            startup_options.tile_number = number == INT_MIN ? INT_MAX : std::abs(number);
            startup_options.tile_layout = 1;
            startup_options.root_window = 1;
            i += 3;
        } else if (following >= 2 && match_abbrev(word, "-par")) {
            int ivalue = 0;
            double dvalue = 0;
            if (parse_argument_value(argv[i + 2], &ivalue, &dvalue) != ARG_BAD_NUMBER)
                set_parameter(argv[i + 1], ivalue, dvalue);
            if (params.verbose) {
                std::snprintf(message_buffer, sizeof message_buffer, "\nSetting %.300s to %.300s\n", argv[i + 1],
                              argv[i + 2]);
                print_text(message_buffer);
            }
            // Both words are consumed even when the value was rejected as a bad number; otherwise
            // they would be tested as options themselves.
            i += 2;
        } else if (following >= 2 && match_abbrev(word, "-notify")) {
            startup_options.notify_names[0] = argv[i + 1];
            startup_options.notify_names[1] = argv[i + 2];
            // The names are handed on at once as well as stored, so the notify code has them
            // before the rest of start-up runs.
            setNotifyNames(argv[i + 1], argv[i + 2]);
            i += 2;
        } else if (following >= 1 && match_abbrev(word, "-font")) {
            // The panel's font field holds 35 characters; a longer name is cut there.
            std::snprintf(startup_options.panel_font, sizeof startup_options.panel_font, "%s", argv[i + 1]);
            i += 1;
        } else if (following >= 1 && match_abbrev(word, "-fpath")) {
            startup_options.font_path = argv[i + 1];
            i += 1;
        } else if (following >= 1 && match_abbrev(word, "-folder")) {
            startup_options.start_folder = argv[i + 1];
            i += 1;
        } else if (following >= 1 && match_abbrev(word, "-start")) {
            startup_options.start_script = argv[i + 1];
            i += 1;
        } else {
            // Also reached by a value option with too few words behind it, such as "-Tile 3 2": it
            // is tried as a flag, and then "3" and "2" are tried in turn.
            for (const FlagOption& f : kFlagOptions)
                if (match_abbrev(word, f.name)) f.apply(word);
        }
    }
}

// The host name in at most 19 characters, cut at its first '.'; HOSTNAME wins when set.
static void record_host_name() {
    // The buffer is larger than the length given to gethostname, and the byte at index 19 is
    // forced to zero, because a name that was cut short need not come back terminated.
    char name[22] = {0};
    if (gethostname(name, 20) != 0) name[0] = '\0';
    name[19] = '\0';
    if (char* dot = std::strchr(name, '.')) *dot = '\0';
    host_name = name;
    // The environment's name is taken whole, with neither the length limit nor the cut at the dot.
    // A HOSTNAME that is set but empty also replaces the system's name.
    if (const char* env = std::getenv("HOSTNAME")) host_name = env;
}

// Tests the last path component, so the folder the program was started from plays no part:
// "/opt/bin/graph" is tested as "graph". A null argv[0] counts as no match.
static bool is_program_name_graph(const char* argv0) {
    if (!argv0) return false;
    const char* base = std::strrchr(argv0, '/');
    base = base ? base + 1 : argv0;
    return match_abbrev(base, "graph");
}

// With -log: all output is copied into "QXput.log", which starts with the program and the date.
static void open_log_file() {
    // If the file can't be opened the program goes on without a log and log_stream keeps its
    // value.
    FILE* f = nullptr;
    if (!open_file_on_search_path("QXput.log", "w", &f) || !f) return;
    char date[128];
    if (format_date(date, 0) == 0) date[0] = '\0';
    std::fprintf(f, "%s Output: %s\n\n", program_name.c_str(), date);
    // Set after the heading is written, so the heading is the first thing in the file. The file
    // stays open, since later output goes through this stream.
    log_stream = f;
}

// Calls the start-up steps in an order that many of them depend on. Before moving a call, check
// which of params, startup_options and the run flags it reads and which earlier step writes them.
int start_program(int argc, char** argv) {
    start_program_clock();
    // Comes early because later steps look up and run commands, as the "colour init" line below
    // does.
    register_all_commands();
    home_env = std::getenv("HOME");
    record_host_name();
    init_window_table();

    // Precedes the program-name test and the options, which both write into params; run later, the
    // defaults could wipe out what the user asked for.
    set_default_parameters();

    // Has the same effect as -graphmode, so a link or copy of the program under that name needs no
    // option.
    if (argc > 0 && is_program_name_graph(argv[0])) {
        startup_options.graph_mode = 1;
        params.HVA = 1;
    }
    if (const char* user = std::getenv("USER")) user_name = user;
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    set_max_par_nseg(40);
    init_arrow_heads();
    install_view_reset_steps();
    install_material_reset_steps();
    set_4d_axes_option("axes", "x", "y", "z", "w", 5);

    read_startup_options(argc, argv);
    // Windows where a display exists; the command prompt otherwise.
    if (graphics_enabled && !display_available()) graphics_enabled = 0;

    // Must follow the options, since -debug sets the value passed here.
    set_sRand(params.Debug);
    // When the twin can't be started the mode is cleared, so the message and the prompt below
    // treat the run as an ordinary one.
    if (shm_mode && !shm_start_twin()) shm_mode = 0;
    if (shm_mode) std::printf("child %s (with graphics) reporting...\n", program_name.c_str());
    // Built from program_name: "Quixoran-shm> " in shared mode, otherwise "Quixoran> ".
    prompt = program_name + (shm_mode ? "-shm> " : "> ");

    allocate_tangle_holders(102);
    if (params.Debug) {
        print_text(graphics_enabled ? "Running with graphics.\n" : "Running without graphics.\n");
        print_formatted_int("Size of pointers is %d bits.\n", static_cast<int>(8 * sizeof(void*)));
    }
    start_directory = platform_current_directory();
    // A current directory of "/" is taken as a start from outside a shell, so a shell that happens
    // to stand in "/" counts the same way.
    started_from_command_line = start_directory != "/";
    // Recorded after the options, because -par can set parameters.
    start_background = params.background;
    if (params.Debug) {
        std::snprintf(message_buffer, sizeof message_buffer, "%s Version %.1f (build %d%s) for %s.\n",
                      program_name.c_str(), version_number, build_number, build_suffix.c_str(), platform_name());
        print_text(message_buffer);
    }
    set_4d_projection_mode(0, "persp", 1);
    if (params.verbose && startup_options.graph_mode) print_text("\nEntering graph mode. \n\n");
    if (params.verbose && secure_mode)
        print_format("%s running in secure mode, system calls are disabled.\n", program_name.c_str());
    // Assigned after the debug line above, which therefore shows the earlier suffix, and before
    // the banner is printed.
    build_suffix = "m";

    allocate_beads(20000, 1);
    allocate_components(1022, 1);
    // The command is looked up first, so a build without it simply skips this step.
    if (command_exists("colour")) execute_command_line("colour init");
    init_default_draw_hooks();

    if (!graphics_enabled) {
        // Nothing is drawn until a file writer installs its own drawing functions.
        set_clear_buffers("n");
        set_double_buffering(1);
        set_draw_method("nothing");
    } else {
        // argc goes by address, so the callee may change it. The options have already been read by
        // now and -args keeps its own copy of the count.
        start_graphics(&argc, argv);
    }

    // Ends with status 1 if there is no home folder, before the preferences and scripts are tried.
    if (!find_Quixoran_home()) exit_program(1);
    init_psout_options();
    keep_running = 1;
    load_preferences();

    // The start-up scripts run quietly: no drawing and no echo of their lines.
    int saved_echo = echo_commands;
    params.Drawing = 0;
    // An -echo from the command line is already in this flag. It is put aside here and restored
    // after the scripts, so it takes effect from the first user command, and any change a script
    // made to it is dropped.
    echo_commands = 0;
    read_startup_scripts(home_env);
    params.Drawing = 1;
    echo_commands = saved_echo;

    print_startup_banner();
    open_graphics_windows();
    // Opened after the scripts and the windows, so output from the earlier steps is not in the
    // log.
    if (startup_options.write_log) open_log_file();

    if (graphics_enabled) {
        print_startup_banner();
        run_graphics_main_loop(startup_options.start_script, stdin_mode);
    }
    // Reached directly without graphics, and also if the graphics loop returns.
    read_commands_from_stdin();
    keep_running = 0;
    exit_program(0);
}
