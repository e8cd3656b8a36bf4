// Running a command line with its printed output caught as text instead of shown.
#pragma once
#include <string>

// Runs the command line through the executor with its output on the capture stack and returns
// its first output line (messages included) trimmed of white space; "" when it printed no whole
// line. Captures nest: an enclosing capture gets nothing of the inner one's text.
std::string capture_command_output(const char* command);
