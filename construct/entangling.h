// The entangling command: trial settings, the running average of valid segmentations, and the runs
// of the outside constructor carc with its pseudo-words replaced by current values.
#pragma once
#include <string>

// The number by which carc recognises this caller (its first argument after the base and iteration).
constexpr int kCarcCaller = 1701731175;

// A copy of the trial state (tests).
struct EntanglingView {
    double tmax, thin;
    std::string strength;
    int nvalid, trials;
    long long total; // a sum of counts: 64 bits so it cannot wrap
    int current;
};
// Every setting back to its start value and the label forgotten (tests).
void register_entangling_command();
