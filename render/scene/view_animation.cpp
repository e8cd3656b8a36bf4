// The animate command: key frames of the view, tweens between them (real time or stepped, with an
// optional command each frame) and runs of a parameter from a start to a stop value; and the Fun
// command. Owns the key-frame table and the animation settings; changes the view only through the
// view-matrix command and the parameters.
#include "render/scene/view_animation.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/command.h"
#include "core/interrupt_check.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/vec.h"
#include "model/view_matrix.h"
#include "render/scene/frame.h"

// Animates the view in loops that hold control until the run ends, changing state and redrawing on
// each pass. Key frames save the rotation, position and scale in a table; a tween blends two saved
// entries, sends the rotation through the viewmatrix command, writes the rest to params, redraws
// and then runs the frame command. A parameter run instead sets one named parameter to successive
// values. The Tmax limit applies to parameter runs, and the tincr step to tweens.
static double animation_time_limit = 60;  // Tmax, seconds
// Set to 1 for the length of a parameter run and tested before each value, so code reached from a
// redraw can end the run by clearing it. Tweens do not look at it.
int animation_running = 0;
// While 1, a tween follows the clock; once tincr clears it, each frame advances by
// animation_time_step.
static unsigned char animation_real_time = 1;
static double animation_time_step = 0;
FunScenes fun_scenes = nullptr;

static std::unique_ptr<KeyFrame[]> key_frames;
static std::string animation_frame_command;  // empty: none

static const char* kTmaxExceeded =
    "!Maximum time for animation exceeded (use `anim Tmax <<max time>>' to increase).";

static void redraw_view() {
    if (graphics_enabled) draw_view_window();
}

static void animate_set_keyframe(int n) {
    if (n < 0 || n >= kKeyFrameCount) {
        report_message("!value outside permitted range");
        return;
    }
    if (!key_frames) {
        // The trailing parentheses zero the table, so each frame starts with set at 0 and a tween
        // can tell which were stored. Valid numbers run from 0 to 107.
        key_frames.reset(new KeyFrame[kKeyFrameCount]());
        print_format("space for up to %d key frames allocated\n", kKeyFrameCount);
    }
    KeyFrame& k = key_frames[n];
    const double* m = view_matrix.m;
    // The matrix is held by columns, so row 0 is elements 0, 4 and 8. Row 2 is not saved because
    // key_rotation can rebuild it.
    k.row1[0] = m[0], k.row1[1] = m[4], k.row1[2] = m[8];
    k.row2[0] = m[1], k.row2[1] = m[5], k.row2[2] = m[9];
    k.trx = params.trx;
    k.try_ = params.try_;
    k.trz = params.trz;
    k.vscale = params.vscale;
    k.cyl_rad = params.cyl_rad;
    k.set = 1;
}

// The rotation of a key frame: rows 0 and 1 as stored, row 2 their cross product.
static Matrix4 key_rotation(const KeyFrame& k) {
    Matrix4 r = kIdentityMatrix4;
    Vec3 a{k.row1[0], k.row1[1], k.row1[2]}, b{k.row2[0], k.row2[1], k.row2[2]}, c;
    // For a pure rotation the third row follows from the other two: (1, 0, 0) and (0, 1, 0) give
    // (0, 0, 1).
    cross_product(&c, &a, &b);
    const Vec3* rows[3] = {&a, &b, &c};
    for (int i = 0; i < 3; i++) {
        r.m[i] = rows[i]->x;
        r.m[4 + i] = rows[i]->y;
        r.m[8 + i] = rows[i]->z;
    }
    return r;
}

static void run_frame_command() {
    if (animation_frame_command.empty()) return;
    char line[kMaxInputLine + 1];
    // Running a copy keeps the line intact if the command itself sets a new frame command. Text
    // beyond kMaxInputLine characters is cut.
    std::snprintf(line, sizeof line, "%s", animation_frame_command.c_str());
    execute_command_line(line);
}

// From key frame A to B over S seconds: the rotation turns about the fixed axis of B A^-1 by the
// fraction u of its angle; translation, vscale and cyl-rad move linearly.
static void animate_tween(int a, int b, double seconds) {
    if (!key_frames) {
        report_message("!no key frames set");
        return;
    }
    if (a < 0 || a >= kKeyFrameCount || b < 0 || b >= kKeyFrameCount) {
        report_message("!value outside permitted range");
        return;
    }
    for (int n : {a, b})
        if (!key_frames[n].set) {
            report_formatted_int("!key frame #%d not set", n);
            return;
        }
    double S = seconds == 0 ? 0.000001 : seconds;
    const KeyFrame& A = key_frames[a];
    const KeyFrame& B = key_frames[b];
    Matrix4 ra = key_rotation(A), rb = key_rotation(B);
    // A stepped tween without a step would never end: it takes one step of the whole span.
    double step = animation_time_step > 0 ? animation_time_step : S;
    Matrix4 r;
    double angle = interpolate_rotation(&r, &ra, &rb, 1.0);
    double t0 = animation_real_time ? elapsed_seconds() : 0, t = t0;
    // However long the tween was asked to last, a stop ends it (the view stays where it got to).
    while (t <= t0 + S && long_loop_may_go_on("animate")) {
        double u = (t - t0) / S;
        interpolate_rotation(&r, &ra, &rb, u);
        execute_formatted_command("viewmatrix %.17g %.17g %.17g %.17g %.17g %.17g", r.m[0], r.m[4], r.m[8], r.m[1],
                                  r.m[5], r.m[9]);
        params.trx = (1 - u) * A.trx + u * B.trx;
        params.try_ = (1 - u) * A.try_ + u * B.try_;
        params.trz = (1 - u) * A.trz + u * B.trz;
        params.vscale = (1 - u) * A.vscale + u * B.vscale;
        params.cyl_rad = (1 - u) * A.cyl_rad + u * B.cyl_rad;
        params.dirty = 1;
        redraw_view();
        t = animation_real_time ? elapsed_seconds() : t + step;
        run_frame_command();
    }
    if (params.verbose >= 2) print_format("angle of rotation is %f degrees\n", angle * 180 / M_PI);
}

// Accepts a plain number or a fraction, so `1/25` gives 0.04 seconds. A fraction with a part that
// is zero, negative or not a number becomes 0 and is refused below.
static void set_time_increment(const char* word, double value) {
    const char* slash = std::strchr(word, '/');
    double step = value;
    if (slash) {
        double p = std::atof(word), q = std::atof(slash + 1);
        step = p > 0 && q > 0 ? p / q : 0;
    }
    // Written as a negation so that a NaN, which fails every comparison, is refused too.
    if (!(step > 0) || !std::isfinite(step)) {
        report_message("!bad value for tincr");
        return;
    }
    // A valid step also switches later tweens from the clock to fixed steps.
    animation_real_time = 0;
    animation_time_step = step;
    if (params.verbose) print_format("tincr set to %.3f seconds\n", step);
}

// One value of a run: START + range u (linear) or START e^(range u) (logarithmic, range the
// difference of the logarithms); sign -1 undoes the negation of a run between negative values.
static double run_value(bool logarithmic, double start, double range, double u, double sign) {
    // From 1 to 100 the logarithmic range is ln 100, so u = 0.5 gives 10, where the linear run
    // gives 50.5. With both ends negative the same run gives -10.
    return logarithmic ? sign * start * std::exp(range * u) : start + range * u;
}

static void animate_parameter(const char* name, int steps, unsigned char steps_type, const char* option, int count,
                       double start, double stop, double seconds) {
    if (match_abbrev(name, "Tmax")) {
        if (count > 1) animation_time_limit = start;
        print_format("Current Tmax is %.1f seconds.\n", animation_time_limit);
        return;
    }
    if (!graphics_enabled) return;
    if (count < 4) {
        report_message("!Too few parameters.");
        return;
    }
    bool logarithmic = false;
    if (count >= 5) {
        if (match_abbrev(option, "log")) logarithmic = true;
        else if (!match_abbrev(option, "linear")) {
            report_message("!Unknown option, choose from: log linear");
            return;
        }
    }
    double t0 = elapsed_seconds(), limit, S = 0;
    bool steps_mode;
    if (steps_type == ARG_INT) {
        steps_mode = true;
        if (steps <= 1) {
            report_message("!Number of steps should be greater than 1.");
            return;
        }
        limit = animation_time_limit;
    } else if (steps_type == ARG_REAL) {
        steps_mode = false;
        S = seconds;
        if (S <= 0) {
            report_message("!Number of seconds should be positive.");
            return;
        }
        if (S > animation_time_limit) {
            report_message(kTmaxExceeded);
            return;
        }
        limit = S;
    } else {
        report_message("!Bad data type for parameter.");
        return;
    }
    double sign = 1, range;
    if (logarithmic) {
        // Logarithms need both ends strictly on one side of zero.
        if (!(start * stop > 0)) {
            report_message("start and stop should be same sign for log.");
            return;
        }
        if (start < 0) {
            start = -start;
            stop = -stop;
            sign = -1;
        }
        range = std::log(stop) - std::log(start);
    } else {
        range = stop - start;
    }
    if (params.verbose >= 3) {
        print_format("Animating %s ", name);
        print_text(logarithmic ? "logarithmically from " : "linearly from ");
        print_format("%.3g to %.3g in ", sign * start, sign * stop);
        if (steps_mode) print_format("%d steps.\n", steps);
        else print_format("%.3f seconds.\n", S);
    }
    double deadline = t0 + limit;
    animation_running = 1;
    auto one_value = [&](int i, double u) {
        double value = run_value(logarithmic, start, range, u, sign);
        if (params.verbose >= 3) print_format("Step #%d (%.2f):  %s = %f\n", i, u, name, value);
        set_parameter(name, round_to_int(value), value);
        redraw_view();
    };
    if (steps_mode) {
        for (int i = 1; i <= steps && animation_running && long_loop_may_go_on("animate"); i++) {
            if (elapsed_seconds() > deadline) {
                report_message(kTmaxExceeded);
                break;
            }
            one_value(i, static_cast<double>(i - 1) / (steps - 1));
        }
    } else {
        double t = elapsed_seconds();
        for (int i = 1; animation_running && long_loop_may_go_on("animate"); i++) {
            one_value(i, (t - t0) / S);
            t = elapsed_seconds();
            if (t > deadline) break;
        }
    }
    animation_running = 0;
}

// The numeric arrays start at word 1, so index 1 belongs to the second word: in a parameter run,
// start and stop are doubles[1] and doubles[2]. The subcommand names are tried first, and any
// other word is taken as Tmax or a parameter name.
static int animate_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc) {
    const char* w = argv[1];
    if (match_abbrev(w, "keyframe")) {
        animate_set_keyframe(ints[1]);
    } else if (match_abbrev(w, "tween")) {
        animate_tween(ints[1], ints[2], doubles[3]);
    } else if (match_abbrev(w, "tincr")) {
        set_time_increment(argument_word(argv, 2, argc), doubles[1]);
    } else if (match_abbrev(w, "command")) {
        if (argc >= 2) {
            // Secure mode refuses a new frame command, while asking for the current one still
            // works.
            if (secure_mode) {
                report_message("!secure mode: no animation command");
                return 1;
            }
            animation_frame_command = argv[2];
        }
        if (!animation_frame_command.empty())
            print_formatted_string("will execute `%s' each animation frame\n", animation_frame_command.c_str());
        else print_text("no animation command set\n");
    } else {
        animate_parameter(w, ints[3], types[3], argument_word(argv, 5, argc), argc, doubles[1], doubles[2], doubles[3]);
    }
    return 1;
}

static int fun_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    // The scenes are supplied through a pointer that stays null until another module sets it, so
    // it is tested on each call.
    if (!fun_scenes) {
        report_message("!the Fun scenes are not available in this build");
        return 1;
    }
    fun_scenes(argv[1], argv[2], ints[0], doubles[0], doubles[1], argc);
    return 1;
}

void register_view_animation_commands() {
    register_command("animate,anim", animate_command);
    register_command("Fun", fun_command);
}
