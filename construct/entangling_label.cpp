// The entangling trials' label, kept here until the entangling command that sets it is built.
#include "construct/entangling.h"

#include <string>

static std::string trial_label;
static bool label_set = false;

const char* entangling_trial_label() { return label_set ? trial_label.c_str() : nullptr; }

void set_entangling_trial_label(const char* label) {
    label_set = label != nullptr;
    trial_label = label ? label : "";
}
