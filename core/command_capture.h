// Running a command line with its printed output caught as text instead of shown.
#pragma once
#include <string>

// Runs the command line through the executor and returns what it printed (its messages
// included). Captures nest: an enclosing capture gets nothing of the inner one's text.
std::string capture_command_output(const char* command);
