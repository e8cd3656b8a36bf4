// The start-up options: what the command line asked for, read before the first command runs. The
// start itself, with the modules' initialisation order, lives in the top layer.
#pragma once

// Display-mode request bits (GLUT's values; windowing code on another library maps them).
enum DisplayModeBits { DISPLAY_DOUBLE = 2, DISPLAY_ACCUM = 4, DISPLAY_DEPTH = 16, DISPLAY_STENCIL = 32,
                       DISPLAY_LEFT_RIGHT = 256 };  // separate left and right buffers

// What the options asked for that later steps (opening the windows above all) read.
struct StartupOptions {
    int display_mode = DISPLAY_DOUBLE | DISPLAY_DEPTH;
    int tile_columns = 0, tile_rows = 0, tile_number = 0;
    int tile_layout = 0;        // -Tile: open the view as one tile of a grid (in a root window)
    int root_window = 0;        // -root / -noroot
    int controls_window_wanted = 1; // -nopanel clears
    int console_window_wanted = 1;  // -nomonitor clears
    int keep_directory = 0;     // -keepdir
    int vj_mode = 0;            // -vjmode
    int left_right_buffers = 0; // separate left and right buffers asked for
    int side_by_side_view = 0;  // -sstereo: the two eyes' images side by side
    int as_graph_program = 0;   // -graphmode, -molmode or a program name that begins "graph"
    int write_log = 0;          // -log
    char controls_font[36] = ""; // -font (at most 35 characters kept)
    const char* font_path = nullptr;    // -fpath
    const char* start_folder = nullptr; // -folder
    const char* start_script = nullptr; // -start
    const char* notify_names[2] = {nullptr, nullptr}; // -notify own partner
};
extern StartupOptions startup_options;

// Reads argv[1..argc-1] as start-up options (every option matches any prefix of its name; one
// word sets every flag option it begins). Unknown words are skipped silently.
void read_startup_options(int argc, char** argv);
// Restores every option and run-state flag the options set (tests start from a clean state).
void reset_startup_options();
