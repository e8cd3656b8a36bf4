// Collects everything printed or reported while it lives (the output routine's capture mode).
#pragma once
#include <string>

#include "core/command.h"
#include "core/output.h"

struct CaptureOutput {
    CaptureOutput() {
        captured_output.clear();
        capture_output = 1;
    }
    ~CaptureOutput() { capture_output = 0; }
    // The text collected so far; starts a fresh collection.
    std::string take() {
        std::string t = captured_output;
        captured_output.clear();
        return t;
    }
};

// Runs one command line and returns what it printed.
inline std::string run_captured(const char* line) {
    CaptureOutput out;
    execute_command_line(line);
    return out.take();
}
