// What the rest of the program asks of the DNA models: the base-pair triad defaults and the DNA
// looping state that the general reset clears.
#pragma once

struct BasePairTriadSettings {
    int display_mask = 1;   // what the triads draw; 1 is the default display
    double scale = 1.0;
};
extern BasePairTriadSettings bptriad_settings;
void reset_bptriad_defaults();

// The DNA looping search's solution flag and configuration word.
extern int dna_loop_solution_found;
extern int dna_loop_configuration;
void clear_dna_loop_state();
