// Knot-model operations the relaxation calls after its moves: recentring and splitting stuck
// cylinders.
#pragma once

// "mass": translates the knot so that the mean bead position is the origin.
void centre_knot_by_option(const char* option);
// With "stuck": splits the cylinders next to refused moves (only while moves were refused).
void split_cylinders(const char* keyword, int index, int flag, int value);
