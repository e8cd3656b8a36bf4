// Owns the hang-up and user-signal-2 handlers and their wake-up pipe. A handler does nothing but
// set a flag and write one byte to the pipe (both async-signal-safe); all else happens later on
// the main thread, in the reader the input loops call.
#include "core/platform/signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "core/input_watch.h"
#include "core/runtime.h"

// Lock-free atomics: safe in a handler, and exchange loses no signal that arrives while taken.
static std::atomic<int> hangup_caught{0};
static std::atomic<int> user2_caught{0};
static int wake_pipe[2] = {-1, -1};
static void (*caught_reader)() = nullptr;

static void wake_loops() {
    int saved = errno;  // the interrupted code may be reading errno
    if (wake_pipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(wake_pipe[1], &byte, 1);  // a full pipe already wakes the loops
        (void)ignored;
    }
    errno = saved;
}

static void on_hangup(int) {
    hangup_caught = 1;
    wake_loops();
}

static void on_user2(int) {
    user2_caught = 1;
    wake_loops();
}

static void drain_wake_pipe() {
    char bytes[64];
    while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (caught_reader) caught_reader();
}

static bool make_wake_pipe() {
    if (pipe(wake_pipe) != 0) return false;
    for (int fd : wake_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);  // a started program inherits no end of it
    }
    return true;
}

bool install_interrupt_signal_handlers(void (*caught)()) {
    if (secure_mode) return false;
    if (wake_pipe[0] < 0 && !make_wake_pipe()) return false;
    caught_reader = caught;
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // stays installed; interrupted reads restart
    action.sa_handler = on_hangup;
    sigaction(SIGHUP, &action, nullptr);
    action.sa_handler = on_user2;
    sigaction(SIGUSR2, &action, nullptr);
    add_input_watch(wake_pipe[0], drain_wake_pipe);
    return true;
}

bool interrupt_signal_handlers_installed() { return wake_pipe[0] >= 0 && caught_reader; }

unsigned peek_caught_signals() { return (hangup_caught.load() ? SIGNAL_HANGUP : 0u) | (user2_caught.load() ? SIGNAL_USER2 : 0u); }

unsigned take_caught_signals(unsigned mask) {
    unsigned caught = 0;
    if ((mask & SIGNAL_HANGUP) && hangup_caught.exchange(0)) caught |= SIGNAL_HANGUP;
    if ((mask & SIGNAL_USER2) && user2_caught.exchange(0)) caught |= SIGNAL_USER2;
    return caught;
}
