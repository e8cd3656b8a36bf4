// Owns the table of watched descriptors; it only polls and calls readers, never reads itself.
#include "core/input_watch.h"

#include <cstddef>
#include <poll.h>
#include <vector>

// Keeps one reader callback per file descriptor and runs those whose descriptors poll finds ready.
// Standard input can join the same poll, but its readiness is only returned to the caller. Readers
// may change the shared table while they run, so a service pass works from copies and checks them
// against the table again.
struct InputWatch {
    int fd;
    void (*ready)();
};
static std::vector<InputWatch> watches;

void add_input_watch(int fd, void (*ready)()) {
    if (fd < 0 || !ready) return;
    for (InputWatch& w : watches)
        if (w.fd == fd) {
            w.ready = ready;
            return;
        }
    watches.push_back({fd, ready});
}

void remove_input_watch(int fd) {
    for (std::size_t i = 0; i < watches.size(); i++)
        if (watches[i].fd == fd) {
            watches.erase(watches.begin() + static_cast<long>(i));
            return;
        }
}

bool input_watches_active() { return !watches.empty(); }

bool service_input_watches(int timeout_ms, bool with_stdin) {
    std::vector<pollfd> fds;
    if (with_stdin) fds.push_back({0, POLLIN, 0});
    for (const InputWatch& w : watches) fds.push_back({w.fd, POLLIN, 0});
    // With nothing to poll this returns at once, without waiting for timeout_ms.
    if (fds.empty()) return false;
    int r = poll(fds.data(), fds.size(), timeout_ms);
    // A timeout and a failed poll end alike: no reader runs.
    if (r <= 0) return false;
    // A reader may add or remove watches: copy the ready ones before calling any.
    std::vector<InputWatch> ready;
    bool stdin_ready = false;
    for (std::size_t i = 0; i < fds.size(); i++) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        // Standard input was pushed first, so slot 0 is its own only when with_stdin is set.
        if (with_stdin && i == 0) {
            stdin_ready = true;
            continue;
        }
        for (const InputWatch& w : watches)
            if (w.fd == fds[i].fd) ready.push_back(w);
    }
    for (const InputWatch& w : ready) {
        bool still = false;
        // An earlier reader may have removed or replaced this watch, so the same descriptor and
        // reader must still be registered.
        for (const InputWatch& now : watches) still = still || (now.fd == w.fd && now.ready == w.ready);
        if (still) w.ready();
    }
    return stdin_ready;
}
