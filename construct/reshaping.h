// New bead positions from old ones: resampling a one-component knot (nbeads) and deforming one
// shape into another (deform).
#pragma once

// Resamples the one component to n beads (a word with a leading sign makes n relative).
void nbeads_command(const char* word, int n, double fraction);
void deform_command(const char* w1, const char* w2, int second, int third, int count, double third_real);
