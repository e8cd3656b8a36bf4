// Owns the capture stack and the capture flag; print_text is its only writer of text.
#include "core/capture_stack.h"

#include "core/output.h"

unsigned char capture_active = 0;
const char* const kCaptureSpace = " \t\r\n\f\v";

static std::vector<CaptureBuffer*> capture_stack;

// A complaint raised here must reach the screen, not the capture that raised it.
static void report_uncaptured(const char* text) {
    const unsigned char was = capture_active;
    capture_active = 0;
    report_message(text);
    capture_active = was && !capture_stack.empty();
}

void capture_output_text(const char* text) {
    if (!text || !*text) return;
    if (capture_stack.empty()) {
        report_uncaptured("!capturer is empty!!");
        return;
    }
    CaptureBuffer* top = capture_stack.back();
    top->pending += text;
    // A text may hold several lines (print_text passes what it was given in one piece).
    size_t start = 0, end;
    while ((end = top->pending.find('\n', start)) != std::string::npos) {
        top->lines.push_back(top->pending.substr(start, end + 1 - start));
        start = end + 1;
    }
    top->pending.erase(0, start);
}

void push_capture_buffer(CaptureBuffer* buffer) {
    capture_stack.push_back(buffer);
    capture_active = 1;
}

void pop_capture_buffer() {
    if (capture_stack.empty()) {
        report_uncaptured("!nothing to pop!");
        capture_active = 0;
        return;
    }
    capture_stack.pop_back();
    if (capture_stack.empty()) capture_active = 0;
}

int capture_depth() { return static_cast<int>(capture_stack.size()); }
