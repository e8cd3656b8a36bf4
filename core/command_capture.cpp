// Output capture of one command line on the shared capture stack.
#include "core/command_capture.h"

#include "core/capture_stack.h"
#include "core/command.h"
#include "core/strings.h"

std::string capture_command_output(const char* command) {
    CaptureBuffer buffer;
    push_capture_buffer(&buffer);
    execute_command_line(command);
    pop_capture_buffer();
    if (buffer.lines.empty()) return "";
    return trim_string(buffer.lines.front(), kCaptureSpace);
}
