// View animation: key frames of the view tweened by uniform rotation interpolation, and parameter
// runs that redraw the view at every value; the Fun command's display presets.
#pragma once

constexpr int kKeyFrameCount = 108;

struct KeyFrame {
    double row1[3];  // view-matrix elements 0, 4, 8
    double row2[3];  // elements 1, 5, 9
    double trx, try_, trz, vscale, cyl_rad;
    int set;
};

extern double animation_time_limit;        // Tmax, seconds
extern int animation_running;              // cleared to stop a parameter run
extern unsigned char animation_real_time;  // tweens follow the clock (else stepped by tincr)
extern double animation_time_step;

void animate_set_keyframe(int n);
void animate_tween(int a, int b, double seconds);
void animate_parameter(const char* name, int steps, unsigned char steps_type, const char* option, int count,
                       double start, double stop, double seconds);
// The key frame n, or null when the table is missing or n is out of range (tests).
const KeyFrame* animation_key_frame(int n);
// Frees the key frames and puts the settings back to their start values (tests).
void reset_view_animation();

// The display-preset scenes of the knot constructions: (word 1, word 2, integer of word 1, real of
// word 1, real of word 2, count). Filled when the scenes exist; until then Fun reports that.
typedef void (*FunScenes)(const char*, const char*, int, double, double, int);
extern FunScenes fun_scenes;

// animate,anim and Fun.
void register_view_animation_commands();
