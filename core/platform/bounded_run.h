// A program run to its end with a time bound: started from an argument vector (argv[0] looked up
// on PATH, never a shell), waited for, and stopped with its process group when the bound passes.
#pragma once
#include <string>
#include <vector>

enum BoundedRunResult { kRunFinished = 1, kRunNotStarted = 0, kRunStopped = -1 };

// Standard input is /dev/null; output and errors are the program's own. The exit status (as
// waitpid gives it) goes to *status when the program finished.
BoundedRunResult run_with_time_bound(const std::vector<std::string>& argv, double max_seconds, int* status);
