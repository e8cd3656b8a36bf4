// Console output and the message reporter: every text the user sees goes through print_text,
// every status or error message through report_message.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>

struct Vec3;

constexpr int kPrintLimit = 398;

extern char text_buffer[800];
extern char message_buffer[800];

void print_text(const char* text);
// Standard output is buffered unless it is a terminal; the input loop flushes it before reading.
void flush_standard_output();
void print_std_string(const std::string& text);
void print_formatted_string(const char* fmt, const char* arg);
void print_formatted_long(const char* fmt, long arg);
void print_formatted_int(const char* fmt, int arg);
void print_formatted_double(const char* fmt, double arg);
void print_vector_values(const Vec3& v);
void print_if_verbose(const char* text);
void print_optional_string(const char* text);
// Prints the text without its leading and trailing white space, then a newline.
void print_trimmed_line(const char* text);
// printf-style convenience used throughout: formats a text of any length and prints it through
// print_std_string.
void print_format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// printf-style formatting into a string of whatever length the text needs.
std::string format_to_string(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat_to_string(const char* fmt, va_list ap);

// Where printed text goes beyond the files and the capture stack (core/capture_stack.h): the
// console window. It is installed from above at start-up; until then, text goes to standard
// output.
struct OutputSink {
    void (*console_write)(const char* text);  // the console window (standard output while it is shut)
    void (*set_column_mode)(int on);          // the console lists in columns (par without arguments)
};
// Replaces the whole table (once at start-up; tests put back what they change).
void install_output_sink(const OutputSink& sink);
const OutputSink& output_sink();
// Writes to the console, or straight to standard output (flushed) without one.
void console_write(const char* text);
void set_console_column_mode(int on);

void report_message(const char* text);
// Forgets the last plain message, so that the next one is printed even if it repeats it (a test
// that expects a message must not depend on what an earlier one printed last).
void report_formatted_string(const char* fmt, const char* arg);
void report_formatted_int(const char* fmt, int arg);
void report_formatted_double(const char* fmt, double arg);
void report_formatted_pair(const char* fmt, double a, double b);
// printf-style convenience: formats (cut to 399 characters) and reports.
void report_format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void fatal_report_exit(const char* text);

void record_information(const char* name, const char* command, int argc);

extern FILE* record_stream;
extern FILE* echo_stream;
extern FILE* log_stream;
extern int supersilent;
extern int unattended_run;
extern int message_count;
extern std::string panic_exit_file;
// While set (and no capture stack is active), printed text goes to captured_output instead of the
// screen (tests).
extern int capture_output;
extern std::string captured_output;
