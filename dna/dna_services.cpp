// Owns the DNA models' reset state until the models themselves arrive.
#include "dna/dna_services.h"

BasePairTriadSettings bptriad_settings;
int dna_loop_solution_found = 0;
int dna_loop_configuration = 0;

void reset_bptriad_defaults() { bptriad_settings = BasePairTriadSettings(); }

void clear_dna_loop_state() {
    dna_loop_solution_found = 0;
    dna_loop_configuration = 0;
}

// The drawing hooks draw nothing until the DNA models exist.
int sphere_display_flags = 1;
void dna_looping_predraw() {}
void draw_dna_looping() {}
void draw_bptriads() {}
