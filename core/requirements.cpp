// Commands registered with the preferences: www (the system opener), require (stop a script
// unless its requirements hold), hostname, pid, age, and the words that head window-layout lines.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/command.h"
#include "core/condition_readers.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/platform.h"
#include "core/preferences.h"
#include "core/runtime.h"
#include "core/strings.h"
#include "core/timespec.h"

// 29 May 1992, 20:25:11 UTC.
static const double kBirthTime = 707171111.0;

// Measures the age in seconds from kBirthTime to now and hands it to format_duration for the
// sentence. With an argument it adds a line of raw numbers for checking that sentence.
static int age_command(char[][kWordSize], int*, double*, unsigned char*, int argc) {
    double age = static_cast<double>(std::time(nullptr)) - kBirthTime;
    print_std_string("I am " + format_duration(age) + " old!\n");
    if (argc > 0) {
        // The second figure counts down, in minutes, to the moment the age reaches 1041372288
        // seconds: an age 120 seconds short of it gives -120 / -60 = 2.0, and past it the figure
        // turns negative.
        std::printf("%f  %.1f minutes\n", age, (age - 1041372288.0) / -60.0);
        std::fflush(stdout);
    }
    return 1;
}

// For display only: "it%27s" is shown as "it's", while www_command opens the address as typed.
// Other escapes stay as they are.
static std::string shown_address(const std::string& address) {
    std::string s = address;
    replace_all(s, "%27", "'");
    return s;
}

// "file:" has a test of its own because such an address may lack the two slashes that the second
// test looks for.
std::string web_address_to_open(const std::string& address) {
    // An address that names its own scheme is used as it is; "http://" in front would spoil https.
    bool has_scheme = address.compare(0, 5, "file:") == 0 || address.find("://") != std::string::npos;
    return has_scheme ? address : "http://" + address;
}

// The argument count picks the form: one argument is an address or the word nowarn, two are a
// place and a local file. With none, or more than two, nothing happens and the command still
// returns 1.
static int www_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    if (argc == 1) {
        std::string address = argv[1];
        if (address == "nowarn") {
            // Handled ahead of the secure mode test, so the warning can be turned off there too.
            www_no_warning = 1;
            print_text("\n\n*** Not showing this warning ever again!\n\n");
            return 1;
        }
        if (secure_mode) {
            report_message("!secure mode: not opening web pages");
            return 1;
        }
        print_std_string("\n\nStarting your default web browser and going to `" + shown_address(address) +
                         "'  ...\nThis might take a few moments ...\n\t");
        open_with_system(web_address_to_open(address));
    } else if (argc == 2) {
        if (secure_mode) {
            report_message("!secure mode: not opening files");
            return 1;
        }
        std::string file = argv[2];
        print_std_string("\n\nOpening the local file `" + file + "' with default application ...\n\t");
        // Only "demos:" changes the path: "www demos: a.txt" opens demos/a.txt under home_dir.
        // After another first word the file name is used as typed.
        if (std::strcmp(argv[1], "demos:") == 0) file = home_dir + "/demos/" + file;
        open_in_text_editor(file);
    }
    return 1;
}

// Asks the file system for exactly this name, with no search path. A directory counts as existing,
// and a stat that fails for whatever reason counts as absent.
static bool file_exists_directly(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0;
}

// Walks the whole list even after a failure, so that one run can report several unmet
// requirements; result only ever goes from true to false. Options that take values move i past
// them.
static int require_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    // Nested lines (the ifnot command) reuse the argument record: work on copies.
    std::vector<std::string> w(1);
    // w[0] is an empty filler, so that w[i] and argv[i] carry the same index.
    for (int i = 1; i <= argc; i++) w.push_back(argv[i]);
    // A missing argument reads as 0, and the test on i keeps the index inside w.
    auto number = [&](int i) {
        int n = 0;
        if (i <= argc) read_leading_int(w[i].c_str(), &n); // clamped, as every typed integer
        return n;
    };
    // Compared again at the end, to tell whether a failure has already been explained.
    const int messages_before = message_count;
    bool result = true;
    std::string otherwise;
    bool have_otherwise = false;
    for (int i = 1; i <= argc; i++) {
        const char* k = w[i].c_str();
        if (match_abbrev_nocase(k, "QXbuild")) {
            int n = number(++i);
            if (build_number < n) {
                report_format("!requires Quixoran build number of at least %d,\n     you are running %d", n,
                              build_number);
                result = false;
            }
        } else if (match_abbrev_nocase(k, "cPanelTabLayout")) {
            int n = number(++i);
            if (n != 7) {
                if (params.Debug) report_format("!requires Control Panel tab layout %d, you have %d", n, 7);
                result = false;
            }
        } else if (match_abbrev(k, "winsize")) {
            // Both numbers are read before i moves; with a value missing, i passes argc and the
            // loop ends.
            int width = number(i + 1), height = number(i + 2);
            i += 2;
            if (!graphics_enabled) {
                report_message("must be in graphics mode");
                result = false;
            } else {
                int view_width = 0, view_height = 0;
                // With no reader installed the size stays 0 by 0, so a nonzero requirement fails.
                if (condition_readers().view_window_size)
                    condition_readers().view_window_size(&view_width, &view_height);
                if (view_width != width || view_height != height) {
                    report_format("!requires view window dimensions of %dx%d, you have %dx%d", width, height,
                                  view_width, view_height);
                    result = false;
                }
            }
        } else if (match_abbrev(k, "nonanaglyph")) {
            if (read_two_eye_view()) result = false;
        } else if (match_abbrev(k, "safe")) {
            if (!read_position_is_safe()) result = false;
        } else if (match_abbrev(k, "video")) {
            report_message("!Requires support for video");
            result = false;
        } else if (match_abbrev(k, "audio")) {
            report_message("!Requires support for audio");
            result = false;
        } else if (match_abbrev(k, "midi")) {
        } else if (match_abbrev(k, "nopendingtfuncs")) {
            double longest = 0;
            if (read_max_pending_event_delay(&longest)) {
                report_format("!not possible due a technical limitation, please try again in %f seconds", longest);
                result = false;
            }
        } else if (match_abbrev(k, "accbuff")) {
            if (!graphics_enabled) result = false;
        } else if (match_abbrev(k, "hwaccbuff")) {
            if (!graphics_enabled || !read_accum_buffer_usable()) {
                if (graphics_enabled) report_message("!Requires graphics hardware support for the accumulation buffer");
                result = false;
            }
        } else if (match_abbrev(k, "notexist")) {
            if (i + 1 > argc) {
                report_message("!needs a file name");
                result = false;
            } else if (file_exists_directly(w[++i])) {
                report_formatted_string("!file `%s' exists", w[i].c_str());
                result = false;
            }
        } else if (match_abbrev(k, "ifnot")) {
            // The command must be a single argument. It is only kept here, since later
            // requirements may still fail; a second ifnot replaces the first.
            if (i + 1 <= argc) {
                otherwise = w[++i];
                have_otherwise = true;
            }
        } else {
            // An unknown option is reported but does not count as a failed requirement.
            report_formatted_string("!unknown option `%s'", k);
        }
    }
    if (!result && have_otherwise) execute_command_line(otherwise.c_str());
    // A failed requirement stops the script it heads; at the prompt there is no script to stop, and
    // ending the reading there would end the whole session.
    if (!result && !script_being_read) {
        // Some requirements, such as safe or accbuff, fail without a word; this line speaks for
        // them when nothing else was reported.
        if (message_count == messages_before) report_message("!requirement not met");
        return 1;
    }
    // Set after the ifnot command has run, because dispatch_command resets command_result to 1 for
    // each line it handles. The 0 travels back as dispatch_command's own return value.
    command_result = result ? 1 : 0;
    return 1;
}

static int hostname_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    print_std_string(host_name.empty() ? std::string("not set\n") : host_name + "\n");
    return 1;
}

static int pid_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    print_format("%d\n", platform_process_id());
    return 1;
}

// Accepts the line and ignores its arguments, so these words are not refused as unknown commands.
// Four words share the handler, hence argv[0] in the trace.
static int layout_word_command(char argv[][kWordSize], int*, double*, unsigned char*, int) {
    if (params.Debug) print_std_string(std::string(">> ") + argv[0] + "\n");
    return 1;
}

void register_requirement_commands() {
    register_command("age", age_command);
    register_command("www", www_command);
    register_command("require", require_command);
    register_command("pid", pid_command);
    register_command("hostname", hostname_command);
    // One list, cut at the commas into four words; the colons belong to the words.
    register_command("Screen,view:,cpanel:,command:", layout_word_command);
}
