// What other subsystems read of the entangling trials: the label of the current trial.
#pragma once

// The current trial's label (set by the entangling command's -password option); null until set.
const char* entangling_trial_label();
void set_entangling_trial_label(const char* label);
