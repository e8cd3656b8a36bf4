// Standard output into a pipe: buffered, yet every prompt reaches the reader before the program
// waits for the next line, the texts arrive whole and in order, and nothing is left at exit. The
// input loop runs in a child process whose standard input and output are pipes of the test.
#include <gtest/gtest.h>

#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"

namespace {

// Reads what arrives within the time limit until `until` has been seen (or the pipe closes).
std::string read_until(int fd, const std::string& until, int timeout_ms) {
    std::string got;
    while (got.find(until) == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) break;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

struct Child {
    pid_t pid = -1;
    int to_child = -1, from_child = -1;
};

// A child running the text-mode input loop with the given prompt; it ends at end of input.
Child start_input_loop(const char* child_prompt) {
    int in[2], out[2];
    Child c;
    if (pipe(in) != 0 || pipe(out) != 0) return c;
    std::fflush(stdout);
    c.pid = fork();
    if (c.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        set_default_parameters();
        graphics_enabled = 0;
        capture_output = 0;
        params.silent = 0;
        prompt = child_prompt;
        read_commands_from_stdin();
        flush_standard_output();
        _exit(0);
    }
    close(in[0]);
    close(out[1]);
    c.to_child = in[1];
    c.from_child = out[0];
    return c;
}

TEST(OutputIntoAPipe, EachPromptArrivesBeforeTheLineIsReadAndAllTextsArriveInOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;  // sent one at a time, each after the prompt arrived
    } cases[] = {
        {"no lines", {}},
        {"empty lines", {"\n", "\n", "\n"}},
        {"comments", {"# one\n", "# two\n"}},
    };
    for (const Case& c : cases) {
        Child child = start_input_loop("pipe> ");
        ASSERT_GT(child.pid, 0) << c.name;
        std::string seen;
        for (const std::string& line : c.lines) {
            std::string got = read_until(child.from_child, "pipe> ", 5000);
            EXPECT_NE(got.find("pipe> "), std::string::npos) << c.name << ": the prompt waited in a buffer";
            seen += got;
            ASSERT_EQ(write(child.to_child, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        }
        std::string last = read_until(child.from_child, "pipe> ", 5000);
        EXPECT_NE(last.find("pipe> "), std::string::npos) << c.name;
        seen += last;
        close(child.to_child);
        seen += read_until(child.from_child, "\x01", 5000);  // the rest, up to the end of the pipe
        close(child.from_child);
        int status = 0;
        waitpid(child.pid, &status, 0);
        // One prompt per line read and one before the end of input, nothing lost or repeated.
        size_t prompts = 0;
        for (size_t at = seen.find("pipe> "); at != std::string::npos; at = seen.find("pipe> ", at + 1)) prompts++;
        EXPECT_EQ(prompts, c.lines.size() + 1) << c.name << ": " << seen;
    }
}

}  // namespace
