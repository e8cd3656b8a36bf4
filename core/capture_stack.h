// The output capture: while a capture is active, every printed text goes to the innermost
// capture buffer instead of the screen. Commands that read another command's output (the
// scripting link's capture functions, capture_command_output) share this one stack.
#pragma once
#include <string>
#include <vector>

struct CaptureBuffer {
    std::vector<std::string> lines;  // complete lines, each still ending with its line feed
    std::string pending;             // text since the last line feed
};

// Set while print_text hands its texts to capture_output_text; cleared when the stack empties.
extern unsigned char capture_active;

// Appends a printed text to the top buffer; a text ending with a line feed completes a line.
// Empty texts are ignored; with no buffer it reports "!capturer is empty!!" (the text is lost).
void capture_output_text(const char* text);
// Pushes a buffer (owned by the caller, who keeps it alive until it is popped) and activates
// capturing.
void push_capture_buffer(CaptureBuffer* buffer);
// Pops the top buffer ("!nothing to pop!" when there is none); clears capture_active when the
// stack became empty.
void pop_capture_buffer();
int capture_depth();

// The capture's white space: blanks, tabs, carriage returns, line feeds, form and vertical tabs.
extern const char* const kCaptureSpace;
