// The label of the current entangling trial: the code routine prints it, the entangling command
// (above) sets it; it is plain state, so it lives with its reader.
#pragma once

// The current trial's label (set by the entangling command's -password option); null until set.
const char* entangling_trial_label();
void set_entangling_trial_label(const char* label);
