// The relaxation run loops (idle-driven, batch, timed, until a displacement) with the bead limit
// that protects the interactive loop, and the commands go, ago, rmsgo, safe, snaff, bswap, fmax.
// Without graphics every loop runs as a batch: go N runs N steps and returns.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/argument_bounds.h"
#include "core/closed_world.h"
#include "core/interrupt_check.h"
#include "core/clock.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "core/dates.h"
#include "model/knot_memory.h"
#include "core/strings.h"
#include "dynamics/forces.h"
#include "dynamics/relax.h"
#include "dynamics/relax_services.h"
#include "model/knot_arrays.h"

int steps_remaining = 0;
int relaxation_bead_limit = 3000;
static double min_frame_interval = 0.0;
static double last_frame_time = 0.0;

static double bead_limit_warning_time = 0.0; // the last warning's time + 5.3232
static double rmsgo_timeout = 4.0;
static int rmsgo_verbose = 1;
static double rmsgo_start_time = 0.0;

constexpr int kForever = 2000000000;

static void draw_panel() {
    if (relax_services.show_run_state) relax_services.show_run_state();
}
static bool exhibit_stop_requested() {
    return relax_services.unattended_stop_requested && relax_services.unattended_stop_requested();
}
static int user_interrupt() { return relax_services.user_interrupt ? relax_services.user_interrupt() : 0; }

static inline bool redraw_due() { return params.dstep < 1 || params.iteration % params.dstep == 0; }

// The end of an idle-driven run: back to the view mode, and the panel shows the stopped state.
// An idle-driven run keeps the stop count it started with, so that a stop served by the window
// loop between its steps ends it with the same message as a batch.
static bool idle_run_started = false;
static unsigned idle_run_mark = 0;
static void start_idle_run() {
    idle_run_started = true;
    idle_run_mark = interrupt_count();
}
static void finish_idle_run() {
    if (idle_run_started && interrupt_count() != idle_run_mark) report_message("!relaxation interrupted");
    idle_run_started = false;
    request_interaction_mode(0);
    relaxation_running = 0;
    if (params.dstep >= 22) draw_view_window_now();
    request_window_redisplay(1);
}

static int too_big_to_relax() {
    if (!graphics_enabled || knot.bead_count <= relaxation_bead_limit) return 0;
    double now = elapsed_seconds();
    if (now < bead_limit_warning_time + 5.3232) return 1;
    print_format("\n *** Number of beads (%d) exceeds the limit allowed for relaxation (%d)", knot.bead_count,
                 relaxation_bead_limit);
    print_format("\n     To increase the limit, enter the command `go beadlimit %d'\n", knot.bead_count + 1);
    steps_remaining = -1;
    request_interaction_mode(0);
    relaxation_running = 0;
    if (params.dstep >= 22) draw_view_window_now();
    request_window_redisplay(1);
    bead_limit_warning_time = now + 5.3232;
    return 1;
}

void run_relaxation_batch(int n) {
    if (params.HVA) {
        report_message("not implemented yet");
        return;
    }
    relaxation_running = 1;
    if (n < 1) n = 1;
    if (graphics_enabled && !unattended_run && relax_services.run_state_shown_first &&
        relax_services.run_state_shown_first()) {
        draw_panel();
        make_view_window_current();
    }
    for (int k = 0; k < n; k++) {
        relax_knot_one_step();
        if (unattended_run && exhibit_stop_requested()) return;
        if (graphics_enabled && redraw_due()) draw_view_window_now();
        // A step that reached ittarget (or the exit) ends the run; the remaining calls would do nothing.
        if (!relaxation_running || !keep_running || !long_loop_may_go_on("relaxation")) break;
    }
    relaxation_running = 0;
}

void relax_steps(int count) { run_relaxation_batch(count); }

// Without a window a run of steps is one batch; graph mode has no run in the window. True when
// the caller is to start the run in the window.
static bool run_starts_in_window(int n) {
    if (!graphics_enabled) {
        run_relaxation_batch(n);
        return false;
    }
    if (params.HVA) {
        report_message("Not implemented yet.");
        return false;
    }
    return true;
}

static void do_n_relaxation_steps_normal(int n) {
    if (!run_starts_in_window(n)) return;
    if (n < 1) {
        relaxation_running = 0;
        steps_remaining = 0;
        request_interaction_mode(0);
        return;
    }
    relaxation_running = 1;
    relax_knot_N(n);
}

static void do_n_relaxation_steps_limit_fps(int n) {
    if (!run_starts_in_window(n)) return;
    relaxation_running = 1;
    steps_remaining = n < 1 ? 1 : n;
    start_idle_run();
    request_interaction_mode(13);
}

void relax_knot() {
    int had = steps_remaining--;
    if (had >= 1 && relaxation_running)
        relax_knot_one_step();
    else
        finish_idle_run();
}

void relax_knot_limit_fps() {
    int had = steps_remaining--;
    if (had < 1 || !relaxation_running) {
        finish_idle_run();
        return;
    }
    double due = last_frame_time + min_frame_interval;
    double now = elapsed_seconds();
    while (now < due) now = elapsed_seconds();
    last_frame_time = now;
    relax_knot_one_step();
}

static void relax_until(int n, double seconds) {
    if (params.HVA) {
        report_message("Not implemented yet.");
        return;
    }
    if (n < 1) n = 1;
    relaxation_running = 1;
    if (params.verbose) print_format("Relaxing for %d iterations or %.1f seconds, whichever is less\n", n, seconds);
    if (graphics_enabled && !unattended_run) {
        draw_panel();
        make_view_window_current();
    }
    double t0 = elapsed_seconds();
    for (int k = 0; k < n && elapsed_seconds() - t0 <= seconds; k++) {
        relax_knot_one_step();
        if (unattended_run && exhibit_stop_requested()) return;
        if (graphics_enabled && redraw_due()) draw_view_window_now();
        if (!relaxation_running || !keep_running || !long_loop_may_go_on("relaxation")) break;
    }
    relaxation_running = 0;
}

void relax_knot_N(int n) {
    if (too_big_to_relax()) return;
    if (!relaxation_running) {
        steps_remaining = 0;
        request_interaction_mode(0);
        return;
    }
    steps_remaining = n;
    save_undo_state();
    start_idle_run();
    request_interaction_mode(1);
}

double rms_distance_from_spare() {
    double sum = 0;
    for (int b = 0; b < knot.bead_count; b++) {
        const Vec3& p = knot.bead_positions[b];
        const Vec3& s = knot.saved_bead_positions[b];
        double dx = p.x - s.x, dy = p.y - s.y, dz = p.z - s.z;
        sum += dx * dx + dy * dy + dz * dz;
    }
    return std::sqrt(sum);
}

void clear_velocities_and_forces() {
    for (int b = 0; b < knot.bead_count; b++) knot.bead_velocities[b] = knot.bead_forces[b] = Vec3{0, 0, 0};
}

int components_separated() {
    const int n = knot.component_count;
    if (n < 2) return 1;
    std::vector<Vec3> centre(n);
    std::vector<double> radius(n, 0.0);
    for (int c = 0; c < n; c++) {
        const ComponentRecord& r = knot.component_table[c];
        double sx = 0, sy = 0, sz = 0;
        int count = r.last_bead - r.first_bead + 1;
        for (int b = r.first_bead; b <= r.last_bead; b++) {
            sx += knot.bead_positions[b].x;
            sy += knot.bead_positions[b].y;
            sz += knot.bead_positions[b].z;
        }
        centre[c] = count > 0 ? Vec3{sx / count, sy / count, sz / count} : Vec3{0, 0, 0};
        for (int b = r.first_bead; b <= r.last_bead; b++) {
            const Vec3& p = knot.bead_positions[b];
            double d = std::sqrt((p.x - centre[c].x) * (p.x - centre[c].x) + (p.y - centre[c].y) * (p.y - centre[c].y) +
                                 (p.z - centre[c].z) * (p.z - centre[c].z));
            if (d > radius[c]) radius[c] = d;
        }
    }
    for (int a = 0; a < n; a++)
        for (int b = a + 1; b < n; b++) {
            double dx = centre[a].x - centre[b].x, dy = centre[a].y - centre[b].y, dz = centre[a].z - centre[b].z;
            if (std::sqrt(dx * dx + dy * dy + dz * dz) < radius[a] + radius[b]) return 0;
        }
    return 1;
}

void redisplay_if_dirty() {
    check_drawing_parameters();
    if (params.dirty || params.locdirty) {
        make_view_window_current();
        request_current_window_redisplay();
    }
}

// A step's work grows with the square of the beads (the repulsion of every pair), and one step is
// not interrupted: a closed-world line pays for each as many passes as thousands of beads squared.
static double step_cost_in_passes() {
    const double thousands = knot.bead_count / 1000.0;
    return thousands > 1 ? thousands * thousands : 1;
}

// Without windows every run holds the program until it ends: one meant to run forever, unless
// ittarget bounds it, is refused (true, with the message).
static bool batch_never_ends(bool forever) {
    if (graphics_enabled || !forever || params.ittarget < kForever) return false;
    report_message("!without windows a run forever never returns; give a step count or set ittarget");
    return true;
}

// go and ago: N steps (idle-driven or at once), "until" a count or a time, "forever", the bead
// limit, the frame-rate limit.
static int go_or_ago(char argv[][kWordSize], int* ints, double* doubles, int argc, bool batch) {
    int N = ints[0];
    const char* W = argv[1];
    const char* V = argv[2];
    int M = ints[1];
    double X = doubles[1], Y = doubles[2];
    if (argc > 0) {
        if (match_abbrev_nocase(W, "until")) {
            // A count and seconds both from the forever count up never end either.
            if (batch_never_ends(M >= kForever && Y >= kForever)) return 1;
            if (!closed_world_spend(batch ? "ago" : "go", M * step_cost_in_passes())) return 1;
            relax_until(M, Y);
            return 1;
        }
        if (match_abbrev_nocase(W, "infinity") || match_abbrev_nocase(W, "forever")) N = kForever;
        if (match_abbrev(W, "beadlimit")) {
            if (argc != 1) relaxation_bead_limit = M;
            if (params.verbose >= 2) print_format("relaxation bead limit set to %d\n", relaxation_bead_limit);
            return 1;
        }
    } else {
        N = (!batch && graphics_enabled) ? kForever : 0;
    }
    // Typed counts clamp at the int range; every count from the forever count up means forever,
    // so 2000000000 and 99999999999 meet the same rule below.
    if (N > kForever) N = kForever;
    if (match_abbrev(W, "setlimit")) {
        if (X > 0) min_frame_interval = 1.0 / X;
        return 1;
    }
    if (!graphics_enabled) {
        // Without windows every run is a batch that holds the program until it ends, so say what
        // the forms meant for the window loop do here instead of running one step silently or
        // never returning.
        if (argc == 0 && !batch) print_text("without windows `go' runs one step; give a step count for more\n");
        if (batch_never_ends(N == kForever)) return 1;
    }
    if (too_big_to_relax()) return 1;
    // A closed-world line's steps come out of its set's budget: a forever run never fits.
    if (!closed_world_spend(batch ? "ago" : "go", N * step_cost_in_passes())) return 1;
    save_undo_state();
    if (argc < 3) {
        if (batch)
            run_relaxation_batch(N);
        else
            do_n_relaxation_steps_normal(N);
        return 1;
    }
    if (match_abbrev(V, "limit")) {
        last_frame_time = -1022.0;
        if (Y > 0) {
            min_frame_interval = 1.0 / Y;
            if (params.Debug) print_format("trying to limit fps to %f seconds between frames\n", min_frame_interval);
            do_n_relaxation_steps_limit_fps(N);
        }
    }
    return 1;
}

static int go_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    return go_or_ago(argv, ints, doubles, argc, false);
}

static int ago_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    return go_or_ago(argv, ints, doubles, argc, true);
}

// rmsgo x: relax until the beads have moved x (root of the summed squared displacement) from the
// positions saved by "rmsgo init", or until the time-out.
static int rmsgo_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    const char* word = argv[1];
    double x = doubles[0], y = doubles[1];
    if (std::strcmp(word, "timeout") == 0) {
        if (argc == 2) rmsgo_timeout = y;
        print_format("rmsgo timeout set to %.2f seconds\n", rmsgo_timeout);
        return 1;
    }
    if (std::strcmp(word, "verbose") == 0) {
        rmsgo_verbose = 1;
        return 1;
    }
    if (knot.bead_count <= 2) {
        report_message("!too few beads!");
        return 1;
    }
    if (std::strcmp(word, "init") == 0) {
        rmsgo_start_time = elapsed_seconds();
        for (int b = 0; b < knot.bead_count; b++) knot.saved_bead_positions[b] = knot.bead_positions[b];
        return 1;
    }
    double target = x;
    relaxation_running = 1;
    double next_poll = elapsed_seconds() + 5.0;
    int steps = 0;
    bool timed_out = false;
    while (rms_distance_from_spare() < target && keep_running && long_loop_may_go_on("rmsgo")) {
        relax_knot_one_step();
        if (graphics_enabled && redraw_due()) draw_view_window_now();
        steps++;
        double now = elapsed_seconds();
        if (now - rmsgo_start_time > rmsgo_timeout) {
            timed_out = true;
            break;
        }
        if (graphics_enabled && now > next_poll) {
            next_poll = now + 5.0;
            if (user_interrupt()) {
                report_message("!rmsgo operation interrupted by user");
                break;
            }
        }
    }
    relaxation_running = 0;
    if (rmsgo_verbose) {
        std::string count = pluralize(steps, "step");
        if (timed_out)
            print_format("timed out after %s\n", count.c_str());
        else
            print_format("%s\n", count.c_str());
    }
    return 1;
}

static int safe_command(char argv[][kWordSize], int*, double*, unsigned char*, int) {
    int safe = position_is_safe();
    if (std::strcmp(argv[1], "-s") == 0)
        print_text(safe ? "true\n" : "false\n");
    else
        print_text(safe ? "Current position is safe.\n" : "Current position is not safe.\n");
    return 1;
}

void fmax_command_body(const char* word) {
    double best = -1.0;
    int bead = -102;
    for (int b = 0; b < knot.bead_count; b++) {
        const Vec3& f = knot.bead_forces[b];
        double m = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
        if (m > best) {
            best = m;
            bead = b;
        }
    }
    print_format("Maximum force of %f on bead %d", best, bead);
    if (word && match_abbrev(word, "set")) {
        params.fmax = best;
        print_text(" (`fmax' set)");
    }
    print_text(".\n");
}

static int fmax_command(char argv[][kWordSize], int*, double*, unsigned char*, int) {
    fmax_command_body(argv[1]);
    return 1;
}

// l positions, v velocities, a forces, s saved positions: two of them exchange their arrays.
static Vec3** bead_array_named(char letter) {
    switch (letter) {
        case 'l': return &knot.bead_positions;
        case 'v': return &knot.bead_velocities;
        case 'a': return &knot.bead_forces;
        case 's': return &knot.saved_bead_positions;
        default: return nullptr;
    }
}

static void bswap_command_body(const char* a, const char* b) {
    Vec3** p = a ? bead_array_named(a[0]) : nullptr;
    Vec3** q = b ? bead_array_named(b[0]) : nullptr;
    if (!p || !q || p == q) {
        report_message("!Unknown or bad arguments.");
        return;
    }
    // An array never filled (the saved positions before any save, the velocities at rest) would
    // put every bead on one point: the positions take only an array that is a knot.
    if (a[0] == 'l' || b[0] == 'l') {
        const Vec3* incoming = a[0] == 'l' ? *q : *p;
        if (!bead_positions_finite(incoming, knot.bead_count) ||
            (knot_has_zero_length_edge(incoming) && !knot_has_zero_length_edge())) {
            report_message("!that array holds no knot (edges of length zero or numbers out of range): nothing swapped");
            return;
        }
    }
    motion_written();
    std::swap(*p, *q);
    if (a[0] == 'l' || b[0] == 'l') params.locdirty = 1;
    params.dirty = 1;
}

static int bswap_command(char argv[][kWordSize], int*, double*, unsigned char*, int) {
    bswap_command_body(argv[1], argv[2]);
    return 1;
}

static inline unsigned char trace_byte(double v) {
    if (v < 0) v = 0;
    if (v > 1) v = 1;
    return static_cast<unsigned char>(254.0 * v);
}

// A trace image: one row of bead coordinates as colours, then `steps` relaxation steps, `rows` times.
static void relax_and_output_ppm(const char* name, int rows, int steps, int count) {
    char file[kWordSize + 8];
    std::snprintf(file, sizeof file, "%s", name);
    add_suffix_if_missing(".ppm", file);
    // Three bytes a bead a row: refused before anything is opened when past the disk or a sane image.
    if (!output_size_allowed(3.0 * knot.bead_count * rows, kOutputCapBytes, file)) return;
    constexpr long long kMaxSteps = 1000000;  // relaxation steps in all: rows times steps per row
    if (static_cast<long long>(rows) * steps > kMaxSteps) {
        report_format("!snaff runs at most %lld relaxation steps (rows times steps)", kMaxSteps);
        return;
    }
    FILE* out = nullptr;
    if (!open_file_on_search_path(file, "wb", &out) || !out) return;
    int width = knot.bead_count;
    print_format("Writing a PPM trace image file of size %dx%d pixels, %d relaxation steps per row.\n", width, rows,
                 steps);
    std::fprintf(out, "P6\n%d %d\n255\n", width, rows);
    double z = params.vscale / 0.35;
    double o = 10.0 / z;
    double k = 0.05 * z;
    // After an interrupt the knot stays put: the remaining rows repeat it, so the file still holds
    // the whole image its header promises.
    const unsigned interrupts = interrupt_count();
    bool relaxing = true;
    for (int r = 0; r < rows; r++) {
        for (int b = 0; b < knot.bead_count; b++) {
            const Vec3& p = knot.bead_positions[b];
            unsigned char px[3] = {trace_byte(k * (o + p.x)), trace_byte(k * (o + p.y)), trace_byte(k * (o + p.z))};
            std::fwrite(px, 1, 3, out);
        }
        if (relaxing) run_relaxation_batch(steps);
        if (relaxing && interrupts != interrupt_count()) {
            relaxing = false;
            if (r + 1 < rows) report_format("!from row %d on, the rows repeat the knot as the interrupt left it", r + 1);
        }
        if (r % 20 == 19) print_percentage(r, rows);
    }
    if (std::fclose(out) == 0)
        print_format("\nImage data written to file `%s'.\n", file);
}

static int snaff_command(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    if (argc < 1 || !argv[1][0]) {
        print_text("Usage: snaff name [rows [steps]]\n");
        return 1;
    }
    // Counts below 1 (or words where counts belong) take the defaults: a PPM needs a real height.
    int rows = (argc >= 2 && types[1] == ARG_INT && ints[1] >= 1) ? ints[1] : 40;
    int steps = (argc >= 3 && types[2] == ARG_INT && ints[2] >= 1) ? ints[2] : 2;
    relax_and_output_ppm(argv[1], rows, steps, argc);
    return 1;
}

void register_relax_commands() {
    register_command("go", go_command, kOpenInClosedWorld);
    register_command("ago", ago_command, kOpenInClosedWorld);
    register_command("rmsgo", rmsgo_command);
    register_command("safe", safe_command);
    register_command("snaff", snaff_command);
    register_command("bswap", bswap_command);
    register_command("fmax", fmax_command);
}
