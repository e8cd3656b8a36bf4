// What the rest of the program asks of the tangle calculator.
#pragma once
#include "core/vec.h"

// Loads the knot that the fraction tables name for a fraction written "(P/Q)"; the tables live
// with the tangle-analysis tool above, which installs the look-up at start-up.
void load_knot_by_fraction(const char* text);
void install_load_knot_by_fraction(void (*load)(const char* text));

// The window callbacks of the tangle tools' interaction modes: the calculator's display (mode 4),
// the holder selection (mode 12) and the reaction-path tree (mode 20). (The four-view display of
// mode 18 is declared with its views, in the layer that draws them.)
void tangle_calc_display_function();
void tholder_mouse_function(int button, int state, int x, int y);
void reaction_path_tree_display_function();
void reaction_path_tree_reshape_function(int width, int height);
void reaction_path_tree_mouse_function(int button, int state, int x, int y);
void reaction_path_tree_motion_function(int x, int y);
void reaction_path_tree_passive_motion_function(int x, int y);
