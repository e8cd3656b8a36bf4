// The shipped HOMFLY-PT program on crossing files it must refuse: each fails with status 1 and a
// message instead of crashing, and a sound file still gets its polynomial.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include "tests/scratch_folder.h"

namespace {

const char* const kProgram = QX_HELPER_DIR "/homfly";

struct ProgramRun {
    int status = -1;
    std::string output;  // standard output and standard error together
};

// Runs the program with the text on its standard input.
ProgramRun run_program(const std::string& input) {
    ProgramRun r;
    std::string name_pattern = scratch_base() + "/qxhomflyXXXXXX";
    char* name = &name_pattern[0];
    int in = mkstemp(name);
    if (in < 0) return r;
    unlink(name);
    if (write(in, input.data(), input.size()) != static_cast<ssize_t>(input.size())) return r;
    lseek(in, 0, SEEK_SET);
    int out[2];
    if (pipe(out) != 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        execl(kProgram, kProgram, "-stdin", "-quiet", "-qx", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in);
    close(out[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) r.output.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

TEST(HomflyProgram, RefusesCrossingDataNoPlaneDiagramGives) {
    if (access(kProgram, X_OK) != 0) GTEST_SKIP() << "the homfly program is not built";
    struct Case {
        const char* what;
        const char* input;
        const char* expected;  // the whole output
        int status;
    };
    const Case cases[] = {
        {"trefoil", "1\n\n6\n\n0 1  1 -1  2 1  0 -1  1 1  2 -1\n\n0 1\n1 1\n2 1\n",
         "The polynomial is:\n - L^-4 - 2L^-2 + M^2L^-2\n", 0},
        // Over 0, over 1, under 0, under 1: the Gauss code of the virtual trefoil.
        {"virtual trefoil", "1\n\n4\n\n0 1  1 1  0 -1  1 -1\n\n0 1\n1 1\n",
         "homfly: bad crossing data: the crossings cannot come from a diagram in the plane\n", 1},
        // The trefoil's passages with one sign turned: no drawing has these crossings.
        {"trefoil with a wrong sign", "1\n\n6\n\n0 1  1 -1  2 1  0 -1  1 1  2 -1\n\n0 1\n1 -1\n2 1\n",
         "homfly: bad crossing data: the crossings cannot come from a diagram in the plane\n", 1},
        // A Hopf link beside a virtual part: the sound part does not hide the other.
        {"Hopf link and a virtual knot",
         "3\n\n2\n\n0 1  1 -1\n\n2\n\n0 -1  1 1\n\n4\n\n2 1  3 1  2 -1  3 -1\n\n0 1\n1 1\n2 1\n3 1\n",
         "homfly: bad crossing data: the crossings cannot come from a diagram in the plane\n", 1},
        {"crossing met twice over", "1\n\n2\n\n0 1  0 1\n\n0 1\n",
         "homfly: bad crossing data: a crossing not met once over and once under\n", 1},
        {"no numbers", "one\n", "homfly: bad crossing data: not a number\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun r = run_program(c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.output, c.expected);
    }
}

}  // namespace
