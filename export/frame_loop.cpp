// Owns the frame stack and the frame loop of the frame command. Frame command lines are integer
// templates checked before use, expanded into a bounded buffer and run through the executor.
#include "export/frame_loop.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "ui/windows/ui_services.h"

static std::deque<FrameRecord> frame_stack;
static int current_frame = 0;
static int frame_loop_running = 0;

// A conversion is '%', flags from "-+ #0", decimal width and precision, then one of d i o u x X.
// No '*' (it would read a second argument) and no length modifier (the argument is an int).
bool frame_template_valid(const std::string& text, int* percents) {
    int count = 0;
    bool valid = true;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '%') continue;
        count++;
        if (i + 1 < text.size() && text[i + 1] == '%') {
            count++;
            i++;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() && std::strchr("-+ #0", text[j])) j++;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') j++;
        if (j < text.size() && text[j] == '.') {
            j++;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') j++;
        }
        if (j >= text.size() || !std::strchr("diouxX", text[j])) valid = false;
        else i = j;
    }
    if (percents) *percents = count;
    return valid;
}

bool expand_frame_template(const std::string& text, int frame, char* buffer) {
    int percents = 0;
    if (!frame_template_valid(text, &percents) || percents > 4) return false;
    // At most four conversions, each taking the frame number; surplus arguments are ignored.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    int n = std::snprintf(buffer, kFrameCommandBuffer, text.c_str(), frame, frame, frame, frame);
#pragma GCC diagnostic pop
    return n >= 0 && n < kFrameCommandBuffer;
}

static FrameRecord& current_record() {
    if (frame_stack.empty()) frame_stack.emplace_front();
    return frame_stack.front();
}

static void reset_frame_stack() {
    frame_loop_running = 0;
    current_frame = 0;
    frame_stack.clear();
    frame_stack.emplace_front();
}

static void print_record(const FrameRecord& r) {
    print_text(r.verbose ? "verbose:  on\n" : "verbose:  off\n");
    const std::pair<const char*, const std::string*> fields[] = {
        {"abort", &r.abort}, {"begin", &r.begin}, {"command", &r.command}, {"end", &r.end}};
    for (const auto& f : fields) {
        if (*f.second == "-") print_formatted_string("%s: << none >>\n", f.first);
        else print_format("%s: %s\n", f.first, f.second->c_str());
    }
}

// Runs a stored line (begin, end, or a command without '%') through the executor.
static void run_stored_line(const std::string& line) {
    if (line == "-") return;
    char buffer[kFrameCommandBuffer];
    if (line.size() >= sizeof buffer) {
        report_message("!frame command line too long");
        return;
    }
    std::memcpy(buffer, line.c_str(), line.size() + 1);
    execute_command_line(buffer);
}

static bool loop_may_go_on() { return frame_loop_running && keep_running && !check_user_interrupt(); }

static void run_one_frame(int f) {
    current_frame = f;
    FrameRecord& r = current_record();
    bool chatty = r.verbose && params.verbose != 0;
    if (chatty) print_formatted_int("\nFrame #%d: \t\n", f);
    std::string command = r.command;
    if (command != "-") {
        int percents = 0;
        bool valid = frame_template_valid(command, &percents);
        r.percents = percents;
        if (percents == 0) {
            run_stored_line(command);
        } else if (percents > 4) {
            report_message("!too many percents in command line");
        } else if (!valid) {
            report_formatted_string("!frame command `%s' may hold only the integer conversions d i o u x X", command.c_str());
        } else {
            char buffer[kFrameCommandBuffer];
            if (expand_frame_template(command, f, buffer)) execute_command_line(buffer);
            else report_formatted_int("!frame command for frame %d is too long", f);
        }
    }
    if (chatty) print_formatted_int("Done frame #%d\t\n", f);
}

// The abort file is looked for along the read path, silently; it is left in place.
static bool abort_file_present() {
    const std::string name = current_record().abort;
    if (name == "-") return false;
    FILE* f = nullptr;
    if (!open_file_on_search_path_quietly(name.c_str(), "r", &f)) return false;
    std::fclose(f);
    print_text("\n\naborting...\n");
    return true;
}

// A frame command may run frames itself; a template that runs its own frame would recurse
// without end, so runs nest at most this deep.
static const int kMaxFrameNesting = 16;
static int frame_nesting = 0;

static void run_frames(int start, int end, int step);

static void run_frame_loop(int start, int end, int step) {
    if (step == 0) {
        report_message("!step size can't be zero");
        return;
    }
    if (frame_nesting >= kMaxFrameNesting) {
        report_message("!frame runs nest too deep");
        frame_loop_running = 0;
        return;
    }
    frame_nesting++;
    run_frames(start, end, step);
    frame_nesting--;
}

static void run_frames(int start, int end, int step) {
    bool upward = step > 0 && start <= end;
    const long long magnitude = step < 0 ? -static_cast<long long>(step) : step;  // -INT_MIN is no int
    frame_loop_running = 1;
    if (params.verbose >= 3)
        print_format("start = %lld, end = %lld, step = %lld\n", upward ? start : -static_cast<long long>(start),
                     upward ? end : -static_cast<long long>(end), magnitude);
    FrameRecord& r = current_record();
    int percents = 0;
    if (!frame_template_valid(r.command == "-" ? std::string() : r.command, &percents)) {
        r.percents = percents;
        report_formatted_string("!frame command `%s' may hold only the integer conversions d i o u x X",
                                r.command.c_str());
        frame_loop_running = 0;
        return;
    }
    r.percents = percents;
    run_stored_line(r.begin);
    // Counting in 64 bits: a step past INT_MAX ends the loop instead of wrapping.
    for (long long f = start; upward ? f <= end : f >= end; f += upward ? magnitude : -magnitude) {
        if (!loop_may_go_on()) return;
        run_one_frame(static_cast<int>(f));
        if (abort_file_present()) return;
    }
    run_stored_line(current_record().end);
}

static bool is_number(unsigned char type) { return type == ARG_INT || type == ARG_REAL; }

static int frame_command(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    if (frame_stack.empty()) frame_stack.emplace_front();
    auto word = [&](int k) { return argument_word(argv, k, argc); };
    if (argc == 0 || argc == 4 || argc >= 6) {
        print_record(current_record());
    } else if (argc == 1) {
        const char* w = word(1);
        if (std::strcmp(w, "reset") == 0) {
            reset_frame_stack();
        } else if (std::strcmp(w, "push") == 0) {
            frame_stack.emplace_front();
        } else if (std::strcmp(w, "pop") == 0) {
            if (frame_stack.size() >= 2) frame_stack.pop_front();
            else report_message("!nothing to pop");
        } else if (std::strcmp(w, "list") == 0) {
            for (size_t i = 0; i < frame_stack.size(); i++) {
                if (i) print_text("\n");
                print_record(frame_stack[i]);
            }
        } else if ((w[0] == '+' || w[0] == '-') && (w[1] == 0 || is_number(types[0]))) {
            // In 64 bits and kept to the int range: -INT_MIN and a frame past INT_MAX do not wrap.
            long long k = w[1] == 0 ? 1 : std::llabs(static_cast<long long>(ints[0]));
            long long f = std::clamp(w[0] == '+' ? current_frame + k : current_frame - k, -2147483647LL, 2147483647LL);
            run_frame_loop(static_cast<int>(f), static_cast<int>(f), 1);
        } else if (is_number(types[0])) {
            run_frame_loop(ints[0], ints[0], 1);
        } else {
            report_message("!missing parameter");
        }
    } else if (argc == 2) {
        const char* key = word(1);
        FrameRecord& r = current_record();
        if (match_abbrev(key, "command")) r.command = word(2);
        else if (std::strcmp(key, "begin") == 0) r.begin = word(2);
        else if (std::strcmp(key, "end") == 0) r.end = word(2);
        else if (std::strcmp(key, "abort") == 0) r.abort = word(2);
        else if (std::strcmp(key, "verbose") == 0) {
            r.verbose = ints[1] != 0;
            print_text(r.verbose ? "verbose output is on\n" : "verbose output is off\n");
        } else {
            report_formatted_string("!unknown keyword `%s'", key);
        }
    } else {
        // Three or five words: n to m, n number m, each with an optional "step s".
        bool to = std::strcmp(word(2), "to") == 0, number = !to && match_abbrev(word(2), "number");
        bool fits = is_number(types[0]) && (to || number) && is_number(types[2]);
        if (argc == 5) fits = fits && std::strcmp(word(4), "step") == 0 && is_number(types[4]);
        if (!fits || (number && ints[2] < 1)) {
            report_message("!wrong use of this function");
        } else {
            int start = ints[0], step = argc == 5 ? ints[4] : 1;
            long long end = to ? ints[2] : static_cast<long long>(start) + static_cast<long long>(step) * (ints[2] - 1);
            if (end > 2147483647LL) end = 2147483647LL;
            if (end < -2147483647LL) end = -2147483647LL;
            // Each frame may write a file: a loop of billions of them has no end in sight. (A step
            // of 0 is refused by the loop itself.)
            constexpr long long kMaxFrames = 1000000;
            const long long magnitude = step < 0 ? -static_cast<long long>(step) : step;
            const long long frames = magnitude == 0 ? 0 : (end > start ? end - start : start - end) / magnitude + 1;
            if (frames > kMaxFrames) {
                report_format("!a loop of %lld frames is too long (at most %lld)", frames, kMaxFrames);
                return 1;
            }
            run_frame_loop(start, static_cast<int>(end), step);
        }
    }
    if (params.verbose >= 3) {
        print_text("\n");
        print_record(current_record());
    }
    return 1;
}

void register_frame_commands() {
    register_command("frame", frame_command);
    join_reset_place(RESET_STEP_17, reset_frame_stack);
}
