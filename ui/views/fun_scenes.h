// The Fun scenes: a random new look for the knot with three short animated effects, and the 6/49
// lottery scene whose oracle keeps drawing six of 49 catalogue knots from the idle loop.
#pragma once

constexpr int kLotteryNumbers = 49;

struct LotteryState {
    int selected[kLotteryNumbers] = {};  // number k + 1 chosen by the last draw
    int selected_count = 0;              // numbers the last draw selected (0 after a pick)
    int consultations = 0;               // draws since the scene was opened
    double opened_at = 0;                // program-clock seconds
};
extern LotteryState lottery;

// What the last effect C saw of `nsegments` (tests of its 4 .. 20 walk).
struct EffectCRecord {
    int steps = 0, lowest = 0, highest = 0;
};
extern EffectCRecord last_effect_c;

// Fun's words: word 1, word 2, the integer of word 1, the count and two reals (unused).
void fun_effect_c();
void oracle_draw();
// The glow flag and the lottery state back to their start (tests).
void reset_fun_scenes();
// The Fun command's entry (render's hook signature).
void fun_scenes_entry(const char* word1, const char* word2, int n, double a, double b, int count);
