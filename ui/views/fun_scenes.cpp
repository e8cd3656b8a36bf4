// Owns the Fun scenes' state (the glow flag, the 6/49 draw) and the random choices between the
// command lines they run; what those lines do belongs to their commands.
#include "ui/views/fun_scenes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "core/clock.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/speech.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/sound_signals.h"
#include "core/timespec.h"
#include "core/view_requests.h"
#include "model/auto_colour.h"
#include "model/knot.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"
#include "model/transformations.h"
#include "render/scene/display_commands.h"
#include "render/scene/frame.h"
#include "render/colour/materials.h"
#include "ui/modes/modes.h"
#include "ui/windows/windows.h"

// Drives the random Fun looks and the 6/49 lottery, largely by sending command lines to the
// executor. fun_scenes_entry leads to fun_scene, which either restyles the knot, sometimes adding
// one of three effects, or passes 6/49 on to setup_lottery_scene. That lays out 49 knots and
// installs oracle_draw as the idle callback; each call leaves a new draw in the shared lottery
// state. The pick word stops the callback and has lottery_pick announce the latest draw, so the
// scene must have been opened and drawn from first.
static void setup_lottery_scene(const char* word2);
static void lottery_pick();

LotteryState lottery;
EffectCRecord last_effect_c;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Set when a pass has given the knot the red "e" colour, so that the next pass knows to put it
// back to 0 0 0.
unsigned char glow_flag = 0;

void run(const char* line) { execute_command_line(line); }

template <typename... Args>
void run_format(const char* fmt, Args... args) {
    // A formatted line longer than 255 characters is cut before it is executed.
    char line[256];
    std::snprintf(line, sizeof line, fmt, args...);
    execute_command_line(line);
}

void set_int(const char* name, int v) { set_parameter(name, v, v); }
// The integer form is truncated towards zero: 0.66 is passed as 0 and 0.66.
void set_real(const char* name, double v) { set_parameter(name, static_cast<int>(v), v); }

// A pause that also holds without graphics (the oracle's notes are paced by it).
void nap_seconds(double seconds) {
    // Written as a negated test so that NaN returns here too, along with zero and negative times.
    if (!(seconds > 0)) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void pause_scene() { wait_seconds(2 + random_between(0, 3)); }

// One frame now, when there is a view window to draw into.
void draw_view() {
    if (!graphics_enabled || !view_window_live() || !display_function) return;
    make_view_window_current();
    display_function();
}

void restore_drawing_parameters() { stash_drawing_parameters(1); }

// The notes and speech every module sounds (core/sound_signals.h); an empty speech slot speaks
// through the platform's speech program.
void midi_open() {
    if (sound_signals.open_notes) sound_signals.open_notes();
}
void midi_close() {
    if (sound_signals.close_notes) sound_signals.close_notes();
}
void midi_note(int note, int velocity) { signal_note(note, velocity); }
void say_text(const char* text) {
    if (sound_signals.say_text)
        sound_signals.say_text(text);
    else
        speak_text(text);
}

}  // namespace

void reset_fun_scenes() {
    glow_flag = 0;
    lottery = LotteryState();
    last_effect_c = EffectCRecord();
}

// Independent reflections in x and y (each with probability 1/2) and, rarely, in z; one time in
// 102 a turn by random angles (about x and y only when full).
static void random_reflect_rotate(int full) {
    if (rand_uniform() < 0.5) reflect_knot("x");
    if (rand_uniform() < 0.5) reflect_knot("y");
    if (rand_uniform() < 0.01) reflect_knot("z");
    if (rand_integer(0, 102) == 0) {
        if (full) {
            rotate_knot_default("x", 0, "", 2, random_between(0, 360));
            rotate_knot_default("y", 0, "", 2, random_between(0, 360));
        }
        rotate_knot_default("z", 0, "", 2, random_between(0, 360));
    }
}

static void random_colouring() {
    // hstart values strictly between 102.2 and 204.4 get a second chance of being redrawn: from
    // 150 the chance is 0.25 + 0.75 * 0.5 = 0.625, from 50 only 0.25.
    if (rand_uniform() < 0.25)
        set_real("hstart", random_between(0, 360));
    else if (params.hstart > 102.2 && params.hstart < 204.4 && rand_uniform() < 0.5)
        set_real("hstart", random_between(0, 360));
    if (rand_uniform() < 0.04) set_real("hstart", 250);
    if (rand_uniform() < 0.1) set_real("saturation", random_between(0, 1));
    // Runs after the random choice and overrides it half the time, so a random saturation set here
    // survives in about 5 of 100 passes.
    if (rand_uniform() < 0.5) set_real("saturation", 1);
    auto_colour_components();
    int r = rand_integer(0, 20);
    if (r == 1 || r == 2)
        set_real("hincr", random_between(0, 120));
    else if (r == 0)
        set_real("hincr", 0);
    // Applies to an hincr left from an earlier pass as well as to a new one, so the hue steps can
    // change direction without changing size.
    if (rand_uniform() < 0.5) set_real("hincr", -params.hincr);
    r = rand_integer(0, 30);
    if ((r >= 1 && r <= 6) || r == 8)
        set_real("value", random_between(0.3, 1));
    else if (r == 0)
        set_real("value", 0);
    else
        set_real("value", random_between(0.8, 1));
}

static void fun_effect_a() {
    set_real("hstart", random_between(0, 360));
    if (rand_integer(0, 4) == 0) run("draw spe");
    set_int("nsegments", 10);
    set_int("ncurve", 2);
    restore_drawing_parameters();
    pause_scene();
    set_real("hstart", random_between(0, 360));
    run("knot");
}

static void fun_effect_b() {
    set_real("hstart", random_between(0, 360));
    run("draw broken");
    run("backface true");
    set_int("nsegments", rand_integer(6, 11));
    set_int("ncurve", 2);
    set_real("cyl-rad", random_between(1.02, 2.02));
    run("twfix");
    double offset = random_between(0.102, 1.02);
    // The random sign is applied to a magnitude of at least 0.102, so broff can go either way but
    // does not come close to zero.
    if (rand_uniform() < 0.5) offset = -offset;
    set_real("broff", offset);
    // The frame has to be drawn while the altered values are in force, because the next call puts
    // the stored ones back.
    draw_view();
    restore_drawing_parameters();
    pause_scene();
    set_real("hstart", random_between(0, 360));
    run("draw norm");
    run("knot");
}

// The knot dissolves: thin additive tubes are mangled again and again while `nsegments` walks
// randomly (redrawn inside 4 .. 20 whenever a step leaves that range) for about 2 to 3 + 3g seconds.
void fun_effect_c() {
    draw_view();
    pause_scene();
    run("delete all");
    draw_view();
    run("dbuffer");
    run("knot");
    if (rand_uniform() < 0.3) {
        run("draw norm");
    } else {
        run("draw broken");
        set_real("broff", rand_uniform() < 0.5 ? 0.05 : 0.07 * random_gaussian());
    }
    set_int("vcn", 0);
    set_int("ncurve", 1);
    run("backface f");
    run("zbuffer f");
    run("blend one one");
    set_real("cyl-rad", -5.0);
    if (rand_uniform() < 0.66) set_real("saturation", 1.0);
    double t0;
    store_session_time(&t0);
    const double g = random_gaussian();
    // The 2 second floor covers low values of g: g = -1 would give no time at all and yields 2 s,
    // while g = 1 yields 6 s. The loop compares this with elapsed_seconds, so t0 must come from
    // the same clock.
    const double end = std::max(t0 + 2, t0 + 3 + 3 * g);
    int segments = rand_integer(4, 20);
    set_int("nsegments", segments);
    // Both extremes start at the first segment count; a lowest value starting at 0 would stay 0
    // through every std::min.
    last_effect_c = EffectCRecord{0, segments, segments};
    // The body runs at least once, and clearing keep_running ends the effect before its time is
    // up.
    do {
        segments += rand_uniform() >= 0.5 ? -1 : 1;
        if (segments < 4 || segments > 20) segments = rand_integer(4, 20);
        set_int("nsegments", segments);
        last_effect_c.steps++;
        // Read back from params rather than from the local variable, so the record shows what the
        // parameter really held.
        last_effect_c.lowest = std::min(last_effect_c.lowest, params.nsegments);
        last_effect_c.highest = std::max(last_effect_c.highest, params.nsegments);
        run("mangle 1 10");
        draw_view();
    } while (elapsed_seconds() < end && keep_running);
    // The buffer, depth and blend modes were switched by commands and are set again by commands
    // here; the numeric parameters come back through the stash call at the end.
    run("delete all");
    draw_view();
    run("sbuffer");
    run("knot");
    run("zbuffer t");
    run("blend sa msa");
    restore_drawing_parameters();
}

static void fun_scene(const char* word1, const char* word2, int, int count, double, double) {
    // word1 goes straight to strcmp, so it must be a valid string even when Fun was given no
    // words.
    if (!std::strcmp(word1, "6/49")) {
        setup_lottery_scene(word2);
        return;
    }
    random_reflect_rotate(1);
    // The count of words narrows the randomness: vcn is random only with no words, and vcA is
    // nonzero only with two or fewer.
    set_int("vcn", count == 0 ? rand_integer(0, 4) : 0);
    set_real("vcA", count <= 2 ? random_between(0, 0.9) : 0);
    set_real("vcphi", random_between(0, 2 * kPi));
    params.dirty = 1;
    if (rand_integer(0, 14) == 0)
        run(rand_integer(0, 7) == 0 ? "draw sbrok" : "draw spe");
    else
        run("draw norm");
    // The old glow is removed before the new roll, so it lasts one pass unless the roll sets it
    // again.
    if (glow_flag) {
        glow_flag = 0;
        set_material_colour("knot", "e", 5, 0, 0, 0);
    }
    if (rand_integer(0, 20) == 0) {
        set_material_colour("knot", "e", 5, 1, 0, 0);
        glow_flag = 1;
    }
    if (rand_integer(0, 20) == 0) {
        set_real("cyl-rad", random_between(0.5, 1.02));
        // The radius is read before the commands run, so the final value does not depend on what
        // they do to it: 0.8 becomes 0.4 after double, and 0.2 if cable follows.
        double r = params.cyl_rad / 2;
        run("double");
        if (rand_uniform() < 0.33) {
            run("cable");
            r /= 2;
        }
        set_real("cyl-rad", r);
    }
    random_colouring();
    if (rand_integer(0, 30) == 0) run("draw flat");
    // The three rolls are independent and come after the new look is chosen, so one pass may run
    // several effects in a row.
    if (rand_integer(0, 14) == 0) fun_effect_a();
    if (rand_integer(0, 30) == 0) fun_effect_b();
    if (rand_integer(0, 50) == 0) fun_effect_c();
}

void fun_scenes_entry(const char* word1, const char* word2, int n, double a, double b, int count) {
    fun_scene(word1, word2, n, count, a, b);
}

// ---- 6/49 ----

static void setup_lottery_scene(const char* word2) {
    if (match_abbrev(word2, "pick")) {
        // The idle drawing stops before the pick, so no later draw replaces the numbers being
        // announced.
        set_idle_function("", 0);
        // Without windows the idle command's switch leaves callbacks alone: the oracle stops here.
        if (current_idle_callback() == oracle_draw) idleFunc(nullptr);
        lottery_pick();
        return;
    }
    const bool music = match_abbrev(word2, "music");
    // The scene replaces the user's knot, and "reset all" empties the knot store with its undo
    // snapshots: the knot is carried over the reset and stored for undo after it.
    Knot kept;
    kept.copyFromGlobalKnot();
    // Evaluated before the reset, which empties the knot store; without a component or with undo
    // unarmed, nothing is put back.
    const bool had_knot = knot.component_count > 0 && undo_armed;
    // Saved before "reset all", so the value restored after loading is the user's own.
    const int saved_silent = params.silent;
    run("reset all");
    if (had_knot && kept.copyToGlobalKnot()) {
        undo_armed = 1;
        save_undo_state();
    }
    run("trackmouse off");
    run("back=black");
    set_int("verbose", 0);
    if (music) run("play init");
    print_text("\n\n\n\n\n*** Let the oracle run for as long as you wish.  When you feel it is the right time,\n");
    print_text("    click on the window with the knots and hit the spacebar to select your numbers!\n\n");
    set_int("silent", 1);
    run("alloc 9999");
    run("ortho");
    for (int m = 1; m <= kLotteryNumbers; m++) {
        run_format("load 9.%d", m);
        run("fitto 10");
        run("refl Q");
        // Integer division lays the knots out in rows of seven, 24 units apart: m = 9 goes to (24,
        // -24) and m = 49 to (144, -144).
        run_format("trans %f %f 0", 24.0 * ((m - 1) % 7), -24.0 * ((m - 1) / 7));
        // |tmp collects the knots so far, while |temp holds the one just placed. Adding them in
        // order of m matters, because the draw and the pick use index k for number k + 1.
        if (m == 1) {
            run("save |tmp");
        } else {
            run("save |temp");
            run("load |tmp");
            run("load comb |temp");
            run("save |tmp");
        }
    }
    run("centre");
    run("scale=.047");
    set_int("silent", saved_silent);
    // Installed only once all 49 knots are loaded, since each draw colours every one of them.
    idleFunc(oracle_draw);
    // The space bar comes back through fun_scene into setup_lottery_scene with pick as the second
    // word.
    run("bindkey \" \" \"Fun 6/49 pick\"");
    run("bindkey \"m\" \"play toggle\"");
    lottery.opened_at = elapsed_seconds();
    lottery.consultations = 0;
}

// Each number is kept with probability (3 + 6 u2) / 49, on average six of 49; draws repeat until
// exactly six are kept. Chosen knots get hue 22, the others 202.
void oracle_draw() {
    const int saved_silent = params.silent;
    set_int("silent", 1);
    int selected;
    do {
        std::fill(lottery.selected, lottery.selected + kLotteryNumbers, 0);
        selected = 0;
        for (int k = 0; k < kLotteryNumbers; k++) {
            const double u1 = rand_uniform();
            const double u2 = rand_uniform();
            // The threshold runs from 3/49 to 9/49. With u1 = 0.1 the number is kept when u2 = 0.5
            // (6/49 is about 0.122) but not when u2 = 0 (3/49 is about 0.061).
            lottery.selected[k] = u1 < (3 + 6 * u2) / 49;
            if (lottery.selected[k]) selected++;
            // Each attempt recolours all 49 knots, so the colours agree with the last attempt even
            // after many rejected ones.
            run_format(lottery.selected[k] ? "colour %d 22.0 1.0 1.0" : "colour %d 202.0 1.0 1.0", k);
        }
    } while (selected != 6 && keep_running);
    // When keep_running ends the loop early this may differ from 6, and lottery_pick then refuses
    // the draw.
    lottery.selected_count = selected;
    for (int k = 0; k < kLotteryNumbers; k++)
        if (lottery.selected[k]) {
            // Index 0 to 48 gives notes 30 to 78, so a higher number sounds higher.
            midi_note(k + 30, 127);
            nap_seconds(params.par0);
        }
    lottery.consultations += 1;
    run("disp t");
    // The added 0.05 keeps a short pause between draws even when par1 is 0.
    nap_seconds(params.par1 + 0.05);
    set_int("silent", saved_silent);
}

// Prints the shared text buffer and a tab, speaks it, and naps 0.2 s.
static void announce_text() {
    print_text(text_buffer);
    print_text("\t");
    say_text(text_buffer);
    nap_seconds(0.2);
}

static void lottery_pick() {
    // Taken before the announcement, so the time spent speaking does not lower the reported rate.
    const double now = elapsed_seconds();
    if (lottery.selected_count != 6) {
        report_message("!something is wrong");
        return;
    }
    print_text("\n\n\n\n\n *** ");
    std::snprintf(text_buffer, sizeof text_buffer, "Congratulations!  Your winning numbers might be: ");
    announce_text();
    midi_open();
    for (int k = 0; k < kLotteryNumbers; k++) {
        if (!lottery.selected[k]) continue;
        midi_note(k + 30, 127);
        // The knot changes colour while its number is spoken, then returns to the hue 22 that
        // marks a chosen one.
        run_format("colour %d 0.0 0.0 1.0", k);
        run("disp t");
        std::snprintf(text_buffer, sizeof text_buffer, "%d ", k + 1);
        announce_text();
        run_format("colour %d 22.0 1.0 1.0", k);
        run("disp t");
    }
    // A second pick before another draw is refused by the test above. The selected flags stay set,
    // because the replay loop below still needs them.
    lottery.selected_count = 0;
    const double period = now - lottery.opened_at;
    std::snprintf(text_buffer, sizeof text_buffer, "%s", format_duration(period).c_str());
    // A pick in the scene's first instant has no period to divide by.
    const double rate = period > 0 ? lottery.consultations / period : 0.0;
    print_format("\n     oracle was consulted %d times during a time period of %s (%.1f times per second)\n",
                 lottery.consultations, text_buffer, rate);
    // Replays the six notes and colour changes without speech, 0.2 s apiece, before the notes are
    // closed.
    for (int k = 0; k < kLotteryNumbers; k++) {
        if (!lottery.selected[k]) continue;
        midi_note(k + 30, 127);
        run_format("colour %d 0.0 0.0 1.0", k);
        run("disp t");
        nap_seconds(0.2);
        run_format("colour %d 22.0 1.0 1.0", k);
        run("disp t");
    }
    nap_seconds(0.1);
    midi_close();
}
