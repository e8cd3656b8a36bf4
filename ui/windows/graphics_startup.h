// The windowed half of the start-up: display check, working directory, display mode, the view
// window, and the main loop (with standard input pumped between window events under -stdin).
#pragma once

// True when graphics were asked for and an X display can be opened.
bool display_available();
// Working directory, glutInit, display mode, view window and the default GL state.
void start_graphics(int* argc, char** argv);
// The view window's default GL state, mode and camera (once the view window is open).
void init_graphics();
// The control panel and the command window (after the start-up scripts and the banner).
void open_graphics_windows();
// Enters the window main loop; never returns (the program leaves through exit_program).
[[noreturn]] void run_graphics_main_loop(const char* start_script, int read_stdin);
