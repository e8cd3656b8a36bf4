// Owns the bounded run of an outside program: posix_spawnp in a process group of its own, a wait
// that polls the clock, and SIGTERM then SIGKILL to the group when the bound passes.
#include "core/platform/bounded_run.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

double now_seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// Waits up to the given seconds; true when the child was collected.
bool wait_for(pid_t pid, double seconds, int* status) {
    const double end = now_seconds() + seconds;
    for (;;) {
        pid_t r = waitpid(pid, status, WNOHANG);
        if (r == pid) return true;
        if (r < 0 && errno != EINTR) return true;
        if (now_seconds() >= end) return false;
        usleep(20000);
    }
}

}  // namespace

BoundedRunResult run_with_time_bound(const std::vector<std::string>& argv, double max_seconds, int* status) {
    if (argv.empty()) return kRunNotStarted;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    int err = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (err != 0) return kRunNotStarted;
    int st = 0;
    if (wait_for(pid, max_seconds, &st)) {
        if (status) *status = st;
        return kRunFinished;
    }
    kill(-pid, SIGTERM);
    if (!wait_for(pid, 2.0, &st)) {
        kill(-pid, SIGKILL);
        waitpid(pid, &st, 0);
    }
    return kRunStopped;
}
