// The entangling trials' label: only state, set from above and read by the code routine.
#include "invariants/entangling_label.h"

#include <string>

static std::string trial_label;
static bool label_set = false;

const char* entangling_trial_label() { return label_set ? trial_label.c_str() : nullptr; }

void set_entangling_trial_label(const char* label) {
    label_set = label != nullptr;
    trial_label = label ? label : "";
}
