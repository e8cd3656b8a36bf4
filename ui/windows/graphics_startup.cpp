// The windowed start-up and the main loop. Nothing here runs without a display: freeglut ends the
// process when it cannot open one, so the display is checked first.
#include "ui/windows/graphics_startup.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <sys/select.h>
#include <unistd.h>

#include "core/command.h"
#include "core/files.h"
#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/platform.h"
#include "core/runtime.h"
#include "core/screen_size.h"
#include "core/startup_options.h"
#include "render/colour/materials.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/gl_state.h"
#include "render/stereo/stereo.h"
#include "ui/camera/camera.h"
#include "ui/windows/console.h"
#include "ui/windows/graphics_init.h"
#include "ui/events/keyboard.h"
#include "ui/text/menus.h"
#include "ui/modes/modes.h"
#include "ui/panel/panel.h"
#include "ui/windows/windows.h"

// The probe connection stays open until the window system has its own: an X server that loses its
// last client resets, and a connection made during the reset fails.
static Display* display_probe = nullptr;

bool display_available() {
    if (!display_probe) display_probe = XOpenDisplay(nullptr);
    return display_probe != nullptr;
}

static void close_display_probe() {
    if (display_probe) XCloseDisplay(display_probe);
    display_probe = nullptr;
}

static void choose_working_directory(int* argc, char** argv) {
    std::string start = platform_current_directory();
    bool from_command_line = start != "/";
    if (params.Debug) std::printf("before glutInit (), cwd is %s\n", start.c_str());
    glutInit(argc, argv);
    close_display_probe();
    if (params.Debug) std::printf("after glutInit (), cwd is %s\n", platform_current_directory().c_str());
    if (!unattended_run) {
        const char* home = std::getenv("HOME");
        std::string desktop = home ? std::string(home) + "/Desktop" : "../../../";
        if (chdir(desktop.c_str()) != 0 && params.Debug) std::printf("no folder `%s'\n", desktop.c_str());
    } else {
        if (params.Debug) std::printf(" *** Not changing directory to installation folder.");
        if (chdir(start.c_str()) != 0) {}
    }
    if (params.Debug) {
        std::printf("after chdir (%s), cwd is %s\n", "Desktop", platform_current_directory().c_str());
        std::fputs(from_command_line ? "Quixoran started from command line so "
                                     : "Quixoran started by clicking on an icon of some kind\n",
                   stderr);
    }
    if (from_command_line || startup_options.keep_directory) {
        if (params.Debug) std::printf("changing working directory back to initial directory `%s'\n", start.c_str());
        if (chdir(start.c_str()) != 0) report_formatted_string("!can't change directory to `%s'", start.c_str());
    }
    if (startup_options.start_folder) {
        if (params.Debug) std::printf("attempting to chdir to start in folder %s\n", startup_options.start_folder);
        if (chdir(startup_options.start_folder) != 0)
            report_formatted_string("!can't change directory to `%s'", startup_options.start_folder);
    }
}

// Asks for the display mode; a buffer the display cannot give is dropped with a message instead of
// ending the program (a virtual display has no stereo visual, for one).
static void init_display_mode() {
    unsigned int mode = GLUT_DOUBLE | GLUT_DEPTH | GLUT_RGB;
    if (startup_options.display_mode & DISPLAY_STENCIL) mode |= GLUT_STENCIL;
    if (startup_options.display_mode & DISPLAY_ACCUM) mode |= GLUT_ACCUM;
    if (startup_options.display_mode & DISPLAY_LEFT_RIGHT) mode |= GLUT_STEREO;
    if (params.Debug) {
        std::printf(" glutInitDisplayMode :");
        std::fflush(stdout);
    }
    glutInitDisplayMode(mode);
    struct { unsigned int bit; const char* name; } optional[] = {
        {GLUT_STEREO, "stereo"}, {GLUT_ACCUM, "accumulation"}, {GLUT_STENCIL, "stencil"}};
    for (const auto& o : optional) {
        if (!(mode & o.bit) || glutGet(GLUT_DISPLAY_MODE_POSSIBLE)) continue;
        mode &= ~o.bit;
        report_formatted_string("!this display has no %s buffer; going on without it", o.name);
        glutInitDisplayMode(mode);
    }
}

void start_graphics(int* argc, char** argv) {
    choose_working_directory(argc, argv);
    // A window closed by the window manager goes alone; its close notice decides the rest
    // (window_closed_by_manager), so freeglut never leaves its loop or ends the program itself.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    root_window_mode = startup_options.root_window || startup_options.tile_layout;
    tile_mode = startup_options.tile_layout;
    tiles_across = startup_options.tile_columns;
    tiles_down = startup_options.tile_rows;
    tile_index = startup_options.tile_number < 0 ? -startup_options.tile_number : startup_options.tile_number;
    panel_wanted = startup_options.controls_window_wanted;
    command_window_wanted = startup_options.console_window_wanted;
    hidden_cursor = startup_options.vj_mode;
    init_display_mode();
    split_window = startup_options.side_by_side_view;
    if (params.Debug) std::printf(" open_view_window :");
    open_view_window();
    // Quad-buffer stereo only when the display gave a stereo visual (a virtual display has none).
    quad_stereo = startup_options.left_right_buffers && glutGet(GLUT_WINDOW_STEREO);
    init_graphics();
}

void init_graphics() {
    check_gl_error("init_graphics a");
    set_interaction_mode(0);
    check_gl_error("init_graphics b1");
    set_double_buffering(1);
    check_gl_error("init_graphics b2");
    set_blending_functions("off");
    check_gl_error("init_graphics b3");
    set_depth_test();
    check_gl_error("init_graphics b4");
    set_clear_buffers("zf");
    check_gl_error("init_graphics b5");
    check_gl_error("init_graphics c");
    glEnable(GL_NORMALIZE);
    reset_line_style();
    gl_info(0, "");
    check_gl_error("init_graphics d");
    check_gl_error("init_graphics e");
    set_perspective(1, params.fov, params.v_dist - 7, params.v_dist + 20, 3, nullptr, nullptr, nullptr);
    check_gl_error("init_graphics f");
    set_look_at(0, nullptr, nullptr);
    check_gl_error("init_graphics g");
    initialize_surfaces();
    check_gl_error("init_graphics h");
    set_draw_method("normal");
    init_lights();
    set_clear_colour(params.background);
    check_gl_error("init_graphics i");
}

static const std::set<std::string> screen_size_presets = {"1440x900",  "1680x1050", "1728x1117", "1920x1080",
                                                          "2720x1024", "3120x1050", "3120x1950"};

static void open_other_windows() {
    if (!graphics_enabled) return;
    if (params.Debug) std::fputs("Opening other windows : ", stdout);
    if (panel_wanted) open_control_panel(panel_offset);
    if (command_window_wanted) open_monitor_window();
    select_view_window();
    char size_text[64];
    std::snprintf(size_text, sizeof size_text, "%dx%d", screen_width(0), screen_height(0));
    // The screen's own settings are the home's script of that name, never one in the working folder.
    const std::string preset =
        screen_size_presets.count(size_text) ? home_script_path((std::string(size_text) + ".qxs").c_str()) : "";
    if (!preset.empty()) execute_formatted_command("tfunc 0.2 \"read %s silent\"", preset.c_str());
}

void open_graphics_windows() {
    if (!graphics_enabled || unattended_run) return;
    open_other_windows();
    init_menus();
}

// Under -stdin the windows stay live: window events are handled between the lines read from
// standard input, and the view is redrawn after each command that changed something.
[[noreturn]] static void pump_stdin_between_events() {
    std::string pending;
    print_text(prompt.c_str());
    bool input_open = true;
    while (keep_running) {
        glutMainLoopEvent();
        // glutMainLoopEvent does not run the idle callback; a relaxation needs it between lines.
        bool idle_ran = run_idle_callback() != 0;
        if (!input_open) {
            if (!idle_ran) usleep(10000);
            continue;
        }
        fd_set in;
        FD_ZERO(&in);
        FD_SET(0, &in);
        struct timeval wait = {0, idle_ran ? 0 : 10000};
        if (select(1, &in, nullptr, nullptr, &wait) <= 0) continue;
        char buf[kMaxInputLine + 1];
        ssize_t n = read(0, buf, sizeof buf - 1);
        if (n <= 0) {
            input_open = false;
            if (!pending.empty() && execute_command_line(pending.c_str()) == 0) break;
            pending.clear();
            if (execute_command_line(stdin_end_nop ? "nop" : "stop") == 0) break;
            continue;
        }
        pending.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            // A window callback may have left its own context current; the line's GL work
            // (textures, shaders) belongs to the view's.
            select_view_window();
            // A longer line arrives in pieces, each run as a line of its own.
            for (size_t at = 0; at == 0 || at < line.size(); at += kMaxInputLine) {
                undo_armed = 1; // a typed line may store one undo snapshot
                if (execute_command_line(line.substr(at, kMaxInputLine).c_str()) == 0) exit_program(0);
            }
            if (params.dirty) redisplay_view_window();
            print_text(prompt.c_str());
        }
    }
    exit_program(0);
}

void run_graphics_main_loop(const char* start_script, int read_stdin) {
    print_text(prompt.c_str());
    command_line_key(1, 0, 0);
    main_loop_entered = 1;
    // The upgrade script and the -start line are timed commands: scheduled before standard input
    // is read, they run under -stdin too (the input loop serves the timers between its lines).
    // The home folder's upgrade script has full rights; one in a working folder that is not a
    // home runs now, in the closed world.
    if (working_folder_is_a_home()) {
        execute_command_line("tfunc 1 <QXupgrade.qxs 99999");
    } else {
        run_working_folder_script("QXupgrade.qxs");
        std::string upgrade = home_script_path("QXupgrade.qxs");
        if (!upgrade.empty()) execute_formatted_command("tfunc 1 \"<%s\" 99999", upgrade.c_str());
    }
    if (start_script) {
        std::string line = std::string("tfunc .123 \"") + start_script + "\"";
        execute_command_line(line.c_str());
    }
    if (read_stdin) pump_stdin_between_events();
    params.dirty = 0;
    if (params.Debug) std::printf(" glutMainLoop ");
    glutMainLoop();
    exit_program(0);
}
