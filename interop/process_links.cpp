// The shared-memory twin (-shm): one page shared by a parent without graphics, which relays its
// standard input into the page, and the graphical child, which runs what waits there at `shm update`.
// Every access to the page holds the semaphore that lives in the page; neither side holds it while
// running commands or speaking.
#include "interop/process_links.h"
#include "interop/remote_lines.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <semaphore.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "core/clock.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/speech.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/timespec.h"
#include "render/scene/frame.h"

static void shm_notify_quit(int is_child);

namespace {

// Page layout (byte offsets, doubles in machine order): doubles 0-9 par0..par9, 10 the view
// scale, 11 cyl-rad, 20 the quit slot, 21 a status request to the parent, 22 one to the child;
// five command slots of 100 bytes at 500 .. 900, waiting when their first byte is '/'. The
// semaphore sits in the unused stretch 184-499: unnamed and process-shared, so no name can outlive
// a crash.
constexpr size_t kPageBytes = 1024;
constexpr int kSlotCount = 5;
constexpr size_t kSlotOffsets[kSlotCount] = {500, 600, 700, 800, 900};
constexpr size_t kSlotBytes = 100;
constexpr size_t kSemaphoreOffset = 192;
static_assert(kSemaphoreOffset + sizeof(sem_t) <= kSlotOffsets[0], "the semaphore stays out of the slots");
constexpr int kQuitSlot = 20, kStatusToParent = 21, kStatusToChild = 22;
constexpr int kScaleSlot = 10, kCylinderRadiusSlot = 11;
constexpr size_t kCommandBufferBytes = 108;
constexpr size_t kParentLineMax = 96;   // characters of a parent input line
constexpr size_t kChildLineMax = 119;   // characters of a `shm ppppopen` line
constexpr int kRingSize = 108;

struct TwinState {
    unsigned char* page = nullptr;
    sem_t* semaphore = nullptr;
    double quit_code = 0;
    double status_code = 0;
    bool quit_seen = false;
    bool closed = false;
    char commands[kSlotCount][kCommandBufferBytes] = {};
    int min_interval_ms = 15;
    int frequency_hz = 67;
    int update_policy = 0;
    int read_count = 0;
    double last_update_ms = -1e300;
    double info_reference_s = 0;   // program-clock seconds of the last `shm info` (0: the start)
    int ring[kRingSize] = {};
    bool stdin_loop = false;
};
TwinState twin;

double page_double(int i) {
    double v;
    std::memcpy(&v, twin.page + 8 * i, sizeof v);
    return v;
}

void set_page_double(int i, double v) { std::memcpy(twin.page + 8 * i, &v, sizeof v); }

void lock_page() {
    while (sem_wait(twin.semaphore) != 0 && errno == EINTR) {
    }
}

void unlock_page() { sem_post(twin.semaphore); }

double now_ms() { return steady_seconds() * 1000.0; }

// The number that starts at character offset of the line; false (nothing to write) when the line
// is shorter or holds no number there.
bool number_at(const char* line, size_t offset, double* value) {
    if (std::strlen(line) <= offset) return false;
    char* end = nullptr;
    double v = std::strtod(line + offset, &end);
    if (end == line + offset || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

int slot_for_prefix(char c) {
    switch (c) {
        case '/': return 0;
        case '|': return 1;
        case '$': return 2;
        case '#': return 3;
        case '@': return 4;
        default: return -1;
    }
}

// Reads one line of the parent's input with its line end removed. Returns 1 for a line, 0 for a
// line longer than the limit (read to its end and dropped, so its tail never arrives as a line of
// its own), -1 at end of input.
int read_parent_line(char* out, size_t limit) {
    std::string line;
    int c;
    bool any = false;
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (c == '\n') break;
        if (line.size() <= limit + 1) line.push_back(static_cast<char>(c));
    }
    if (!any) return -1;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.size() > limit) return 0;
    std::memcpy(out, line.c_str(), line.size() + 1);
    return 1;
}

[[noreturn]] void run_parent_loop() {
    std::printf("parent %s (without graphics) reporting...\n", program_name.c_str());
    std::fflush(stdout);
    char line[kCommandBufferBytes];
    while (true) {
        int got = read_parent_line(line, kParentLineMax);
        // End of input stands for "/quit": the quit code alone tells the child, so a command still
        // waiting in the first slot is not overwritten and runs before the child leaves.
        if (got < 0) break;
        if (got == 0) {
            std::printf("!line longer than %d characters ignored\n", static_cast<int>(kParentLineMax));
            std::fflush(stdout);
            continue;
        }
        if (shm_parent_line(line)) break;
    }
    shm_notify_quit(0);
    std::fflush(stdout);
    std::fflush(stderr);
    // The parent owns none of what the exit routine saves or removes (preferences, the panel memo,
    // the scratch folder, which the child still uses): it leaves without them.
    _exit(102);
}

void stop_twin() { shm_notify_quit(1); }

// The child's standard-input loop (outside twin mode; in the child the input is the parent's).
int read_standard_input_loop() {
    if (shm_mode) {
        report_message("!standard input belongs to the parent of the twin pair");
        return 1;
    }
    twin.stdin_loop = true;
    int messages = 0, result = 1;
    double last_redraw = elapsed_seconds();
    char line[kChildLineMax + 2];
    int got;
    while (twin.stdin_loop && (got = read_whole_line(stdin, line, sizeof line)) >= 0) {
        if (got == 0) continue;
        messages++;
        if (params.Debug) {
            print_text(line);
            print_text("\n\t");
        }
        result = execute_command_line(static_cast<const char*>(line));
        if (result == 0) break;
        if (graphics_enabled && display_function && elapsed_seconds() - last_redraw > 1.0 / 30.0) {
            display_function();
            last_redraw = elapsed_seconds();
        }
    }
    twin.stdin_loop = false;
    print_format("%d messages\n", messages);
    return result;
}

}  // namespace

int shm_make_page() {
    if (twin.page) return 1;
    twin.quit_code = rand_uniform();
    twin.status_code = rand_uniform();
    std::printf("quit code is %f, status code is %f\n", twin.quit_code, twin.status_code);
    std::fflush(stdout);

    void* page = mmap(nullptr, kPageBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) {
        std::perror("In mmap()");
        return 0;
    }
    twin.page = static_cast<unsigned char*>(page);
    std::memset(twin.page, 0, kPageBytes);
    twin.semaphore = reinterpret_cast<sem_t*>(twin.page + kSemaphoreOffset);
    if (sem_init(twin.semaphore, 1, 1) != 0) {
        std::perror("In sem_init()");
        munmap(page, kPageBytes);
        twin.page = nullptr;
        twin.semaphore = nullptr;
        return 0;
    }
    std::printf("Shared memory segment allocated correctly (%d bytes).\n", static_cast<int>(kPageBytes));
    std::fflush(stdout);
    return 1;
}

double shm_page_value(int index) { return twin.page && index >= 0 && index < 23 ? page_double(index) : 0.0; }

const char* shm_page_slot(int slot) {
    return twin.page && slot >= 0 && slot < kSlotCount ? reinterpret_cast<const char*>(twin.page + kSlotOffsets[slot])
                                                       : "";
}

int shm_start_twin() {
    // Both processes would read one standard input, and the child is the graphical one.
    if (!graphics_enabled) {
        report_message("!-shm needs graphics (the child is the graphical twin), running alone");
        return 0;
    }
    if (!shm_make_page()) exit_program(1);
    void* page = twin.page;
    std::fflush(stderr);

    pid_t pid = fork();
    if (pid < 0) {
        std::perror("In fork()");
        munmap(page, kPageBytes);
        twin.page = nullptr;
        twin.semaphore = nullptr;
        return 0;
    }
    if (pid > 0) run_parent_loop();

    // The child: its standard input is the parent's, so it reads none.
    int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd >= 0) {
        dup2(null_fd, 0);
        if (null_fd != 0) close(null_fd);
    }
    stdin_mode = 0;
    set_exit_step(EXIT_STOP_PEERS, stop_twin);
    return 1;
}

int shm_parent_line(const char* line) {
    if (!twin.page) return 1;
    char text[kCommandBufferBytes];
    std::snprintf(text, sizeof text, "%s", line);
    int end = 0;
    int slot = slot_for_prefix(text[0]);
    double value = 0;
    lock_page();
    if (slot >= 0) {
        text[0] = '/';
        char* target = reinterpret_cast<char*>(twin.page + kSlotOffsets[slot]);
        std::snprintf(target, kSlotBytes, "%s", text);
        if (std::strcmp(text, "/quit") == 0) end = 1;
    } else if (text[0] == '?') {
        set_page_double(kStatusToChild, twin.status_code);
    } else if (std::strncmp(text, "par", 3) == 0 && text[3] >= '0' && text[3] <= '9') {
        if (number_at(text, 5, &value)) set_page_double(text[3] - '0', value);
    } else if (std::strncmp(text, "scale", 5) == 0) {
        if (number_at(text, 7, &value)) set_page_double(kScaleSlot, value);
    } else if (std::strncmp(text, "cyl-rad", 7) == 0) {
        if (number_at(text, 9, &value)) set_page_double(kCylinderRadiusSlot, value);
    }
    bool identify = false;
    if (page_double(kQuitSlot) == twin.quit_code) {
        twin.quit_seen = true;
        end = 1;
    }
    if (page_double(kStatusToParent) == twin.status_code) {
        set_page_double(kStatusToParent, 0);
        identify = true;
    }
    unlock_page();
    if (identify) speak_text(("this is parent " + program_name).c_str());
    return end;
}

// Tells the other side to quit (unless it asked first) and prints this side's closing lines;
// is_child 1 from the child's exit routine, 0 from the parent's loop.
static void shm_notify_quit(int is_child) {
    if (!twin.page || twin.closed) return;
    const char* self = is_child ? "child" : "parent";
    const char* other = is_child ? "parent" : "child";
    char text[200];
    if (!twin.quit_seen) {
        std::snprintf(text, sizeof text, "%s %s notifying %s %s to quit", self, program_name.c_str(), other,
                      program_name.c_str());
        if (is_child) print_text(text);
        else std::fputs(text, stdout);
        lock_page();
        set_page_double(kQuitSlot, twin.quit_code);
        unlock_page();
    }
    // The semaphore is the page's own; the other side may still use it, so it is only let go.
    twin.closed = true;
    std::snprintf(text, sizeof text, "\n\n%s %s closing...\n", self, program_name.c_str());
    if (!is_child) {
        std::fputs(text, stdout);
        return;
    }
    print_text(text);
    std::string ring;
    for (int d : twin.ring) ring += std::to_string(d) + " ";
    ring += "\n";
    print_std_string(ring);
}

void shm_write_params() {
    if (!shm_mode || !twin.page || twin.closed) return;
    const double* pars[10] = {&params.par0, &params.par1, &params.par2, &params.par3, &params.par4,
                              &params.par5, &params.par6, &params.par7, &params.par8, &params.par9};
    lock_page();
    for (int i = 0; i < 10; i++) set_page_double(i, *pars[i]);
    set_page_double(kScaleSlot, params.vscale);
    set_page_double(kCylinderRadiusSlot, params.cyl_rad);
    unlock_page();
}

void shm_update() {
    if (!shm_mode || !twin.page || twin.closed) return;
    double start = now_ms();
    if (start - twin.last_update_ms < twin.min_interval_ms) return;
    twin.read_count++;
    twin.last_update_ms = start;

    bool waiting[kSlotCount] = {};
    bool identify = false;
    lock_page();
    if (page_double(kQuitSlot) == twin.quit_code) twin.quit_seen = true;
    if (page_double(kStatusToChild) == twin.status_code) {
        set_page_double(kStatusToChild, 0);
        identify = true;
    }
    for (int k = 0; k < kSlotCount; k++) {
        char* slot = reinterpret_cast<char*>(twin.page + kSlotOffsets[k]);
        if (slot[0] != '/') continue;
        slot[0] = '\0';
        // The slot's text is the parent's; its length is bounded here, whatever the page holds.
        size_t n = strnlen(slot + 1, kSlotBytes - 1);
        std::memcpy(twin.commands[k], slot + 1, n);
        twin.commands[k][n] = '\0';
        waiting[k] = true;
    }
    unlock_page();

    for (int k = 0; k < kSlotCount; k++)
        // The parent wrote them from the user's standard input, through a page only the two share:
        // they are the user's own lines.
        if (waiting[k] && execute_command_line(twin.commands[k]) == 0) exit_program(0);
    if (twin.quit_seen) exit_program(0);
    if (identify) speak_text(("this is child " + program_name).c_str());
    twin.ring[twin.read_count % kRingSize] = static_cast<int>(std::lround(now_ms() - start));
}

// shm KEYWORD [N]: the twin's page, its update rate and the standard-input loop.
static int shm_command(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    const char* word = argument_word(argv, 1, argc);
    bool has_number = argc >= 2 && (types[1] & (ARG_INT | ARG_REAL));
    if (match_abbrev(word, "ppppopen")) return read_standard_input_loop();
    if (match_abbrev(word, "write")) {
        shm_write_params();
    } else if (match_abbrev(word, "close")) {
        twin.stdin_loop = false;
    } else if (match_abbrev(word, "update")) {
        shm_update();
    } else if (match_abbrev(word, "policy")) {
        if (has_number) twin.update_policy = ints[1];
        std::string text = "shared memory update policy: explicit ";
        if (twin.update_policy & 1) text += "draw ";
        print_std_string(text + "\n");
    } else if (match_abbrev(word, "status")) {
        if (shm_mode && twin.page && !twin.closed) {
            lock_page();
            set_page_double(kStatusToParent, twin.status_code);
            unlock_page();
        }
    } else if (match_abbrev(word, "frequency")) {
        if (has_number) {
            int n = ints[1];
            if (n >= 1) {
                twin.frequency_hz = n;
                twin.min_interval_ms = static_cast<int>(std::lround(1000.0 / n));
            } else {
                twin.min_interval_ms = 0;
            }
        }
        std::string text = "update frequency ";
        if (twin.min_interval_ms != 0) text += format_to_string("limited to approximately %dHz", twin.frequency_hz);
        else text += "not limited";
        text += format_to_string(" (minimum update interval %dms)\n", twin.min_interval_ms);
        print_std_string(text);
    } else if (match_abbrev(word, "info")) {
        double now = elapsed_seconds();
        double seconds = now - twin.info_reference_s;
        if (seconds > 0) {
            print_std_string(format_to_string("%d reads in %s (%.1f per second)\n", twin.read_count,
                                              format_duration(seconds).c_str(), twin.read_count / seconds));
            twin.info_reference_s = now;
            twin.read_count = 0;
        }
    } else {
        report_formatted_string("!unknown option `%s'", word);
    }
    return 1;
}

// From the closed world only the questions: the status signal to the parent and the read counts.
static const char* shm_closed_form(char argv[][kWordSize], int argc) {
    const char* word = argument_word(argv, 1, argc);
    if (!*word || match_abbrev(word, "status") || match_abbrev(word, "info")) return nullptr;
    return word;
}

void register_shm_command() { register_command("shm", shm_command, open_except(nullptr, shm_closed_form)); }
