// Date texts for logs, file headers and reports; the stray-keystroke warning; assertion reports
// and progress percentages.
#pragma once
#include <atomic>
#include <cstddef>
#include <thread>

constexpr std::size_t kDateTextSize = 102;

// "%a %e %b %Y %T %Z" of now into buffer (kDateTextSize bytes), UTC when utc is non-zero, else
// local time. Returns the bytes written, 0 when the text does not fit.
std::size_t format_date(char* buffer, int utc);
// "%c %Z" of now, local time, into buffer (kDateTextSize bytes).
std::size_t format_date_locale(char* buffer);
// "YYYY-MM-DD hh:mm:ss UTC" of now; buffer holds at least 32 bytes.
void format_utc_time(char* buffer);
// Counts a keystroke typed into a window that takes no text; now and then says so.
void warn_typing_in_view();
// Reports "message\n         Line N in file F" through the reporter.
void report_assertion_failure(const char* message, int line, const char* file);
// "- 50% \t" for part 1 of total 2; nothing for a total below 1.
void print_percentage(int part, int total);

// The progress of a long computation in print_percentage's form: nothing while it is quick (the
// first `quiet_seconds`), then a percentage at most every `every_seconds` when it has grown, and a
// newline at the end when anything was printed. advance() may be called from the pool's threads
// too; only the thread that made the meter prints. Silent with the parameter silent.
class ProgressMeter {
  public:
    explicit ProgressMeter(long total, double quiet_seconds = 2.0, double every_seconds = 1.0);
    ~ProgressMeter() { finish(); }
    ProgressMeter(const ProgressMeter&) = delete;
    ProgressMeter& operator=(const ProgressMeter&) = delete;
    void advance(long steps = 1);
    // Ends the line before the result is printed; nothing more is printed after it.
    void finish();

  private:
    std::atomic<long> done_{0};
    long total_;
    double start_, quiet_, every_, last_ = -1;
    long last_percent_ = -1;
    bool printed_ = false;
    std::thread::id owner_;
};
