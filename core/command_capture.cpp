// Output capture of one command line, through the console's capture buffer; the enclosing
// capture's state is put back afterwards.
#include "core/command_capture.h"

#include "core/command.h"
#include "core/output.h"

std::string capture_command_output(const char* command) {
    const int outer_capture = capture_output;
    std::string outer_text;
    outer_text.swap(captured_output);
    capture_output = 1;
    execute_command_line(command);
    std::string text;
    text.swap(captured_output);
    captured_output.swap(outer_text);
    capture_output = outer_capture;
    return text;
}
