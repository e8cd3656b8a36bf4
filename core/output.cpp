// Console output and the message reporter. All text shown to the user passes print_text; all
// status and error messages pass report_message. Nothing here runs a command line.
#include "core/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "core/capture_stack.h"
#include "core/command.h"
#include "core/dates.h"
#include "core/files.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "core/vec.h"
#include "core/module_state.h"

static bool stdout_is_terminal();

char text_buffer[800];
char message_buffer[800];
// The formatted print and report functions format into a 400-byte buffer of their own per call, so
// an argument that lives in a shared buffer is never overwritten while it is read.
constexpr size_t kPrintBufferSize = 400;

FILE* record_stream = nullptr;
FILE* echo_stream = nullptr;
FILE* log_stream = nullptr;
int supersilent = 0;
int unattended_run = 0;
int message_count = 0;
std::string panic_exit_file = "Quixoran-panick-exit.txt";
int capture_output = 0;
std::string captured_output;

static char last_message_prefix[9];
static std::string record_file_name;

std::string vformat_to_string(const char* fmt, va_list ap) {
    char small[512];
    va_list again;
    va_copy(again, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    std::string out;
    if (n < 0) {
        out.clear();
    } else if (static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&out[0], out.size(), fmt, again);
        out.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

std::string format_to_string(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string out = vformat_to_string(fmt, ap);
    va_end(ap);
    return out;
}

static OutputSink sink = {};

void install_output_sink(const OutputSink& replacement) { sink = replacement; }
const OutputSink& output_sink() { return sink; }

void console_write(const char* text) {
    if (sink.console_write) {
        sink.console_write(text);
        return;
    }
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void set_console_column_mode(int on) {
    if (sink.set_column_mode) sink.set_column_mode(on);
}

static void report_too_long(size_t len) {
    char msg[64];
    std::snprintf(msg, sizeof msg, "!output length (%d) is too long!!", len > 2000000000u ? 2000000000 : static_cast<int>(len));
    report_message(msg);
}

void print_text(const char* text) {
    if (!text) return;
    size_t len = std::strlen(text);
    if (len > static_cast<size_t>(kPrintLimit)) {
        report_too_long(len);
        return;
    }
    if (record_stream) std::fputs(text, record_stream);
    if (params.silent || supersilent) return;
    if (echo_stream) std::fputs(text, echo_stream);
    if (log_stream) std::fputs(text, log_stream);
    if (capture_active) {
        capture_output_text(text);
    } else if (capture_output) {
        captured_output += text;
    } else if (graphics_enabled) {
        console_write(text);
    } else {
        std::fwrite(text, 1, len, stdout);
        if (stdout_is_terminal()) std::fflush(stdout);
    }
}

// A terminal sees every text at once; a pipe or file gets whole buffers (one write per buffer,
// not one per prompt), flushed before input is read and at exit.
static bool stdout_is_terminal() {
    static const bool terminal = isatty(fileno(stdout)) != 0;
    return terminal;
}

void flush_standard_output() { std::fflush(stdout); }

void print_std_string(const std::string& text) {
    if (text.size() < static_cast<size_t>(kPrintLimit)) {
        print_text(text.c_str());
        return;
    }
    size_t h = text.size() / 2;
    print_std_string(text.substr(0, h));
    print_std_string(text.substr(h));
}

// One formatted text in a print buffer; a text that does not fit is refused like any over-long
// output, with its real length.
template <typename T>
static void print_formatted(const char* fmt, T arg) {
    char buf[kPrintBufferSize];
    int n = std::snprintf(buf, sizeof buf, fmt, arg);
    if (n < 0) return;
    if (static_cast<size_t>(n) >= sizeof buf) {
        report_too_long(static_cast<size_t>(n));
        return;
    }
    print_text(buf);
}

void print_formatted_string(const char* fmt, const char* arg) { print_formatted(fmt, arg ? arg : "(null)"); }
void print_formatted_long(const char* fmt, long arg) { print_formatted(fmt, arg); }
void print_formatted_int(const char* fmt, int arg) { print_formatted(fmt, arg); }
void print_formatted_double(const char* fmt, double arg) { print_formatted(fmt, arg); }

void print_vector_values(const Vec3& v) { print_std_string(format_to_string("%f %f %f", v.x, v.y, v.z)); }

void print_if_verbose(const char* text) {
    if (params.verbose) print_text(text);
}

void print_optional_string(const char* text) {
    print_text(text ? text : "<< none >>");
    print_text("\n");
}

void print_trimmed_line(const char* text) {
    print_std_string(trim_string(text ? text : "", " \n\r\t\f\v") + "\n");
}

void print_format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = vformat_to_string(fmt, ap);
    va_end(ap);
    print_std_string(text);
}

void report_message(const char* text) {
    if (!text) text = "";
    params.panic = 1;
    // A knot file's command line must not be able to end the program, so its complaints never are
    // fatal.
    if (params.duc && text[0] == '!' && !file_command_mode) fatal_report_exit(text);
    if (unattended_run) return;
    message_count++;
    int len = static_cast<int>(std::strlen(text));
    int k = (len < 10 ? len : 10) - 1;
    bool repeat = k <= 0 || std::memcmp(text, last_message_prefix, static_cast<size_t>(k)) == 0;
    if (params.Debug == 64387) std::fprintf(stderr, "Error: %s\n", text);
    if (text[0] == '!' || !repeat) {
        print_text(" *** ");
        print_text(text[0] == '!' ? text + 1 : text);
        print_text("\n");
    }
    if (len >= 2) std::memcpy(last_message_prefix, text, static_cast<size_t>(k));
}

static void forget_last_message() { last_message_prefix[0] = '\0'; }

// A formatted message is cut to the print buffer: the reporter's own limit then applies as usual.
template <typename... T>
static void report_formatted(const char* fmt, T... args) {
    char buf[kPrintBufferSize];
    if (std::snprintf(buf, sizeof buf, fmt, args...) < 0) buf[0] = '\0';
    report_message(buf);
}

void report_formatted_string(const char* fmt, const char* arg) { report_formatted(fmt, arg ? arg : "(null)"); }
void report_formatted_int(const char* fmt, int arg) { report_formatted(fmt, arg); }
void report_formatted_double(const char* fmt, double arg) { report_formatted(fmt, arg); }
void report_formatted_pair(const char* fmt, double a, double b) { report_formatted(fmt, a, b); }

void report_format(const char* fmt, ...) {
    char buf[kPrintBufferSize];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    report_message(buf);
}

// A "!" message while complaints are fatal: say why, leave a note in the panic-exit file, leave.
void fatal_report_exit(const char* text) {
    params.silent = 0;
    const char* why = text[0] == '!' ? text + 1 : text;
    flush_standard_output();  // what was printed before stays before the complaint
    std::fprintf(stderr, "\n\n *** Fatal error: %s\n     I'm outa here!!\n\n", why);
    std::snprintf(message_buffer, sizeof message_buffer, "\n\n *** Fatal error: %.300s\n     I'm outa here!!\n\n", why);
    print_text(message_buffer);
    {
        // Whatever is at the name (a FIFO, a link, another file's second name), the exit goes on.
        char date[kDateTextSize];
        if (format_date(date, 0) == 0) date[0] = '\0';
        replace_file_quietly(panic_exit_file, std::string("Quixoran exited with fatal error:\n") + why + "\nat " + date + "\n");
    }
    announce_message(why);
    commit_open_outputs();  // the record and log files keep what was printed before the end
    std::fflush(nullptr);
    // _exit skips the atexit clean-up, and the private scratch folder must not outlive the run.
    remove_scratch_directory();
    sleep(3);
    _exit(1022);
}

// A name is taken when anything has it (opening a FIFO to find out would wait for a writer).
static bool file_exists(const std::string& name) {
    struct stat st;
    return lstat(name.c_str(), &st) == 0;
}

static void open_record_file(const char* base) {
    std::string stem = base ? base : "";
    if (secure_mode) {
        // Command lines from a knot file run securely and must not write files.
        report_formatted_string("!secure mode: not writing to `%s'", (stem + ".txt").c_str());
        return;
    }
    std::string name = stem + ".txt";
    for (int i = 1; file_exists(name); i++) name = stem + "-" + std::to_string(i) + ".txt";
    FILE* f = open_output_path(name);
    if (!f) return;
    record_file_name = name;
    if (params.verbose) print_std_string("file `" + name + "' opened for recording information\n");
    char when[32];
    format_utc_time(when);
    std::fprintf(f, "%% recorded %s\n\n", when);
    record_stream = f;
}

static void close_record_file() {
    if (!record_stream) return;
    FILE* f = record_stream;
    record_stream = nullptr;
    if (std::fclose(f) != 0) return;
    if (params.verbose) print_std_string("recorded information in file `" + record_file_name + "'\n");
}

void record_information(const char* name, const char* command, int argc) {
    close_record_file();
    if (argc < 1) return;
    if (argc >= 3) report_message("!extra arguments ignored");
    std::string n = name, c = command ? command : "";
    open_record_file(n.c_str());
    if (argc >= 2) {
        execute_command_line(c.c_str());
        close_record_file();
    }
}

namespace {
// A repeated plain message is printed again.
const bool message_registered = register_module_state("last message", nullptr, forget_last_message);
}  // namespace
