// Rotors: forces that turn parts of the knot about an axis.
#pragma once

extern int rotors_active;
void apply_rotor_forces();
