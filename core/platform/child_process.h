// A child program whose standard output the program reads line by line while it runs. It is
// started from an argument vector (never through a shell), reads /dev/null or a file the caller
// opened, and runs in a process group of its own so that it and everything it started can be
// stopped together.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

struct ChildProcess {
    pid_t pid = -1;
    int output_fd = -1;
    std::string pending;  // bytes read but not yet handed out as lines
    bool at_end = false;
};

// Starts argv[0] (a path: relative ones are taken from the working directory) with the argument
// vector. Its standard input is input_fd when one is given (the caller keeps and closes it),
// else /dev/null; with merge_errors its standard error goes into the same pipe (a program that
// explains a refusal there). Returns false when the pipe or the process could not be made.
bool start_child_reading_output(const std::vector<std::string>& argv, ChildProcess* child, int input_fd = -1,
                                bool merge_errors = false);

enum ChildLineResult { kChildLine = 1, kChildEnd = 0, kChildSilent = -1 };

// The next line of the child's output, with its newline when it had one, cut after max_chars
// characters (the rest comes as the next line). kChildEnd at the end of the output; kChildSilent
// when the child wrote nothing for idle_seconds.
ChildLineResult read_child_line(ChildProcess* child, size_t max_chars, double idle_seconds, std::string* line);

// Closes the pipe and collects the child. A child that has not ended within grace_seconds (or at
// once when stop is true) is terminated with its process group. Returns its wait status, or -1.
int finish_child(ChildProcess* child, bool stop, double grace_seconds);
