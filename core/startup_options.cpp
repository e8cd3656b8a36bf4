// Owns the start-up options and the run-state flags they set; the start itself (the modules'
// fixed initialisation order) belongs to the program on top, which reads these.
#include "core/startup_options.h"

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
#include "core/module_state.h"

// Turns command-line words into settings that later code reads. read_startup_options first tries
// the options that take values and consumes their arguments; any other word goes to a table of
// small handlers. Those write to startup_options, to global flags such as secure_mode, or to
// params. reset_startup_options puts the first two groups back and leaves params alone. A pair of
// callbacks registered at load time keeps and restores the graphics switch on its own.
int graphics_enabled = 1;
int keep_running = 1;
int secure_mode = 0;
int file_command_mode = 0;
int stdin_end_nop = 0;
int stdin_mode = 0;
int shm_mode = 0;
int started_from_command_line = 0;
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


// The fresh object takes its values from the initialisers in the header: display_mode returns to 2
// | 16 = 18 and both window requests to 1. The globals have no such source and are listed one by
// one, so a handler that sets a new global needs a matching line here.
void reset_startup_options() {
    startup_options = StartupOptions();
    graphics_enabled = 1;
    secure_mode = 0;
    stdin_end_nop = 0;
    stdin_mode = 0;
    shm_mode = 0;
    echo_commands = 0;
    supersilent = 0;
    unattended_run = 0;
}

// Flag options in the order they are tested: one word sets every flag it is a prefix of, so of
// two contradicting flags the later in this table wins.
static void option_stencil(const char*) { startup_options.display_mode |= DISPLAY_STENCIL; }
// Adds bit 4 to the request: from the default 18 the mode becomes 22. Bits are added and not taken
// away by the handlers, so repeating an option is harmless.
static void option_accum(const char*) {
    startup_options.display_mode |= DISPLAY_ACCUM;
    std::printf("enabling accumulation buffer\n");
}
static void option_ortho(const char*) {
    params.fov = 5.0;       // a nearly parallel projection
    params.v_dist = 102.2;
}
static void option_keepdir(const char*) { startup_options.keep_directory = 1; }
static void option_echo(const char*) { echo_commands = 1; }
static void option_nopanel(const char*) { startup_options.controls_window_wanted = 0; }
static void option_vjmode(const char*) { startup_options.vj_mode = 1; }
static void option_nomonitor(const char*) { startup_options.console_window_wanted = 0; }
// Combines the effects of -nopanel and -nomonitor and marks the run as unattended.
static void option_exhibit(const char*) {
    startup_options.controls_window_wanted = 0;
    startup_options.console_window_wanted = 0;
    unattended_run = 1;
}
static void option_shm(const char*) { shm_mode = 1; }
static int saved_argc = 0;
static char** saved_argv = nullptr;
// Needs saved_argc and saved_argv, which read_startup_options fills before its loop. It lists all
// words, including those not yet processed.
static void option_args(const char*) {
    for (int i = 0; i < saved_argc; i++) std::printf("%d: %s\n", i, saved_argv[i]);
    std::fflush(stdout);
}
static void option_securely(const char*) { secure_mode = 1; }
static void option_silent(const char*) { params.silent = 1; }
static void option_supersilent(const char*) { supersilent = 1; }
static void option_dnop(const char*) { stdin_end_nop = 1; }
static void option_nographics(const char*) { graphics_enabled = 0; }
static void option_dographics(const char*) { graphics_enabled = 1; }
static void option_duc(const char*) { params.duc = 1; }
// Serves both -graphmode and -molmode. The option field and the parameter are set together, so
// code that reads either one sees the same choice.
static void option_graphmode(const char*) {
    startup_options.as_graph_program = 1;
    params.HVA = 1;
}
static void option_debug(const char*) { params.Debug = 1; }
static void option_stdin(const char*) { stdin_mode = 1; }
static void option_singlebuffer(const char* word) {
    std::fprintf(stderr,
                 "\n\n  *** Command line option `%s' is no longer supported, use `sbuff' command instead.\n\n", word);
}
static void option_sstereo(const char*) { startup_options.side_by_side_view = 1; }
// Sets the request in two forms: bit 256 in the display mode, for creating the window, and a plain
// field that can be tested without knowing the bits. From the default 18 the mode becomes 274.
static void option_stereo(const char*) {
    startup_options.display_mode |= DISPLAY_LEFT_RIGHT;
    startup_options.left_right_buffers = 1;
}
static void option_root(const char*) { startup_options.root_window = 1; }
// Clears what -root or -Tile set earlier on the line; a later -Tile sets it again.
static void option_noroot(const char*) { startup_options.root_window = 0; }
static void option_log(const char*) { startup_options.write_log = 1; }

struct FlagOption {
    const char* name;
    void (*apply)(const char* word);
};

// Position matters in two ways: handlers run in this order, and one abbreviation can run several.
// "-sil" reaches just -silent, while "-si" reaches -silent and -singlebuffer.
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

// Starts at 1 because argv[0] is the program's name. Each value option advances i past its own
// arguments, and the loop then steps to the next option. Strings are kept as pointers into argv,
// except the font name, which is copied; argv must therefore outlive startup_options.
void read_startup_options(int argc, char** argv) {
    saved_argc = argc;
    saved_argv = argv;
    for (int i = 1; i < argc; i++) {
        const char* word = argv[i];
        int following = argc - 1 - i;
        if (following >= 3 && match_abbrev(word, "-Tile")) {
            // Starting from zero gives each number a defined value before the readers are called.
            int columns = 0, rows = 0, number = 0;
            read_leading_int(argv[i + 1], &columns);
            read_leading_int(argv[i + 2], &rows);
            read_leading_int(argv[i + 3], &number);
            startup_options.tile_columns = columns;
            startup_options.tile_rows = rows;
            startup_options.tile_number = number == INT_MIN ? INT_MAX : std::abs(number);
            startup_options.tile_layout = 1;
            // Tiling brings the root window with it, so -root need not be given; a -noroot further
            // along the line still clears it.
            startup_options.root_window = 1;
            i += 3;
        } else if (following >= 2 && match_abbrev(word, "-par")) {
            int ivalue = 0;
            double dvalue = 0;
            // The value is parsed both as an integer and as a floating-point number, and both go
            // to set_parameter, which receives the name as typed. A bad number leaves the
            // parameter untouched.
            if (parse_argument_value(argv[i + 2], &ivalue, &dvalue) != ARG_BAD_NUMBER)
                set_parameter(argv[i + 1], ivalue, dvalue);
            if (params.verbose) {
                std::snprintf(message_buffer, sizeof message_buffer, "\nSetting %.300s to %.300s\n", argv[i + 1],
                              argv[i + 2]);
                print_text(message_buffer);
            }
            i += 2;
        } else if (following >= 2 && match_abbrev(word, "-notify")) {
            // The first word is this program's own name and the second its partner's. Both are
            // just stored here for a later step to use.
            startup_options.notify_names[0] = argv[i + 1];
            startup_options.notify_names[1] = argv[i + 2];
            i += 2;
        } else if (following >= 1 && match_abbrev(word, "-font")) {
            // The panel's font field holds 35 characters; a longer name is cut there.
            std::snprintf(startup_options.controls_font, sizeof startup_options.controls_font, "%s", argv[i + 1]);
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
            // A word that matches no row falls through without a message, so a misspelt option has
            // no effect.
            for (const FlagOption& f : kFlagOptions)
                if (match_abbrev(word, f.name)) f.apply(word);
        }
    }
}

namespace {
// Holds one value, so a second save replaces the first. It starts at 1, which means that a restore
// with no save before it turns graphics on.
int kept_graphics = 1;
// The variable exists so that the registration call runs during static initialisation, before
// main. The first callback saves the switch and the second puts it back; neither captures
// anything, since both work on globals.
const bool graphics_registered = register_module_state(
    "graphics switch", [] { kept_graphics = graphics_enabled; }, [] { graphics_enabled = kept_graphics; });
}  // namespace
