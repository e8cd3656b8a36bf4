// The placeholder commands answer scripts that use missing features with a clear line; the
// queries say that no hand tracker exists and which kernel runs the program.
#include "interop/placeholders.h"

#include <cstdio>
#include <sys/utsname.h>

#include "core/command.h"
#include "core/output.h"

// Each handler answers with one printed or reported line, changes no program state and returns 1;
// the two register functions bind the handlers to their command words, and the queries below stand
// apart from them.
static int video_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    report_message("!nuthin' to see here!");
    return 1;
}

static int ffmpeg_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    print_text("Mirvel!\n");
    return 1;
}

static int python_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    report_message("!Python support not available (yet)");
    return 1;
}

static int trivalent_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    print_formatted_string("trivalent: %s!\n", argument_word(argv, 1, argc));
    return 1;
}

static int leap_command(char[][kWordSize], int*, double*, unsigned char*, int) {
    print_text("not supported in this version of Quixoran\n");
    return 1;
}

void register_video_commands() {
    register_command("video", video_command);
    // The comma separates two spellings that reach the same handler.
    register_command("FFmpeg,ffmpeg", ffmpeg_command);
}

void register_placeholder_commands() {
    register_command("python", python_command);
    register_command("triv,trivalent", trivalent_command);
    register_command("leap", leap_command);
}

bool leap_available() { return false; }

int finger_tips(int which, double position[3]) {
    // Only which 1 writes to position, and a null pointer is accepted; any other value leaves the
    // caller's array untouched.
    if (which == 1 && position) position[0] = position[1] = position[2] = 0;
    return 0;
}

// Both pointers must be valid, since they are zeroed before uname is tried.
void system_version(int* major, int* minor) {
    *major = 0;
    *minor = 0;
    struct utsname u;
    if (uname(&u) != 0) return;
    int a = 0, b = 0;
    // A release of "6.8.0-generic" gives 6 and 8, the rest being ignored. Parsing into locals
    // keeps a lone major number from being stored without its minor.
    if (std::sscanf(u.release, "%d.%d", &a, &b) == 2) {
        *major = a;
        *minor = b;
    }
}
