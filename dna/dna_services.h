// What the rest of the program asks of the DNA models: the base-pair triad defaults, the DNA
// looping state that the general reset clears, and the drawing hooks of the view.
#pragma once

// Atom shape 0 and triad scale 5/17 (dna/bptriad.cpp).
void reset_bptriad_defaults();

// The DNA looping search's solution flag and configuration word.
extern int dna_loop_solution_found;
extern int dna_loop_configuration;
void clear_dna_loop_state();

// The utility-sphere scene as the view frame sees it: while sphere_display_flags (1 at start) is
// non-zero the frame calls the two looping drawings; the base-pair triads of the drawing-mode bit
// 22. The drawings live in the drawing layer above.
extern int sphere_display_flags;
void dna_looping_predraw();
void draw_dna_looping();
void draw_bptriads();
