// Rotors. None can be defined yet, so none is active and the step adds nothing for them.
#include "dynamics/rotors.h"

int rotors_active = 0;
void apply_rotor_forces() {}
