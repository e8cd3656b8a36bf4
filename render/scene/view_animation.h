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

extern int animation_running;              // cleared to stop a parameter run

// The display-preset scenes of the knot constructions: (word 1, word 2, integer of word 1, real of
// word 1, real of word 2, count). Filled when the scenes exist; until then Fun reports that.
typedef void (*FunScenes)(const char*, const char*, int, double, double, int);
extern FunScenes fun_scenes;

// animate,anim and Fun.
void register_view_animation_commands();
