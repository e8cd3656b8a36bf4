// Owns the interrupt-file setting and the work of the hang-up and user-signal-2 handlers, done in
// the loops (never in a handler), and the interrupt polls of the long-running loops.
#include "ui/events/interrupt_file.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files.h"
#include "core/interrupt_check.h"
#include "core/output.h"
#include "core/platform/platform.h"
#include "core/platform/signals.h"
#include "core/runtime.h"
#include "dynamics/relax.h"
#include "render/scene/view_animation.h"
#include "ui/windows/input_watch_timer.h"
#include "ui/windows/ui_services.h"

static std::string file_name = "qx-int.qxs";
static int file_number = 0;
static bool hangup_busy = false;
// Counts the stops served, so a poll learns of the ones served while it asked.
static unsigned stops_served = 0;

constexpr size_t kInterruptNameLength = 17;

const std::string& interrupt_file_name() { return file_name; }
int interrupt_file_number() { return file_number; }

void set_interrupt_file(int report, const char* name, int number, int count) {
    if (count < 1) {
        file_name = "qx-int.qxs";
        file_number = 0;
    } else {
        file_name = std::string(name ? name : "").substr(0, kInterruptNameLength);
        file_number = count == 1 ? 0 : static_cast<int>(std::llabs(static_cast<long long>(number)) % 100);
    }
    if (report) print_format("File: `%s', number = %d.\n", file_name.c_str(), file_number);
}

// Stops the relaxation, animation and script loops (what an interrupt does).
static void interrupt_run_loops() {
    relaxation_running = 0;
    animation_running = 0;
    // Only a script being read stops; the reader reads again once the outermost script ends.
    if (script_being_read) script_continue = 0;
    stops_served++;
    note_interrupt_served();
}

static bool is_regular_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// NAME followed by the two-digit number, in the working directory.
static std::string numbered_file_name() {
    char numbered[kInterruptNameLength + 4];
    std::snprintf(numbered, sizeof numbered, "%s%02d", file_name.c_str(), file_number);
    return numbered;
}

static std::string numbered_file_path() {
    std::string name = numbered_file_name();
    return name[0] == '/' ? name : platform_current_directory() + "/" + name;
}

// The hang-up: run the numbered file as a script, delete it by its name (unlink, no shell) and
// advance the number mod 100; with no such file, interrupt the loops. A hang-up while the
// previous one's script runs does nothing more.
static void handle_hangup() {
    if (hangup_busy) return;
    print_text("\n\n*** Caught HUP, ");
    std::string path = numbered_file_path();
    if (is_regular_file(path)) {
        hangup_busy = true;
        print_format("(<%s), ", numbered_file_name().c_str());
        // The script is read by its full name, never composed into a command line.
        read_script_file(path.c_str());
        unlink(path.c_str());
        file_number = (file_number + 1) % 100;
        hangup_busy = false;
    } else {
        interrupt_run_loops();
    }
    print_text("interrupting mildly...\n\n");
}

static void handle_user2() {
    print_text("\n\n*** Caught USR2, (terminate) ");
    interrupt_run_loops();
    print_text("interrupting mildly...\n\n");
}

void service_interrupt_signals() {
    unsigned caught = take_caught_signals(SIGNAL_HANGUP | SIGNAL_USER2);
    if (caught & SIGNAL_HANGUP) handle_hangup();
    if (caught & SIGNAL_USER2) handle_user2();
    // The text loop goes back to waiting without a prompt: whoever sent the signal sees the answer.
    if (caught) flush_standard_output();
}

void install_interrupt_signals() {
    set_interrupt_file(0, "", 0, 0);
    if (!install_interrupt_signal_handlers(service_interrupt_signals)) return;
    start_input_watch_timer();
}

// The relaxation step, the timed-command callback and the long loops poll here while they hold
// the main loop: a stop is served at once, but an interrupt file waits for the loop (its script
// may replace the knot under a running step).
void check_for_exhibit_interrupt() {
    if (!interrupt_signal_handlers_installed()) return;
    unsigned caught = peek_caught_signals();
    if (caught & SIGNAL_USER2) {
        take_caught_signals(SIGNAL_USER2);
        handle_user2();
    }
    if ((caught & SIGNAL_HANGUP) && hangup_busy) {
        take_caught_signals(SIGNAL_HANGUP);  // dropped, as the running hang-up's script goes on
    } else if ((caught & SIGNAL_HANGUP) && !is_regular_file(numbered_file_path())) {
        take_caught_signals(SIGNAL_HANGUP);
        handle_hangup();
    }
}

static Bool is_control_c(Display*, XEvent* event, XPointer keycode) {
    return event->type == KeyPress && (event->xkey.state & ControlMask) &&
           event->xkey.keycode == *reinterpret_cast<const KeyCode*>(keycode);
}

// Ctrl-C pressed in one of the program's windows while a loop holds the main loop. Only that key
// is taken from the window system's queue (every other event waits for the loop's end, as
// before), and the queue is looked at no more often than every 50 ms.
static bool control_c_pressed() {
    if (!graphics_enabled) return false;
    using clock = std::chrono::steady_clock;
    static clock::time_point last;
    const clock::time_point now = clock::now();
    if (now - last < std::chrono::milliseconds(50)) return false;
    last = now;
    Display* display = glXGetCurrentDisplay();
    if (!display) return false;
    static KeyCode c = 0;
    if (!c) c = XKeysymToKeycode(display, XK_c);
    XEvent event;
    return c && XCheckIfEvent(display, &event, is_control_c, reinterpret_cast<XPointer>(&c));
}

bool interrupt_idle_runs_by_key() {
    if (!relaxation_running && !animation_running) return false;
    print_text("\n\n*** Ctrl-C in a window: interrupting mildly...\n\n");
    interrupt_run_loops();
    return true;
}

// 1 when this poll served a stop: the loop that asks ends. A stop served elsewhere (between
// commands) is not kept for a later loop, which would otherwise end at its first poll.
int check_user_interrupt() {
    unsigned before = stops_served;
    check_for_exhibit_interrupt();
    if (stops_served == before && control_c_pressed()) {
        print_text("\n\n*** Ctrl-C in a window: interrupting mildly...\n\n");
        interrupt_run_loops();
    }
    return stops_served != before;
}
