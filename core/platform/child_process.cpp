// Starts outside programs with a pipe on their standard output and reads it with a time limit.
#include "core/platform/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// A child's life runs through one ChildProcess record: the start fills in its pid and the read end
// of a pipe, repeated reads move bytes through the pending buffer and cut lines from it, and the
// finish closes the pipe and collects the exit status. Reading stops at a line, at the end of
// output or after a stretch of silence, and silence alone does not end the child. The finish must
// follow each successful start, since nothing else here closes the descriptor or reaps the
// process.
extern char** environ;

bool start_child_reading_output(const std::vector<std::string>& argv, ChildProcess* child, int input_fd,
                                bool merge_errors) {
    *child = ChildProcess();
    if (argv.empty()) return false;
    int fds[2];
    // Close-on-exec keeps both original pipe ends out of the child; the copies that dup2 makes on
    // descriptors 1 and 2 do not carry the flag and stay open there.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    if (input_fd >= 0) posix_spawn_file_actions_adddup2(&actions, input_fd, 0);
    else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (merge_errors) posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // The child starts with default signal handling and an empty mask, whatever this program set.
    sigset_t defaults, empty;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &empty);
    // Group 0 makes the child leader of a new group numbered by its own pid, which is why
    // finish_child can signal the whole group as -pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int err = posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's write end has to go, or read would never report the end of output after the
    // child exits.
    close(fds[1]);
    if (err != 0) {
        close(fds[0]);
        return false;
    }
    child->pid = pid;
    child->output_fd = fds[0];
    return true;
}

// Hands out a line from the pending bytes when one is complete (or the output ended).
static bool take_line(ChildProcess* child, size_t max_chars, std::string* line) {
    std::string& p = child->pending;
    size_t nl = p.find('\n');
    size_t cut;
    // With max_chars 4, "abc\n" has its newline at 3 and goes out whole. "abcd\n" has it at 4, so
    // "abcd" goes out first and the lone newline comes as the next line.
    if (nl != std::string::npos && nl < max_chars) cut = nl + 1;
    else if (p.size() >= max_chars) cut = max_chars;
    else if (child->at_end && !p.empty()) cut = p.size();
    else return false;
    line->assign(p, 0, cut);
    p.erase(0, cut);
    return true;
}

ChildLineResult read_child_line(ChildProcess* child, size_t max_chars, double idle_seconds, std::string* line) {
    line->clear();
    // A limit of 0 would let take_line succeed with an empty cut each time and never use up the
    // pending bytes.
    if (max_chars == 0) max_chars = 1;
    using clock = std::chrono::steady_clock;
    auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(idle_seconds));
    while (true) {
        // Buffered text is tried before the end test, so lines already read, and a last one
        // without a newline, still come out after the pipe has closed.
        if (take_line(child, max_chars, line)) return kChildLine;
        if (child->at_end || child->output_fd < 0) return kChildEnd;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        // Part of a line may be pending here; it stays in the buffer, and a later call can
        // complete it.
        if (left <= 0) return kChildSilent;
        struct pollfd pfd = {child->output_fd, POLLIN, 0};
        // The wait is capped to fit poll's int of milliseconds; a timeout only loops back, and the
        // deadline decides.
        int r = poll(&pfd, 1, left > 1000000 ? 1000000 : static_cast<int>(left));
        if (r < 0) {
            if (errno == EINTR) continue;
            child->at_end = true;
            continue;
        }
        if (r == 0) continue;
        char buffer[65536];
        ssize_t n = read(child->output_fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            child->at_end = true;
        } else if (n == 0) {
            child->at_end = true;
        } else {
            child->pending.append(buffer, static_cast<size_t>(n));
            // Any bytes restart the idle limit, even without a newline, so it bounds silence and
            // not the time a line takes.
            deadline = clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(idle_seconds));
        }
    }
}

// Without stop, the child gets the grace period to exit by itself, then SIGTERM and two more
// seconds, then SIGKILL. With stop, the SIGTERM goes out at once and the grace period is ignored.
int finish_child(ChildProcess* child, bool stop, double grace_seconds) {
    if (child->output_fd >= 0) close(child->output_fd);
    child->output_fd = -1;
    child->pending.clear();
    // No child was started, or it was already collected, so a second call is harmless and returns
    // -1.
    if (child->pid <= 0) return -1;
    int status = 0;
    using clock = std::chrono::steady_clock;
    auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(grace_seconds));
    bool terminated = false;
    // A child whose output has ended is usually gone within microseconds: the first waits are
    // short, so a quick program costs no more than its own run.
    auto pause = std::chrono::microseconds(50);
    if (stop) {
        kill(-child->pid, SIGTERM);
        terminated = true;
        deadline = clock::now() + std::chrono::seconds(2);
    }
    while (true) {
        pid_t r = waitpid(child->pid, &status, WNOHANG);
        if (r == child->pid) break;
        if (r < 0 && errno != EINTR) {
            status = -1;
            break;
        }
        if (clock::now() >= deadline) {
            if (!terminated) {
                kill(-child->pid, SIGTERM);
                terminated = true;
                deadline = clock::now() + std::chrono::seconds(2);
            } else {
                kill(-child->pid, SIGKILL);
                while (waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
                }
                break;
            }
        }
        std::this_thread::sleep_for(pause);
        // The pause doubles from 50 microseconds while it is under 5 milliseconds: 50, 100, 200
        // and so on through 3200 to 6400, where it stays.
        if (pause < std::chrono::milliseconds(5)) pause *= 2;
    }
    // Forgetting the pid keeps a later call from signalling a process that has since been given
    // the same number.
    child->pid = -1;
    return status;
}
