// The frame loop: a numbered run of command lines with the frame number substituted, its begin
// and end commands and abort file, and the stack of frame records a script can push and pop.
#pragma once
#include <deque>
#include <string>

struct FrameRecord {
    std::string abort = "abort-frame";  // "-": no abort file
    std::string command = "-";          // template with up to four integer conversions
    std::string begin = "-";
    std::string end = "-";
    bool verbose = false;
    int percents = 0;
};

constexpr int kFrameCommandBuffer = 300;

// Checks a frame template: the number of '%' characters ("%%" counts two) into *percents, and
// whether every conversion is an integer one (d i o u x X with flags, width and precision).
bool frame_template_valid(const std::string& text, int* percents);
// Expands the template with the frame number into buffer (kFrameCommandBuffer bytes); false when
// the expansion would not fit.
bool expand_frame_template(const std::string& text, int frame, char* buffer);

void register_frame_commands();
